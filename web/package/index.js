// gradient-engine: the gradient engine compiled to WebAssembly, for Node
// programs, bundlers and browsers. The module's bytes are embedded in
// gradient_engine_wasm.js, so loading it needs no file access and no network.
import createGradientModule from './gradient_engine_wasm.js';

export const SOURCE_CONSTANT = 0;
export const SOURCE_POINT = 1;
export const SOURCE_HORIZONTAL = 2;
export const SOURCE_VERTICAL = 3;
export const BLEND_ADD = 0;
export const BLEND_SUBTRACT = 1;

// The largest side of a picture, as gradient_render takes it.
export const MAX_SIDE = 32768;

// The fields of a source in the order of source_list_add's arguments; scale
// and exponent are floats, the others int32.
export const SOURCE_FIELDS = ['kind', 'mode', 'scale', 'exponent', 'x', 'y', 'red', 'green', 'blue', 'radius'];
const FLOAT_FIELDS = new Set(['scale', 'exponent']);
const RECORD_BYTES = 40;

// Pixels rendered at once inside the module when a picture is rendered in
// bands: the module's memory stays small for a picture of any size.
const BAND_PIXELS = 1 << 20;

const INT32_MIN = -2147483648;
const INT32_MAX = 2147483647;

// The module's memory ends at 2 GiB (and a size crosses into it as 32
// bits): a block this large or larger can never be had, and is refused
// before the size could wrap.
const MODULE_BYTES = 2 ** 31;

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

// The offset into bytes of the byte column on the line (both from 1).
function byteIndex(bytes, line, column) {
    let index = 0;
    for (let l = 1; l < line; ++l) {
        const next = bytes.indexOf(0x0a, index);
        if (next < 0) {
            return bytes.length;
        }
        index = next + 1;
    }
    return Math.min(bytes.length, index + column - 1);
}

// The offset into text of the byte column on the line (both from 1).
function stringIndex(text, line, column) {
    let index = 0;
    for (let l = 1; l < line; ++l) {
        const next = text.indexOf('\n', index);
        if (next < 0) {
            return text.length;
        }
        index = next + 1;
    }
    let bytes = 1;
    while (bytes < column && index < text.length) {
        const code = text.codePointAt(index);
        bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        index += code >= 0x10000 ? 2 : 1;
    }
    return index;
}

// What a value is, for a message: "the string "640"", "the number 5", "null".
function described(value) {
    if (value === null || value === undefined) {
        return String(value);
    }
    if (typeof value === 'string') {
        return `the string ${JSON.stringify(value.length > 40 ? `${value.slice(0, 40)}...` : value)}`;
    }
    if (typeof value === 'number' || typeof value === 'bigint' || typeof value === 'boolean') {
        return `the ${typeof value} ${value}`;
    }
    return Array.isArray(value) ? 'an array' : `a ${typeof value}`;
}

// A value that is no number is a TypeError; a number that is not an
// integer or is out of range, a RangeError.
function checkInteger(value, name, low, high) {
    if (typeof value !== 'number') {
        throw new TypeError(`${name} must be an integer, not ${described(value)}`);
    }
    if (!Number.isInteger(value)) {
        throw new RangeError(`${name} must be an integer, not ${value}`);
    }
    if (value < low || value > high) {
        throw new RangeError(`${name} must be from ${low} to ${high}, not ${value}`);
    }
}

// The picture's size and place, checked as gradient_render checks them.
function checkedRegion(options) {
    if (options !== undefined && options !== null && (typeof options !== 'object' || Array.isArray(options))) {
        throw new TypeError(`options must be an object such as { width, height, left, top }, not ${described(options)}`);
    }
    const { width = 640, height = 480, left = 0, top = 0 } = options ?? {};
    checkInteger(width, 'width', 1, MAX_SIDE);
    checkInteger(height, 'height', 1, MAX_SIDE);
    checkInteger(left, 'left', INT32_MIN, INT32_MAX);
    checkInteger(top, 'top', INT32_MIN, INT32_MAX);
    if (left + width > INT32_MAX || top + height > INT32_MAX) {
        throw new RangeError(`the region from (${left}, ${top}) of ${width} x ${height} goes beyond 32-bit coordinates`);
    }
    return { width, height, left, top };
}

// Writes sources[i] as the record at ints and floats from offset, or
// throws naming the index: a hole or a value that is not an object is a
// TypeError, as is a field that is not a number; an integer field outside
// int32 a RangeError.
function writeRecord(sources, i, ints, floats, offset) {
    if (!(i in sources)) {
        throw new TypeError(`source ${i} is a hole in the array, not a source`);
    }
    const source = sources[i];
    if (source === null || typeof source !== 'object') {
        throw new TypeError(`source ${i} is ${described(source)}, not a source`);
    }
    SOURCE_FIELDS.forEach((field, f) => {
        const value = source[field];
        if (FLOAT_FIELDS.has(field)) {
            if (typeof value !== 'number') {
                throw new TypeError(`source ${i}: ${field} must be a number, not ${described(value)}`);
            }
            floats[offset + f] = value;
        } else {
            checkInteger(value, `source ${i}: ${field}`, INT32_MIN, INT32_MAX);
            ints[offset + f] = value;
        }
    });
}

class Engine {
    constructor(module) {
        this._module = module;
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
            throw new TypeError(`a scene is a string or a Uint8Array of its bytes, not ${described(scene)}`);
        }
        const m = this._module;
        const at = this._alloc(bytes.length + 1, 'the scene');
        let count;
        try {
            m.HEAPU8.set(bytes, at);
            count = m._engine_parse(at, bytes.length);
        } finally {
            m._free(at);
        }
        if (count < 0) {
            const line = m._engine_error_line();
            const column = m._engine_error_column();
            const index = typeof scene === 'string' ? stringIndex(scene, line, column) : byteIndex(bytes, line, column);
            throw new SceneError(line, column, index, m.UTF8ToString(m._engine_error_message()));
        }
        const base = m._engine_parsed_sources();
        const ints = new Int32Array(m.HEAPU8.buffer, base, count * 10);
        const floats = new Float32Array(m.HEAPU8.buffer, base, count * 10);
        const sources = new Array(count);
        for (let i = 0; i < count; ++i) {
            const source = {};
            SOURCE_FIELDS.forEach((field, f) => {
                source[field] = FLOAT_FIELDS.has(field) ? floats[10 * i + f] : ints[10 * i + f];
            });
            sources[i] = source;
        }
        return sources;
    }

    // The picture of a scene (its text or bytes, or its sources as parse
    // gives them): { width, height, data } with RGBA bytes, usable as
    // ImageData.
    render(scene, options) {
        const region = checkedRegion(options);
        const sources = typeof scene === 'string' || scene instanceof Uint8Array ? this.parse(scene) : scene;
        const data = new Uint8ClampedArray(region.width * region.height * 4);
        this._withRecords(sources, (records, count) => {
            const rows = Math.max(1, Math.min(region.height, Math.floor(BAND_PIXELS / region.width)));
            const band = this._alloc(region.width * rows * 4, 'a band of the picture');
            try {
                for (let row = 0; row < region.height; row += rows) {
                    const height = Math.min(rows, region.height - row);
                    this._check(this._module._engine_render(records, count, band, region.width, height,
                                                            region.left, region.top + row));
                    data.set(this._module.HEAPU8.subarray(band, band + region.width * height * 4), row * region.width * 4);
                }
            } finally {
                this._module._free(band);
            }
        });
        return { width: region.width, height: region.height, data };
    }

    // Channel sums kept between calls, for a program that changes a few
    // sources of many: add the sources that stay once, then for each change
    // take the old sources away (sign -1), add the new ones and resolve.
    // Exactly the picture of the whole list, since the sums wrap as the
    // engine's do. Release the memory with free().
    createSums(options) {
        const region = checkedRegion(options);
        return new ChannelSums(this, region);
    }

    // A block of the module's memory for what, or a RangeError.
    _alloc(bytes, what) {
        if (!(bytes < MODULE_BYTES)) {
            throw new RangeError(`${what} needs ${bytes} bytes, more than the module's memory of 2 GiB can hold`);
        }
        const at = this._module._malloc(bytes);
        if (at === 0) {
            throw new RangeError(`no memory for ${what} (${bytes} bytes) inside the module`);
        }
        return at;
    }

    _check(status) {
        if (status === -2) {
            throw new RangeError('no memory for the list of sources');
        }
        if (status !== 0) {
            throw new RangeError('the engine refused the picture');
        }
    }

    // Calls use(records, count) with the sources written as records into the
    // module's memory.
    // Every element is read, holes too: a record left unwritten would hold
    // whatever the module's memory held before.
    _withRecords(sources, use) {
        if (!Array.isArray(sources)) {
            throw new TypeError(`sources are an array of records, not ${described(sources)}`);
        }
        const count = sources.length;
        const records = this._alloc(Math.max(1, count) * RECORD_BYTES, `${count} sources`);
        try {
            const ints = new Int32Array(this._module.HEAPU8.buffer, records, count * 10);
            const floats = new Float32Array(this._module.HEAPU8.buffer, records, count * 10);
            for (let i = 0; i < count; ++i) {
                writeRecord(sources, i, ints, floats, 10 * i);
            }
            return use(records, count);
        } finally {
            this._module._free(records);
        }
    }
}

class ChannelSums {
    constructor(engine, region) {
        this._engine = engine;
        this.width = region.width;
        this.height = region.height;
        this.left = region.left;
        this.top = region.top;
        const pixels = region.width * region.height;
        if (!(pixels * 16 < MODULE_BYTES)) {
            throw new RangeError(`channel sums of ${region.width} x ${region.height} need ${pixels * 16} bytes, ` +
                                 'more than the module\'s memory of 2 GiB can hold');
        }
        this._sums = engine._alloc(pixels * 12, 'the channel sums');
        this._pixels = 0;
        this._box = 0;
        try {
            this._pixels = engine._alloc(pixels * 4, 'the picture of the sums');
            this._box = engine._alloc(16, 'a box');
        } catch (error) {
            engine._module._free(this._sums);
            engine._module._free(this._pixels);
            throw error;
        }
        engine._module.HEAPU8.fill(0, this._sums, this._sums + region.width * region.height * 12);
        // What changed since the last resolve, as [x0, y0, x1, y1]: at first,
        // every pixel.
        this._dirty = [0, 0, region.width, region.height];
    }

    // Adds the sources' contributions to the sums (sign 1) or takes them away
    // (sign -1).
    add(sources, sign = 1) {
        if (sign !== 1 && sign !== -1) {
            throw new RangeError(`sign must be 1 or -1, not ${sign}`);
        }
        const m = this._engine._module;
        this._engine._withRecords(sources, (records, count) => {
            this._engine._check(m._engine_accumulate(records, count, this._sums, this.width, this.height,
                                                     this.left, this.top, sign, this._box));
        });
        const [x, y, width, height] = new Int32Array(m.HEAPU8.buffer, this._box, 4);
        if (width > 0) {
            const d = this._dirty;
            this._dirty = d ? [Math.min(d[0], x), Math.min(d[1], y), Math.max(d[2], x + width), Math.max(d[3], y + height)]
                            : [x, y, x + width, y + height];
        }
    }

    // The picture of the sums: { width, height, data } as render gives it.
    resolve() {
        this._resolveDirty();
        const m = this._engine._module;
        const bytes = this.width * this.height * 4;
        const data = new Uint8ClampedArray(bytes);
        data.set(m.HEAPU8.subarray(this._pixels, this._pixels + bytes));
        return { width: this.width, height: this.height, data };
    }

    // Only what changed since the last resolve: { left, top, width, height,
    // data } of that box of the picture, or null when nothing changed.
    resolveChanged() {
        const box = this._resolveDirty();
        if (!box) {
            return null;
        }
        const [x0, y0, x1, y1] = box;
        const m = this._engine._module;
        const rowBytes = (x1 - x0) * 4;
        const data = new Uint8ClampedArray(rowBytes * (y1 - y0));
        for (let y = y0; y < y1; ++y) {
            const from = this._pixels + (y * this.width + x0) * 4;
            data.set(m.HEAPU8.subarray(from, from + rowBytes), (y - y0) * rowBytes);
        }
        return { left: x0, top: y0, width: x1 - x0, height: y1 - y0, data };
    }

    _resolveDirty() {
        const box = this._dirty;
        this._dirty = null;
        if (box) {
            const [x0, y0, x1, y1] = box;
            this._engine._check(this._engine._module._engine_resolve(this._sums, this._pixels, this.width, this.height,
                                                                     x0, y0, x1 - x0, y1 - y0));
        }
        return box;
    }

    free() {
        if (this._sums !== 0) {
            const m = this._engine._module;
            m._free(this._sums);
            m._free(this._pixels);
            m._free(this._box);
            this._sums = 0;
            this._pixels = 0;
            this._box = 0;
        }
    }
}

// Instantiates the module; every engine is independent of the others.
export async function load() {
    return new Engine(await createGradientModule());
}
