// The editor's worker: the engine off the page's thread, its jobs called
// through the message bridge (shared/bridge.js). A live picture's band is
// brought to each step of the scene (shared/band_picture.js) and the box
// that changed is sent, as its bytes (and the view's pixels of it) or as an
// ImageBitmap made here; a PNG file is rendered and encoded in bands with
// its progress; a large scene text or a file's bytes is read.
import { answerCalls } from '../shared/bridge.js';
import { load } from '../shared/engine.js';
import { parseScene } from '../shared/scene_parsing.js';
import { sampleBox } from '../shared/view_sampling.js';
import { BandPicture } from '../shared/band_picture.js';
import { encodePng } from './png_encoder.js';
import { dither as dithered, encodeWebp } from './picture_files.js';

// Rows of a PNG band: about four megapixels at a time.
const PNG_BAND_PIXELS = 1 << 22;

let band = null;

// The boxes' bytes are written into buffers the page gives back once it has
// drawn them (a step's spare): the first writes into fresh memory cost
// several times the engine's work on a large band. Every buffer holds a
// whole band, so that any box of it fits; those of another band's size (the
// picture or the band changed since) are let go.
const MOST_SPARE = 8;
let spare = [];
function roomFor(bandBytes) {
    return (bytes) => new Uint8ClampedArray(bytes > bandBytes ? bytes : spare.pop() ?? bandBytes);
}
function keepSpare(buffers, bandBytes) {
    spare = [...spare, ...buffers].filter((buffer) => buffer.byteLength === bandBytes).slice(0, MOST_SPARE);
}
// After a band is kept anew, buffers for the steps to come are made while
// the worker waits, each written once so that its pages are there: the
// first steps of a drag then write into warm memory too.
function makeSpare(bandBytes) {
    while (spare.length < MOST_SPARE / 2) {
        spare.push(new Uint8ClampedArray(bandBytes).fill(0).buffer);
    }
}

const jobs = {
    // args: { width, height, top, rows, epoch, sources | changes, pixels,
    // view, spare } (see BandPicture.step; pixels 'bitmap' or 'bytes'; view:
    // a place of the stage's view, { placeNumber, ... } as view_sampling.js
    // says, or null; spare: buffers of boxes drawn, to be written again).
    // Result: { box } with the box's pixels as bitmap (an ImageBitmap) or
    // buffer (its RGBA bytes from the start, row after row; the buffer may
    // be longer) and, with bytes and a view, view: the box's view pixels
    // { placeNumber, left, top, width, height, buffer } (null when none);
    // or box null when nothing changed.
    async step(engine, args) {
        band ??= new BandPicture(engine);
        const bandBytes = args.width * args.rows * 4;
        keepSpare(args.spare ?? [], bandBytes);
        let box;
        const room = roomFor(bandBytes);
        try {
            box = band.step(args, room);
        } catch (error) {
            // A failed step leaves no picture behind that could be half brought.
            band.free();
            throw error;
        }
        if (args.sources) {
            setTimeout(() => makeSpare(bandBytes));
        }
        if (box === null) {
            return { result: { box: null } };
        }
        const { left, top, width, height, data } = box;
        if (args.pixels === 'bytes') {
            const sampled = args.view && sampleBox(args.view, box, data, room);
            const view = sampled && { placeNumber: args.view.placeNumber, left: sampled.left, top: sampled.top,
                                      width: sampled.width, height: sampled.height, buffer: sampled.data.buffer };
            return { result: { box: { left, top, width, height, buffer: data.buffer, view } },
                     transfer: [data.buffer, ...(view ? [view.buffer] : [])] };
        }
        const bitmap = await createImageBitmap(new ImageData(data, width, height),
                                               { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
        keepSpare([data.buffer], bandBytes);
        return { result: { box: { left, top, width, height, bitmap } }, transfer: [bitmap] };
    },

    // args: { index }: the source of the band's list about to change (see
    // BandPicture.prepare). Result: null.
    prepare(engine, { index }) {
        band?.prepare(index);
        return { result: null };
    },

    // args: { width, height, sources, format, dither } (null for a hidden
    // source; format 'png' or 'webp'; dither the picture's or not). Result:
    // the file's Blob; progress: the rows done.
    async png(engine, { width, height, sources, format = 'png', dither = false }, progress) {
        const visible = sources.filter((source) => source !== null);
        const rows = Math.max(1, Math.min(height, Math.floor(PNG_BAND_PIXELS / width)));
        const rowsOf = (top, count) => engine.render(visible, { width, height: count, left: 0, top }).data;
        const blob = await (format === 'webp' ? encodeWebp : encodePng)(
            width, height, rows, dither ? (top, count) => dithered(rowsOf(top, count), width, top) : rowsOf, progress);
        return { result: blob };
    },

    // args: { input } (a text or a file's bytes). Result: as parseScene.
    parse(engine, { input }) {
        return { result: parseScene(engine, input) };
    },
};

answerCalls(load(), jobs);
