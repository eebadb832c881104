// The page's side of the render worker: only the latest request is drawn. A
// request made while the worker is busy waits, and a newer one replaces it,
// so a burst of changes costs one picture after the one in progress.
export class Renderer {
    constructor(url, { onReady, onPicture, onError, onBusy }) {
        this._worker = new Worker(url, { type: 'module' });
        this._ready = false;
        this._busy = false;
        this._pending = null;
        this._nextId = 1;
        this._callbacks = { onReady, onPicture, onError, onBusy };
        this._worker.onmessage = (event) => this._receive(event.data);
        this._worker.onerror = (event) => onError(`the render worker failed: ${event.message}`);
    }

    // Asks for the picture; sources hold null for a hidden source. extra comes
    // back with the picture.
    request(sources, width, height, extra = null) {
        this._pending = { type: 'render', id: this._nextId++, sources, width, height, extra };
        this._pump();
    }

    get idle() {
        return this._ready && !this._busy && this._pending === null;
    }

    _pump() {
        if (!this._ready || this._busy || this._pending === null) {
            this._callbacks.onBusy(!this.idle);
            return;
        }
        const { extra, ...message } = this._pending;
        this._inFlight = this._pending;
        this._pending = null;
        this._busy = true;
        this._callbacks.onBusy(true);
        this._worker.postMessage(message);
    }

    _receive(message) {
        if (message.type === 'ready') {
            this._ready = true;
            this._callbacks.onReady(message.simdPath);
            this._pump();
            return;
        }
        if (message.type === 'failed') {
            this._callbacks.onError(`the engine could not be loaded: ${message.message}`);
            return;
        }
        const request = this._inFlight;
        this._busy = false;
        this._inFlight = null;
        if (message.type === 'picture') {
            this._callbacks.onPicture(message, request.extra);
        } else if (message.type === 'error') {
            this._callbacks.onError(`the picture could not be rendered: ${message.message}`);
        }
        this._pump();
    }
}
