// What the stage shows of a picture larger than its view: a canvas of the
// stage's own device pixels, each showing the picture pixel under its
// centre (as the browser shows a pixelated picture scaled down). The whole
// picture stays in its own canvas, in its place but clipped from sight: the
// compositor then copies a screenful each frame a picture changes, not the
// whole picture (33 MB at 3840 x 2160, the page's largest cost a frame).
//
// A new box is sampled here from its bytes rather than drawn from the
// picture's canvas: drawing from a canvas takes a snapshot of it, and the
// next write into it then copies the whole picture.
export class ViewCanvas {
    constructor(canvas) {
        this.canvas = canvas;
        this._context = canvas.getContext('2d');
        this._context.imageSmoothingEnabled = false;
        this._place = null;
    }

    // Takes the stage's size (CSS pixels), the device pixels a CSS pixel, and
    // where the picture stands: picture pixel (x, y) covers the stage from
    // (panX + x * zoom, panY + y * zoom), zoom wide. Then draws the whole of
    // source (the picture's canvas) in its place.
    place({ width, height }, ratio, zoom, panX, panY, source) {
        const [sideX, sideY] = [Math.max(1, Math.round(width * ratio)), Math.max(1, Math.round(height * ratio))];
        if (this.canvas.width !== sideX || this.canvas.height !== sideY) {
            this.canvas.width = sideX;
            this.canvas.height = sideY;
            this._context.imageSmoothingEnabled = false;
        }
        this.canvas.style.width = `${width}px`;
        this.canvas.style.height = `${height}px`;
        // A view pixel per picture pixel of scale, the picture's left top at
        // view pixel (x, y).
        this._place = { scale: zoom * ratio, x: panX * ratio, y: panY * ratio };
        this._context.clearRect(0, 0, sideX, sideY);
        const { scale, x, y } = this._place;
        this._context.drawImage(source, x, y, source.width * scale, source.height * scale);
    }

    // Draws a box of the picture from its RGBA bytes (row after row from the
    // start of bytes): each view pixel whose centre falls in the box.
    drawBytes({ left, top, width, height }, bytes) {
        const columns = this._span(left, width, 'x', this.canvas.width);
        const rows = this._span(top, height, 'y', this.canvas.height);
        if (columns === null || rows === null) {
            return;
        }
        const pixels = new Uint32Array(bytes.buffer, bytes.byteOffset, width * height);
        const image = this._image(columns.length, rows.length);
        const out = new Uint32Array(image.data.buffer, 0, columns.length * rows.length);
        const across = columns.pixels;
        const count = across.length;
        let at = 0;
        for (let r = 0; r < rows.length; ++r) {
            const start = (rows.pixels[r] - top) * width - left;
            for (let c = 0; c < count; ++c) {
                out[at + c] = pixels[start + across[c]];
            }
            at += count;
        }
        this._context.putImageData(image, columns.first, rows.first);
    }

    // Room for width x height view pixels, kept from box to box of the same
    // size: fresh memory costs more to write than the sampling itself.
    _image(width, height) {
        if (this._kept?.width !== width || this._kept?.height !== height) {
            this._kept = new ImageData(width, height);
        }
        return this._kept;
    }

    // Draws a box of the picture given as an ImageBitmap.
    drawBitmap({ left, top }, bitmap) {
        const { scale, x, y } = this._place;
        this._context.drawImage(bitmap, x + left * scale, y + top * scale, bitmap.width * scale, bitmap.height * scale);
    }

    // The view pixels along one axis whose centres fall in the picture's
    // pixels start to start + count: { first, length, pixels } with the
    // picture pixel under each, or null when none does.
    _span(start, count, axis, side) {
        const { scale } = this._place;
        const origin = this._place[axis];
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
        return { first, length: pixels.length, pixels };
    }
}
