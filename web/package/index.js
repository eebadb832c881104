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
// and exponent are floats, the others int32. Frozen: records are read and
// written by it.
export const SOURCE_FIELDS = Object.freeze(['kind', 'mode', 'scale', 'exponent', 'x', 'y', 'red', 'green', 'blue',
                                            'radius']);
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

// What a value is, for a message: "the string "640"", "the number 5", "null",
// "an array", "a Uint16Array", "an Int8Array", "an object".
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
    if (Array.isArray(value)) {
        return 'an array';
    }
    const name = typeof value === 'object' ? value.constructor?.name : undefined;
    const what = typeof name === 'string' && name !== '' && name !== 'Object' ? name : typeof value;
    return `${/^[aeio]/i.test(what) ? 'an' : 'a'} ${what}`;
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
// throws naming it (name, "source i" unless given): a hole or a value that
// is not an object is a TypeError, as is a field that is not a number; an
// integer field outside int32 a RangeError.
function writeRecord(sources, i, ints, floats, offset, name = `source ${i}`) {
    if (!(i in sources)) {
        throw new TypeError(`${name} is a hole in the array, not a source`);
    }
    const source = sources[i];
    if (source === null || typeof source !== 'object') {
        throw new TypeError(`${name} is ${described(source)}, not a source`);
    }
    SOURCE_FIELDS.forEach((field, f) => {
        const value = source[field];
        if (FLOAT_FIELDS.has(field)) {
            if (typeof value !== 'number') {
                throw new TypeError(`${name}: ${field} must be a number, not ${described(value)}`);
            }
            floats[offset + f] = value;
        } else {
            checkInteger(value, `${name}: ${field}`, INT32_MIN, INT32_MAX);
            ints[offset + f] = value;
        }
    });
}

// A block of the module's memory for what, or a RangeError.
function alloc(module, bytes, what) {
    if (!(bytes < MODULE_BYTES)) {
        throw new RangeError(`${what} needs ${bytes} bytes, more than the module's memory of 2 GiB can hold`);
    }
    const at = module._malloc(bytes);
    if (at === 0) {
        throw new RangeError(`no memory for ${what} (${bytes} bytes) inside the module`);
    }
    return at;
}

function check(status, what) {
    if (status === -2) {
        throw new RangeError('no memory for the sources inside the module');
    }
    if (status !== 0) {
        throw new RangeError(`the engine refused ${what}`);
    }
}

// Calls use(records, count) with the sources written as records into the
// module's memory. Every element is read, holes too: a record left
// unwritten would hold whatever the module's memory held before. name, when
// given, names a lone source in messages instead of its index in sources.
function withRecords(module, sources, use, name = undefined) {
    if (!Array.isArray(sources)) {
        throw new TypeError(`sources are an array of records, not ${described(sources)}`);
    }
    const count = sources.length;
    const records = alloc(module, Math.max(1, count) * RECORD_BYTES, `${count} sources`);
    try {
        const ints = new Int32Array(module.HEAPU8.buffer, records, count * 10);
        const floats = new Float32Array(module.HEAPU8.buffer, records, count * 10);
        for (let i = 0; i < count; ++i) {
            writeRecord(sources, i, ints, floats, 10 * i, name);
        }
        return use(records, count);
    } finally {
        module._free(records);
    }
}

// A box of a region as { left, top, width, height }, the one shape of box
// everywhere; empty when width or height is 0.
function boxAt(ints, at) {
    const [left, top, width, height] = ints.subarray(at / 4, at / 4 + 4);
    return width > 0 && height > 0 ? { left, top, width, height } : { left: 0, top: 0, width: 0, height: 0 };
}

class Engine {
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
            throw new TypeError(`a scene is a string or a Uint8Array of its bytes, not ${described(scene)}`);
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
        const m = this.#module;
        const data = new Uint8ClampedArray(region.width * region.height * 4);
        withRecords(m, sources, (records, count) => {
            const rows = Math.max(1, Math.min(region.height, Math.floor(BAND_PIXELS / region.width)));
            const band = alloc(m, region.width * rows * 4, 'a band of the picture');
            try {
                for (let row = 0; row < region.height; row += rows) {
                    const height = Math.min(rows, region.height - row);
                    check(m._engine_render(records, count, band, region.width, height, region.left, region.top + row),
                          'the picture');
                    data.set(m.HEAPU8.subarray(band, band + region.width * height * 4), row * region.width * 4);
                }
            } finally {
                m._free(band);
            }
        });
        return { width: region.width, height: region.height, data };
    }

    // The picture of the sources kept inside the module, for a program that
    // changes them one at a time (a drag, a recolour): set a source and
    // resolve the box it returns, exactly the picture of the sources now
    // kept. Release the memory with free().
    keep(sources, options) {
        return new KeptPicture(this.#module, sources, checkedRegion(options));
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
                check(m._engine_source_at(record, x, y, out), 'the source');
                const [reached, red, green, blue] = new Int32Array(m.HEAPU8.buffer, out, 4);
                return { reached: reached === 1, red, green, blue };
            } finally {
                m._free(out);
            }
        }, 'the source');
    }

    // Channel sums kept between calls: add the sources that stay once, then
    // for each change take the old sources away (sign -1), add the new ones
    // and resolve. Exactly the picture of the whole list, since the sums wrap
    // as the engine's do. Kept for the programs written for it; built on
    // keep. Release the memory with free().
    createSums(options) {
        return new ChannelSums(this, checkedRegion(options));
    }
}

// A picture kept inside the module (the core's GradientPicture): its
// sources are numbered in their order, 0 the oldest.
class KeptPicture {
    #module;
    #picture = 0;
    #pixels = 0;   // room for the whole region's RGBA pixels, for resolve
    #box = 0;      // one GradientBox

    // The room for resolve is sought first and the core's picture after it:
    // the core knows what its picture takes and refuses what it cannot have,
    // and room sought for a picture that is then refused was never written,
    // so it holds no memory of the machine's.
    constructor(module, sources, region) {
        this.#module = module;
        this.width = region.width;
        this.height = region.height;
        this.left = region.left;
        this.top = region.top;
        Object.freeze(this);
        withRecords(module, sources, (records, count) => {
            this.#box = alloc(module, 16, 'a box');
            try {
                this.#pixels = alloc(module, region.width * region.height * 4, 'room for the kept picture\'s pixels');
                this.#picture = module._engine_keep_start(records, count, region.width, region.height,
                                                          region.left, region.top);
                if (this.#picture === 0) {
                    throw new RangeError(`a kept picture of ${region.width} x ${region.height} and ${count} sources ` +
                                         'needs more than the module\'s memory of 2 GiB can hold');
                }
            } catch (error) {
                this.free();
                throw error;
            }
        });
    }

    // The number of sources kept.
    get count() {
        return this.#module._engine_keep_count(this.#live());
    }

    // index below the count with a source: that source becomes source. Below
    // the count with null: it is removed, later ones move down. Equal to the
    // count with a source: added as the newest. Returns the box whose pixels
    // may differ from before ({ left, top, width, height } in this picture,
    // width and height 0 when none can).
    set(index, source) {
        const picture = this.#live();
        const count = this.#module._engine_keep_count(picture);
        if (source === null && count === 0 && typeof index === 'number') {
            throw new RangeError(`the kept picture holds no source to remove (index ${index})`);
        }
        checkInteger(index, 'index', 0, source === null ? count - 1 : count);
        const m = this.#module;
        if (source === null) {
            check(m._engine_keep_set(picture, index, 0, this.#box), 'the change');
        } else {
            withRecords(m, [source], (record) => check(m._engine_keep_set(picture, index, record, this.#box), 'the change'),
                        `source ${index}`);
        }
        return boxAt(m.HEAP32, this.#box);
    }

    // The pixels of box (the whole picture when it is not given): { left,
    // top, width, height, data } with the box's RGBA bytes, row after row.
    // into, when given, is a Uint8ClampedArray of at least 4 bytes a pixel
    // of the box that receives them (data is then a view of its start), so
    // that a caller can reuse one buffer; otherwise data is new. An empty
    // box gives no bytes.
    resolve(box, into) {
        const picture = this.#live();
        const { left, top, width, height } = box ?? { left: 0, top: 0, width: this.width, height: this.height };
        for (const [name, value] of [['left', left], ['top', top], ['width', width], ['height', height]]) {
            checkInteger(value, `box ${name}`, 0, INT32_MAX);
        }
        const empty = width === 0 || height === 0;
        // Before the box's bytes are counted or sought: a box of any size
        // outside the picture is refused as such.
        if (!empty && (left + width > this.width || top + height > this.height)) {
            throw new RangeError(`the box from (${left}, ${top}) of ${width} x ${height} is not inside the picture ` +
                                 `of ${this.width} x ${this.height}`);
        }
        const bytes = empty ? 0 : width * height * 4;
        if (into !== undefined && !(into instanceof Uint8ClampedArray)) {
            throw new TypeError(`into must be a Uint8ClampedArray, not ${described(into)}`);
        }
        if (into !== undefined && into.length < bytes) {
            throw new RangeError(`into holds ${into.length} bytes, fewer than the box's ${bytes}`);
        }
        const data = into === undefined ? new Uint8ClampedArray(bytes) : into.subarray(0, bytes);
        if (empty) {
            return { left, top, width, height, data };
        }
        const m = this.#module;
        m.HEAP32.set([left, top, width, height], this.#box / 4);
        check(m._engine_keep_resolve(picture, this.#box, this.#pixels, width * 4), 'the box');
        data.set(m.HEAPU8.subarray(this.#pixels, this.#pixels + bytes));
        return { left, top, width, height, data };
    }

    // Releases the picture's memory inside the module; again is fine, and
    // any other call afterwards throws.
    free() {
        const m = this.#module;
        m._engine_keep_stop(this.#picture);
        m._free(this.#pixels);
        m._free(this.#box);
        this.#picture = 0;
        this.#pixels = 0;
        this.#box = 0;
    }

    #live() {
        if (this.#picture === 0) {
            throw new Error('the kept picture has been freed');
        }
        return this.#picture;
    }
}

// The sources as records to keep: a copy of each (so that a later change
// of the caller's object changes nothing here) and the bits of its fields
// as a key, two sources of equal keys making equal terms everywhere; a
// source that is no source is refused, naming its index.
function keyedRecords(sources) {
    if (!Array.isArray(sources)) {
        throw new TypeError(`sources are an array of records, not ${described(sources)}`);
    }
    const ints = new Int32Array(10 * sources.length);
    const floats = new Float32Array(ints.buffer);
    const records = [];
    for (let i = 0; i < sources.length; ++i) {
        writeRecord(sources, i, ints, floats, 10 * i);
        const source = {};
        SOURCE_FIELDS.forEach((field, f) => {
            source[field] = FLOAT_FIELDS.has(field) ? floats[10 * i + f] : ints[10 * i + f];
        });
        records.push({ source, key: ints.subarray(10 * i, 10 * i + 10).join(',') });
    }
    return records;
}

// The record whose term is the negation of record's, exactly: a
// subtracting source's term is the adding one's with the intensity's sign
// flipped, and the truncation toward zero and the 32-bit wrap that follow
// are symmetric. A mode that contributes nothing stays as it is.
function negated(record) {
    const { mode } = record.source;
    if (mode !== BLEND_ADD && mode !== BLEND_SUBTRACT) {
        return record;
    }
    const source = { ...record.source, mode: BLEND_ADD + BLEND_SUBTRACT - mode };
    const fields = record.key.split(',');
    fields[1] = String(source.mode);
    return { source, key: fields.join(',') };
}

// Beyond this many records changed at once, the kept picture is started
// again from them all rather than changed one by one.
const MOST_SET_CHANGES = 8;

// Channel sums on a kept picture: the sums of sources added and taken away
// are the picture of a multiset of records, in which a source taken away
// cancels an equal one kept or is kept negated, and one added cancels a
// negated one kept or is kept. The wrapping sums make the order of the
// records irrelevant, so the picture is exactly that of the sums.
class ChannelSums {
    #engine;
    #region;
    #picture;
    #records = [];     // the records kept, in the picture's order
    #dirty;            // the box changed since the last resolve, or null
    #gone = null;      // why the sums can no longer be used, once freed or lost

    constructor(engine, region) {
        this.#engine = engine;
        this.#region = region;
        this.width = region.width;
        this.height = region.height;
        this.left = region.left;
        this.top = region.top;
        Object.freeze(this);
        this.#picture = engine.keep([], region);
        this.#dirty = { left: 0, top: 0, width: region.width, height: region.height };
    }

    // Adds the sources' contributions to the sums (sign 1) or takes them away
    // (sign -1).
    add(sources, sign = 1) {
        this.#live();
        if (sign !== 1 && sign !== -1) {
            throw new RangeError(`sign must be 1 or -1, not ${sign}`);
        }
        const changes = keyedRecords(sources).map((record) => (sign === 1 ? record : negated(record)));
        const removed = new Set();
        const added = [];
        const keys = this.#records.map((record) => record.key);
        for (const change of changes) {
            const cancels = negated(change).key;
            let at = keys.lastIndexOf(cancels);
            while (at >= 0 && removed.has(at)) {
                at = at === 0 ? -1 : keys.lastIndexOf(cancels, at - 1);
            }
            if (at >= 0 && cancels !== change.key) {
                removed.add(at);
            } else if (cancels !== change.key) {
                added.push(change);
            }
        }
        const before = this.#records;
        const after = before.filter((_, i) => !removed.has(i)).concat(added);
        try {
            if (removed.size + added.length > MOST_SET_CHANGES) {
                this.#restart(after);
            } else {
                // The newest removed first, so that the indices of the others
                // stay; then the additions, as the newest.
                for (const at of [...removed].sort((a, b) => b - a)) {
                    this.#changed(this.#picture.set(at, null));
                }
                for (const change of added) {
                    this.#changed(this.#picture.set(this.#picture.count, change.source));
                }
            }
        } catch (error) {
            // Memory that ran out half way: the sums as before, or none.
            try {
                this.#restart(before);
            } catch {
                this.free();
                this.#gone = 'the channel sums were lost when the module\'s memory ran out';
            }
            throw error;
        }
        this.#records = after;
    }

    // The picture of the sums: { width, height, data } as render gives it.
    resolve() {
        this.#live();
        this.#dirty = null;
        const { width, height, data } = this.#picture.resolve();
        return { width, height, data };
    }

    // Only what changed since the last resolve: { left, top, width, height,
    // data } of that box of the picture, or null when nothing changed.
    resolveChanged() {
        this.#live();
        const box = this.#dirty;
        this.#dirty = null;
        return box === null ? null : this.#picture.resolve(box);
    }

    // Releases the memory inside the module; again is fine, and any other
    // call afterwards throws.
    free() {
        this.#picture.free();
        this.#gone ??= 'the channel sums have been freed';
    }

    #live() {
        if (this.#gone !== null) {
            throw new Error(this.#gone);
        }
    }

    #restart(records) {
        const fresh = this.#engine.keep(records.map((record) => record.source), this.#region);
        this.#picture.free();
        this.#picture = fresh;
        this.#records = records;
        this.#dirty = { left: 0, top: 0, width: this.width, height: this.height };
    }

    #changed(box) {
        if (box.width === 0) {
            return;
        }
        const d = this.#dirty;
        if (d === null) {
            this.#dirty = box;
            return;
        }
        const left = Math.min(d.left, box.left);
        const top = Math.min(d.top, box.top);
        this.#dirty = { left, top, width: Math.max(d.left + d.width, box.left + box.width) - left,
                        height: Math.max(d.top + d.height, box.top + box.height) - top };
    }
}

// Instantiates the module; every engine is independent of the others.
export async function load() {
    return new Engine(await createGradientModule());
}
