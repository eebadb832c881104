// Describing and checking the values a caller gives: what a value is, for a
// message; integers in their range; options that are the call's own; the
// region of a picture and its whole box; room a caller gives for pixels;
// sources written into and read from records.

import { DEFAULT_HEIGHT, DEFAULT_WIDTH } from './limits.js';
import { REAL_FIELDS, SOURCE_FIELDS } from './names.js';

// One record: a 4-byte field each.
export const RECORD_FIELDS = SOURCE_FIELDS.length;
export const RECORD_BYTES = 4 * RECORD_FIELDS;

export const INT32_MIN = -2147483648;
export const INT32_MAX = 2147483647;
// 2^128 - 2^103: the largest float, 2^128 - 2^104, and half its last place.
const FLOAT_BEYOND = 2 ** 128 - 2 ** 103;

// What a value is, for a message: "the string "640"", "the number 5", "null",
// "an array", "a Uint16Array", "an Int8Array", "an object".
export function described(value) {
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
export function checkInteger(value, name, low, high) {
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

// The options of call (undefined or null for none), refused unless they are
// an object whose every key is one of names: a misspelt option is an error,
// not a default taken in silence.
export function checkedOptions(options, call, names) {
    if (options === undefined || options === null) {
        return {};
    }
    if (typeof options !== 'object' || Array.isArray(options)) {
        throw new TypeError(`options must be an object such as { ${names.join(', ')} }, not ${described(options)}`);
    }
    for (const key of Object.keys(options)) {
        if (!names.includes(key)) {
            throw new TypeError(`${JSON.stringify(key)} is not an option of ${call}; its options are ${names.join(', ')}`);
        }
    }
    return options;
}

export const REGION_OPTIONS = ['width', 'height', 'left', 'top'];

// The picture's size and place from given, the options of a call, each an
// int32 (sizes, where defaults holds them, when not given): what else a
// region must be, the core says (see the module's checks).
export function regionOf(given, defaults = { width: DEFAULT_WIDTH, height: DEFAULT_HEIGHT }) {
    const region = { ...defaults, left: 0, top: 0 };
    for (const name of REGION_OPTIONS) {
        region[name] = given[name] === undefined ? region[name] : given[name];
        checkInteger(region[name], name, INT32_MIN, INT32_MAX);
    }
    return region;
}

// The region from the options of call, which are the region's alone.
export function checkedRegion(options, call) {
    return regionOf(checkedOptions(options, call, REGION_OPTIONS));
}

// The box of a whole region, in its own coordinates.
export function wholeBox({ width, height }) {
    return { left: 0, top: 0, width, height };
}

// A typed array's own properties, asked of the engine of JavaScript itself
// rather than of the object, which may come from another realm (an
// iframe's, a worker's) or be a subclass that redefines them.
const typedArray = Object.getPrototypeOf(Uint8ClampedArray.prototype);
const intrinsic = (name) => Object.getOwnPropertyDescriptor(typedArray, name).get;
const kindOf = intrinsic(Symbol.toStringTag);
const bufferOf = intrinsic('buffer');
const offsetOf = intrinsic('byteOffset');
const lengthOf = intrinsic('length');
// Where the language has resizable buffers.
const resizableOf = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'resizable')?.get;

// Whether value is a Uint8ClampedArray, of any realm.
export const isClampedArray = (value) => kindOf.call(value) === 'Uint8ClampedArray';

// Room a caller gives for pixels (into): a Uint8ClampedArray of memory of
// its own, never a view of shared memory, so that the pixels written there
// are what ImageData and crypto.subtle take, as every picture's are. One of
// another realm, or of a subclass, is taken as this realm's view of the
// same bytes.
export function checkedRoom(into, name = 'into') {
    if (!isClampedArray(into)) {
        throw new TypeError(`${name} must be a Uint8ClampedArray, not ${described(into)}`);
    }
    const buffer = bufferOf.call(into);
    if (Object.prototype.toString.call(buffer) === '[object SharedArrayBuffer]') {
        throw new TypeError(`${name} must not be a view of shared memory (a SharedArrayBuffer): ` +
                            'pixels are bytes of their own, as ImageData takes them');
    }
    if (resizableOf?.call(buffer) === true) {
        throw new TypeError(`${name} must not be a view of resizable memory (an ArrayBuffer with a maxByteLength): ` +
                            'pixels are bytes of their own, as ImageData takes them');
    }
    return Object.getPrototypeOf(into) === Uint8ClampedArray.prototype ? into
        : new Uint8ClampedArray(buffer, offsetOf.call(into), lengthOf.call(into));
}

// Whether buffer has been detached (transferred to another thread, or by
// transfer()): ArrayBuffer.prototype.detached where it exists (not in Node
// 20), else what slice, which refuses a detached buffer, says of an empty
// one.
function detached(buffer) {
    if (typeof buffer.detached === 'boolean') {
        return buffer.detached;
    }
    if (buffer.byteLength !== 0) {
        return false;
    }
    try {
        buffer.slice(0, 0);
        return false;
    } catch {
        return true;
    }
}

// The first bytes of into (checkedRoom's) that receive what's pixels, into
// itself when it holds exactly that many: asked just before they are
// written, after every value of the caller's has been read, since a getter
// could have transferred the buffer after checkedRoom saw it.
export function roomFor(into, bytes, what, name = 'into') {
    if (detached(bufferOf.call(into))) {
        throw new TypeError(`${name} can hold no pixels: its buffer has been detached (transferred)`);
    }
    const length = lengthOf.call(into);
    if (length < bytes) {
        throw new RangeError(`${name} holds ${length} bytes, fewer than ${what}'s ${bytes}`);
    }
    return length === bytes ? into : Uint8ClampedArray.prototype.subarray.call(into, 0, bytes);
}

// sources, refused unless an array.
export function checkedSources(sources) {
    if (!Array.isArray(sources)) {
        throw new TypeError(`sources are an array of records, not ${described(sources)}`);
    }
    return sources;
}

// Writes sources[i] as the record at ints and floats (views of the same
// bytes) from field offset, or throws naming it (name, "source i" unless
// given): a hole or a value that is not an object is a TypeError, as is a
// field that is not a number; an integer field outside int32 a RangeError.
export function writeRecord(sources, i, ints, floats, offset, name = `source ${i}`) {
    if (!(i in sources)) {
        throw new TypeError(`${name} is a hole in the array, not a source`);
    }
    const source = sources[i];
    if (source === null || typeof source !== 'object') {
        throw new TypeError(`${name} is ${described(source)}, not a source`);
    }
    SOURCE_FIELDS.forEach((field, f) => {
        const value = source[field];
        if (REAL_FIELDS.has(field)) {
            if (typeof value !== 'number') {
                throw new TypeError(`${name}: ${field} must be a number, not ${described(value)}`);
            }
            // From the largest float and half its last place on, a finite
            // number rounds to no float (below, past the largest, to the
            // largest): named as given, as every face names it.
            if (Number.isFinite(value) && Math.abs(value) >= FLOAT_BEYOND) {
                throw new RangeError(`${name}: ${field} ${value} is outside the range of float`);
            }
            floats[offset + f] = value;
        } else {
            checkInteger(value, `${name}: ${field}`, INT32_MIN, INT32_MAX);
            ints[offset + f] = value;
        }
    });
}

// The source of the record at ints and floats from field offset.
export function readRecord(ints, floats, offset) {
    const source = {};
    SOURCE_FIELDS.forEach((field, f) => {
        source[field] = REAL_FIELDS.has(field) ? floats[offset + f] : ints[offset + f];
    });
    return source;
}
