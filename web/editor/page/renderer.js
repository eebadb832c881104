// The live picture as a stream of exact pictures: workers (workersFor the
// cores), each keeping a band of the picture's rows, brought together to
// each step of the scene. A step goes to every band at once; what waits, what
// is in flight and what supersedes is the step queue's rule
// (step_queue.js), and a step that a band began is finished, never dropped
// half way. The boxes of a step,
// one a band (its RGBA bytes, or an ImageBitmap made in its worker), are
// drawn together in one animation frame; steps finished since the last frame are drawn in
// their order, as each holds only what changed from the one before. The
// bytes' buffers go back to their worker with its next step, to be written
// again rather than fresh memory.
import { BandPicture } from '../shared/band_picture.js';
import { WorkerBridge } from '../shared/bridge.js';
import { StepQueue } from './step_queue.js';

// One worker a core but two, for the page's thread and the compositor's
// (at least two workers where there are two cores), and at most six.
const MOST_WORKERS = 6;
const workersFor = (cores) => Math.min(MOST_WORKERS, Math.max(Math.min(2, cores), cores - 2));
// A band is at least half a megapixel: below that, a step's boxes are
// small, and a further worker's messages cost more than its share of the
// work saves (web/bench/run measures both).
const LEAST_BAND_PIXELS = 1 << 19;
const ABANDON_MS = 250;
const MOST_FLIGHTS = 2;
// A small picture is brought to each step here, on the page's thread, and
// drawn at once, so that the step shows in the frame of the input that
// asked for it (a worker's answer comes a frame later): when the picture
// has at most HERE_PIXELS pixels, no worker's step is in flight, and a
// picture kept anew (a new list or size) is at most MOST_WORK_HERE pixels
// times sources. The workers' bands then miss the step and are sent the
// whole list with the next step they take; the page's band likewise.
const HERE_PIXELS = 1 << 19;
export const MOST_WORK_HERE = 2e7;

// A step's changes as a band takes them: [index, source] of each changed.
const changesOf = (sources, changed) => ({ changes: [...changed].map((index) => [index, sources[index]]) });

export class Renderer {
    // onReady(simdPath) when every worker's engine has loaded; draw(step,
    // boxes) draws a step's boxes ({ left, top, width, height, bitmap |
    // buffer }) for the picture of step.width x step.height in step.epoch,
    // in an animation frame; onPicture(extras) after the frame that drew a
    // step, with the extras of every request it answers; onBusy(busy);
    // onError(reason); viewPlace() where the stage's view of a picture
    // larger than it stands (null: none), for the workers to sample each box
    // for it too. workers: how many (default: workersFor the cores);
    // pixels: 'bitmap' or 'bytes', how the boxes come.
    constructor(url, { onReady, draw, onPicture, onBusy, onError, viewPlace = () => null }, { workers = 0, pixels = 'bytes' } = {}) {
        const count = Math.max(1, Math.min(MOST_WORKERS, workers > 0 ? workers : workersFor(navigator.hardwareConcurrency || 1)));
        Object.assign(this, { _draw: draw, _onPicture: onPicture, _onBusy: onBusy, _onError: onError, _pixels: pixels, _viewPlace: viewPlace });
        this._url = url;
        this._count = count;
        this._onReady = onReady;
        this._queue = new StepQueue(MOST_FLIGHTS);
        // The source the bands were last told is about to change.
        this._prepared = null;
        this._toDraw = [];
        this._frame = 0;
        this._abandon = 0;
        this._restarted = false;
        this._startWorkers();
    }

    _startWorkers() {
        this._ready = 0;
        // Per worker, the band it keeps ({ width, height, top, rows, epoch }),
        // or null when it must be sent the whole list; and the buffers of its
        // boxes drawn, given back with its next step for the worker to write
        // again.
        this._bands = [];
        this._spare = [];
        this._workers = [];
        for (let i = 0; i < this._count; ++i) {
            this._workers.push(new WorkerBridge(this._url, {
                onReady: (path) => {
                    if (++this._ready === this._count) {
                        this._onReady?.(path);
                        this._onReady = null;
                        this._next();
                        this._showBusy();
                    }
                },
                onFailure: this._onError,
            }));
            this._bands.push(null);
            this._spare.push([]);
        }
    }

    // A step that keeps bands anew from a whole list can take long (a large
    // picture of many sources). When a newer step has waited for it for
    // ABANDON_MS, the workers are ended and started afresh, and the newer
    // step goes to them whole: a new scene replaces a rendering in progress.
    // That whole step is itself always finished, as a step of changes (a
    // drag's) is: were it given up for the next move in its turn, a drag
    // over a picture whose whole step takes longer than ABANDON_MS would
    // restart the workers at every move and never show a picture.
    _abandonLater() {
        const flight = this._queue.oldest;
        if (!flight?.whole || flight.afterRestart || this._abandon) {
            return;
        }
        this._abandon = setTimeout(() => {
            this._abandon = 0;
            if (this._queue.oldest !== flight) {
                this._abandonLater();
                return;
            }
            // Nothing newer yet: request() looks again when a step comes.
            if (!this._queue.waiting) {
                return;
            }
            for (const worker of this._workers) {
                worker.end();
            }
            this._queue.dropFlights();
            this._queue.waiting.changed = null;
            this._restarted = true;
            this._startWorkers();
            // A small picture shows at once, from the page's own engine,
            // while the new workers load theirs.
            if (this._stepHere(this._queue.waiting)) {
                this._queue.dropWaiting();
                this._showBusy();
            }
        }, Math.max(0, flight.started + ABANDON_MS - performance.now()));
    }

    // Takes the page's own engine, for the steps of small pictures.
    useHere(engine) {
        this._here = { band: new BandPicture(engine), inStep: false, room: new Uint8ClampedArray(0) };
    }

    // How many workers render the live picture.
    get workers() {
        return this._count;
    }

    get ready() {
        return this._ready === this._workers.length;
    }

    get idle() {
        return this.ready && this._queue.idle && this._toDraw.length === 0;
    }

    // Asks for the picture of sources (null for a hidden source) at width x
    // height in epoch; changed: the indices of the sources that differ from
    // the list of the request before, or null when any may (a new list).
    // extra comes back with the frame that shows this picture or a newer one.
    request(sources, changed, width, height, epoch, extra = null) {
        const step = this._queue.ask({ sources, width, height, epoch, changed: changed && new Set(changed),
                                       extras: extra ? [extra] : [] });
        this._onBusy(true);
        if (this._stepHere(step)) {
            this._queue.dropWaiting();
            this._showBusy();
            return;
        }
        this._next();
        this._abandonLater();
    }

    // Says that source index is about to change (selected, or under the
    // pointer), so that every band makes ahead what a drag of it reuses;
    // once for a source until the bands are kept anew.
    prepare(index) {
        if (index === null || index < 0 || index === this._prepared) {
            return;
        }
        this._prepared = index;
        if (this._here?.inStep) {
            this._here.band.prepare(index);
        }
        this._bands.forEach((band, i) => {
            if (band !== null) {
                this._workers[i].call('prepare', { index }).catch(() => {});
            }
        });
    }

    // Brings the page's band to step and draws it now, when the step is
    // small (see HERE_PIXELS); false when it is not.
    _stepHere(step) {
        const here = this._here;
        const { width, height, epoch, sources, changed } = step;
        if (!here || this._queue.inFlight > 0 || width * height > HERE_PIXELS) {
            return false;
        }
        const whole = !here.inStep || !changed;
        if (whole && width * height * Math.max(1, sources.filter((s) => s !== null).length) > MOST_WORK_HERE) {
            return false;
        }
        const band = { width, height, top: 0, rows: height, epoch };
        const list = whole ? { sources } : changesOf(sources, changed);
        if (whole) {
            this._prepared = null;
        }
        this._bands.fill(null);
        let box;
        try {
            box = here.band.step({ ...band, ...list }, (bytes) => {
                if (here.room.length < bytes) {
                    here.room = new Uint8ClampedArray(bytes);
                }
                return here.room;
            });
        } catch (error) {
            here.band.free();
            here.inStep = false;
            this._onError(`the picture could not be rendered: ${error.message}`);
            return true;
        }
        here.inStep = true;
        // Steps the workers finished before this one, waiting for the frame,
        // are drawn first: drawn after it, they would cover it with older
        // pixels.
        this._drawBoxes(this._toDraw);
        if (box !== null) {
            const { left, top, width: boxWidth, height: boxHeight, data } = box;
            this._draw(step, [{ left, top, width: boxWidth, height: boxHeight, buffer: data.buffer }]);
        }
        // The requests it answers hear of it after the frame that shows it.
        this._toDraw.push({ step, boxes: [] });
        this._frame ||= requestAnimationFrame(() => this._drawFrame());
        return true;
    }

    // Sends the waiting step to every band, when the queue has room for it:
    // with at most one step in flight before it, a band that has answered
    // that one starts the next at once, while the slowest band finishes, and
    // no band has more than one step waiting behind the one it works on.
    _next() {
        const flight = this.ready ? this._queue.send() : null;
        if (!flight) {
            return;
        }
        const { step } = flight;
        if (this._here?.inStep) {
            this._here.band.free();
            this._here.inStep = false;
        }
        Object.assign(flight, { whole: false, fresh: true, afterRestart: this._restarted, started: performance.now() });
        this._restarted = false;
        const { width, height, epoch, sources, changed } = step;
        // Bands of whole rows, as even as the rows allow; a picture with
        // fewer rows than workers, or too few pixels for them, takes fewer.
        const count = Math.min(this._workers.length, height, Math.ceil((width * height) / LEAST_BAND_PIXELS));
        const answers = [];
        const view = this._pixels === 'bytes' ? this._viewPlace() : null;
        for (let i = 0; i < count; ++i) {
            const top = Math.floor((i * height) / count);
            const rows = Math.floor(((i + 1) * height) / count) - top;
            const band = { width, height, top, rows, epoch };
            const kept = this._bands[i];
            const same = kept && changed && Object.keys(band).every((key) => kept[key] === band[key]);
            this._bands[i] = band;
            const list = same ? changesOf(sources, changed) : { sources };
            flight.whole ||= !same;
            flight.fresh &&= !same;
            if (!same) {
                this._prepared = null;
            }
            const spare = this._spare[i];
            this._spare[i] = [];
            answers.push(this._workers[i].call('step', { ...band, ...list, pixels: this._pixels, view, spare }, { transfer: spare })
                .then((answer) => answer?.box && { ...answer.box, worker: this._workers[i] }));
        }
        for (let i = count; i < this._workers.length; ++i) {
            this._bands[i] = null;
        }
        Promise.allSettled(answers).then((settled) => {
            for (const done of this._queue.settle(flight, settled)) {
                const failed = done.outcome.find((answer) => answer.status === 'rejected');
                if (failed) {
                    // The next step sends every band the whole list again.
                    this._bands.fill(null);
                    this._onError(`the picture could not be rendered: ${failed.reason.message}`);
                } else {
                    this._toDraw.push({ step: done.step, extras: done.extras,
                                        boxes: done.outcome.map((answer) => answer.value).filter(Boolean) });
                    this._frame ||= requestAnimationFrame(() => this._drawFrame());
                }
            }
            this._next();
            this._showBusy();
        });
    }

    _drawFrame() {
        this._frame = 0;
        const drawn = this._toDraw;
        this._toDraw = [];
        this._drawBoxes(drawn);
        this._onPicture(drawn.flatMap(({ step, extras }) => extras ?? step.extras));
        this._showBusy();
    }

    // Draws the boxes of steps finished, in their order, once each (their
    // requests still hear of them with the frame), and gives the buffers
    // back to their workers.
    _drawBoxes(finished) {
        for (const entry of finished) {
            this._draw(entry.step, entry.boxes);
            for (const { worker, buffer, view } of entry.boxes) {
                const i = this._workers.indexOf(worker);
                if (i >= 0) {
                    this._spare[i].push(...[buffer, view?.buffer].filter(Boolean));
                }
            }
            entry.boxes = [];
        }
    }

    _showBusy() {
        this._onBusy(!this.idle);
    }
}
