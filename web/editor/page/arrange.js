// Places worked out for several sources at once: align and distribute the
// selection, a paste placed where it shows, a drag's place snapped to the
// picture and to other sources. A unit moves rigidly: a group or a smooth
// shape as one, a plain source alone; a unit's places are its members' x
// (those that have one: points and columns) and y (points and rows).
import { clampInt } from './fields.js';
import { membersBy } from './groups.js';
import { movesX, movesY } from '../shared/kinds.js';

// The selection's units: each group whole, each smooth shape whole, each
// other source alone.
export function rigidUnits(sources, selection) {
    const groups = membersBy(sources, 'group');
    const shapes = membersBy(sources, 'smooth');
    const units = [];
    const seen = new Set();
    for (const i of selection) {
        if (seen.has(i) || !sources[i]) {
            continue;
        }
        const unit = groups.get(sources[i].group) ?? shapes.get(sources[i].smooth) ?? [i];
        unit.forEach((j) => seen.add(j));
        units.push(unit);
    }
    return units;
}

const AXES = { x: movesX, y: movesY };

// The box of a unit's places along an axis, or null when none moves that way.
function span(sources, unit, axis) {
    const values = unit.filter((i) => AXES[axis](sources[i])).map((i) => sources[i][axis]);
    return values.length === 0 ? null : { low: Math.min(...values), high: Math.max(...values) };
}

function moved(sources, units, shifts) {
    const result = [...sources];
    units.forEach((unit, k) => {
        const { x = 0, y = 0 } = shifts[k] ?? {};
        for (const i of unit) {
            const source = result[i];
            if ((x !== 0 && movesX(source)) || (y !== 0 && movesY(source))) {
                result[i] = { ...source, x: movesX(source) ? clampInt(source.x + x) : source.x,
                              y: movesY(source) ? clampInt(source.y + y) : source.y };
            }
        }
    });
    return result;
}

export const ALIGNMENTS = {
    left: ['x', 0], centre: ['x', 0.5], right: ['x', 1],
    top: ['y', 0], middle: ['y', 0.5], bottom: ['y', 1],
};

// The sources with the selection's units aligned (how: a key of
// ALIGNMENTS) to the box of their places, or to the picture's (0 to side
// − 1, its centre the middle pixel) when there is one unit.
export function aligned(document, selection, how) {
    const { sources, width, height } = document;
    const [axis, part] = ALIGNMENTS[how];
    const units = rigidUnits(sources, selection);
    const spans = units.map((unit) => span(sources, unit, axis));
    const present = spans.filter(Boolean);
    if (present.length === 0) {
        return sources;
    }
    const side = axis === 'x' ? width : height;
    const box = units.length === 1 ? { low: 0, high: side - 1 }
        : { low: Math.min(...present.map((s) => s.low)), high: Math.max(...present.map((s) => s.high)) };
    const line = (s) => (part === 0.5 ? Math.floor((s.low + s.high) / 2) : part === 0 ? s.low : s.high);
    const target = units.length === 1 && part === 0.5 ? Math.floor(side / 2) : line(box);
    return moved(sources, units, spans.map((s) => (s ? { [axis]: target - line(s) } : null)));
}

// The sources with the selection's units spread evenly along an axis: the
// first and last (by their centres) stay, those between go to even steps,
// rounded to whole pixels.
export function distributed(document, selection, axis) {
    const { sources } = document;
    const units = rigidUnits(sources, selection);
    const placed = units.map((unit, k) => ({ k, s: span(sources, unit, axis) })).filter(({ s }) => s);
    if (placed.length < 3) {
        return sources;
    }
    const centre = (s) => (s.low + s.high) / 2;
    placed.sort((a, b) => centre(a.s) - centre(b.s) || a.k - b.k);
    const first = centre(placed[0].s);
    const step = (centre(placed.at(-1).s) - first) / (placed.length - 1);
    const shifts = [];
    placed.forEach(({ k, s }, n) => {
        shifts[k] = { [axis]: Math.round(first + n * step - centre(s)) };
    });
    return moved(sources, units, shifts);
}

// Pasted sources placed so that they show: their box's centre under the
// pointer's picture pixel when there is one, otherwise offset from where
// they were copied by offset pixels right and down.
export function placedPaste(sources, pointer, offset) {
    const all = sources.map((_, i) => i);
    const shift = {};
    for (const axis of ['x', 'y']) {
        const s = span(sources, all, axis);
        if (s) {
            shift[axis] = pointer ? pointer[axis] - Math.floor((s.low + s.high) / 2) : offset;
        }
    }
    return moved(sources, [all], [shift]);
}

// SNAP_PX screen pixels: how near a dragged place snaps to a line.
export const SNAP_PX = 6;

// A dragged place (x, y) snapped to the nearest line within SNAP_PX screen
// pixels (zoom: screen pixels a picture pixel), per axis, of the picture's
// edges and centre and other sources' places: { x, y, guides: { x, y } },
// a guide's value the line held, or null.
export function snapped(point, lines, zoom) {
    const reach = SNAP_PX / zoom;
    const result = { x: point.x, y: point.y, guides: { x: null, y: null } };
    for (const axis of ['x', 'y']) {
        if (point[axis] === null) {
            continue;
        }
        let best = null;
        for (const line of lines[axis]) {
            const distance = Math.abs(line - point[axis]);
            if (distance <= reach && (best === null || distance < Math.abs(best - point[axis]))) {
                best = line;
            }
        }
        if (best !== null) {
            result[axis] = best;
            result.guides[axis] = best;
        }
    }
    return result;
}

// The lines a drag snaps to: the picture's edges and centre, and the places
// of the sources not dragged and not hidden.
export function snapLines(document, dragged) {
    const { sources, hidden, width, height } = document;
    const lines = { x: new Set([0, Math.floor(width / 2), width - 1]), y: new Set([0, Math.floor(height / 2), height - 1]) };
    const moving = new Set(dragged);
    sources.forEach((source, i) => {
        if (moving.has(i) || hidden[i]) {
            return;
        }
        if (movesX(source)) {
            lines.x.add(source.x);
        }
        if (movesY(source)) {
            lines.y.add(source.y);
        }
    });
    return { x: [...lines.x], y: [...lines.y] };
}
