// Align, distribute, a paste placed where it shows and a drag snapped: whole
// pixels, each unit moved rigidly (a group, a smooth shape), the axes a kind
// has. Run with the engine alias (support/engine_alias.mjs) and
// GRADIENT_ENGINE_DIR.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { aligned, distributed, placedPaste, snapLines, snapped } from '../../editor/page/arrange.js';

const at = (x, y, fields = {}) => ({ kind: 1, mode: 0, scale: 1, exponent: 1, x, y, red: 9, green: 9, blue: 9, radius: 20, ...fields });
const places = (sources) => sources.map((s) => [s.x, s.y]);
const scene = (sources) => ({ sources, hidden: sources.map(() => false), width: 200, height: 100 });

test('align to the selection\'s box, or to the picture for one; a group keeps its shape, a row has no x', () => {
    const sources = [at(10, 20), at(50, 70, { group: 1 }), at(60, 80, { group: 1 }), at(0, 40, { kind: 2 }), at(99, 99)];
    const document = scene(sources);
    const selection = [0, 1, 2, 3];
    const cases = [
        ['left', [[10, 20], [10, 70], [20, 80], [0, 40], [99, 99]]],
        ['right', [[60, 20], [50, 70], [60, 80], [0, 40], [99, 99]]],
        ['centre', [[35, 20], [30, 70], [40, 80], [0, 40], [99, 99]]],
        ['top', [[10, 20], [50, 20], [60, 30], [0, 20], [99, 99]]],
        ['bottom', [[10, 80], [50, 70], [60, 80], [0, 80], [99, 99]]],
        ['middle', [[10, 50], [50, 45], [60, 55], [0, 50], [99, 99]]],
    ];
    for (const [how, expected] of cases) {
        assert.deepEqual(places(aligned(document, selection, how)), expected, how);
    }
    // One source: to the picture's edges and centre.
    assert.deepEqual(places(aligned(document, [4], 'right')), places([at(10, 20), ...sources.slice(1, 4), at(199, 99)]));
    assert.deepEqual(places(aligned(document, [4], 'centre')).at(-1), [100, 99]);
    assert.deepEqual(places(aligned(document, [1], 'top')).slice(1, 3), [[50, 0], [60, 10]]);
    // Nothing that moves along the axis: the same sources.
    assert.equal(aligned(document, [3], 'left'), sources);
});

test('distribute: the outer ones stay, the others to even whole steps by their centres', () => {
    const sources = [at(0, 0), at(90, 5), at(10, 10), at(100, 1, { kind: 2 }), at(31, 50)];
    const spread = distributed(scene(sources), [0, 1, 2, 4], 'x');
    assert.deepEqual(places(spread), [[0, 0], [90, 5], [30, 10], [100, 1], [60, 50]]);
    assert.equal(distributed(scene(sources), [0, 1], 'x'), sources, 'two: nothing to spread');
});

test('a paste lands under the pointer, or offset from where it was copied', () => {
    const copied = [at(10, 10), at(30, 20), at(0, 60, { kind: 2 })];
    assert.deepEqual(places(placedPaste(copied, { x: 100, y: 50 }, 24)), [[90, 25], [110, 35], [0, 75]]);
    assert.deepEqual(places(placedPaste(copied, null, 24)), [[34, 34], [54, 44], [0, 84]]);
    assert.deepEqual(placedPaste([at(5, 5, { kind: 0 })], null, 24), [at(5, 5, { kind: 0 })], 'a constant source has no place');
});

test('a dragged place snaps within 6 screen pixels to the nearest line, each axis by itself', () => {
    const document = scene([at(10, 20), at(150, 77), at(40, 40, { kind: 3 }), at(120, 5)]);
    document.hidden[3] = true;
    const lines = snapLines(document, [0]);
    assert.deepEqual([...lines.x].sort((a, b) => a - b), [0, 40, 100, 150, 199]);
    assert.deepEqual([...lines.y].sort((a, b) => a - b), [0, 50, 77, 99]);
    const cases = [
        // place, zoom, expected
        [{ x: 103, y: 60 }, 2, { x: 100, y: 60, guides: { x: 100, y: null } }],
        [{ x: 104, y: 75 }, 2, { x: 104, y: 77, guides: { x: null, y: 77 } }],
        [{ x: 104, y: 73 }, 1, { x: 100, y: 77, guides: { x: 100, y: 77 } }],
        [{ x: 146, y: 2 }, 0.5, { x: 150, y: 0, guides: { x: 150, y: 0 } }],
        [{ x: null, y: 52 }, 1, { x: null, y: 50, guides: { x: null, y: 50 } }],
    ];
    for (const [place, zoom, expected] of cases) {
        assert.deepEqual(snapped(place, lines, zoom), expected, JSON.stringify({ place, zoom }));
    }
});
