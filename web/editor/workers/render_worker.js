// The editor's renderer, in Web Workers so that typing and dragging never
// wait for a picture: each brings its band of the picture's rows to the
// newest request (render_policy.js decides how), lets newer requests in
// between its tiles, and drops the one in progress when render_policy.js
// says a newer one supersedes it. A
// download renders a PNG file in bands.
//
// Messages in:  { type: 'render', id, epoch, width, height, top, rows, sources | changes }
//               (the band of rows from top that this worker renders; sources, a hidden one
//               null, or changes: [[index, source], ...] to the list last sent)
//               { type: 'png', id, width, height, sources }
// Messages out: { type: 'ready', simdPath } | { type: 'failed', message }
//               { type: 'boxes', id, epoch, width, height, boxes: [{ left, top, width, height, buffer }] }
//               { type: 'done', id } (the band holds request id's picture, every box sent)
//               { type: 'progress', id, done } | { type: 'png', id, blob } | { type: 'error', id, message }
import { load, SOURCE_FIELDS } from '../shared/engine.js';
import { encodePng } from './png_encoder.js';
import { BandPicture } from './render_policy.js';

// Rows of a PNG band: about four megapixels at a time.
const BAND_PIXELS = 1 << 22;
// Work between two looks at the messages.
const SLICE_MS = 8;

const loading = load();
let engine = null;
let band = null;
let latest = null;
let running = false;
let list = [];

// A macrotask, after which messages that came meanwhile have been taken.
const channel = new MessageChannel();
const waiting = [];
channel.port1.onmessage = () => waiting.shift()?.();
const letMessagesIn = () => new Promise((resolve) => {
    waiting.push(resolve);
    channel.port2.postMessage(null);
});

async function renderLatest() {
    running = true;
    try {
        while (latest) {
            const request = latest;
            let since = performance.now();
            const pause = async (whole) => {
                if (performance.now() - since < SLICE_MS) {
                    return 'on';
                }
                await letMessagesIn();
                since = performance.now();
                return latest !== request && whole ? 'stop' : 'yielded';
            };
            const send = (boxes) => {
                if (boxes.length === 0) {
                    return;
                }
                self.postMessage({
                    type: 'boxes', id: request.id, epoch: request.epoch, width: request.width, height: request.height,
                    boxes: boxes.map(({ left, top, width, height, data }) => ({ left, top, width, height, buffer: data.buffer })),
                }, boxes.map((box) => box.data.buffer));
            };
            try {
                if (await band.update(request, send, pause)) {
                    self.postMessage({ type: 'done', id: request.id });
                    if (latest === request) {
                        latest = null;
                    }
                }
            } catch (error) {
                // A failed picture leaves no sums behind that could be half updated.
                band.free();
                self.postMessage({ type: 'error', id: request.id, message: String(error.message ?? error) });
                if (latest === request) {
                    latest = null;
                }
            }
        }
    } finally {
        running = false;
    }
}

async function png({ id, width, height, sources }) {
    const visible = sources.filter((source) => source !== null);
    const rows = Math.max(1, Math.min(height, Math.floor(BAND_PIXELS / width)));
    const blob = await encodePng(width, height, rows, (top, count) => {
        return engine.render(visible, { width, height: count, left: 0, top }).data;
    }, (done) => self.postMessage({ type: 'progress', id, done }));
    self.postMessage({ type: 'png', id, blob });
}

self.onmessage = async (event) => {
    const message = event.data;
    if (message.type === 'render') {
        if (message.changes) {
            list = [...list];
            for (const [index, source] of message.changes) {
                list[index] = source;
            }
        } else {
            list = message.sources;
        }
        latest = { ...message, sources: list, changes: undefined };
        if (engine && !running) {
            renderLatest();
        }
        return;
    }
    try {
        await loading;
        if (message.type === 'png') {
            await png(message);
        }
    } catch (error) {
        self.postMessage({ type: 'error', id: message.id, message: String(error.message ?? error) });
    }
};

loading.then((loaded) => {
    engine = loaded;
    band = new BandPicture(engine, SOURCE_FIELDS);
    self.postMessage({ type: 'ready', simdPath: loaded.simdPath });
    if (latest && !running) {
        renderLatest();
    }
}, (error) => self.postMessage({ type: 'failed', message: String(error.message ?? error) }));
