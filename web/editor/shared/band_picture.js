// A worker's band of the live picture: its rows kept inside the module
// (engine.keep) with the list of sources it shows, and brought to each step
// of the scene whole, never left half way, so that every band of a step
// holds that step's picture when it answers.
//
// A step names the sources that changed, by index into the list (the page
// knows them from the store's change); only those are set anew and only the
// box the engine names for them is resolved. A step whose changes hide or
// show a source, or change more than half the list (a changed source costs
// two passes over its reach, away and back, a source kept anew one), keeps
// the band anew from the whole list, as does a step of a new size, band or
// epoch (the canvas cleared) or one that sends the whole list.

export class BandPicture {
    constructor(engine) {
        this._engine = engine;
        this._key = '';
        this._list = [];
        this._kept = null;
    }

    // Brings the band to a step: { width, height, top, rows, epoch } and
    // either sources (the whole list, null for a hidden source) or changes
    // ([[index, source], ...] to the list of the step before). Returns the
    // box whose pixels changed, { left, top, width, height, data } in the
    // picture's pixels with its RGBA bytes, or null when none did. room(bytes)
    // gives a Uint8ClampedArray of at least that many bytes for them to be
    // written into (data is then a view of its start).
    step({ width, height, top, rows, epoch, sources, changes }, room) {
        const key = `${width} ${height} ${top} ${rows} ${epoch}`;
        const before = this._list;
        const list = sources ?? [...before];
        for (const [index, source] of changes ?? []) {
            list[index] = source;
        }
        this._list = list;
        const shownAt = this._kept && key === this._key && !sources ? this._shownIndices(before, changes) : null;
        if (shownAt === null) {
            this._keepAnew(key, width, top, rows);
            return { ...this._kept.resolve(undefined, room(width * rows * 4)), left: 0, top };
        }
        let box = null;
        for (const [index, source] of changes) {
            if (source !== null) {
                const changed = this._kept.set(shownAt[index], source);
                box = box === null ? changed : this._engine.boxUnion(box, changed);
            }
        }
        if (box === null || box.width === 0 || box.height === 0) {
            return null;
        }
        const picture = this._kept.resolve(box, room(box.width * box.height * 4));
        return { ...picture, top: top + picture.top };
    }

    // Says that source index (of the whole list) is about to change, so that
    // the kept picture makes ahead what a drag of it reuses.
    prepare(index) {
        if (!this._kept || !this._list[index]) {
            return;
        }
        this._kept.prepare(this._list.slice(0, index).filter((source) => source !== null).length);
    }

    // Where each changed source stands among the shown ones, or null when the
    // band is better kept anew.
    _shownIndices(before, changes) {
        const shown = before.filter((source) => source !== null).length;
        if (changes.length > Math.floor(shown / 2) ||
            changes.some(([index, source]) => index >= before.length || (before[index] === null) !== (source === null))) {
            return null;
        }
        const shownAt = [];
        let count = 0;
        for (const source of before) {
            shownAt.push(count);
            count += source === null ? 0 : 1;
        }
        return shownAt;
    }

    _keepAnew(key, width, top, rows) {
        this.free();
        this._kept = this._engine.keep(this._list.filter((source) => source !== null), { width, height: rows, left: 0, top });
        this._key = key;
    }

    free() {
        this._kept?.free();
        this._kept = null;
        this._key = '';
    }
}
