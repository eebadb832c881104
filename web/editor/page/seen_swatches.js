// The list's swatches in the colour the picture shows at each source's
// place (its seen colour), not its channels. Each is a sum over every
// source, each term asked of the engine, so they are painted once the
// scene has rested for REST_MS, a slice of rows a task, the page answering
// between slices; a change meanwhile starts over. Beyond MOST_TERMS (rows
// on show times sources) a row keeps its channels' colour.
import { hexOf, seenColour } from './seen_colour.js';
import { unitsOf } from './shaping.js';

const REST_MS = 120;
const TERMS_A_SLICE = 2000;
const MOST_TERMS = 100000;

export class SeenSwatches {
    // current() gives the document on show.
    constructor(list, sourceAt, current) {
        Object.assign(this, { list, sourceAt, current });
        this.timer = 0;
        this.painted = null;
    }

    // Asks for the swatches of the document on show.
    show() {
        clearTimeout(this.timer);
        this.timer = setTimeout(() => this._paint(this.current(), [...this.list.querySelectorAll('li[data-index]')]), REST_MS);
    }

    _paint(document, rows) {
        const count = document.sources.length;
        if (rows.length * count > MOST_TERMS || document !== this.current()) {
            return;
        }
        const slice = Math.max(1, Math.floor(TERMS_A_SLICE / Math.max(1, count)));
        for (const row of rows.splice(0, slice)) {
            const i = Number(row.dataset.index);
            const swatch = row.querySelector('.swatch');
            if (!swatch || i >= count || !row.isConnected) {
                continue;
            }
            const [unit] = unitsOf(document.sources, [i]);
            const colour = hexOf(seenColour(document, unit, this.sourceAt));
            if (swatch.dataset.seen !== colour) {
                swatch.dataset.seen = colour;
                swatch.style.background = colour;
            }
        }
        if (rows.length > 0) {
            this.timer = setTimeout(() => this._paint(document, rows), 0);
        }
    }
}
