// Editing on the picture: drag a handle (Shift keeps the move to one axis),
// click to select the nearest handle, double-click where no handle is to add
// a point source there, and with the picture focused the arrow keys nudge
// (Shift: by 10), R switches between centre and reach, Delete or Backspace
// removes the selected source, D duplicates it and Escape clears the
// selection. A drag is one undo step. Every value stays within its type.
import { clampInt } from './fields.js';
import { handleAt } from './handles.js';
import { hasHandle, hasReach, movesX, movesY, newSource, SOURCE_POINT } from '../shared/kinds.js';
import { withSource } from './store.js';

export class Handling {
    // edit(change, { record, since }) makes a change by hand, and
    // readText() first reads a text still being typed; indices() the sources
    // that have handles on show; status(text) says something.
    constructor({ store, picture, edit, readText, indices, status, lastColour }) {
        Object.assign(this, { store, picture, edit, readText, indices, status, lastColour });
        this.drag = null;
        const stage = picture.stage;
        stage.addEventListener('pointerdown', (event) => this._down(event));
        stage.addEventListener('pointermove', (event) => this._move(event));
        stage.addEventListener('pointerup', (event) => this._up(event));
        stage.addEventListener('pointercancel', (event) => this._up(event));
        stage.addEventListener('dblclick', (event) => this._add(event));
        stage.addEventListener('keydown', (event) => this._key(event));
    }

    _hit(event) {
        const { document } = this.store;
        const box = this.picture.stage.getBoundingClientRect();
        // A tie goes to the later source (drawn on top), and the selected
        // one beats them all, as with a twin on top.
        const selected = this.store.view.selected;
        const indices = this.indices().filter((i) => i !== selected);
        if (selected >= 0) {
            indices.push(selected);
        }
        return handleAt(document.sources, document.hidden, indices,
                        event.clientX - box.left - this.picture.stage.clientLeft,
                        event.clientY - box.top - this.picture.stage.clientTop,
                        (x, y) => this.picture.toStage(x, y), this.picture.zoom);
    }

    _down(event) {
        if (event.button !== 0 || this.picture.gesturing) {
            return;
        }
        this.picture.stage.focus({ preventScroll: true });
        this.readText();
        const hit = this._hit(event);
        if (!hit) {
            if (this.store.view.selected >= 0) {
                this.store.change({ view: { selected: -1 } });
            }
            return;
        }
        event.preventDefault();
        this.picture.stage.setPointerCapture(event.pointerId);
        this.picture.stage.classList.add('dragging');
        this.store.change({ view: { selected: hit.index, handle: hit.handle } });
        this.lastColour(this.store.document.sources[hit.index]);
        this.drag = { ...hit, pointerId: event.pointerId, from: this.picture.toPicture(event.clientX, event.clientY),
                      source: this.store.document.sources[hit.index], moved: false };
    }

    _move(event) {
        const drag = this.drag;
        if (!drag || drag.pointerId !== event.pointerId || this.picture.gesturing) {
            return;
        }
        const point = this.picture.toPicture(event.clientX, event.clientY);
        const start = drag.source;
        const source = { ...start };
        if (drag.handle === 'reach') {
            const reach = clampInt(Math.hypot(point.x - (start.x + 0.5), point.y - (start.y + 0.5)));
            source.radius = start.radius < 0 ? -reach : reach;
        } else {
            // The source moves by the pointer's move rounded to whole pixels.
            let dx = point.x - drag.from.x;
            let dy = point.y - drag.from.y;
            if (event.shiftKey) {
                if (Math.abs(dx) >= Math.abs(dy)) {
                    dy = 0;
                } else {
                    dx = 0;
                }
            }
            if (movesX(start)) {
                source.x = clampInt(start.x + Math.round(dx));
            }
            if (movesY(start)) {
                source.y = clampInt(start.y + Math.round(dy));
            }
        }
        drag.moved = true;
        this.edit({ document: withSource(this.store.document, drag.index, source) },
                  { record: false, since: event.timeStamp });
    }

    _up(event) {
        const drag = this.drag;
        if (!drag || drag.pointerId !== event.pointerId) {
            return;
        }
        this.drag = null;
        this.picture.stage.classList.remove('dragging');
        if (drag.moved) {
            this.store.record();
        }
    }

    // A double-click where no handle is adds a point source at that pixel.
    _add(event) {
        if (this._hit(event) || this.picture.gesturing) {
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
        if (event.target !== this.picture.stage || event.ctrlKey || event.metaKey || event.altKey) {
            return;
        }
        this.readText();
        const { document, view } = this.store;
        const i = view.selected;
        const source = document.sources[i];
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
            this.remove(i);
            return;
        }
        if (event.key === 'd' || event.key === 'D') {
            event.preventDefault();
            this.duplicate(i);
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
            const reach = Math.max(0, clampInt(Math.abs(source.radius) + (step[0] - step[1]) * by));
            moved.radius = source.radius < 0 ? -reach : reach;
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

    remove(i) {
        const { document } = this.store;
        const sources = document.sources.filter((_, j) => j !== i);
        const hidden = document.hidden.filter((_, j) => j !== i);
        this.edit({ document: { sources, hidden }, view: { selected: Math.min(i, sources.length - 1) } }, { record: true });
        this.status(`Removed source ${i + 1}`);
    }

    duplicate(i) {
        const { document } = this.store;
        const sources = [...document.sources];
        const hidden = [...document.hidden];
        sources.splice(i + 1, 0, { ...sources[i] });
        hidden.splice(i + 1, 0, hidden[i]);
        this.edit({ document: { sources, hidden }, view: { selected: i + 1 } }, { record: true });
        this.status(`Duplicated source ${i + 1} as source ${i + 2}`);
    }
}
