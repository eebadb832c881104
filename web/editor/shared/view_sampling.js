// The view of a picture larger than it: each view pixel shows the picture
// pixel under its centre, as a browser shows a pixelated picture scaled
// down. A place is { scale, x, y, width, height }: view pixels a picture
// pixel, the view pixel of the picture's left top, and the view's size.
// Used by the page (view_canvas.js) and by the workers, which sample each
// box they render while its bytes are still in their caches.

// The view pixels along one axis whose centres fall in the picture pixels
// start to start + count: { first, pixels } with the picture pixel under
// each, or null when none does.
function span(scale, origin, side, start, count) {
    const first = Math.max(0, Math.ceil(origin + start * scale - 0.5));
    const end = Math.min(side, Math.ceil(origin + (start + count) * scale - 0.5));
    if (end <= first) {
        return null;
    }
    const pixels = new Int32Array(end - first);
    for (let k = 0; k < pixels.length; ++k) {
        const under = Math.floor((first + k + 0.5 - origin) / scale);
        pixels[k] = Math.min(start + count - 1, Math.max(start, under));
    }
    return { first, pixels };
}

// The view pixels of a box of the picture from its RGBA bytes (row after
// row from the start of bytes): { left, top, width, height, data } in view
// pixels, data from room(bytes) (a Uint8ClampedArray of at least that many
// bytes), or null when no view pixel's centre falls in the box.
export function sampleBox({ scale, x, y, width: viewWidth, height: viewHeight }, { left, top, width, height }, bytes, room) {
    const columns = span(scale, x, viewWidth, left, width);
    const rows = span(scale, y, viewHeight, top, height);
    if (columns === null || rows === null) {
        return null;
    }
    const across = columns.pixels;
    const down = rows.pixels;
    const count = across.length;
    const data = room(count * down.length * 4);
    const out = new Uint32Array(data.buffer, data.byteOffset, count * down.length);
    const pixels = new Uint32Array(bytes.buffer, bytes.byteOffset, width * height);
    let at = 0;
    for (let r = 0; r < down.length; ++r) {
        const start = (down[r] - top) * width - left;
        for (let c = 0; c < count; ++c) {
            out[at + c] = pixels[start + across[c]];
        }
        at += count;
    }
    return { left: columns.first, top: rows.first, width: count, height: down.length, data };
}
