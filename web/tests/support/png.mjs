// A small PNG reader for the tests: 8-bit RGB or RGBA, not interlaced, every
// filter type; gives RGBA bytes as ImageData holds them.
import { inflateSync } from 'node:zlib';

function paeth(a, b, c) {
    const p = a + b - c;
    const pa = Math.abs(p - a);
    const pb = Math.abs(p - b);
    const pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export function decodePng(bytes) {
    const buffer = Buffer.from(bytes);
    if (buffer.readUInt32BE(0) !== 0x89504e47) {
        throw new Error('not a PNG file');
    }
    let at = 8;
    let width = 0;
    let height = 0;
    let channels = 0;
    const compressed = [];
    while (at < buffer.length) {
        const length = buffer.readUInt32BE(at);
        const type = buffer.toString('latin1', at + 4, at + 8);
        const body = buffer.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            const [depth, colour, , , interlace] = body.subarray(8);
            if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0) {
                throw new Error(`unsupported PNG: depth ${depth}, colour type ${colour}, interlace ${interlace}`);
            }
            channels = colour === 2 ? 3 : 4;
        } else if (type === 'IDAT') {
            compressed.push(body);
        }
        at += 12 + length;
    }
    const raw = inflateSync(Buffer.concat(compressed));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? rows[y * stride + i - channels] : 0;
            const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
            const c = i >= channels && y > 0 ? rows[(y - 1) * stride + i - channels] : 0;
            const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
            rows[y * stride + i] = (line[i] + predictor) & 255;
        }
    }
    const data = new Uint8ClampedArray(width * height * 4);
    for (let p = 0; p < width * height; ++p) {
        data[4 * p] = rows[channels * p];
        data[4 * p + 1] = rows[channels * p + 1];
        data[4 * p + 2] = rows[channels * p + 2];
        data[4 * p + 3] = channels === 4 ? rows[channels * p + 3] : 255;
    }
    return { width, height, data };
}

// The first pixel where two pictures differ, or null when they are equal.
export function firstDifference(actual, expected) {
    if (actual.width !== expected.width || actual.height !== expected.height) {
        return `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`;
    }
    for (let i = 0; i < expected.data.length; ++i) {
        if (actual.data[i] !== expected.data[i]) {
            const p = i >> 2;
            const x = p % expected.width;
            const y = (p - x) / expected.width;
            const rgba = (d) => Array.from(d.subarray(4 * p, 4 * p + 4)).join(',');
            return `pixel (${x}, ${y}) is ${rgba(actual.data)}, expected ${rgba(expected.data)}`;
        }
    }
    return null;
}
