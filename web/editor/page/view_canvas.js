// What the stage shows of a picture larger than its view: a canvas of the
// stage's own device pixels (shared/view_sampling.js). The whole picture
// stays in its own canvas, in its place but clipped from sight: the
// compositor then copies a screenful each frame a picture changes, not the
// whole picture (33 MB at 3840 x 2160, the page's largest cost a frame).
//
// The workers sample each box for the view they were told of; a box sampled
// for another view is sampled here again from its bytes rather than drawn
// from the picture's canvas: drawing from a canvas takes a snapshot of it,
// and the next write into it then copies the whole picture. A new place
// samples what shows of the picture from its pixels read back.
import { sampleBox } from '../shared/view_sampling.js';

export class ViewCanvas {
    constructor(canvas) {
        this.canvas = canvas;
        this._context = canvas.getContext('2d');
        this._context.imageSmoothingEnabled = false;
        // The view's place (see view_sampling.js) and a number that changes
        // with it, by which a box sampled for it is known.
        this.place = null;
        this.placeNumber = 0;
        this._kept = null;
    }

    // Takes the stage's size (CSS pixels), the device pixels a CSS pixel, and
    // where the picture stands: picture pixel (x, y) covers the stage from
    // (panX + x * zoom, panY + y * zoom), zoom wide. Then samples what shows
    // of source (the picture's canvas) by the same rule as every box, from
    // its pixels read back: the browser's own scaled drawing blurs the
    // picture's edges and picks a neighbour here and there.
    show({ width, height }, ratio, zoom, panX, panY, source) {
        const [sideX, sideY] = [Math.max(1, Math.round(width * ratio)), Math.max(1, Math.round(height * ratio))];
        if (this.canvas.width !== sideX || this.canvas.height !== sideY) {
            this.canvas.width = sideX;
            this.canvas.height = sideY;
            this._context.imageSmoothingEnabled = false;
        }
        this.canvas.style.width = `${width}px`;
        this.canvas.style.height = `${height}px`;
        this.place = { scale: zoom * ratio, x: panX * ratio, y: panY * ratio, width: sideX, height: sideY };
        ++this.placeNumber;
        this._context.clearRect(0, 0, sideX, sideY);
        const { scale, x, y } = this.place;
        // The picture pixels under the view's first and last pixels, along
        // one axis: first and how many.
        const shown = (origin, side, count) => {
            const under = (at) => Math.max(0, Math.min(count - 1, Math.floor((at + 0.5 - origin) / scale)));
            return [under(0), under(side - 1) - under(0) + 1];
        };
        const [left, across] = shown(x, sideX, source.width);
        const [top, down] = shown(y, sideY, source.height);
        this.drawBytes({ left, top, width: across, height: down },
                       source.getContext('2d').getImageData(left, top, across, down).data);
    }

    // Draws a box of the picture: its view pixels when sampled for this
    // place (sampled: { placeNumber, left, top, width, height, data }), else
    // from its RGBA bytes.
    drawBytes(box, bytes, sampled = null) {
        const view = sampled?.placeNumber === this.placeNumber ? sampled : sampleBox(this.place, box, bytes, (size) => this._room(size));
        if (view !== null) {
            this._context.putImageData(new ImageData(view.data.subarray(0, view.width * view.height * 4), view.width, view.height), view.left, view.top);
        }
    }

    // Draws a box of the picture given as an ImageBitmap.
    drawBitmap({ left, top }, bitmap) {
        const { scale, x, y } = this.place;
        this._context.drawImage(bitmap, x + left * scale, y + top * scale, bitmap.width * scale, bitmap.height * scale);
    }

    // Room kept from box to box: fresh memory costs more to write than the
    // sampling itself.
    _room(size) {
        if (this._kept === null || this._kept.length < size) {
            this._kept = new Uint8ClampedArray(size);
        }
        return this._kept;
    }
}
