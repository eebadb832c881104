// What the package asks of the core rather than working out itself: a
// source's reach (held to the core's own term, pixel by pixel), the union of
// boxes, the sign of channel sums, the limits and defaults, and the memory
// the module's core keeps. GRADIENT_ENGINE_DIR names the built package's
// folder.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const engineDir = process.env.GRADIENT_ENGINE_DIR;
const gradient = await import(pathToFileURL(join(engineDir, 'index.js')));
const engine = await gradient.load();

const point = (x, y, radius, mode = gradient.BLEND_ADD) =>
    ({ kind: gradient.SOURCE_POINT, mode, scale: 1, exponent: 1, x, y, red: 255, green: 9, blue: 1, radius });

// The smallest box around the pixels where the source counts, by sourceAt.
function countedBox(source, { left, top, width, height }) {
    let [x0, y0, x1, y1] = [Infinity, Infinity, -1, -1];
    for (let j = 0; j < height; ++j) {
        for (let i = 0; i < width; ++i) {
            if (engine.sourceAt(source, left + i, top + j).reached) {
                [x0, y0, x1, y1] = [Math.min(x0, i), Math.min(y0, j), Math.max(x1, i), Math.max(y1, j)];
            }
        }
    }
    return x1 < 0 ? { left: 0, top: 0, width: 0, height: 0 } : { left: x0, top: y0, width: x1 - x0 + 1, height: y1 - y0 + 1 };
}

test('a source reaches the box of the pixels where it counts', () => {
    const region = { left: -10, top: 4, width: 40, height: 30 };
    for (const source of [point(12, 0, 9), point(-3, 20, 7), point(60, 60, 5), point(5, 10, -8),
                          { ...point(0, 10, 6), kind: gradient.SOURCE_HORIZONTAL },
                          { ...point(0, 0, 40), kind: gradient.SOURCE_CONSTANT }, point(5, 10, 9, 7)]) {
        assert.deepEqual(engine.sourceReach(source, region), countedBox(source, region), JSON.stringify(source));
    }
    assert.deepEqual(engine.sourceReach(point(1, 1, 2)), { left: 0, top: 0, width: 4, height: 4 });
    assert.throws(() => engine.sourceReach(point(0, 0, 3), { width: 0 }), { name: 'RangeError', message: 'width must be at least 1, not 0' });
    assert.throws(() => engine.sourceReach(null), { name: 'TypeError', message: /the source is null, not a source/ });
});

test('boxes are united by the core', () => {
    assert.deepEqual(engine.boxUnion({ left: 2, top: 3, width: 4, height: 5 }, { left: 10, top: 1, width: 2, height: 2 }),
                     { left: 2, top: 1, width: 10, height: 7 });
    assert.deepEqual(engine.boxUnion({ left: 2, top: 3, width: 0, height: 5 }, { left: 1, top: 1, width: 1, height: 0 }),
                     { left: 0, top: 0, width: 0, height: 0 });
    assert.throws(() => engine.boxUnion({ left: -2147483648, top: 0, width: 1, height: 1 },
                                        { left: 2147483646, top: 0, width: 1, height: 1 }),
                  { name: 'RangeError', message: /beyond 32-bit sizes/ });
    assert.throws(() => engine.boxUnion({ left: 0, top: 0, width: 1.5, height: 1 }, { left: 0, top: 0, width: 1, height: 1 }),
                  { name: 'RangeError', message: 'a width must be an integer, not 1.5' });
    assert.throws(() => engine.boxUnion(undefined, {}), { name: 'TypeError', message: /^a must be a box/ });
});

test('channel sums take the sign the core takes', () => {
    const sums = engine.createSums({ width: 4, height: 4 });
    try {
        assert.throws(() => sums.add([point(1, 1, 3)], 0), { name: 'RangeError', message: 'sign must be 1 or -1, not 0' });
        assert.throws(() => sums.add([point(1, 1, 3)], '1'), { name: 'TypeError', message: /sign must be an integer/ });
        sums.add([point(1, 1, 3)], -1);
        sums.add([point(1, 1, 3)]);
        assert.equal(sums.resolveChanged().width, 4);
    } finally {
        sums.free();
    }
});

test('the defaults are those the calls take', () => {
    const picture = engine.render([]);
    assert.deepEqual([picture.width, picture.height], [gradient.DEFAULT_WIDTH, gradient.DEFAULT_HEIGHT]);
    assert.throws(() => engine.keep([], { width: gradient.SUMS_WIDTH_MAX + 1, height: 1 }), RangeError);
});
