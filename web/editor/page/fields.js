// The fields of a source and the values each takes: scale and exponent are
// single-precision floats, the others 32-bit signed integers. A field's text
// is read by the engine's own scene reader, as the argument of a call in its
// place, so that a field takes exactly what a scene file takes there
// (decimal only: no hexadecimal, no NaN or infinity, an f only after a point
// or an exponent) and rounds it as the reader does; every change by hand
// stays within the type.
export const INT32_MIN = -2147483648;
export const INT32_MAX = 2147483647;

export const isFloatField = (field) => field === 'scale' || field === 'exponent';

// What a number's text may hold for the reader to be asked: the characters
// of a number and of the words it may be mistaken for, nothing that could
// end the argument or the call.
const NUMBER_LIKE = /^[+-]?[0-9A-Za-z.+-]+$/;

// A float field's value as the engine writes it in a scene, without the f.
export function floatText(engine, value) {
    if (!Number.isFinite(value)) {
        return String(value);
    }
    // The scale of a call, after the list, the kind and the mode.
    const call = engine.write([{ kind: 1, mode: 0, scale: value, exponent: 1, x: 0, y: 0, red: 0, green: 0, blue: 0, radius: 0 }]);
    return call.split(', ')[3].slice(0, -1);
}

export function fieldText(engine, field, value) {
    return isFloatField(field) ? floatText(engine, value) : String(value);
}

// { value } for a field's text, or { error } that says why it is refused,
// in the reader's words.
export function fieldValue(engine, field, text) {
    const trimmed = text.trim();
    const float = isFloatField(field);
    if (!NUMBER_LIKE.test(trimmed)) {
        return { error: float ? 'a decimal number, such as 1.5 or 2e-3' : 'a whole number' };
    }
    const call = float ? `source_list_add(&list, 0, 0, ${trimmed}, 1, 0, 0, 0, 0, 0, 0);`
                       : `source_list_add(&list, 0, 0, 1, 1, ${trimmed}, 0, 0, 0, 0, 0);`;
    try {
        const [source] = engine.parse(call);
        return { value: float ? source.scale : source.x };
    } catch (error) {
        if (error.name !== 'SceneError') {
            throw error;
        }
        return { error: error.reason };
    }
}

// An integer field moved by hand (a nudge, a drag), kept within int32.
export function clampInt(value) {
    return Math.max(INT32_MIN, Math.min(INT32_MAX, Math.round(value)));
}
