// The one message bridge between the page and the editor's workers, both
// ends of it: the page calls a job of workers/engine_worker.js by name and
// gets a promise of its result; the worker answers each call once, by its
// id, with the result or the reason it failed, and may say how far it got
// on the way. Messages, page to worker: { id, job, args }. Worker to page:
// { ready: simdPath } or { unloaded: reason } once, when the engine has
// loaded or could not; then { id, result } or { id, failure } once a call,
// and { id, progress } before it, as the job says.

// The page's end: one worker. A worker's jobs run in the order called, so
// that a caller that keeps one call in flight gets them one by one.
export class WorkerBridge {
    // onReady(simdPath) once the worker's engine has loaded; onFailure(reason)
    // when it could not, or the worker failed.
    constructor(url, { onReady = () => {}, onFailure = () => {} } = {}) {
        this._calls = new Map();
        this._next = 1;
        this._worker = new Worker(url, { type: 'module' });
        this._worker.onmessage = ({ data }) => {
            if ('ready' in data) {
                onReady(data.ready);
                return;
            }
            if ('unloaded' in data) {
                onFailure(`the engine could not be loaded: ${data.unloaded}`);
                this._failAll(data.unloaded);
                return;
            }
            const call = this._calls.get(data.id);
            if (!call) {
                return;
            }
            if ('progress' in data) {
                call.onProgress?.(data.progress);
                return;
            }
            this._calls.delete(data.id);
            if ('failure' in data) {
                call.reject(new Error(data.failure));
            } else {
                call.resolve(data.result);
            }
        };
        this._worker.onerror = (event) => {
            onFailure(`the worker failed: ${event.message}`);
            this._failAll(event.message);
        };
    }

    // The result of job with args; transfer lists what moves with them.
    call(job, args, { transfer = [], onProgress } = {}) {
        const id = this._next++;
        return new Promise((resolve, reject) => {
            this._calls.set(id, { resolve, reject, onProgress });
            this._worker.postMessage({ id, job, args }, transfer);
        });
    }

    // Ends the worker; a call still in flight resolves to null.
    end() {
        this._worker.terminate();
        for (const call of this._calls.values()) {
            call.resolve(null);
        }
        this._calls.clear();
    }

    _failAll(reason) {
        for (const call of this._calls.values()) {
            call.reject(new Error(reason));
        }
        this._calls.clear();
    }
}

// The worker's end: answers calls with jobs[job](args, progress), which
// gives { result, transfer } or a promise of it, once loading (the engine)
// has settled.
export function answerCalls(loading, jobs) {
    let queue = Promise.resolve();
    self.onmessage = ({ data: { id, job, args } }) => {
        queue = queue.then(async () => {
            try {
                if (!Object.hasOwn(jobs, job)) {
                    throw new Error(`no job named ${job}`);
                }
                const engine = await loading;
                const { result, transfer = [] } = await jobs[job](engine, args, (progress) => self.postMessage({ id, progress }));
                self.postMessage({ id, result }, transfer);
            } catch (error) {
                self.postMessage({ id, failure: String(error?.message ?? error) });
            }
        });
    };
    loading.then((engine) => self.postMessage({ ready: engine.simdPath }),
                 (error) => self.postMessage({ unloaded: String(error?.message ?? error) }));
}
