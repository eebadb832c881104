// The picture on its stage: the canvas holds the whole picture at its own
// size, and zoom and pan change only how it is shown (a CSS transform, or,
// for a picture larger than its view, a canvas of the stage's pixels:
// view_canvas.js);
// fitted by default, and fitted again as the stage changes size until the
// person zooms. Zoom with Ctrl + wheel or a pinch about the pointer, pan with
// the wheel, space + drag, the middle button or two fingers. Handles are
// drawn over it in screen pixels, so they keep their size at any zoom.
import { movesX, movesY } from '../shared/kinds.js';
import { reachOf } from '../shared/source_reach.js';
import { ViewCanvas } from './view_canvas.js';

const SVG = 'http://www.w3.org/2000/svg';
const LEAST_ZOOM = 1 / 64;
const MOST_ZOOM = 64;
export const HANDLE_RADIUS = 6;

function element(name, attributes) {
    const node = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) {
        node.setAttribute(key, value);
    }
    return node;
}

export class PictureView {
    constructor(stage, canvas, view, handles, { onChange }) {
        this.stage = stage;
        this.canvas = canvas;
        this.handles = handles;
        this._view = new ViewCanvas(view);
        this._viewing = false;
        this.zoom = 1;
        this.panX = 0;
        this.panY = 0;
        this.fitted = true;
        // Raised whenever the canvas is cleared, so that boxes rendered for an
        // older canvas are not drawn on the new one.
        this.epoch = 0;
        this._onChange = onChange;
        this._context = canvas.getContext('2d', { willReadFrequently: true });
        this._context.imageSmoothingEnabled = false;
        this._pan = null;
        this._touches = new Map();
        this._space = false;
        this._box = null;
        new ResizeObserver(() => {
            this._box = null;
            if (this.fitted) {
                this.fit();
            } else {
                this._apply();
            }
        }).observe(stage);
        // The stage's place is read again after anything that may move it,
        // and at the start of every gesture: never once an event.
        const moved = () => (this._box = null);
        window.addEventListener('scroll', moved, { capture: true, passive: true });
        window.addEventListener('resize', moved);
        for (const name of ['pointerdown', 'pointerenter', 'wheel']) {
            stage.addEventListener(name, moved, { capture: true, passive: true });
        }
        stage.addEventListener('wheel', (event) => this._wheel(event), { passive: false });
        stage.addEventListener('pointerdown', (event) => this._down(event), true);
        stage.addEventListener('pointermove', (event) => this._move(event), true);
        stage.addEventListener('pointerup', (event) => this._up(event), true);
        stage.addEventListener('pointercancel', (event) => this._up(event), true);
        window.addEventListener('keydown', (event) => {
            if (event.key === ' ' && event.target === stage) {
                event.preventDefault();
                this._space = true;
                stage.classList.add('panning');
            }
        });
        window.addEventListener('keyup', (event) => {
            if (event.key === ' ') {
                this._space = false;
                stage.classList.remove('panning');
            }
        });
    }

    get width() {
        return this.canvas.width;
    }

    get height() {
        return this.canvas.height;
    }

    // Whether a pan or a pinch holds the pointer: then it is no edit.
    get gesturing() {
        return this._pan !== null || this._touches.size > 1;
    }

    setSize(width, height) {
        if (this.canvas.width === width && this.canvas.height === height) {
            return false;
        }
        this.canvas.width = width;
        this.canvas.height = height;
        this._context.imageSmoothingEnabled = false;
        ++this.epoch;
        this.fit();
        return true;
    }

    // Draws the boxes of a step rendered for this canvas, each an
    // ImageBitmap or RGBA bytes (from the start of buffer); a bitmap is
    // closed once drawn or dropped.
    drawBoxes({ epoch, width, height }, boxes) {
        const current = epoch === this.epoch && width === this.canvas.width && height === this.canvas.height;
        for (const box of boxes) {
            if (current && box.width > 0 && box.height > 0) {
                if (box.bitmap) {
                    this._context.drawImage(box.bitmap, box.left, box.top);
                    if (this._viewing) {
                        this._view.drawBitmap(box, box.bitmap);
                    }
                } else {
                    const view = box.view && { ...box.view, data: new Uint8ClampedArray(box.view.buffer) };
                    this._drawBytes(box, new Uint8ClampedArray(box.buffer, 0, box.width * box.height * 4), view);
                }
            }
            box.bitmap?.close();
        }
    }

    drawPicture(image) {
        this._drawBytes({ left: 0, top: 0, width: image.width, height: image.height }, image.data);
    }

    _drawBytes(box, bytes, view = null) {
        this._context.putImageData(new ImageData(bytes, box.width, box.height), box.left, box.top);
        if (this._viewing) {
            this._view.drawBytes(box, bytes, view);
        }
    }

    // Where the view stands, for the workers to sample what they render for
    // it ({ placeNumber, scale, x, y, width, height }: view_sampling.js), or
    // null when the stage shows the picture itself.
    get viewPlace() {
        return this._viewing ? { ...this._view.place, placeNumber: this._view.placeNumber } : null;
    }

    // The canvas's red, green and blue at picture pixel (x, y).
    pixel(x, y) {
        const [red, green, blue] = this._context.getImageData(x, y, 1, 1).data;
        return { red, green, blue };
    }

    // The stage's inner box: { left, top } of its content in the viewport
    // and its width and height. Reading it lays the page out, which costs
    // milliseconds after the views have changed, so it is kept until the
    // stage may have moved or changed size.
    get box() {
        if (this._box === null) {
            const { left, top } = this.stage.getBoundingClientRect();
            const { clientLeft, clientTop, clientWidth, clientHeight } = this.stage;
            this._box = { left: left + clientLeft, top: top + clientTop, width: clientWidth, height: clientHeight };
        }
        return this._box;
    }

    // The stage point (CSS pixels from its top left) under a pointer.
    stagePoint(clientX, clientY) {
        const { left, top } = this.box;
        return { x: clientX - left, y: clientY - top };
    }

    // The picture point under a pointer (fractional picture pixels).
    toPicture(clientX, clientY) {
        const { x, y } = this.stagePoint(clientX, clientY);
        return { x: (x - this.panX) / this.zoom, y: (y - this.panY) / this.zoom };
    }

    // The stage point (CSS pixels from its top left) of a picture point.
    toStage(x, y) {
        return { x: this.panX + x * this.zoom, y: this.panY + y * this.zoom };
    }

    fit() {
        const { width: clientWidth, height: clientHeight } = this.box;
        if (clientWidth === 0 || clientHeight === 0) {
            return;
        }
        this.zoom = Math.min(clientWidth / this.width, clientHeight / this.height);
        this.panX = (clientWidth - this.width * this.zoom) / 2;
        this.panY = (clientHeight - this.height * this.zoom) / 2;
        this.fitted = true;
        this._apply();
    }

    // One picture pixel per device pixel, about the stage's centre.
    actualSize() {
        this.zoomTo(1 / (window.devicePixelRatio || 1), this.box.width / 2, this.box.height / 2);
    }

    // Zooms by factor about the stage point (x, y).
    zoomBy(factor, x = this.box.width / 2, y = this.box.height / 2) {
        this.zoomTo(this.zoom * factor, x, y);
    }

    zoomTo(zoom, x, y) {
        const next = Math.max(LEAST_ZOOM, Math.min(MOST_ZOOM, zoom));
        this.panX = x - ((x - this.panX) * next) / this.zoom;
        this.panY = y - ((y - this.panY) * next) / this.zoom;
        this.zoom = next;
        this.fitted = false;
        this._apply();
    }

    panBy(dx, dy) {
        this.panX += dx;
        this.panY += dy;
        this.fitted = false;
        this._apply();
    }

    // Keeps some of the picture on the stage, and whole device pixels at 1:1.
    _apply() {
        const { width: clientWidth, height: clientHeight } = this.box;
        const margin = 32;
        this.panX = Math.min(clientWidth - margin, Math.max(margin - this.width * this.zoom, this.panX));
        this.panY = Math.min(clientHeight - margin, Math.max(margin - this.height * this.zoom, this.panY));
        if (Math.abs(this.zoom * (window.devicePixelRatio || 1) - 1) < 1e-9) {
            this.panX = Math.round(this.panX);
            this.panY = Math.round(this.panY);
        }
        this.canvas.style.transform = `translate(${this.panX}px, ${this.panY}px) scale(${this.zoom})`;
        // Below a device pixel a picture pixel, the stage shows the view.
        const ratio = window.devicePixelRatio || 1;
        this._viewing = this.zoom * ratio < 1;
        this.stage.classList.toggle('viewing', this._viewing);
        if (this._viewing) {
            this._view.show(this.box, ratio, this.zoom, this.panX, this.panY, this.canvas);
        }
        this.stage.dataset.zoom = String(this.zoom);
        this._onChange?.();
    }

    _wheel(event) {
        event.preventDefault();
        const unit = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? this.box.height : 1;
        if (event.ctrlKey || event.metaKey) {
            const point = this.stagePoint(event.clientX, event.clientY);
            this.zoomBy(Math.exp((-event.deltaY * unit) / 300), point.x, point.y);
        } else {
            this.panBy(-event.deltaX * unit, -event.deltaY * unit);
        }
    }

    _down(event) {
        if (event.pointerType === 'touch') {
            this._touches.set(event.pointerId, this.stagePoint(event.clientX, event.clientY));
            if (this._touches.size === 2) {
                this._pinch = this._pinchState();
                event.stopImmediatePropagation();
            }
            return;
        }
        if (event.button === 1 || (event.button === 0 && this._space)) {
            event.preventDefault();
            event.stopImmediatePropagation();
            this.stage.setPointerCapture(event.pointerId);
            this._pan = { id: event.pointerId, x: event.clientX, y: event.clientY };
        }
    }

    _pinchState() {
        const [a, b] = [...this._touches.values()];
        return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, distance: Math.hypot(a.x - b.x, a.y - b.y) || 1 };
    }

    _move(event) {
        if (this._touches.has(event.pointerId)) {
            this._touches.set(event.pointerId, this.stagePoint(event.clientX, event.clientY));
            if (this._touches.size === 2) {
                event.stopImmediatePropagation();
                const next = this._pinchState();
                this.panBy(next.x - this._pinch.x, next.y - this._pinch.y);
                this.zoomBy(next.distance / this._pinch.distance, next.x, next.y);
                this._pinch = next;
            }
            return;
        }
        if (this._pan && this._pan.id === event.pointerId) {
            event.stopImmediatePropagation();
            this.panBy(event.clientX - this._pan.x, event.clientY - this._pan.y);
            this._pan.x = event.clientX;
            this._pan.y = event.clientY;
        }
    }

    _up(event) {
        const pinching = this._touches.size === 2;
        this._touches.delete(event.pointerId);
        if (pinching || (this._pan && this._pan.id === event.pointerId)) {
            event.stopImmediatePropagation();
            this._pan = null;
        }
    }

    // Draws the handles of the sources listed in indices (a hidden source
    // has none), the selected ones marked, and the rings of those ringed(i).
    // Each handle is an SVG of its own, placed by a transform: a drag moves
    // what the compositor drew before instead of drawing the stage's overlay
    // again each frame (a ring as wide as the stage took milliseconds a
    // frame). A handle is drawn again only when its shape or mark changes.
    drawHandles(sources, hidden, indices, selected, ringed = () => true) {
        const { width, height } = this.box;
        const shapes = [];
        for (const i of indices) {
            const source = sources[i];
            if (hidden[i]) {
                continue;
            }
            const at = this.toStage(source.x + 0.5, source.y + 0.5);
            const mark = selected.includes(i) ? 'selected' : '';
            if (movesX(source) && movesY(source)) {
                shapes.push(circleShape(at, HANDLE_RADIUS, mark));
                const reach = reachOf(source) * this.zoom;
                if (reach > 0 && reach < 1e6 && ringed(i)) {
                    shapes.push(circleShape(at, reach, `${mark} ring`));
                }
            } else if (movesY(source)) {
                shapes.push({ name: 'line', size: [width, 2 * EDGE], attributes: { x1: 0, x2: width, y1: EDGE, y2: EDGE },
                              place: [0, at.y - EDGE], mark });
            } else if (movesX(source)) {
                shapes.push({ name: 'line', size: [2 * EDGE, height], attributes: { x1: EDGE, x2: EDGE, y1: 0, y2: height },
                              place: [at.x - EDGE, 0], mark });
            }
        }
        const drawn = this.handles.children;
        shapes.forEach((shape, k) => {
            const key = `${shape.name} ${shape.size} ${Object.values(shape.attributes)} ${shape.mark}`;
            let handle = drawn[k];
            if (handle?.dataset.shape !== key) {
                const made = handleOf(shape);
                made.dataset.shape = key;
                if (handle) {
                    handle.replaceWith(made);
                } else {
                    this.handles.append(made);
                }
                handle = made;
            }
            const transform = `translate(${shape.place[0]}px, ${shape.place[1]}px)`;
            if (handle.style.transform !== transform) {
                handle.style.transform = transform;
            }
        });
        while (drawn.length > shapes.length) {
            drawn[shapes.length].remove();
        }
    }
}

// Room around a shape's line for its shadow's width.
const EDGE = 4;

// A circle of radius r about the stage point at, in a square of its own.
function circleShape(at, r, mark) {
    const side = 2 * (r + EDGE);
    return { name: 'circle', size: [side, side], attributes: { cx: r + EDGE, cy: r + EDGE, r }, place: [at.x - r - EDGE, at.y - r - EDGE], mark };
}

// A handle's SVG: its shape twice, the shadow under the line.
function handleOf({ name, size: [width, height], attributes, mark }) {
    const svg = element('svg', { width, height, viewBox: `0 0 ${width} ${height}` });
    svg.append(element(name, { ...attributes, class: `shadow ${mark}` }), element(name, { ...attributes, class: mark }));
    return svg;
}
