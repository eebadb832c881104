// The engine: scenes read into sources, pictures rendered in bands inside
// the module, pictures kept for changes, one source's term at a pixel.
import { ChannelSums } from './channel_sums.js';
import { KeptPicture } from './kept_picture.js';
import { checkedOptions, checkedRegion, checkedRoom, checkInteger, described, INT32_MAX, INT32_MIN, isClampedArray, readRecord,
         RECORD_FIELDS, REGION_OPTIONS, regionOf, roomFor } from './values.js';
import { alloc, boxUnion, check, checkRegion, recordViews, sourceReach, withRecords } from './wasm_module.js';

// Pixels rendered at once inside the module when a picture is rendered in
// bands: the module's memory stays bounded (16 MiB for the band) for a
// picture of any size. Each band is planned, and its sources' tables
// filled, again, so a picture of up to 1440p is one band.
const BAND_PIXELS = 1 << 22;

// A scene that does not parse: line and column (from 1; the column counts
// bytes, as gradient_render reports it), index (the place as an offset into
// the JavaScript string, or into the bytes for a scene given as bytes) and
// reason (the reader's message).
export class SceneError extends Error {
    constructor(line, column, index, reason) {
        super(`${line}:${column}: ${reason}`);
        this.name = 'SceneError';
        this.line = line;
        this.column = column;
        this.index = index;
        this.reason = reason;
    }
}

const encoder = new TextEncoder();

// Where line (from 1) starts in text, a string or bytes, whose lines end
// at newline; -1 when it has fewer lines.
function lineStart(text, newline, line) {
    let index = 0;
    for (let l = 1; l < line; ++l) {
        const next = text.indexOf(newline, index);
        if (next < 0) {
            return -1;
        }
        index = next + 1;
    }
    return index;
}

// The offset into bytes of the byte column on the line (both from 1).
function byteIndex(bytes, line, column) {
    const start = lineStart(bytes, 0x0a, line);
    return start < 0 ? bytes.length : Math.min(bytes.length, start + column - 1);
}

// The offset into text of the byte column (of its UTF-8) on the line (both
// from 1).
function stringIndex(text, line, column) {
    let index = lineStart(text, '\n', line);
    if (index < 0) {
        return text.length;
    }
    for (let bytes = 1; bytes < column && index < text.length;) {
        const code = text.codePointAt(index);
        bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        index += code >= 0x10000 ? 2 : 1;
    }
    return index;
}

// The sources of a scene given to render: its text or bytes read by parse,
// or an array of sources as they are; anything else is named as what it is.
function sourcesOf(scene, parse) {
    if (typeof scene === 'string' || scene instanceof Uint8Array) {
        return parse(scene);
    }
    if (!Array.isArray(scene)) {
        throw new TypeError('a scene is a string, a Uint8Array of its bytes or an array of sources, ' +
                            `not ${described(scene)}`);
    }
    return scene;
}

const RENDER_OPTIONS = [...REGION_OPTIONS, 'into'];

// The region and the room of render's options. into is a Uint8ClampedArray
// or a picture ({ width, height, data }: an ImageData, or a picture render
// gave), whose size is then the region's unless width and height are
// given, and must be theirs if they are.
function renderOptions(options) {
    const given = checkedOptions(options, 'render', RENDER_OPTIONS);
    const { into } = given;
    if (into === undefined || isClampedArray(into)) {
        return { region: regionOf(given), into: into === undefined ? undefined : checkedRoom(into), name: 'into' };
    }
    const { width, height, data } = into !== null && typeof into === 'object' ? into : {};
    if (!isClampedArray(data)) {
        throw new TypeError('into must be a Uint8ClampedArray or a picture such as an ImageData ' +
                            `({ width, height, data }), not ${described(into)}`);
    }
    checkInteger(width, 'into width', 1, INT32_MAX);
    checkInteger(height, 'into height', 1, INT32_MAX);
    const region = regionOf(given, { width, height });
    if (region.width !== width || region.height !== height) {
        throw new RangeError(`into is a picture of ${width} x ${height}, not of the ${region.width} x ${region.height} ` +
                             'asked for');
    }
    return { region, into: checkedRoom(data, 'into data'), name: 'into data' };
}

export class Engine {
    #module;

    constructor(module) {
        this.#module = module;
        this.simdPath = module.UTF8ToString(module._engine_simd_path());
    }

    // The sources of a scene, in the order of its calls: a text, or the
    // bytes of a file, read as they are (as gradient_render reads a file:
    // no decoding, so that a byte-order mark or a byte that is not UTF-8 is
    // where gradient_render finds it); throws a SceneError where it does
    // not parse.
    parse(scene) {
        let bytes;
        if (typeof scene === 'string') {
            bytes = encoder.encode(scene);
        } else if (scene instanceof Uint8Array) {
            bytes = scene;
        } else {
            throw new TypeError(`a scene to parse is a string or a Uint8Array of its bytes, not ${described(scene)}`);
        }
        const m = this.#module;
        const at = alloc(m, bytes.length + 1, 'the scene');
        let count;
        try {
            m.HEAPU8.set(bytes, at);
            count = m._engine_parse(at, bytes.length);
        } finally {
            m._free(at);
        }
        if (count === -2) {
            throw new RangeError(`no memory inside the module to read a scene of ${bytes.length} bytes`);
        }
        if (count < 0) {
            const line = m._engine_error_line();
            const column = m._engine_error_column();
            const index = typeof scene === 'string' ? stringIndex(scene, line, column) : byteIndex(bytes, line, column);
            throw new SceneError(line, column, index, m.UTF8ToString(m._engine_error_message()));
        }
        const base = m._engine_parsed_sources();
        const { ints, floats } = recordViews(m, base, count);
        const sources = new Array(count);
        for (let i = 0; i < count; ++i) {
            sources[i] = readRecord(ints, floats, RECORD_FIELDS * i);
        }
        return sources;
    }

    // The picture of a scene (its text or bytes, or its sources as parse
    // gives them): { width, height, data } with RGBA bytes, usable as
    // ImageData. data is new, or the caller's room (the option into).
    render(scene, options) {
        const { region, into, name } = renderOptions(options);
        const sources = sourcesOf(scene, (text) => this.parse(text));
        const m = this.#module;
        checkRegion(m, region);
        const { width, height, left, top } = region;
        const bytes = width * height * 4;
        const data = withRecords(m, sources, (records, count) => {
            const out = into === undefined ? new Uint8ClampedArray(bytes) : roomFor(into, bytes, 'the picture', name);
            const rows = Math.max(1, Math.min(height, Math.floor(BAND_PIXELS / width)));
            const band = alloc(m, width * rows * 4, 'a band of the picture');
            try {
                for (let row = 0; row < height; row += rows) {
                    const part = Math.min(rows, height - row);
                    check(m, m._engine_render(records, count, band, width, part, left, top + row), 'the sources');
                    out.set(m.HEAPU8.subarray(band, band + width * part * 4), row * width * 4);
                }
            } finally {
                m._free(band);
            }
            return out;
        });
        return { width, height, data };
    }

    // The picture of the sources kept inside the module, for a program that
    // changes them one at a time (a drag, a recolour): set a source and
    // resolve the box it returns, exactly the picture of the sources now
    // kept. Release the memory with free().
    keep(sources, options) {
        const region = checkedRegion(options, 'keep');
        checkRegion(this.#module, region);
        return new KeptPicture(this.#module, sources, region);
    }

    // One source's term of the law at picture pixel (x, y): whether it
    // counts there, and what it adds to each channel's sum (negative where
    // it takes away, 0 where it does not count), wrapping as the sums do.
    sourceAt(source, x, y) {
        checkInteger(x, 'x', INT32_MIN, INT32_MAX);
        checkInteger(y, 'y', INT32_MIN, INT32_MAX);
        const m = this.#module;
        return withRecords(m, [source], (record) => {
            const out = alloc(m, 16, 'a term');
            try {
                check(m, m._engine_source_at(record, x, y, out), 'the source');
                const [reached, red, green, blue] = new Int32Array(m.HEAPU8.buffer, out, 4);
                return { reached: reached === 1, red, green, blue };
            } finally {
                m._free(out);
            }
        }, 'the source');
    }

    // The box of the region (the options of a render's region) holding every
    // pixel that the source can change, as the core works it out: the
    // smallest around the pixels where the law counts it, { left, top,
    // width, height } in the region's coordinates, width and height 0 when
    // none.
    sourceReach(source, options) {
        const region = checkedRegion(options, 'sourceReach');
        return sourceReach(this.#module, source, region);
    }

    // The smallest box holding boxes a and b, as the core unions them (an
    // empty box holds nothing).
    boxUnion(a, b) {
        return boxUnion(this.#module, a, b);
    }

    // The scene of the sources, as every face writes it (scene/'s writer):
    // a source_list_add call a line, each the shortest text that reads back
    // to the same record. A float that has no literal (an infinity, a NaN)
    // is a RangeError naming the source.
    write(sources) {
        const m = this.#module;
        return withRecords(m, sources, (records, count) => {
            const status = m._engine_write(records, count);
            if (status === -1) {
                throw new RangeError(m.UTF8ToString(m._engine_write_error()));
            }
            check(m, status, `the text of ${count} sources`);
            return m.UTF8ToString(m._engine_written());
        });
    }

    // Channel sums kept between calls: add the sources that stay once, then
    // for each change take the old sources away (sign -1), add the new ones
    // and resolve. Exactly the picture of the whole list, since the sums wrap
    // as the engine's do. Kept for the programs written for it; built on
    // keep. Release the memory with free().
    createSums(options) {
        return new ChannelSums(this, this.#module, checkedRegion(options, 'createSums'));
    }
}
