// PNG files of the scene at a size of their own, made by a worker of their
// own (so that the live picture keeps rendering), in bands, with progress.
import { WorkerBridge } from '../shared/bridge.js';

export class PngMaker {
    constructor(workerUrl) {
        this._url = workerUrl;
        this._bridge = null;
        this._latest = 0;
    }

    // Makes the PNG of sources (null for a hidden one); calls onProgress(rows
    // done), then onDone(blob) or onFail(reason). A newer call makes an older
    // one's answers moot.
    make(sources, width, height, { onProgress, onDone, onFail, format = 'png', dither = false }) {
        this._bridge ??= new WorkerBridge(this._url);
        const ticket = ++this._latest;
        const current = () => ticket === this._latest;
        this._bridge.call('png', { width, height, sources, format, dither }, { onProgress: (done) => current() && onProgress(done) }).then(
            (blob) => current() && onDone(blob),
            (error) => current() && onFail(error.message));
    }
}
