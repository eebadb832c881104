// The list's swatches in the colour the picture shows at each source's
// place (its seen colour), not its channels: written after the list is
// shown, for the rows on show, where the work is small enough for a frame
// (rows times sources); beyond that a row keeps its channels' colour.
import { hexOf, seenColour } from './seen_colour.js';
import { unitsOf } from './shaping.js';

const MOST_TERMS_A_FRAME = 200000;

export function showSwatches(list, document, sourceAt) {
    const rows = list.querySelectorAll('li[data-index]');
    const count = document.sources.length;
    if (rows.length * count > MOST_TERMS_A_FRAME) {
        return;
    }
    for (const row of rows) {
        const i = Number(row.dataset.index);
        const swatch = row.querySelector('.swatch');
        if (!swatch || i >= count) {
            continue;
        }
        const [unit] = unitsOf(document.sources, [i]);
        const colour = hexOf(seenColour(document, unit, sourceAt));
        if (swatch.dataset.seen !== colour) {
            swatch.dataset.seen = colour;
            swatch.style.background = colour;
        }
    }
}
