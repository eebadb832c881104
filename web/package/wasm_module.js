// The WebAssembly module: its bytes found beside this script, compiled
// (while they stream where the server says application/wasm), instantiated
// with the glue emscripten writes, and blocks of its memory for the calls.
import createGradientModule from './gradient_engine_wasm.js';

import { checkedSources, checkInteger, described, INT32_MAX, INT32_MIN, RECORD_BYTES, RECORD_FIELDS,
         writeRecord } from './values.js';

// The address of this script where no import.meta.url tells it: a classic
// script (an IIFE or UMD bundle) is known only while it first runs; a
// classic worker's script is its location.
const CLASSIC_SCRIPT = globalThis.document?.currentScript?.src;

// The address of the module beside this script, worked out when first
// needed: an IIFE bundle has no import.meta.url, and a bundle must load
// before load({ module }) can name another address. Written as bundlers
// look for it (esbuild keeps it for a file beside the bundle; Vite and
// webpack emit the file and put its address here).
function moduleBesideThis() {
    try {
        return new URL('./gradient_engine.wasm', import.meta.url);
    } catch {
        const script = CLASSIC_SCRIPT ?? (globalThis.document === undefined ? globalThis.location?.href : undefined);
        if (script === undefined) {
            throw new TypeError('the address of gradient_engine.wasm cannot be worked out here (this script has no ' +
                                'import.meta.url, and is no classic script of a page or a worker): give ' +
                                'load({ module }) and compile() its address or its bytes');
        }
        return new URL('./gradient_engine.wasm', script);
    }
}

// The module's memory ends at 2 GiB (and a size crosses into it as 32
// bits): a block this large or larger can never be had, and is refused
// before the size could wrap. The one limit of the package's own.
const MODULE_BYTES = 2 ** 31;

// The bytes of the file at url, read as Node reads files (its fetch takes
// no file: address).
async function fileBytes(url) {
    const files = globalThis.process?.getBuiltinModule?.('node:fs/promises');
    if (files === undefined) {
        return (await fetch(url)).arrayBuffer();
    }
    return files.readFile(url);
}

// Every WebAssembly module starts with these bytes ("\0asm").
const MAGIC = [0x00, 0x61, 0x73, 0x6d];

const startsAsModule = (bytes) => MAGIC.every((byte, i) => bytes[i] === byte);

// The first bytes of an answer, for a message: as text (quoted, its line
// ends escaped) where they read as text, and in hexadecimal.
function shownBytes(bytes) {
    const first = bytes.subarray(0, 16);
    if (first.length === 0) {
        return 'no bytes';
    }
    const hex = Array.from(first, (byte) => byte.toString(16).padStart(2, '0')).join(' ');
    const readable = (byte) => (byte >= 0x20 && byte < 0x7f) || byte === 0x09 || byte === 0x0a || byte === 0x0d;
    const text = first.every(readable) ? `${JSON.stringify(String.fromCharCode(...first))} ` : '';
    return `${text}(${hex}${bytes.length > first.length ? ' ...' : ''})`;
}

// An answer that is not the module, most often a server's page for an
// address it does not know (a development server's index.html), refused
// with what came back and what to change.
function notTheModule(url, type, bytes) {
    return new Error(`the engine's module was asked of ${url}, and the answer is not a WebAssembly module: ` +
                     `${type === '' ? 'no content type' : type}, starting with ${shownBytes(bytes)}. Serve ` +
                     'gradient_engine.wasm at that address (a development server that pre-bundles the package, ' +
                     "such as Vite before 8, needs optimizeDeps: { exclude: ['gradient-engine'] }), or give " +
                     'load({ module }) the address where it is served');
}

async function compiledBytes(url, type, buffer) {
    const bytes = new Uint8Array(buffer);
    if (!startsAsModule(bytes)) {
        throw notTheModule(url, type, bytes);
    }
    return WebAssembly.compile(bytes);
}

async function fetched(url) {
    const response = await fetch(url, { credentials: 'same-origin' });
    if (!response.ok) {
        throw new Error(`the engine's module was asked of ${url}, and the answer is HTTP status ${response.status}: ` +
                        'serve gradient_engine.wasm at that address, or give load({ module }) the address where it is served');
    }
    const type = response.headers.get('Content-Type') ?? '';
    if (typeof WebAssembly.compileStreaming !== 'function' || !/^application\/wasm\s*(;|$)/i.test(type)) {
        return compiledBytes(url, type, await response.arrayBuffer());
    }
    // Streamed; the copy's bytes are read only to say what came back when
    // they are no module.
    const copy = response.clone();
    try {
        return await WebAssembly.compileStreaming(response);
    } catch (error) {
        const bytes = new Uint8Array(await copy.arrayBuffer());
        throw startsAsModule(bytes) ? error : notTheModule(url, type, bytes);
    }
}

// Whether value is a compiled module, of any realm (another realm's, such
// as a vm context's or an iframe's, is no instance of this realm's class):
// asked of WebAssembly itself, which reads a module of any realm.
function isCompiledModule(value) {
    try {
        WebAssembly.Module.exports(value);
        return true;
    } catch {
        return false;
    }
}

// Whether value is an ArrayBuffer, of any realm.
const bufferLength = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'byteLength').get;
function isBuffer(value) {
    try {
        bufferLength.call(value);
        return true;
    } catch {
        return false;
    }
}

// The compiled module from source: the file beside this script when it is
// not given (compiled once for every engine of this page or worker), a
// WebAssembly.Module as it is, an address (a URL or a string, relative to
// the page), or the file's bytes.
export function compile(source) {
    return source === undefined ? compiledBesideThis() : compiledFrom(source);
}

async function compiledFrom(source) {
    if (isCompiledModule(source)) {
        return source;
    }
    if (isBuffer(source) || ArrayBuffer.isView(source)) {
        return WebAssembly.compile(source);
    }
    if (typeof source === 'string' || source instanceof URL) {
        const url = new URL(source, globalThis.location?.href ?? moduleBesideThis());
        return url.protocol === 'file:' ? compiledBytes(url, '', await fileBytes(url)) : fetched(url);
    }
    throw new TypeError('the module is a WebAssembly.Module, its address (a URL or a string) or its bytes, ' +
                        `not ${described(source)}`);
}

// The module beside this script, compiled once for every engine of this
// page or worker; asked again after a failure.
let besideThis;

function compiledBesideThis() {
    besideThis ??= (async () => compiledFrom(moduleBesideThis()))().catch((error) => {
        besideThis = undefined;
        throw error;
    });
    return besideThis;
}

// An instance of compiled, with emscripten's runtime around it; every
// instance has a memory of its own. A module that is not this package's
// engine is refused: its instance lacks what the runtime takes from it, or
// asks for what the runtime does not give.
export function instantiate(compiled) {
    const notOurs = (error) => new TypeError(`the module is not this package's engine: ${error?.message ?? error}`);
    return new Promise((resolve, reject) => {
        createGradientModule({
            instantiateWasm(imports, receive) {
                WebAssembly.instantiate(compiled, imports).then((instance) => {
                    try {
                        receive(instance, compiled);
                    } catch (error) {
                        reject(notOurs(error));
                    }
                }, (error) => reject(error instanceof WebAssembly.LinkError || error instanceof TypeError ? notOurs(error) : error));
                return {};
            },
        }).then(resolve, reject);
    });
}

// A RangeError unless a block of bytes for what could ever be had.
function checkBytes(bytes, what) {
    if (!(bytes < MODULE_BYTES)) {
        throw new RangeError(`${what} needs ${bytes} bytes, more than the module's memory of 2 GiB can hold`);
    }
}

// A block of the module's memory for what, or a RangeError.
export function alloc(module, bytes, what) {
    checkBytes(bytes, what);
    const at = module._malloc(bytes);
    if (at === 0) {
        throw new RangeError(`no memory for ${what} (${bytes} bytes) inside the module`);
    }
    return at;
}

// Views of count records from at in the module's memory, the same bytes
// as int32 and as float32 fields.
export function recordViews(module, at, count) {
    return {
        ints: new Int32Array(module.HEAPU8.buffer, at, count * RECORD_FIELDS),
        floats: new Float32Array(module.HEAPU8.buffer, at, count * RECORD_FIELDS),
    };
}

// The sources as records, { ints, count }, every element read, holes too:
// a record left unwritten would hold whatever the module's memory held
// before. name, when given, names a lone source in messages instead of its
// index in sources. Read whole before the module is touched, so that no
// code of the caller's (a getter) runs between there and the call: a
// getter that calls an engine could grow that engine's memory, so that
// views of it made before would write nowhere, or free what the call is
// about to use.
export function readRecords(sources, name = undefined) {
    const count = checkedSources(sources).length;
    const bytes = Math.max(1, count) * RECORD_BYTES;
    checkBytes(bytes, `${count} sources`);
    const ints = new Int32Array(bytes / 4);
    const floats = new Float32Array(ints.buffer);
    for (let i = 0; i < count; ++i) {
        writeRecord(sources, i, ints, floats, RECORD_FIELDS * i, name);
    }
    return { ints, count };
}

// Calls use(records, count) with records (readRecords') copied into the
// module's memory, and frees them after.
export function withReadRecords(module, { ints, count }, use) {
    const records = alloc(module, ints.byteLength, `${count} sources`);
    try {
        module.HEAPU8.set(new Uint8Array(ints.buffer), records);
        return use(records, count);
    } finally {
        module._free(records);
    }
}

// Calls use(records, count) with the sources written as records into the
// module's memory (see readRecords).
export function withRecords(module, sources, use, name = undefined) {
    return withReadRecords(module, readRecords(sources, name), use);
}

// The core's refusal of the module's last call, as the error to throw.
export function refusal(module) {
    return new RangeError(module.UTF8ToString(module._engine_refusal()));
}

// A status of the bridge's: 0 done, -1 refused by the core (with its
// reason), -2 memory of the module's that could not be had for what.
export function check(module, status, what) {
    if (status === -2) {
        throw new RangeError(`no memory inside the module for ${what}`);
    }
    if (status !== 0) {
        throw refusal(module);
    }
}

// The region, refused with the core's reason unless the core renders it:
// asked before anything is allocated for it.
export function checkRegion(module, { width, height, left, top }) {
    if (module._engine_check_region(width, height, left, top) !== 0) {
        throw refusal(module);
    }
}

// 0 unless the core adds (1) or takes away (-1) channel sums by sign: its
// refusal otherwise.
export function checkSign(module, sign) {
    checkInteger(sign, 'sign', INT32_MIN, INT32_MAX);
    if (module._engine_check_sign(sign) !== 0) {
        throw refusal(module);
    }
}

// A box of a region as { left, top, width, height }, the one shape of box
// everywhere; empty when width or height is 0.
export function boxAt(ints, at) {
    const [left, top, width, height] = ints.subarray(at / 4, at / 4 + 4);
    return width > 0 && height > 0 ? { left, top, width, height } : { left: 0, top: 0, width: 0, height: 0 };
}

const BOX_FIELDS = ['left', 'top', 'width', 'height'];

// The core's box of the pixels of region (checked) that source can change.
export function sourceReach(module, source, { left, top, width, height }) {
    return withRecords(module, [source], (record) => {
        const box = alloc(module, 16, 'a box');
        try {
            check(module, module._engine_source_reach(record, left, top, width, height, box), 'the source');
            return boxAt(module.HEAP32, box);
        } finally {
            module._free(box);
        }
    }, 'the source');
}

// The core's union of boxes a and b, each { left, top, width, height } of
// int32 (named by name and its field in messages).
export function boxUnion(module, a, b, names = ['a', 'b']) {
    const fields = [a, b].flatMap((box, i) => {
        if (box === null || typeof box !== 'object') {
            throw new TypeError(`${names[i]} must be a box { left, top, width, height }, not ${described(box)}`);
        }
        return BOX_FIELDS.map((field) => {
            checkInteger(box[field], `${names[i]} ${field}`, INT32_MIN, INT32_MAX);
            return box[field];
        });
    });
    const at = alloc(module, 48, 'boxes');
    try {
        module.HEAP32.set(fields, at / 4);
        check(module, module._engine_box_union(at, at + 16, at + 32), 'the boxes');
        return boxAt(module.HEAP32, at + 32);
    } finally {
        module._free(at);
    }
}
