// The editor's worker: the engine off the page's thread, its jobs called
// through the message bridge (shared/bridge.js). A live picture's band is
// brought to each step of the scene (band_picture.js) and sent as an
// ImageBitmap of the box that changed, made here so that the page only
// draws it; a PNG file is rendered and encoded in bands with its progress;
// a large scene text or a file's bytes is read.
import { answerCalls } from '../shared/bridge.js';
import { load } from '../shared/engine.js';
import { parseScene } from '../shared/scene_parsing.js';
import { BandPicture } from './band_picture.js';
import { encodePng } from './png_encoder.js';

// Rows of a PNG band: about four megapixels at a time.
const PNG_BAND_PIXELS = 1 << 22;

let band = null;

const jobs = {
    // args: { width, height, top, rows, epoch, sources | changes, pixels }
    // (see BandPicture.step; pixels 'bitmap' or 'bytes'). Result: { box }
    // with the box's pixels as bitmap (an ImageBitmap) or buffer (RGBA
    // bytes), or box null when nothing changed.
    async step(engine, args) {
        band ??= new BandPicture(engine);
        let box;
        try {
            box = band.step(args);
        } catch (error) {
            // A failed step leaves no picture behind that could be half brought.
            band.free();
            throw error;
        }
        if (box === null) {
            return { result: { box: null } };
        }
        const { left, top, width, height, data } = box;
        if (args.pixels === 'bytes') {
            return { result: { box: { left, top, width, height, buffer: data.buffer } }, transfer: [data.buffer] };
        }
        const bitmap = await createImageBitmap(new ImageData(data, width, height),
                                               { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
        return { result: { box: { left, top, width, height, bitmap } }, transfer: [bitmap] };
    },

    // args: { width, height, sources } (null for a hidden source). Result:
    // the PNG file's Blob; progress: the rows done.
    async png(engine, { width, height, sources }, progress) {
        const visible = sources.filter((source) => source !== null);
        const rows = Math.max(1, Math.min(height, Math.floor(PNG_BAND_PIXELS / width)));
        const blob = await encodePng(width, height, rows,
                                     (top, count) => engine.render(visible, { width, height: count, left: 0, top }).data,
                                     progress);
        return { result: blob };
    },

    // args: { input } (a text or a file's bytes). Result: as parseScene.
    parse(engine, { input }) {
        return { result: parseScene(engine, input) };
    },
};

answerCalls(load(), jobs);
