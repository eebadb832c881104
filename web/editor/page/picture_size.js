// The picture's size and its limits, as every control that takes a side
// reads them: the live picture's sides (the editor's own limit, so that a
// drag stays live; a PNG file's is the engine's, MAX_SIDE), the size a scene
// takes when none is given (the engine's default), and the one rule a side's
// text follows.
import { DEFAULT_HEIGHT, DEFAULT_WIDTH } from '../shared/engine.js';

export const MOST_LIVE_SIDE = 4096;
export const DEFAULT_SIZE = Object.freeze({ width: DEFAULT_WIDTH, height: DEFAULT_HEIGHT });

// The side a text gives (decimal digits only, from 1 to largest), or null.
export function sideValue(text, largest) {
    const value = /^\d+$/.test(text ?? '') ? Number(text) : NaN;
    return value >= 1 && value <= largest ? value : null;
}

// What a refused side's field says.
export const sideRule = (largest) => `Each side is a whole number from 1 to ${largest}.`;
