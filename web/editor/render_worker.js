// The editor's renderer, in Web Workers so that typing and dragging never
// wait for a picture; each renders a band of the picture's rows. A worker
// keeps the channel sums of its band of the last picture: when only a few
// sources changed (a drag moves one), it takes their old contributions away,
// adds the new ones and resolves, which gives exactly the picture of the
// whole list. A download renders a PNG file in bands.
//
// Messages in:  { type: 'render', id, width, height, top, rows, sources }
//               (the band of rows from top that this worker renders; a hidden source is null)
//               { type: 'png', id, width, height, sources }
// Messages out: { type: 'ready', simdPath } | { type: 'failed', message }
//               { type: 'picture', id, width, height, incremental, patch, buffer }
//               (patch: the box of the picture, inside the band, that buffer's RGBA bytes cover)
//               { type: 'progress', id, done } | { type: 'png', id, blob } | { type: 'error', id, message }
import { load, SOURCE_FIELDS } from './engine/index.js';
import { encodePng } from './png_encoder.js';

// Beyond this many changed sources a fresh start costs no more.
const MOST_CHANGES = 8;
// Rows of a PNG band: about four megapixels at a time.
const BAND_PIXELS = 1 << 22;

// Messages that come before the module is loaded wait for it, in their order.
const loading = load();
let engine = null;
let kept = null;  // { sums, width, height, top, rows, sources }

function sameSource(a, b) {
    if (a === null || b === null) {
        return a === b;
    }
    return SOURCE_FIELDS.every((field) => Object.is(a[field], b[field]));
}

function changedIndices(before, after) {
    if (before.length !== after.length) {
        return null;
    }
    const changed = [];
    for (let i = 0; i < after.length; ++i) {
        if (!sameSource(before[i], after[i])) {
            changed.push(i);
            if (changed.length > MOST_CHANGES) {
                return null;
            }
        }
    }
    return changed;
}

const present = (sources) => sources.filter((source) => source !== null);

function render({ id, width, height, top, rows, sources }) {
    let incremental = false;
    const same = kept && kept.width === width && kept.height === height && kept.top === top && kept.rows === rows;
    const changed = same ? changedIndices(kept.sources, sources) : null;
    if (changed) {
        incremental = true;
        kept.sums.add(present(changed.map((i) => kept.sources[i])), -1);
        kept.sums.add(present(changed.map((i) => sources[i])), 1);
    } else {
        if (kept) {
            kept.sums.free();
            kept = null;
        }
        const sums = engine.createSums({ width, height: rows, left: 0, top });
        sums.add(present(sources), 1);
        kept = { sums, width, height, top, rows, sources: null };
    }
    kept.sources = sources;
    // After a few changes only the box that changed is sent, to be drawn in
    // place; after a fresh start, the whole band.
    const patch = incremental ? kept.sums.resolveChanged() : { left: 0, top: 0, ...kept.sums.resolve() };
    const box = patch ?? { left: 0, top: 0, width: 0, height: 0, data: new Uint8ClampedArray(0) };
    self.postMessage({ type: 'picture', id, width, height, incremental,
                       patch: { left: box.left, top: top + box.top, width: box.width, height: box.height },
                       buffer: box.data.buffer }, [box.data.buffer]);
}

async function png({ id, width, height, sources }) {
    const visible = present(sources);
    const rows = Math.max(1, Math.min(height, Math.floor(BAND_PIXELS / width)));
    const blob = await encodePng(width, height, rows, (top, count) => {
        return engine.render(visible, { width, height: count, left: 0, top }).data;
    }, (done) => self.postMessage({ type: 'progress', id, done }));
    self.postMessage({ type: 'png', id, blob });
}

self.onmessage = async (event) => {
    const message = event.data;
    try {
        engine = await loading;
        if (message.type === 'render') {
            render(message);
        } else if (message.type === 'png') {
            await png(message);
        }
    } catch (error) {
        // A failed picture leaves no sums behind that could be half updated.
        if (kept) {
            kept.sums.free();
            kept = null;
        }
        self.postMessage({ type: 'error', id: message.id, message: String(error.message ?? error) });
    }
};

loading.then((loaded) => {
    self.postMessage({ type: 'ready', simdPath: loaded.simdPath });
}, (error) => self.postMessage({ type: 'failed', message: String(error.message ?? error) }));
