// A point source's softness: its exponent e with its scale tied to its reach
// r as scale = r^(1 - e), so that the law's t = 1 - scale * d^e / r becomes
// 1 - (d / r)^e and the source fades to zero at its reach at any exponent.
// A source whose scale is that float for its radius and exponent is tied:
// a new radius keeps it tied. Any other scale is the person's own and stays.
// The law is unchanged; this only chooses two of a source's numbers.
//
// The tie holds where the scale is a normal float (at least 2^-126): its
// rounding then moves t at the reach by about 2^-24 of 1, and the source
// gives nothing there. Past that (the hardest exponent from a radius of
// about 2^18) the scale would be subnormal or 0 and t at the reach far from
// 0, so an exponent that hard is lowered to the hardest whose tie a float
// holds for that radius.

// The slider's place from 0 (hard: exponent 8) through 0.5 (exponent 1,
// a straight fade) to 1 (soft: exponent 1/8).
const HARDEST = 8;

const LEAST_NORMAL = 2 ** -126;

// The scale that ties exponent to reach, as the float the engine takes, or
// null where no normal finite one is (a radius of 0, or one too large for
// so hard an exponent).
export function tiedScale(radius, exponent) {
    const reach = Math.abs(radius);
    if (reach === 0) {
        return null;
    }
    const scale = Math.fround(reach ** (1 - exponent));
    return Number.isFinite(scale) && scale >= LEAST_NORMAL ? scale : null;
}

// The hardest exponent at most `exponent` whose tie a float holds at
// radius, with three digits as the slider gives them; exponent itself where
// it holds or where no exponent's does (a radius of 0).
export function hardestTied(radius, exponent) {
    const reach = Math.abs(radius);
    if (reach <= 1 || tiedScale(reach, exponent) !== null) {
        return exponent;
    }
    // reach^(1 - e) >= 2^-126 while e <= 1 + 126 / log2(reach).
    let hardest = Math.fround(Number((1 + 126 / Math.log2(reach)).toPrecision(3)));
    while (tiedScale(reach, hardest) === null) {
        hardest = Math.fround(hardest - 0.01);
    }
    return Math.min(exponent, hardest);
}

export const isTied = (source) => tiedScale(source.radius, source.exponent) === source.scale;

// The exponent of a slider's place, rounded to three digits so that the
// Exponent field shows a number a person would type.
export function softnessExponent(place) {
    return Math.fround(Number((HARDEST ** (1 - 2 * place)).toPrecision(3)));
}

export function softnessPlace(exponent) {
    if (!(exponent > 0)) {
        return 0;
    }
    return Math.max(0, Math.min(1, (1 - Math.log(exponent) / Math.log(HARDEST)) / 2));
}

// The fields of a source softened to a slider's place.
export function softened(source, place) {
    const exponent = hardestTied(source.radius, softnessExponent(place));
    const scale = tiedScale(source.radius, exponent);
    return scale === null ? { exponent } : { exponent, scale };
}

// The fields of a source given a new radius: a tied scale follows it (and
// an exponent too hard for the new radius's tie is lowered to hold it).
export function withRadius(source, radius) {
    if (!isTied(source)) {
        return { radius };
    }
    const exponent = hardestTied(radius, source.exponent);
    const scale = tiedScale(radius, exponent);
    if (scale === null) {
        return { radius };
    }
    return exponent === source.exponent ? { radius, scale } : { radius, scale, exponent };
}

// Whether a tied source is as hard as its radius lets a float hold the tie,
// and softer than the slider's hardest: the panel says so.
export const heldByTheFloat = (source) => isTied(source) && source.exponent < HARDEST &&
    hardestTied(source.radius, HARDEST) === source.exponent;
