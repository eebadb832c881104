// A change of the panel made to every selected source at once: a colour,
// kind, mode, radius or softness to each, x and y moving them all by the
// amount the selected one moved; a smooth shape takes it as one source and
// is rebuilt. The panel shows the selected source (a shape as one source),
// and a change to it arrives here as the fields it would set there.
import { movesX, movesY, SOURCE_CONSTANT } from '../shared/kinds.js';
import { tagWith } from './groups.js';
import { unitsOf } from './shaping.js';
import { shownShape, smoothMembers, smoothShape } from './smooth_falloff.js';
import { tiedScale, withRadius } from './softness.js';

// What the panel shows of the unit of indices: a shape as one source.
export function shownUnit(sources, indices) {
    if (indices.length === 3) {
        const shape = smoothShape(indices.map((i) => sources[i]));
        if (shape) {
            return shownShape(shape);
        }
    }
    return sources[indices[0]];
}

// The source the panel shows for index: a shape's member as its shape.
export function shownSource(sources, index) {
    const source = sources[index];
    if (source?.smooth === undefined) {
        return source;
    }
    return shownUnit(sources, unitsOf(sources, [index])[0]);
}

// The fields of one unit's shown source after the selected one's change.
function unitFields(shown, anchor, fields) {
    const next = {};
    for (const [field, value] of Object.entries(fields)) {
        if (field === 'x' || field === 'y') {
            if (anchor.kind === SOURCE_CONSTANT && field === 'x') {
                if (shown.kind === SOURCE_CONSTANT) {
                    next.x = value;  // a level, set alike
                }
            } else if (field === 'x' ? movesX(shown) : movesY(shown)) {
                next[field] = shown[field] + (value - anchor[field]);
            }
        } else if (field === 'radius') {
            Object.assign(next, withRadius(shown, value));
        } else if (field === 'scale' && 'exponent' in fields && fields.scale === tiedScale(anchor.radius, fields.exponent)) {
            // Softness: each one's scale tied to its own reach.
            next.scale = tiedScale(shown.radius, fields.exponent) ?? value;
        } else if (field !== 'scale' || !('radius' in fields)) {
            next[field] = value;
        }
    }
    return next;
}

const INT32_MIN = -2147483648;
const INT32_MAX = 2147483647;
const inInt32 = (fields) => ['x', 'y'].every((f) => !(f in fields) || (fields[f] >= INT32_MIN && fields[f] <= INT32_MAX));

// The sources after the panel's fields were set on the selected source
// (view.selected) and so on every selected one; termAt for shapes.
export function editedSources(document, view, fields, termAt) {
    const { sources } = document;
    const units = unitsOf(sources, view.selection.length > 0 ? view.selection : [view.selected], view.selected);
    const anchor = shownUnit(sources, units[0]);
    const result = [...sources];
    for (const unit of units) {
        const shown = shownUnit(sources, unit);
        const next = unitFields(shown, anchor, fields);
        if (!inInt32(next)) {
            continue;
        }
        if (unit.length === 3 && sources[unit[0]].smooth !== undefined) {
            const members = smoothMembers({ ...shown, ...next }, termAt);
            unit.forEach((i, k) => { result[i] = tagWith(members[k], { group: sources[i].group, smooth: sources[i].smooth }); });
        } else {
            result[unit[0]] = { ...sources[unit[0]], ...next };
        }
    }
    return result;
}
