// Snapping while a drag moves sources by their centres: the dragged handle's
// place snaps to the picture's edges and centre and to the other sources'
// places within a few screen pixels, each axis by itself, with a guide
// drawn along each line that holds; Ctrl (or Cmd) held during the drag
// turns it off. The guides are lines of their own over the stage.
import { snapLines, snapped } from './arrange.js';
import { movesX, movesY } from '../shared/kinds.js';

export class SnapGuides {
    constructor({ store, picture }) {
        Object.assign(this, { store, picture });
        this.lines = null;
        this.guides = { x: document.createElement('div'), y: document.createElement('div') };
        this.guides.x.className = 'guide guide-x';
        this.guides.y.className = 'guide guide-y';
        for (const guide of Object.values(this.guides)) {
            guide.hidden = true;
            guide.setAttribute('aria-hidden', 'true');
            picture.stage.append(guide);
        }
    }

    // The drag's move (dx, dy in picture pixels from where it began) with
    // the dragged handle's place snapped; drag as handling keeps it.
    move(drag, dx, dy, event) {
        const anchor = drag.sources[drag.index];
        if (event.ctrlKey || event.metaKey || !anchor) {
            this.end();
            return { dx, dy };
        }
        if (this.lines?.drag !== drag) {
            this.lines = { drag, ...snapLines({ ...this.store.document, sources: drag.sources }, drag.selection) };
        }
        const place = { x: movesX(anchor) ? anchor.x + Math.round(dx) : null, y: movesY(anchor) ? anchor.y + Math.round(dy) : null };
        const { x, y, guides } = snapped(place, this.lines, this.picture.zoom);
        this._show(guides);
        return { dx: guides.x === null ? dx : x - anchor.x, dy: guides.y === null ? dy : y - anchor.y };
    }

    end() {
        this.lines = null;
        this._show({ x: null, y: null });
    }

    _show(guides) {
        for (const axis of ['x', 'y']) {
            const guide = this.guides[axis];
            const line = guides[axis];
            if (line === null) {
                guide.hidden = true;
                continue;
            }
            const at = this.picture.toStage(line + 0.5, line + 0.5);
            guide.style.transform = axis === 'x' ? `translateX(${at.x}px)` : `translateY(${at.y}px)`;
            guide.dataset.line = String(line);
            guide.hidden = false;
        }
    }
}
