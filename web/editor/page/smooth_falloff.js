// A smooth shape: three of the law's sources at one place whose sum falls
// as c (1 - u)^2, u = (d / r)^(2e), with no crease at the centre and no edge
// at the reach (e = 1: (1 - (d/r)^2)^2). Each term is the law's, truncated by
// itself, so the picture is the law's picture of three calls:
//
//   A  mode M,   scale 0,               any exponent: t = 1          ->  +c
//   B  mode M,   scale 2 r^(1 - 2e),    exponent 2e:  t = 1 - 2u     ->  c (1 - 2u)
//   C  mode !M,  scale r^(1 - 4e),      exponent 4e:  t = 1 - u^2    -> -c (1 - u^2)
//
// A + B + C = c (1 - 2u + u^2). At the centre the sum is c exactly (each t
// is 1); at the reach B's scale is rounded up so that its t is at most -1
// there, the sum then 0; in between the truncations and the floats' rounding
// keep it within 2 of c (1 - u)^2. The shape is one source to the person:
// its kind, mode, place, colour, reach and softness e are its first
// member's, with e from the second's exponent.
import { BLEND_ADD, BLEND_SUBTRACT, SOURCE_HORIZONTAL, SOURCE_POINT, SOURCE_VERTICAL } from '../shared/kinds.js';
import { tiedScale } from './softness.js';

export const SMOOTH_KINDS = [SOURCE_POINT, SOURCE_HORIZONTAL, SOURCE_VERTICAL];
export const canBeSmooth = (source) => SMOOTH_KINDS.includes(source.kind) && (source.mode === BLEND_ADD || source.mode === BLEND_SUBTRACT);

// C's scale r^(1 - 4e) must be a float of full precision: e stays below the
// exponent that makes it smaller than 2^-120, and above LEAST_SOFTNESS.
const LEAST_SCALE_LOG2 = -120;
const LEAST_EXPONENT = 1 / 64;

export function largestExponent(radius) {
    const reach = Math.abs(radius);
    return reach <= 1 ? Infinity : (1 - LEAST_SCALE_LOG2 / Math.log2(reach)) / 4;
}

export const keptExponent = (radius, exponent) =>
    Math.fround(Math.max(LEAST_EXPONENT, Math.min(largestExponent(radius), exponent)));

const flipped = (mode) => (mode === BLEND_ADD ? BLEND_SUBTRACT : BLEND_ADD);

// The next float above a positive float.
function floatAbove(value) {
    const bits = new Float32Array([value]);
    const ints = new Uint32Array(bits.buffer);
    ints[0] += 1;
    return bits[0];
}

// B's scale, rounded up until its term at the reach takes the whole colour
// away: termAt(source, distance) is the engine's term of a source at a
// distance (its red, for a red of 255), so that the rounding is the engine's.
function edgeScale(reach, exponent, termAt) {
    let scale = Math.fround(2 * reach ** (1 - exponent));
    const probe = { kind: SOURCE_POINT, mode: BLEND_ADD, exponent, x: 0, y: 0, red: 255, green: 0, blue: 0, radius: reach };
    for (let step = 0; step < 8 && termAt({ ...probe, scale }, reach) > -255; ++step) {
        scale = floatAbove(scale);
    }
    return scale;
}

// The three calls of a shape: { kind, mode, x, y, red, green, blue, radius,
// exponent } (exponent is e, kept within the range that the floats hold).
export function smoothMembers(shape, termAt) {
    const reach = Math.abs(shape.radius);
    const e = keptExponent(reach, shape.exponent);
    const base = { kind: shape.kind, x: shape.x, y: shape.y, red: shape.red, green: shape.green, blue: shape.blue, radius: reach };
    const b = Math.fround(2 * e);
    const c = Math.fround(4 * e);
    const scaleB = reach === 0 ? 0 : edgeScale(reach, b, termAt);
    const scaleC = reach === 0 ? 0 : Math.fround(reach ** (1 - c));
    return [
        { ...base, mode: shape.mode, scale: 0, exponent: 1 },
        { ...base, mode: shape.mode, scale: scaleB, exponent: b },
        { ...base, mode: flipped(shape.mode), scale: scaleC, exponent: c },
    ];
}

// The shape that three members make, or null when they are not one (a call
// edited by hand in the text, say).
export function smoothShape(members) {
    if (members.length !== 3) {
        return null;
    }
    const [a, b, c] = members;
    const same = (s) => s.kind === a.kind && s.x === a.x && s.y === a.y && s.red === a.red && s.green === a.green &&
        s.blue === a.blue && Math.abs(s.radius) === Math.abs(a.radius);
    if (!canBeSmooth(a) || !same(b) || !same(c) || b.mode !== a.mode || c.mode !== flipped(a.mode) || a.scale !== 0 ||
        Math.fround(2 * b.exponent) !== c.exponent) {
        return null;
    }
    return { kind: a.kind, mode: a.mode, x: a.x, y: a.y, red: a.red, green: a.green, blue: a.blue,
             radius: Math.abs(a.radius), exponent: Math.fround(b.exponent / 2) };
}

// The shape as the panel shows it: one source whose exponent is e, its scale
// tied to its reach (so that softness reads it as a fade to zero).
export function shownShape(shape) {
    const scale = tiedScale(shape.radius, shape.exponent) ?? 1;
    return { ...shape, scale };
}

