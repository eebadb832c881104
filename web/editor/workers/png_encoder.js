// PNG files written in bands of rows, so that a picture of any size is never
// held whole: 8-bit RGB, each row with the Sub filter (smooth gradients
// compress well so), deflated by the platform's own zlib stream
// (CompressionStream 'deflate' is exactly the format of PNG's IDAT data).

const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) {
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        }
        table[n] = c >>> 0;
    }
    return table;
})();

function crc32(parts) {
    let crc = 0xffffffff;
    for (const bytes of parts) {
        for (let i = 0; i < bytes.length; ++i) {
            crc = CRC_TABLE[(crc ^ bytes[i]) & 255] ^ (crc >>> 8);
        }
    }
    return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, body) {
    const head = new Uint8Array(8);
    const view = new DataView(head.buffer);
    view.setUint32(0, body.length);
    for (let i = 0; i < 4; ++i) {
        head[4 + i] = type.charCodeAt(i);
    }
    const tail = new Uint8Array(4);
    new DataView(tail.buffer).setUint32(0, crc32([head.subarray(4), body]));
    return [head, body, tail];
}

// Collects a stream's pieces into runs of at least a megabyte: one IDAT
// chunk each.
async function collect(readable) {
    const runs = [];
    let pieces = [];
    let size = 0;
    const flush = () => {
        const run = new Uint8Array(size);
        let at = 0;
        for (const piece of pieces) {
            run.set(piece, at);
            at += piece.length;
        }
        runs.push(run);
        pieces = [];
        size = 0;
    };
    for (const reader = readable.getReader(); ;) {
        const { value, done } = await reader.read();
        if (done) {
            break;
        }
        pieces.push(value);
        size += value.length;
        if (size >= 1 << 20) {
            flush();
        }
    }
    if (size > 0) {
        flush();
    }
    return runs;
}

// A Blob of the width x height PNG file. renderBand(top, rows) gives that
// band's RGBA bytes; onProgress(rowsDone) is called after each band.
export async function encodePng(width, height, bandRows, renderBand, onProgress) {
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header.set([8, 2, 0, 0, 0], 8);  // 8 bits, RGB, deflate, no filter choice, no interlace

    const stream = new CompressionStream('deflate');
    const compressed = collect(stream.readable);
    const writer = stream.writable.getWriter();
    for (let top = 0; top < height; top += bandRows) {
        const rows = Math.min(bandRows, height - top);
        const rgba = renderBand(top, rows);
        const raw = new Uint8Array(rows * (1 + 3 * width));
        for (let y = 0, out = 0, in_ = 0; y < rows; ++y) {
            raw[out++] = 1;  // Sub: each byte less the one a pixel to its left
            let red = 0;
            let green = 0;
            let blue = 0;
            for (let x = 0; x < width; ++x, in_ += 4) {
                raw[out++] = rgba[in_] - red;
                raw[out++] = rgba[in_ + 1] - green;
                raw[out++] = rgba[in_ + 2] - blue;
                red = rgba[in_];
                green = rgba[in_ + 1];
                blue = rgba[in_ + 2];
            }
        }
        await writer.write(raw);
        onProgress(top + rows);
    }
    await writer.close();

    const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), ...chunk('IHDR', header)];
    for (const run of await compressed) {
        parts.push(...chunk('IDAT', run));
    }
    parts.push(...chunk('IEND', new Uint8Array(0)));
    return new Blob(parts, { type: 'image/png' });
}
