// What a render worker keeps of its band of the picture and how it brings it
// to a new list of sources: the one place that decides which sources changed,
// which part to render again and which box to send to the canvas. Every box
// has one shape, { left, top, width, height } in the picture's pixels.
//
// The band is cut into tiles of rows, each keeping its picture inside the
// module (engine.keep) and the list of shown sources it holds. A new list is
// taken tile by tile, with a pause between tiles in which a newer request
// can supersede one that renders tiles whole (a new scene or size): a tile
// not reached keeps what it held, and the next request starts from there
// (the page draws a superseded request's boxes before the next one's). A
// request that only changes a few sources goes on to its end, so that a drag
// faster than its steps still shows one exact picture after another. In a
// tile whose list differs from the new one in a few sources, only those are
// set anew and only the box that the engine names for them is resolved;
// otherwise the tile is kept anew from the whole list.

// A tile's work, pixels times sources: about a frame of one core inside the
// module, so that a newer request waits at most that long.
const TILE_WORK = 1 << 21;
const MOST_TILES = 256;

const present = (sources) => sources.filter((source) => source !== null);

// The box that holds both (either may be null or empty).
function union(a, b) {
    const empty = (box) => !box || box.width === 0 || box.height === 0;
    if (empty(a)) {
        return empty(b) ? null : b;
    }
    if (empty(b)) {
        return a;
    }
    const left = Math.min(a.left, b.left);
    const top = Math.min(a.top, b.top);
    return { left, top, width: Math.max(a.left + a.width, b.left + b.width) - left,
             height: Math.max(a.top + a.height, b.top + b.height) - top };
}

const sameSource = (a, b, fields) => fields.every((field) => Object.is(a[field], b[field]));

// The indices where the lists differ, or null when they differ in length or
// a whole rendering costs no more: a changed source costs two passes over its
// reach (away, back), a source rendered anew one.
function changedIndices(before, after, fields) {
    if (before.length !== after.length) {
        return null;
    }
    const changed = [];
    const most = Math.floor(after.length / 2);
    for (let i = 0; i < after.length; ++i) {
        if (!sameSource(before[i], after[i], fields)) {
            changed.push(i);
            if (changed.length > most) {
                return null;
            }
        }
    }
    return changed;
}

export class BandPicture {
    constructor(engine, fields) {
        this._engine = engine;
        this._fields = fields;
        this._key = '';
        this._tiles = [];
    }

    // Brings the band { width, height, top, rows, epoch } to sources (null
    // for a hidden one). send(boxes) takes boxes with their RGBA data; the
    // band    // is then left as far as it got. pause() resolves to 'stop' when a newer
    // request has come, 'yielded' when it let messages in, else 'on'.
    // Resolves to whether the band got to the end.
    async update({ width, height, top, rows, epoch, sources }, send, pause) {
        const tileRows = Math.max(Math.ceil(rows / MOST_TILES),
                                  Math.min(rows, Math.floor(TILE_WORK / (width * Math.max(1, sources.length)))), 1);
        const key = `${width} ${height} ${top} ${rows} ${epoch} ${tileRows}`;
        if (key !== this._key) {
            this.free();
            this._key = key;
            for (let from = top; from < top + rows; from += tileRows) {
                this._tiles.push({ top: from, rows: Math.min(tileRows, top + rows - from), kept: null, sources: null });
            }
        }
        const changes = new Map();
        let boxes = [];
        let whole = false;
        for (const tile of this._tiles) {
            const box = this._bring(tile, width, sources, changes);
            if (box) {
                boxes.push(box);
            }
            whole ||= box?.whole === true;
            const step = await pause(whole);
            if (step === 'stop') {
                send(boxes);
                return false;
            }
            if (step === 'yielded' && boxes.length > 0) {
                send(boxes);
                boxes = [];
            }
        }
        send(boxes);
        return true;
    }

    _bring(tile, width, sources, changes) {
        const before = tile.sources;
        const shown = present(sources);
        if (!changes.has(before)) {
            changes.set(before, before && tile.kept ? changedIndices(before, shown, this._fields) : null);
        }
        const changed = changes.get(before);
        if (changed) {
            tile.sources = shown;
            let box = null;
            for (const i of changed) {
                box = union(box, tile.kept.set(i, shown[i]));
            }
            if (!box || box.width === 0 || box.height === 0) {
                return null;
            }
            const picture = tile.kept.resolve(box);
            return { ...picture, top: tile.top + picture.top };
        }
        tile.kept?.free();
        tile.kept = null;
        tile.sources = null;
        tile.kept = this._engine.keep(shown, { width, height: tile.rows, left: 0, top: tile.top });
        tile.sources = shown;
        return { ...tile.kept.resolve(), left: 0, top: tile.top, whole: true };
    }

    free() {
        for (const tile of this._tiles) {
            tile.kept?.free();
        }
        this._tiles = [];
        this._key = '';
    }
}
