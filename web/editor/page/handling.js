// Editing on the picture: drag a handle (Shift keeps the move to one axis;
// Alt leaves the sources and drags copies of them), click to select the
// nearest handle, Shift+click to add its source to the selection, double-click
// anywhere to add a point source there, and with the picture focused the
// arrow keys nudge (Shift: by 10), R switches between centre and reach,
// Delete or Backspace removes the selected sources, D or Ctrl+D duplicates
// them, N and Shift+N step the selection through the sources and Escape
// clears it. A drag moves every selected source and is one undo step; a
// change of the sources made meanwhile by other means (Delete, a paste, New,
// undo, the text) ends it, as the drag would otherwise write back the
// sources it started from. Every value stays within its type.
import { clampInt } from './fields.js';
import { handleAt } from './handles.js';
import { hasHandle, movesX, movesY, newSource, SOURCE_POINT } from '../shared/kinds.js';
import { hasReach, radiusFor, reachOf } from '../shared/source_reach.js';
import { withSource } from './store.js';
import { withRadius } from './softness.js';
import { freshTags } from './groups.js';
import { wholeSelection } from './shaping.js';

export class Handling {
    // edit(change, { record, since }) makes a change by hand, and
    // readText() first reads a text still being typed; indices() the sources
    // that have handles on show; status(text) says something.
    // ringed(i) whether source i's ring is drawn; onHover() when the source
    // under the pointer changes.
    constructor({ store, picture, edit, readText, indices, ringed, onHover, status, lastColour }) {
        Object.assign(this, { store, picture, edit, readText, indices, ringed, onHover, status, lastColour });
        this.hovered = null;
        this.drag = null;
        const stage = picture.stage;
        stage.addEventListener('pointerdown', (event) => this._down(event));
        stage.addEventListener('pointermove', (event) => this._move(event));
        // A drag follows the pointer's raw updates, which come as the input
        // arrives rather than with the next frame: the step starts half a
        // frame sooner on the average, and the frame's own move then finds
        // the drag already there.
        stage.addEventListener('pointerrawupdate', (event) => this.drag && this._move(event));
        stage.addEventListener('pointerleave', () => this._hover(null));
        stage.addEventListener('pointerup', (event) => this._up(event));
        stage.addEventListener('pointercancel', (event) => this._up(event));
        stage.addEventListener('dblclick', (event) => this._add(event));
        stage.addEventListener('keydown', (event) => this._key(event));
    }

    // The source whose handle the pointer is over, which shows its ring.
    _hover(index) {
        if (this.hovered !== index) {
            this.hovered = index;
            this.onHover?.();
        }
    }

    _hit(event) {
        const { document } = this.store;
        const at = this.picture.stagePoint(event.clientX, event.clientY);
        // A tie goes to the later source (drawn on top), and the selected
        // one beats them all, as with a twin on top.
        const selected = this.store.view.selected;
        const indices = this.indices().filter((i) => i !== selected);
        if (selected >= 0) {
            indices.push(selected);
        }
        return handleAt(document.sources, document.hidden, indices,
                        at.x, at.y,
                        (x, y) => this.picture.toStage(x, y), this.picture.zoom, this.ringed);
    }

    _down(event) {
        if (event.button !== 0 || this.picture.gesturing) {
            return;
        }
        this.picture.stage.focus({ preventScroll: true });
        this.readText();
        const hit = this._hit(event);
        if (!hit) {
            if (this.store.view.selected >= 0 && !event.shiftKey) {
                this.store.change({ view: { selected: -1 } });
            }
            return;
        }
        event.preventDefault();
        this.picture.stage.setPointerCapture(event.pointerId);
        this.picture.stage.classList.add('dragging');
        // Shift adds the source to the selection; a click on a source already
        // in it keeps the selection, so that the drag moves them all.
        const before = this.store.view.selection;
        const selection = event.shiftKey || before.includes(hit.index) ? [...new Set([...before, hit.index])] : [hit.index];
        this.store.change({ view: { selected: hit.index, selection, handle: hit.handle } });
        this.lastColour(this.store.document.sources[hit.index]);
        // With Alt the copies are made at the first move, and dragged; the
        // sources stay (a click alone copies nothing).
        this.drag = { index: hit.index, handle: hit.handle, pointerId: event.pointerId, from: this.picture.toPicture(event.clientX, event.clientY),
                      sources: this.store.document.sources, selection: hit.handle === 'reach' ? [hit.index] : selection,
                      copy: event.altKey, moved: false, written: this.store.document.sources };
    }

    // The drag's sources become their copies, selected.
    _copyDragged(drag) {
        const copy = duplicated(this.store.document, drag.selection);
        drag.index = copy.indices[drag.selection.indexOf(drag.index)];
        drag.selection = copy.indices;
        drag.sources = copy.sources;
        drag.copy = false;
        return copy.hidden;
    }

    _move(event) {
        const drag = this.drag;
        if (!drag) {
            if (event.pointerType !== 'touch' && !this.picture.gesturing) {
                this._hover(this._hit(event)?.index ?? null);
            }
            return;
        }
        if (drag.pointerId !== event.pointerId || this.picture.gesturing ||
            (drag.at?.[0] === event.clientX && drag.at?.[1] === event.clientY && drag.at?.[2] === event.shiftKey)) {
            return;
        }
        if (this.store.document.sources !== drag.written) {
            this._end(drag);
            return;
        }
        drag.at = [event.clientX, event.clientY, event.shiftKey];
        const point = this.picture.toPicture(event.clientX, event.clientY);
        const hidden = drag.copy ? this._copyDragged(drag) : null;
        const sources = [...drag.sources];
        if (drag.handle === 'reach') {
            const start = drag.sources[drag.index];
            const reach = clampInt(Math.hypot(point.x - (start.x + 0.5), point.y - (start.y + 0.5)));
            sources[drag.index] = { ...start, ...withRadius(start, radiusFor(start, reach)) };
        } else {
            // Each source moves by the pointer's move rounded to whole pixels.
            let dx = point.x - drag.from.x;
            let dy = point.y - drag.from.y;
            if (event.shiftKey) {
                if (Math.abs(dx) >= Math.abs(dy)) {
                    dy = 0;
                } else {
                    dx = 0;
                }
            }
            if (this.snap) {
                ({ dx, dy } = this.snap.move(drag, dx, dy, event));
            }
            for (const i of drag.selection) {
                const start = drag.sources[i];
                const source = { ...start };
                if (movesX(start)) {
                    source.x = clampInt(start.x + Math.round(dx));
                }
                if (movesY(start)) {
                    source.y = clampInt(start.y + Math.round(dy));
                }
                sources[i] = source;
            }
        }
        drag.moved = true;
        this.edit({ document: hidden ? { sources, hidden } : { sources },
                    view: hidden ? { selected: drag.index, selection: drag.selection } : {} },
                  { record: false, since: event.timeStamp });
        drag.written = this.store.document.sources;
    }

    _up(event) {
        const drag = this.drag;
        if (!drag || drag.pointerId !== event.pointerId) {
            return;
        }
        const ours = this.store.document.sources === drag.written;
        this._end(drag);
        if (drag.moved && ours) {
            this.store.record();
        }
    }

    // The drag let go; the change that ended it early was recorded by its
    // maker, with the drag's moves before it.
    _end(drag) {
        this.drag = null;
        this.snap?.end();
        this.picture.stage.classList.remove('dragging');
        if (this.picture.stage.hasPointerCapture(drag.pointerId)) {
            this.picture.stage.releasePointerCapture(drag.pointerId);
        }
    }

    // A double-click adds a point source at its pixel, on a handle too.
    _add(event) {
        if (this.picture.gesturing) {
            return;
        }
        this.readText();
        const point = this.picture.toPicture(event.clientX, event.clientY);
        const x = Math.floor(point.x);
        const y = Math.floor(point.y);
        const { document } = this.store;
        if (x < 0 || y < 0 || x >= document.width || y >= document.height) {
            return;
        }
        const colour = this.lastColour();
        this.edit({
            document: { sources: [...document.sources, newSource(SOURCE_POINT, x, y, colour)], hidden: [...document.hidden, false] },
            view: { selected: document.sources.length, handle: 'centre' },
        }, { record: true });
        this.status(`Added a point source at (${x}, ${y})`);
    }

    _key(event) {
        if (event.target !== this.picture.stage || event.altKey) {
            return;
        }
        const command = event.ctrlKey || event.metaKey;
        if (command && event.key.toLowerCase() !== 'd') {
            return;
        }
        if (command) {
            // Not the browser's bookmark, even with nothing to duplicate.
            event.preventDefault();
        }
        this.readText();
        const { document, view } = this.store;
        const i = view.selected;
        const source = document.sources[i];
        if (event.key === 'n' || event.key === 'N') {
            const count = document.sources.length;
            if (count > 0) {
                event.preventDefault();
                const next = i < 0 ? (event.shiftKey ? count - 1 : 0) : (i + (event.shiftKey ? count - 1 : 1)) % count;
                this.lastColour(document.sources[next]);
                this.store.change({ view: { selected: next, handle: 'centre' } });
            }
            return;
        }
        if (event.key === 'Escape') {
            if (i >= 0) {
                event.preventDefault();
                this.store.change({ view: { selected: -1 } });
            }
            return;
        }
        if (!source) {
            return;
        }
        if (event.key === 'Delete' || event.key === 'Backspace') {
            event.preventDefault();
            this.remove(view.selection);
            return;
        }
        if (event.key === 'd' || event.key === 'D') {
            event.preventDefault();
            this.duplicate(view.selection);
            return;
        }
        if (event.key === 'r' || event.key === 'R') {
            if (hasReach(source)) {
                const handle = view.handle === 'centre' ? 'reach' : 'centre';
                this.store.change({ view: { handle } });
                this.status(`Arrow keys move source ${i + 1}'s ${handle}`);
            }
            return;
        }
        const step = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
        if (!step || !hasHandle(source) || document.hidden[i]) {
            return;
        }
        event.preventDefault();
        const by = event.shiftKey ? 10 : 1;
        const moved = { ...source };
        if (view.handle === 'reach' && hasReach(source)) {
            const reach = Math.max(0, clampInt(reachOf(source) + (step[0] - step[1]) * by));
            Object.assign(moved, withRadius(source, radiusFor(source, reach)));
        } else {
            if (movesX(source)) {
                moved.x = clampInt(source.x + step[0] * by);
            }
            if (movesY(source)) {
                moved.y = clampInt(source.y + step[1] * by);
            }
        }
        if (moved.x === source.x && moved.y === source.y && moved.radius === source.radius) {
            this.status(`Source ${i + 1} is at the end of its range`);
            return;
        }
        this.edit({ document: withSource(document, i, moved) }, { record: true });
    }

    // Removes the sources of indices (one index or a list).
    remove(indices) {
        const gone = new Set([indices].flat());
        if (gone.size === 0) {
            return;
        }
        const { document } = this.store;
        const sources = document.sources.filter((_, j) => !gone.has(j));
        const hidden = document.hidden.filter((_, j) => !gone.has(j));
        const first = Math.min(...gone);
        this.edit({ document: { sources, hidden }, view: { selected: Math.min(first, sources.length - 1) } }, { record: true });
        this.status(gone.size === 1 ? `Removed source ${first + 1}` : `Removed ${gone.size} sources`);
    }

    // Duplicates the sources of indices, each copy just after its source,
    // and selects the copies.
    duplicate(indices) {
        const list = [indices].flat();
        if (list.length === 0) {
            return;
        }
        const copy = duplicated(this.store.document, list);
        const selected = copy.indices[list.indexOf(this.store.view.selected)] ?? copy.indices[0];
        this.edit({ document: { sources: copy.sources, hidden: copy.hidden }, view: { selected, selection: copy.indices } }, { record: true });
        this.status(list.length === 1 ? `Duplicated source ${list[0] + 1} as source ${list[0] + 2}` : `Duplicated ${list.length} sources`);
    }
}

// The document's sources and hidden flags with a copy of each source of
// indices just after it, and the copies' indices, in the order of indices.
export function duplicated(document, chosen) {
    const indices = wholeSelection(document.sources, chosen);
    const copied = new Set(indices);
    const sources = [];
    const hidden = [];
    const at = new Map();
    document.sources.forEach((source, i) => {
        sources.push(source);
        hidden.push(document.hidden[i]);
        if (copied.has(i)) {
            at.set(i, sources.length);
            sources.push({ ...source });
            hidden.push(document.hidden[i]);
        }
    });
    const copies = indices.map((i) => at.get(i));
    return { sources: freshTags(sources, copies), hidden, indices: copies };
}
