// The page's side of the render workers: one worker a core (up to four),
// each bringing its own band of rows to the newest request, so that a large
// picture and its drag steps take every core. Every request goes to the
// workers at once and supersedes any older one still in progress, which
// they drop between two tiles. A band's boxes are kept until every band of
// their request has answered, and the boxes of that request and of the older
// ones before it are then drawn together in one task, in their order: the
// canvas shows one request's whole picture or the one before it, never bands
// of two. The older boxes are drawn too because a band a newer request
// superseded is left as far as it got, and the newer request's boxes are
// what changed from there. A new epoch (the canvas cleared or resized) makes
// the workers start afresh, and the boxes kept for the old one are dropped.
// A list as long as the last one a worker was sent goes as the sources that
// are not the same objects (the store changes a list by copying it and
// replacing what changed), so that a drag sends only the moved source.
const MOST_WORKERS = 4;
// A band is at least about a megapixel: below that, a drag step's boxes are
// small, and a second worker's messages and boxes cost more than its share
// of the work saves (web/bench/run measures both).
const LEAST_BAND_PIXELS = 1 << 20;

export class Renderer {
    // onBoxes(message): draw the boxes of a picture of message.width x
    // message.height in epoch message.epoch; onPicture(extra): every band of
    // a request is drawn (the newest, or an older one that every band
    // finished before it); workers: how many (default: one a core).
    constructor(url, { onReady, onBoxes, onPicture, onError, onBusy }, workers = 0) {
        const cores = Math.min(MOST_WORKERS, navigator.hardwareConcurrency || 1);
        const count = Math.max(1, Math.min(MOST_WORKERS, workers > 0 ? workers : cores));
        this._workers = [];
        this._sent = [];
        this._ready = 0;
        // Requests not yet done by every band, by id, with the boxes their
        // bands sent; a request done draws its boxes and the older ones' and
        // drops the older ones, which can no longer finish.
        this._open = new Map();
        this._nextId = 1;
        this._callbacks = { onReady, onBoxes, onPicture, onError, onBusy };
        for (let i = 0; i < count; ++i) {
            const worker = new Worker(url, { type: 'module' });
            worker.onmessage = (event) => this._receive(event.data);
            worker.onerror = (event) => onError(`the render worker failed: ${event.message}`);
            this._workers.push(worker);
            this._sent.push(null);
        }
    }

    get ready() {
        return this._ready === this._workers.length;
    }

    get idle() {
        return this.ready && this._open.size === 0;
    }

    // Asks for the picture; sources hold null for a hidden source. extra comes
    // back with the finished picture.
    request(sources, width, height, epoch, extra = null) {
        const id = this._nextId++;
        for (const open of this._open.values()) {
            if (open.epoch !== epoch) {
                open.boxes = null;
            }
        }
        // Bands of whole rows, as even as the rows allow; a picture with
        // fewer rows than workers, or too few pixels for them, takes fewer.
        const bands = Math.min(this._workers.length, height, Math.ceil((width * height) / LEAST_BAND_PIXELS));
        this._open.set(id, { extra, epoch, waiting: bands, failure: null, boxes: [] });
        for (let band = 0; band < bands; ++band) {
            const top = Math.floor((band * height) / bands);
            const rows = Math.floor(((band + 1) * height) / bands) - top;
            this._workers[band].postMessage({ type: 'render', id, epoch, width, height, top, rows, ...this._list(band, sources) });
        }
        this._callbacks.onBusy(true);
    }

    // { sources } whole, or { changes: [[index, source], ...] } against the
    // list last sent to worker band.
    _list(band, sources) {
        const sent = this._sent[band];
        this._sent[band] = sources;
        if (sent && sent.length === sources.length) {
            const changes = [];
            for (let i = 0; i < sources.length && changes.length <= sources.length / 2; ++i) {
                if (sources[i] !== sent[i]) {
                    changes.push([i, sources[i]]);
                }
            }
            if (changes.length <= sources.length / 2) {
                return { changes };
            }
        }
        return { sources };
    }

    _receive(message) {
        if (message.type === 'ready') {
            if (++this._ready === this._workers.length) {
                this._callbacks.onReady(message.simdPath);
                this._callbacks.onBusy(!this.idle);
            }
            return;
        }
        if (message.type === 'failed') {
            this._callbacks.onError(`the engine could not be loaded: ${message.message}`);
            return;
        }
        const request = this._open.get(message.id);
        if (!request) {
            return;
        }
        if (message.type === 'boxes') {
            request.boxes?.push(message);
            return;
        }
        if (message.type === 'error') {
            request.failure = message.message;
        }
        if (--request.waiting > 0) {
            return;
        }
        for (const [id, open] of this._open) {
            if (id <= message.id) {
                for (const boxes of open.boxes ?? []) {
                    this._callbacks.onBoxes(boxes);
                }
                this._open.delete(id);
            }
        }
        if (this._open.size === 0) {
            this._callbacks.onBusy(false);
        }
        if (request.failure) {
            this._callbacks.onError(`the picture could not be rendered: ${request.failure}`);
        } else {
            this._callbacks.onPicture(request.extra);
        }
    }
}
