// Reading a scene as gradient_render reads it, from a text or from a file's
// bytes; small inputs on the page's own engine, large ones in a worker of
// their own, so that the page answers while a long or hostile text is read.
//
// Every read keeps its own result, and results are handed back in the order
// the reads were asked for: a paste or a file read while a long typed text is
// still being read comes after that text has been taken, so that nothing
// typed is lost. Only a newer read of the same purpose (its `purpose`, such
// as the text box's) supersedes an older one still running: that one gives
// null, and its worker is ended.
import { WorkerBridge } from '../shared/bridge.js';
import { parseScene } from '../shared/scene_parsing.js';

const MOST_ON_PAGE = 1 << 18;  // characters or bytes

export class SceneReader {
    // onReading(reading) when whether a read is under way changes; worker(url)
    // makes a worker's bridge (a WorkerBridge).
    // taken(input, result) gives a reading as the page takes it (the groups
    // its comments mark, say).
    constructor(engine, workerUrl, onReading = () => {}, { worker = (url) => new WorkerBridge(url), taken = (input, result) => result } = {}) {
        this._engine = engine;
        this._taken = taken;
        this._url = workerUrl;
        this._onReading = onReading;
        this._makeWorker = worker;
        // The reads not yet handed back, oldest first.
        this._reads = [];
        this._handed = Promise.resolve();
        this._spare = null;
    }

    // The reading of a small input at once, when no read is under way; else
    // null, and read() takes it, in its turn.
    readHere(input) {
        return input.length > MOST_ON_PAGE || this._reads.length > 0 ? null : this._taken(input, parseScene(this._engine, input));
    }

    // The reading of input, after every read asked for before it has been
    // handed back; null when a newer read of the same purpose (or cancel)
    // came first.
    read(input, { purpose = null } = {}) {
        if (purpose !== null) {
            this.cancel(purpose);
        }
        const read = { purpose, dropped: false, bridge: null };
        const own = input.length <= MOST_ON_PAGE ? Promise.resolve(parseScene(this._engine, input)) : this._inWorker(read, input);
        const before = this._handed;
        this._reads.push(read);
        if (this._reads.length === 1) {
            this._onReading(true);
        }
        const handed = (async () => {
            await before;
            const result = await own;
            this._reads.splice(this._reads.indexOf(read), 1);
            if (this._reads.length === 0) {
                this._onReading(false);
            }
            return read.dropped ? null : this._taken(input, result);
        })();
        this._handed = handed;
        return handed;
    }

    // Drops the reads of purpose still under way.
    cancel(purpose) {
        for (const read of this._reads) {
            if (read.purpose === purpose && !read.dropped) {
                read.dropped = true;
                read.bridge?.end();
                read.bridge = null;
            }
        }
    }

    get reading() {
        return this._reads.length > 0;
    }

    async _inWorker(read, input) {
        const bridge = this._spare ?? this._makeWorker(this._url);
        this._spare = null;
        read.bridge = bridge;
        try {
            return await bridge.call('parse', { input });
        } catch (error) {
            return { failure: error.message };
        } finally {
            if (read.bridge === bridge) {
                read.bridge = null;
                if (this._spare === null) {
                    this._spare = bridge;
                } else {
                    bridge.end();
                }
            }
        }
    }
}
