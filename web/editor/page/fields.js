// The fields of a source and the values each takes: scale and exponent are
// single-precision floats, the others 32-bit signed integers. A field's text
// is read as the scene reader reads a number (decimal only: no hexadecimal,
// no NaN or infinity), and every change by hand stays within the type.
import { formatFloat } from '../shared/scene_text.js';

export const INT32_MIN = -2147483648;
export const INT32_MAX = 2147483647;
const FLOAT_MAX = 3.4028234663852886e38;

export const isFloatField = (field) => field === 'scale' || field === 'exponent';

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?f?$/;
const INTEGER = /^[+-]?\d+$/;

// A float field's value as its literal without the f.
export function floatText(value) {
    return Number.isFinite(value) ? formatFloat(value).slice(0, -1) : String(value);
}

export function fieldText(field, value) {
    return isFloatField(field) ? floatText(value) : String(value);
}

// { value } for a field's text, or { error } that says why it is refused.
export function fieldValue(field, text) {
    const trimmed = text.trim();
    if (isFloatField(field)) {
        if (!DECIMAL.test(trimmed)) {
            return { error: 'a decimal number, such as 1.5 or 2e-3' };
        }
        const value = Math.fround(Number(trimmed.replace(/f$/, '')));
        if (!Number.isFinite(value)) {
            return { error: `beyond a float's range (±${FLOAT_MAX.toPrecision(9)})` };
        }
        return { value };
    }
    if (!INTEGER.test(trimmed)) {
        return { error: 'a whole number' };
    }
    const value = Number(trimmed);
    if (value < INT32_MIN || value > INT32_MAX) {
        return { error: `from ${INT32_MIN} to ${INT32_MAX}` };
    }
    return { value };
}

// An integer field moved by hand (a nudge, a drag), kept within int32.
export function clampInt(value) {
    return Math.max(INT32_MIN, Math.min(INT32_MAX, Math.round(value)));
}
