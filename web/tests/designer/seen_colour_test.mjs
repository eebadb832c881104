// The seen colour solved from the engine's own terms: the picture's clamped
// sums at the source's place become the colour asked for, with one mode and
// channels of at most 255 in magnitude, or the nearest colour with words
// that say the ground is in the way. Run with the engine alias
// (support/engine_alias.mjs) and GRADIENT_ENGINE_DIR.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { load } from '../../editor/shared/engine.js';
import { colourOfHex, hexOf, seenColour, seenPlace, solveSeen, sumsAt } from '../../editor/page/seen_colour.js';
import { smoothMembers } from '../../editor/page/smooth_falloff.js';

const engine = await load();
const sourceAt = (source, x, y) => engine.sourceAt(source, x, y);
const termAt = (source, distance) => engine.sourceAt(source, distance, 0).red;

const law = (fields) => ({ kind: 1, mode: 0, scale: 1, exponent: 1, x: 50, y: 40, red: 0, green: 0, blue: 0, radius: 60, ...fields });
const ground = (red, green, blue, level = 100) => ({ kind: 0, mode: 0, scale: 1, exponent: 1, x: level, y: 0, red, green, blue, radius: 100 });
const scene = (sources) => ({ sources, hidden: sources.map(() => false), width: 100, height: 80 });

// The picture's pixel at the source's place, rendered by the engine.
function pixelAt(document, index) {
    const { x, y } = seenPlace(document.sources[index], document.width, document.height);
    const image = engine.render(document.sources.filter((_, i) => !document.hidden[i]), { width: 1, height: 1, left: x, top: y });
    return { red: image.data[0], green: image.data[1], blue: image.data[2] };
}

function solved(document, indices, target) {
    const result = solveSeen(document, indices, target, sourceAt);
    const sources = [...document.sources];
    indices.forEach((i, k) => { sources[i] = { ...sources[i], ...result.changes[k] }; });
    return { ...result, document: { ...document, sources } };
}

test('a seen colour is the picture\'s pixel at the source\'s place, exactly, on any ground', () => {
    const pink = { red: 255, green: 150, blue: 200 };
    const cases = [
        // name, scene, index, target
        ['pink on a near-white ground: some channels up, some down', [ground(255, 250, 250, 98), law({})], 1, pink],
        ['on black: adding', [law({})], 0, pink],
        ['a dark colour on white: subtracting', [ground(255, 255, 255), law({ mode: 1 })], 1, { red: 20, green: 30, blue: 90 }],
        ['over a saturated sum that the clamp hides', [ground(255, 255, 255), ground(200, 0, 0), law({})], 2, { red: 250, green: 10, blue: 0 }],
        ['a row, seen in the middle column', [ground(90, 90, 90), law({ kind: 2, y: 30, exponent: 2.5 })], 1, { red: 0, green: 200, blue: 255 }],
        ['a soft source of another scale', [ground(40, 60, 80), law({ scale: 0.2, exponent: 0.5 })], 1, { red: 41, green: 0, blue: 255 }],
        ['the colour already seen changes nothing', [ground(40, 60, 80), law({ red: 10, green: 10, blue: 10 })], 1, { red: 50, green: 70, blue: 90 }],
    ];
    for (const [name, sources, index, target] of cases) {
        const result = solved(scene(sources), [index], target);
        assert.equal(result.exact, true, name);
        assert.equal(result.words, '', name);
        assert.deepEqual(pixelAt(result.document, index), target, name);
        assert.deepEqual(seenColour(result.document, [index], sourceAt), target, name);
        for (const channel of ['red', 'green', 'blue']) {
            assert.ok(Math.abs(result.changes[0][channel]) <= 255, `${name}: ${channel}`);
        }
    }
    const same = solved(scene([ground(40, 60, 80), law({ red: 10, green: 10, blue: 10 })]), [1], { red: 50, green: 70, blue: 90 });
    assert.deepEqual(same.changes[0], { red: 10, green: 10, blue: 10, mode: 0 });
    const pinkOnWhite = solved(scene([ground(255, 250, 250, 98), law({})]), [1], pink);
    assert.equal(pinkOnWhite.changes[0].mode, 1, 'mostly taken away: subtracting');
});

test('where one colour cannot reach the target, the nearest is set and the ground named', () => {
    const cases = [
        ['a sum of 700 is more than one colour takes away', [ground(255, 255, 255), ground(255, 255, 255), ground(190, 0, 0), law({})],
         3, { red: 10, green: 10, blue: 10 }, 'the ground is too light for this colour'],
        ['a sum far below 0', [{ ...ground(255, 255, 255), mode: 1 }, { ...ground(255, 255, 255), mode: 1 }, law({})],
         2, { red: 100, green: 0, blue: 0 }, 'the ground is too dark for this colour'],
    ];
    for (const [name, sources, index, target, words] of cases) {
        const result = solved(scene(sources), [index], target);
        assert.equal(result.exact, false, name);
        assert.equal(result.words, words, name);
        assert.deepEqual(pixelAt(result.document, index), result.seen, name);
    }
});

test('a smooth shape\'s three members take one colour, seen exactly at its centre', () => {
    const members = smoothMembers({ kind: 1, mode: 0, x: 50, y: 40, red: 1, green: 2, blue: 3, radius: 45, exponent: 1 }, termAt);
    const document = scene([ground(240, 240, 250, 95), ...members]);
    const target = { red: 30, green: 200, blue: 240 };
    const result = solved(document, [1, 2, 3], target);
    assert.equal(result.exact, true);
    assert.deepEqual(pixelAt(result.document, 1), target);
    const [a, b, c] = result.document.sources.slice(1);
    assert.deepEqual([a.red, a.green, a.blue], [b.red, b.green, b.blue]);
    assert.deepEqual([a.red, a.green, a.blue], [c.red, c.green, c.blue]);
    assert.equal(a.mode, b.mode);
    assert.notEqual(a.mode, c.mode);
});

test('the sums wrap at 32 bits as the engine\'s do; hex in and out', () => {
    const big = { ...ground(0, 0, 0), red: 2 ** 31 - 1, scale: -1 };
    const sums = sumsAt([big, big], [false, false], 0, 0, sourceAt);
    const one = sourceAt(big, 0, 0).red;
    assert.equal(sums.red, (one + one) | 0);
    assert.equal(hexOf({ red: 300, green: -4, blue: 15 }), '#ff000f');
    assert.deepEqual(colourOfHex(' FF960a '), { red: 255, green: 150, blue: 10 });
    assert.equal(colourOfHex('#ff96'), null);
});
