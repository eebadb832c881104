// The picture as an observer outside the editor's code sees it: a sampler
// in the page reads rows of the canvas after every frame's drawing and keeps
// a digest of their pixels with the frame's time; the pointer events that
// reach the page are counted and timed. The digests are compared with those
// of the exact pictures of each step of a drag, worked out here by the
// engine's package from the same rows. Used by web/bench/run and the
// browser tests (which never assert a time).
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const SAMPLE_ROWS = 8;
const SAMPLE_EVERY = 7;   // columns: every seventh pixel of a sampled row

// The rows sampled in a picture of height rows: spread over every band.
export function sampleRows(height) {
    return Array.from({ length: Math.min(SAMPLE_ROWS, height) }, (_, i) => Math.floor(((i + 0.5) * height) / Math.min(SAMPLE_ROWS, height)));
}

// FNV-1a over the red, green and blue of every SAMPLE_EVERY-th pixel of
// each row, the same here and in the page.
export function digestRows(rows) {
    let hash = 0x811c9dc5;
    for (const data of rows) {
        for (let i = 0; i < data.length; i += 4 * SAMPLE_EVERY) {
            for (let c = 0; c < 3; ++c) {
                hash = Math.imul(hash ^ data[i + c], 0x01000193);
            }
        }
    }
    return hash >>> 0;
}

// Starts the sampler and the counter of pointer events in the page.
export async function startSampler(page) {
    await page.evaluate(({ rowsSource, digestSource }) => {
        const rowsOf = new Function(`return ${rowsSource}`)();
        const digestOf = new Function(`return ${digestSource}`)();
        const canvas = document.getElementById('picture');
        const context = canvas.getContext('2d');
        const record = { frames: [], events: [], running: true };
        window.streamRecord = record;
        // After the frame's callbacks have drawn: a task queued from the frame.
        const channel = new MessageChannel();
        let frameTime = 0;
        channel.port1.onmessage = () => {
            const rows = rowsOf(canvas.height).map((y) => context.getImageData(0, y, canvas.width, 1).data);
            record.frames.push([frameTime, digestOf(rows)]);
        };
        const sample = (time) => {
            if (!record.running) {
                return;
            }
            frameTime = time;
            channel.port2.postMessage(null);
            requestAnimationFrame(sample);
        };
        requestAnimationFrame(sample);
        window.addEventListener('pointermove', (event) => {
            const box = canvas.getBoundingClientRect();
            record.events.push([event.timeStamp, event.buttons,
                                ((event.clientX - box.left) * canvas.width) / box.width,
                                ((event.clientY - box.top) * canvas.height) / box.height]);
        }, true);
        // Every input's time, for step by step: the last one a step sent.
        record.inputs = [];
        for (const name of ['pointermove', 'keydown', 'input']) {
            window.addEventListener(name, (event) => record.inputs.push(event.timeStamp), true);
        }
        window.addEventListener('pointerdown', (event) => {
            const box = canvas.getBoundingClientRect();
            record.down = [((event.clientX - box.left) * canvas.width) / box.width,
                           ((event.clientY - box.top) * canvas.height) / box.height];
        }, true);
    }, { rowsSource: sampleRows.toString().replace(/SAMPLE_ROWS/g, String(SAMPLE_ROWS)),
         digestSource: digestRows.toString().replace(/SAMPLE_EVERY/g, String(SAMPLE_EVERY)) });
}

// Moves the pointer, its left button held, through points (the page's CSS
// pixels) at a steady rate from outside the page: each move is sent at its
// time whatever the page is doing, not after the page has taken the one
// before, as a hand moves. Ends at the last point, taken.
export async function moveSteadily(page, points, perSecond = 60) {
    const cdp = await page.context().newCDPSession(page);
    try {
        const start = performance.now();
        const sent = [];
        for (const [k, [x, y]] of points.entries()) {
            const due = start + (k * 1000) / perSecond;
            while (performance.now() < due) {
                await new Promise((resolve) => setTimeout(resolve, Math.max(0, due - performance.now() - 1)));
            }
            sent.push(cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y, button: 'left', buttons: 1 }));
        }
        await Promise.all(sent);
        // Where the page's mouse stands for the release that follows.
        await page.mouse.move(...points.at(-1));
    } finally {
        await cdp.detach();
    }
}

// The frames and input times since the counts given, without stopping.
export async function recordSince(page, frames, inputs) {
    return page.evaluate(({ frames, inputs }) => ({ frames: window.streamRecord.frames.slice(frames),
                                                   inputs: window.streamRecord.inputs.slice(inputs) }), { frames, inputs });
}

export async function takeRecord(page) {
    return page.evaluate(() => {
        window.streamRecord.running = false;
        return window.streamRecord;
    });
}

// The engine's package from the build, for the exact pictures' digests.
export async function loadEngine(buildDir) {
    const { load } = await import(pathToFileURL(join(buildDir, 'package', 'index.js')));
    return load();
}

// The digest of the exact picture of sources at width x height, rendered
// by the package row by row.
export function exactDigest(engine, sources, width, height) {
    return digestRows(sampleRows(height).map((top) => engine.render(sources, { width, height: 1, left: 0, top }).data));
}

// The digest of a whole picture's RGBA bytes.
export function pictureDigest({ width, height, data }) {
    return digestRows(sampleRows(height).map((y) => data.subarray(y * width * 4, (y + 1) * width * 4)));
}

// Where a drag's pointer moves a source from (x, y), as the editor moves
// it: by the move from down to at (picture points) rounded to whole pixels.
export function movedBy(x, y, down, at) {
    return { x: x + Math.round(at[0] - down[0]), y: y + Math.round(at[1] - down[1]) };
}

// What a record of a drag shows: for each event with the button held, the
// scene it asks for; the frames while it moved, each the newest step whose
// exact picture it is (or -1: no exact picture of any step seen so far).
// Gives the exact pictures a second (frames showing a newer exact step than
// the frame before), the longest time without a newer exact picture, the
// events a second that reached the page, the median time from an event to
// the first frame that shows its step or a newer one, and that time for the
// drag's first event (the grab's first answer).
export function streamFigures(record, digestOfStep) {
    const moves = record.events.filter(([, buttons]) => buttons !== 0);
    const digests = new Map();
    moves.forEach(([, , x, y], step) => {
        // A digest seen at two steps counts as the later one.
        digests.set(digestOfStep(record.down, [x, y]), step);
    });
    // The picture before the drag is no step's, even where a step moved the
    // source back to where it was.
    digests.delete(digestOfStep(record.down, record.down));
    const start = moves[0][0];
    const end = moves.at(-1)[0];
    let newest = -1;
    let lastNewer = start;
    let longest = 0;
    let newer = 0;
    const firstShown = new Array(moves.length).fill(null);
    for (const [time, digest] of record.frames) {
        if (time < start) {
            continue;
        }
        const step = digests.get(digest);
        if (step !== undefined && step > newest) {
            for (let s = newest + 1; s <= step; ++s) {
                firstShown[s] = time;
            }
            newest = step;
            if (time <= end + 1000 / 60) {
                ++newer;
                longest = Math.max(longest, time - lastNewer);
                lastNewer = time;
            }
        }
    }
    longest = Math.max(longest, Math.min(end, record.frames.at(-1)?.[0] ?? end) - lastNewer);
    const seconds = (end - start) / 1000;
    const latencies = moves.map(([time], step) => (firstShown[step] === null ? null : firstShown[step] - time)).filter((v) => v !== null);
    return {
        exactPerSecond: newer / seconds,
        longestGap: longest,
        eventsPerSecond: moves.length / seconds,
        medianLatency: median(latencies),
        firstGrab: firstShown[0] === null ? Infinity : firstShown[0] - moves[0][0],
        moves: moves.length,
        answered: firstShown.filter((t) => t !== null).length,
        lastShown: newest,
        digests,
    };
}

export const median = (values) => (values.length ? [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] : NaN);
