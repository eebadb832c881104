// The page's side of the render workers: one worker a core (up to four),
// each keeping the sums of its own band of rows, so that a large picture and
// its drag steps take every core. Only the latest request is rendered: a request
// made while the workers are busy waits, and a newer one replaces it, so a
// burst of changes costs one picture after the one in progress.
const MOST_WORKERS = 4;
// A band is at least about a megapixel: below that, a drag step's two boxes
// are small, and a second worker's messages and patch cost more than its
// share of the work saves (the second example's drag step, 640 x 480: 14.8 ms
// on one worker, 16.7 ms on two; 1920 x 1080: 131 ms on one, 122 ms on two).
const LEAST_BAND_PIXELS = 1 << 20;

export class Renderer {
    // workers: how many (default: one a core, up to four).
    constructor(url, { onReady, onPatch, onPicture, onError, onBusy }, workers = 0) {
        const cores = Math.min(MOST_WORKERS, navigator.hardwareConcurrency || 1);
        const count = Math.max(1, Math.min(MOST_WORKERS, workers > 0 ? workers : cores));
        this._workers = [];
        this._readyCount = 0;
        this._busy = false;
        this._pending = null;
        this._inFlight = null;
        this._answers = 0;
        this._failure = null;
        this._nextId = 1;
        this._callbacks = { onReady, onPatch, onPicture, onError, onBusy };
        for (let i = 0; i < count; ++i) {
            const worker = new Worker(url, { type: 'module' });
            worker.onmessage = (event) => this._receive(event.data);
            worker.onerror = (event) => onError(`the render worker failed: ${event.message}`);
            this._workers.push(worker);
        }
    }

    // Asks for the picture; sources hold null for a hidden source. extra comes
    // back with the finished picture.
    request(sources, width, height, extra = null) {
        this._pending = { id: this._nextId++, sources, width, height, extra };
        this._pump();
    }

    get idle() {
        return this._readyCount === this._workers.length && !this._busy && this._pending === null;
    }

    _pump() {
        if (this._readyCount < this._workers.length || this._busy || this._pending === null) {
            this._callbacks.onBusy(!this.idle);
            return;
        }
        const { id, sources, width, height } = this._pending;
        this._inFlight = this._pending;
        this._pending = null;
        this._busy = true;
        this._answers = 0;
        this._failure = null;
        this._callbacks.onBusy(true);
        // Bands of whole rows, as even as the rows allow; a picture with
        // fewer rows than workers, or too few pixels for them, takes fewer.
        const bands = Math.min(this._workers.length, height, Math.ceil((width * height) / LEAST_BAND_PIXELS));
        this._expected = bands;
        for (let band = 0; band < bands; ++band) {
            const top = Math.floor((band * height) / bands);
            const rows = Math.floor(((band + 1) * height) / bands) - top;
            this._workers[band].postMessage({ type: 'render', id, sources, width, height, top, rows });
        }
    }

    _receive(message) {
        if (message.type === 'ready') {
            if (++this._readyCount === this._workers.length) {
                this._callbacks.onReady(message.simdPath);
                this._pump();
            }
            return;
        }
        if (message.type === 'failed') {
            this._callbacks.onError(`the engine could not be loaded: ${message.message}`);
            return;
        }
        if (message.type === 'picture') {
            this._callbacks.onPatch(message);
        } else if (message.type === 'error') {
            this._failure = message.message;
        }
        if (++this._answers < this._expected) {
            return;
        }
        const request = this._inFlight;
        this._busy = false;
        this._inFlight = null;
        if (this._failure) {
            this._callbacks.onError(`the picture could not be rendered: ${this._failure}`);
        } else {
            this._callbacks.onPicture(request.width, request.height, request.extra);
        }
        this._pump();
    }
}
