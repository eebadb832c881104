// Reading a scene as gradient_render reads it, from a text or from a file's
// bytes; small inputs on the page's own engine, large ones in a worker of
// their own, so that the page answers while a long or hostile text is read.
// Only the newest read counts: an older one still running is dropped (and a
// worker still reading it ended).
import { WorkerBridge } from '../shared/bridge.js';
import { parseScene } from '../shared/scene_parsing.js';
import { withGroups } from './groups.js';

const MOST_ON_PAGE = 1 << 18;  // characters or bytes

// A reading's sources with the groups and smooth shapes its comments mark.
const grouped = (input, result) => (result?.sources ? { ...result, sources: withGroups(input, result.sources) } : result);

export class SceneReader {
    constructor(engine, workerUrl) {
        this._engine = engine;
        this._url = workerUrl;
        this._bridge = null;
        this._waiting = false;
        this._latest = 0;
    }

    // The reading of a small input at once, or null for a large one, which
    // read() takes. Either supersedes every read still running.
    readHere(input) {
        if (input.length > MOST_ON_PAGE) {
            return null;
        }
        this.cancel();
        return grouped(input, parseScene(this._engine, input));
    }

    // The reading of input, or null when a newer read (or cancel) came first.
    async read(input) {
        const ticket = ++this._latest;
        this._endWorkerRead();
        const result = input.length <= MOST_ON_PAGE ? parseScene(this._engine, input) : await this._inWorker(ticket, input);
        return ticket === this._latest ? grouped(input, result) : null;
    }

    cancel() {
        ++this._latest;
        this._endWorkerRead();
    }

    get reading() {
        return this._waiting;
    }

    _endWorkerRead() {
        if (this._waiting) {
            this._bridge.end();
            this._bridge = null;
            this._waiting = false;
        }
    }

    async _inWorker(ticket, input) {
        this._bridge ??= new WorkerBridge(this._url);
        this._waiting = true;
        const bridge = this._bridge;
        try {
            return await bridge.call('parse', { input });
        } catch (error) {
            return { failure: error.message };
        } finally {
            if (bridge === this._bridge && ticket === this._latest) {
                this._waiting = false;
            }
        }
    }
}
