// Channel sums kept between calls, for the programs written for them: a
// thin layer over the kept picture, which serves a program that changes
// sources one at a time better.
import { BLEND_ADD, BLEND_SUBTRACT } from './names.js';
import { checkedSources, readRecord, RECORD_FIELDS, wholeBox, writeRecord } from './values.js';
import { boxUnion, checkSign } from './wasm_module.js';

// The sources as records to keep: a copy of each (so that a later change
// of the caller's object changes nothing here) and the bits of its fields
// as a key, two sources of equal keys making equal terms everywhere; a
// source that is no source is refused, naming its index.
function keyedRecords(sources) {
    checkedSources(sources);
    const ints = new Int32Array(RECORD_FIELDS * sources.length);
    const floats = new Float32Array(ints.buffer);
    const records = [];
    for (let i = 0; i < sources.length; ++i) {
        writeRecord(sources, i, ints, floats, RECORD_FIELDS * i);
        const source = readRecord(ints, floats, RECORD_FIELDS * i);
        records.push({ source, key: ints.subarray(RECORD_FIELDS * i, RECORD_FIELDS * (i + 1)).join(',') });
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
export class ChannelSums {
    #engine;
    #module;
    #region;
    #picture;
    #records = [];     // the records kept, in the picture's order
    #dirty;            // the box changed since the last resolve, or null
    #gone = null;      // why the sums can no longer be used, once freed or lost

    constructor(engine, module, region) {
        this.#engine = engine;
        this.#module = module;
        this.#region = region;
        // The region's width, height, left and top, shown and frozen.
        Object.assign(this, region);
        Object.freeze(this);
        this.#picture = engine.keep([], region);
        this.#dirty = wholeBox(region);
    }

    // Adds the sources' contributions to the sums (sign 1) or takes them away
    // (sign -1).
    add(sources, sign = 1) {
        this.#live();
        checkSign(this.#module, sign);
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
        this.#dirty = wholeBox(this.#region);
    }

    #changed(box) {
        if (box.width > 0) {
            this.#dirty = this.#dirty === null ? box : boxUnion(this.#module, this.#dirty, box);
        }
    }
}
