// The kinds of source and the blend modes, by the names the engine's package
// gives them, with what the editor shows for each and what a new source of a
// kind starts as.
import {
    BLEND_ADD, BLEND_SUBTRACT, SOURCE_CONSTANT, SOURCE_HORIZONTAL, SOURCE_POINT, SOURCE_VERTICAL,
} from './engine.js';

export { BLEND_ADD, BLEND_SUBTRACT, SOURCE_CONSTANT, SOURCE_HORIZONTAL, SOURCE_POINT, SOURCE_VERTICAL };

export const KINDS = [
    { value: SOURCE_POINT, label: 'Point' },
    { value: SOURCE_HORIZONTAL, label: 'Horizontal' },
    { value: SOURCE_VERTICAL, label: 'Vertical' },
    { value: SOURCE_CONSTANT, label: 'Constant' },
];
export const MODES = [
    { value: BLEND_ADD, label: 'Add' },
    { value: BLEND_SUBTRACT, label: 'Subtract' },
];

export const kindLabel = (kind) => KINDS.find((k) => k.value === kind)?.label ?? `Kind ${kind}`;
export const modeLabel = (mode) => MODES.find((m) => m.value === mode)?.label ?? `Mode ${mode}`;

// Which of x and y a kind's handle moves: a point both, a row only y, a
// column only x; a constant source has no handle (its x is its level).
export const movesX = (source) => source.kind === SOURCE_POINT || source.kind === SOURCE_VERTICAL;
export const movesY = (source) => source.kind === SOURCE_POINT || source.kind === SOURCE_HORIZONTAL;
export const hasHandle = (source) => movesX(source) || movesY(source);
export { hasReach } from './source_reach.js';

// A new source of a kind at picture point (x, y), in the colour given.
export function newSource(kind, x, y, colour = { red: 255, green: 150, blue: 40 }) {
    const base = { kind, mode: BLEND_ADD, scale: 1, exponent: 1, x: 0, y: 0, ...colour, radius: 150 };
    if (kind === SOURCE_CONSTANT) {
        return { ...base, x: 30, radius: 0 };
    }
    if (kind !== SOURCE_POINT) {
        base.radius = 80;
    }
    if (movesX(base)) {
        base.x = x;
    }
    if (movesY(base)) {
        base.y = y;
    }
    return base;
}
