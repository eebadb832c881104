// Softness ties the scale to the reach so that the source gives nothing at
// its reach, at every radius an int32 holds: where the hardest exponent's
// tie would be subnormal or 0 (the fault: 1e-45 from a radius of about
// 2.5e6, 0 at 2^31 - 1), the exponent is lowered to the hardest a float holds.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { heldByTheFloat, isTied, softened, softnessExponent, withRadius } from '../../editor/page/softness.js';

// t at the reach, as the law takes it (the falloff rounded to float).
const tAtReach = ({ scale, exponent, radius }) => 1 - Math.fround(scale * Math.abs(radius) ** exponent) / Math.abs(radius);
const RADII = [1, 40, 5000, 2 ** 18, 2 ** 19, 2.5e6, 2 ** 31 - 1, -(2 ** 31)];

test('every place of the slider at every radius fades the source to nothing at its reach', () => {
    for (const radius of RADII) {
        for (const place of [0, 0.1, 0.25, 0.5, 0.75, 1]) {
            const source = { radius, scale: 1, exponent: 1, ...softened({ radius, scale: 1, exponent: 1 }, place) };
            assert.ok(isTied(source), `radius ${radius}, place ${place}`);
            // Less than a unit of any channel's 255.
            assert.ok(Math.abs(tAtReach(source) * 255) < 1, `radius ${radius}, place ${place}: t ${tAtReach(source)}`);
            assert.ok(source.exponent <= softnessExponent(place));
        }
    }
});

test('the hardest exponent stays 8 where the float holds its tie, and is lowered, and said, past that', () => {
    const hardest = (radius) => softened({ radius, scale: 1, exponent: 1 }, 0);
    assert.equal(hardest(2 ** 18).exponent, 8);
    assert.equal(heldByTheFloat({ radius: 2 ** 18, ...hardest(2 ** 18) }), false);
    for (const radius of [2 ** 19, 2.5e6, 2 ** 31 - 1]) {
        const { exponent } = hardest(radius);
        assert.ok(exponent < 8 && exponent > 5, `radius ${radius}: ${exponent}`);
        assert.ok(heldByTheFloat({ radius, ...hardest(radius) }));
    }
});

test('a new radius keeps a tied source tied, lowering an exponent too hard for it; a scale of its own stays', () => {
    const hard = { radius: 40, scale: 1, exponent: 1, ...softened({ radius: 40, scale: 1, exponent: 1 }, 0) };
    for (const radius of [55, 2 ** 19, 2 ** 31 - 1]) {
        const grown = { ...hard, ...withRadius(hard, radius) };
        assert.ok(isTied(grown), `radius ${radius}`);
        assert.ok(Math.abs(tAtReach(grown) * 255) < 1, `radius ${radius}`);
        assert.equal(grown.exponent === hard.exponent, radius === 55);
    }
    assert.deepEqual(withRadius({ radius: 40, scale: 0.25, exponent: 8 }, 2 ** 31 - 1), { radius: 2 ** 31 - 1 });
});
