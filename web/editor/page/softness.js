// A point source's softness: its exponent e with its scale tied to its reach
// r as scale = r^(1 - e), so that the law's t = 1 - scale * d^e / r becomes
// 1 - (d / r)^e and the source fades to zero at its reach at any exponent.
// A source whose scale is that float for its radius and exponent is tied:
// a new radius keeps it tied. Any other scale is the person's own and stays.
// The law is unchanged; this only chooses two of a source's numbers.

// The slider's place from 0 (hard: exponent 8) through 0.5 (exponent 1,
// a straight fade) to 1 (soft: exponent 1/8).
const HARDEST = 8;

// The scale that ties exponent to reach, as the float the engine takes, or
// null where no finite one is (a radius of 0).
export function tiedScale(radius, exponent) {
    const reach = Math.abs(radius);
    if (reach === 0) {
        return null;
    }
    const scale = Math.fround(reach ** (1 - exponent));
    return Number.isFinite(scale) ? scale : null;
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
    const exponent = softnessExponent(place);
    const scale = tiedScale(source.radius, exponent);
    return scale === null ? { exponent } : { exponent, scale };
}

// The fields of a source given a new radius: a tied scale follows it.
export function withRadius(source, radius) {
    if (!isTied(source)) {
        return { radius };
    }
    const scale = tiedScale(radius, source.exponent);
    return scale === null ? { radius } : { radius, scale };
}
