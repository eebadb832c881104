// A picture kept inside the module (the core's GradientPicture) for changes
// source by source. Its memory there is released by free(), or once the
// garbage collector has dropped the object, whichever comes first.
import { checkedRoom, checkInteger, INT32_MAX, INT32_MIN, roomFor, wholeBox } from './values.js';
import { alloc, boxAt, check, readRecords, refusal, withReadRecords, withRecords } from './wasm_module.js';

// What a kept picture holds inside its module. The registry holds this
// record and not the picture, so that the picture can be collected.
function release(held) {
    const m = held.module;
    m._engine_keep_stop(held.picture);
    m._free(held.pixels);
    m._free(held.box);
    held.picture = 0;
    held.pixels = 0;
    held.box = 0;
}

const reclaimed = new FinalizationRegistry(release);

// Sources are numbered in their order, 0 the oldest.
export class KeptPicture {
    // { module, picture, pixels (room for the region's RGBA bytes, for
    // resolve), box (one GradientBox) }, 0 for what is not held.
    #held;

    // The room for resolve is sought first and the core's picture after it:
    // the core knows what its picture takes and refuses what it cannot have,
    // and room sought for a picture that is then refused was never written,
    // so it holds no memory of the machine's.
    constructor(module, sources, region) {
        const held = { module, picture: 0, pixels: 0, box: 0 };
        this.#held = held;
        // The region's width, height, left and top, shown and frozen.
        Object.assign(this, region);
        Object.freeze(this);
        withRecords(module, sources, (records, count) => {
            try {
                held.box = alloc(module, 16, 'a box');
                held.pixels = alloc(module, region.width * region.height * 4, 'room for the kept picture\'s pixels');
                held.picture = module._engine_keep_start(records, count, region.width, region.height,
                                                         region.left, region.top);
                if (held.picture === 0) {
                    throw refusal(module);
                }
            } catch (error) {
                release(held);
                throw error;
            }
        });
        reclaimed.register(this, held, held);
    }

    // The number of sources kept.
    get count() {
        return this.#held.module._engine_keep_count(this.#live());
    }

    // index below the count with a source: that source becomes source. Below
    // the count with null: it is removed, later ones move down. Equal to the
    // count with a source: added as the newest. Returns the box whose pixels
    // may differ from before ({ left, top, width, height } in this picture,
    // width and height 0 when none can).
    set(index, source) {
        // Every value of the caller's is read (its getters run) before the
        // picture is asked to be live, and the module is touched after: a
        // getter may free this picture, and another may be kept where it was.
        checkInteger(index, 'index', INT32_MIN, INT32_MAX);
        const records = source === null ? undefined : readRecords([source], `source ${index}`);
        const picture = this.#live();
        const { module: m, box } = this.#held;
        if (records === undefined) {
            check(m, m._engine_keep_set(picture, index, 0, box), 'the change');
        } else {
            withReadRecords(m, records, (record) => check(m, m._engine_keep_set(picture, index, record, box), 'the change'));
        }
        return boxAt(m.HEAP32, box);
    }

    // Says that source index is about to change again and again (a drag,
    // a slider held), so that its first change costs what a later one
    // does; the pixels stay the same.
    prepare(index) {
        const picture = this.#live();
        const m = this.#held.module;
        checkInteger(index, 'index', INT32_MIN, INT32_MAX);
        check(m, m._engine_keep_prepare(picture, index), 'the preparation');
    }

    // The pixels of box (the whole picture when it is not given): { left,
    // top, width, height, data } with the box's RGBA bytes, row after row.
    // into, when given, is a Uint8ClampedArray of at least 4 bytes a pixel
    // of the box that receives them (data is then a view of its start), so
    // that a caller can reuse one buffer; otherwise data is new. An empty
    // box, as set returns one, gives no bytes.
    resolve(box, into) {
        // The caller's values first, the picture's life then (see set).
        const { left, top, width, height } = box ?? wholeBox(this);
        for (const [name, value] of [['left', left], ['top', top], ['width', width], ['height', height]]) {
            checkInteger(value, `box ${name}`, INT32_MIN, INT32_MAX);
        }
        const room = into === undefined ? undefined : checkedRoom(into);
        const picture = this.#live();
        if (width === 0 || height === 0) {
            return { left, top, width, height, data: room === undefined ? new Uint8ClampedArray(0) : roomFor(room, 0, 'the box') };
        }
        // The core takes the box, or refuses it, before its bytes are
        // counted: room for the whole picture's is the module's already.
        const { module: m, box: at, pixels } = this.#held;
        m.HEAP32.set([left, top, width, height], at / 4);
        check(m, m._engine_keep_resolve(picture, at, pixels, width * 4), 'the box');
        const bytes = width * height * 4;
        const data = room === undefined ? new Uint8ClampedArray(bytes) : roomFor(room, bytes, 'the box');
        data.set(m.HEAPU8.subarray(pixels, pixels + bytes));
        return { left, top, width, height, data };
    }

    // Releases the picture's memory inside the module now rather than when
    // the collector drops it; again is fine, and any other call afterwards
    // throws.
    free() {
        reclaimed.unregister(this.#held);
        release(this.#held);
    }

    #live() {
        if (this.#held.picture === 0) {
            throw new Error('the kept picture has been freed');
        }
        return this.#held.picture;
    }
}
