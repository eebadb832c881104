// PNG files of the scene at a size of their own, made by a worker of their
// own (so that the live picture keeps rendering), in bands, with progress.
export class PngMaker {
    constructor(workerUrl) {
        this._url = workerUrl;
        this._worker = null;
        this._next = 1;
    }

    // Makes the PNG of sources (null for a hidden one); calls onProgress(rows
    // done), then onDone(blob) or onFail(reason). A newer call makes an older
    // one's answers moot.
    make(sources, width, height, { onProgress, onDone, onFail }) {
        if (!this._worker) {
            this._worker = new Worker(this._url, { type: 'module' });
        }
        const id = this._next++;
        this._worker.onmessage = (event) => {
            const message = event.data;
            if (message.id !== id && message.type !== 'failed') {
                return;
            }
            if (message.type === 'progress') {
                onProgress(message.done);
            } else if (message.type === 'png') {
                onDone(message.blob);
            } else if (message.type === 'error' || message.type === 'failed') {
                onFail(message.message);
            }
        };
        this._worker.onerror = (event) => onFail(event.message);
        this._worker.postMessage({ type: 'png', id, width, height, sources });
    }
}
