// The picture as a file other than the exact PNG: a lossless WebP (the
// browser's encoder at quality 1 writes WebP's lossless form, so every
// pixel is the engine's), and a dither that hides banding, for a file named
// as not the exact picture.

// The ordered dither's 8 x 8 Bayer matrix, 0 to 63.
const BAYER = (() => {
    const matrix = new Uint8Array(64);
    for (let y = 0; y < 8; ++y) {
        for (let x = 0; x < 8; ++x) {
            let value = 0;
            for (let bit = 0; bit < 3; ++bit) {
                const xb = (x >> bit) & 1;
                const yb = (y >> bit) & 1;
                value |= ((xb ^ yb) << (5 - 2 * bit)) | (yb << (4 - 2 * bit));
            }
            matrix[y * 8 + x] = value;
        }
    }
    return matrix;
})();

// RGBA bytes of rows from top, dithered in place: each channel moved by
// one level down or up on a quarter of the pixels each, in the Bayer
// pattern, so that a step of one level between flat bands is broken up.
export function dither(data, width, top) {
    const rows = data.length / (4 * width);
    for (let row = 0; row < rows; ++row) {
        const y = (top + row) & 7;
        for (let x = 0; x < width; ++x) {
            const order = BAYER[y * 8 + (x & 7)];
            const step = order < 16 ? -1 : order >= 48 ? 1 : 0;
            if (step !== 0) {
                const at = (row * width + x) * 4;
                for (let c = 0; c < 3; ++c) {
                    data[at + c] = Math.max(0, Math.min(255, data[at + c] + step));
                }
            }
        }
    }
    return data;
}

// The most pixels a WebP file is made of here: the picture is held whole in
// a canvas, and WebP's sides stop at 16383.
export const MOST_WEBP_SIDE = 16383;
export const MOST_WEBP_PIXELS = 1 << 26;

// A Blob of the lossless WebP file, from bands as encodePng takes them.
export async function encodeWebp(width, height, bandRows, renderBand, onProgress) {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d');
    for (let top = 0; top < height; top += bandRows) {
        const count = Math.min(bandRows, height - top);
        context.putImageData(new ImageData(renderBand(top, count), width, count), 0, top);
        onProgress(top + count);
    }
    return canvas.convertToBlob({ type: 'image/webp', quality: 1 });
}
