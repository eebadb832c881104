// Reading a scene as gradient_render reads it, from a text or from a file's
// bytes; small inputs on the page's own engine, large ones in a worker of
// their own, so that the page answers while a long or hostile text is read.
// Only the newest read counts: an older one still running is dropped (and a
// worker still reading it ended).
import { parseScene } from '../shared/scene_parsing.js';

const MOST_ON_PAGE = 1 << 18;  // characters or bytes

export class SceneReader {
    constructor(engine, workerUrl) {
        this._engine = engine;
        this._url = workerUrl;
        this._worker = null;
        this._waiting = null;
        this._latest = 0;
    }

    // The reading of a small input at once, or null for a large one, which
    // read() takes. Either supersedes every read still running.
    readHere(input) {
        if (input.length > MOST_ON_PAGE) {
            return null;
        }
        this.cancel();
        return parseScene(this._engine, input);
    }

    // The reading of input, or null when a newer read (or cancel) came first.
    async read(input) {
        const ticket = ++this._latest;
        this._endWorkerRead();
        const result = input.length <= MOST_ON_PAGE ? parseScene(this._engine, input) : await this._inWorker(ticket, input);
        return ticket === this._latest ? result : null;
    }

    cancel() {
        ++this._latest;
        this._endWorkerRead();
    }

    get reading() {
        return this._waiting !== null;
    }

    _endWorkerRead() {
        if (this._waiting) {
            this._worker.terminate();
            this._worker = null;
            this._waiting.resolve(null);
            this._waiting = null;
        }
    }

    _inWorker(ticket, input) {
        if (!this._worker) {
            this._worker = new Worker(this._url, { type: 'module' });
            this._worker.onmessage = (event) => {
                const waiting = this._waiting;
                this._waiting = null;
                if (waiting && event.data.id === waiting.ticket) {
                    waiting.resolve(event.data.failure ? { failure: event.data.failure } : event.data);
                }
            };
            this._worker.onerror = (event) => {
                const waiting = this._waiting;
                this._waiting = null;
                waiting?.resolve({ failure: event.message });
            };
        }
        return new Promise((resolve) => {
            this._waiting = { ticket, resolve };
            this._worker.postMessage({ id: ticket, input });
        });
    }
}
