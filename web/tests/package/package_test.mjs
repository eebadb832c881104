// The npm package as a program installs it: pictures, whole and kept, equal
// to the native gradient_render's pixel for pixel, the parser's records and
// errors equal to the command line's (from a text or a file's bytes), terms
// equal to the native gradient_source_at, and refused arguments. Run with
// node --test from a folder where gradient-engine is installed;
// GRADIENT_RENDER names the native program, GRADIENT_EXAMPLES the gallery's
// scenes (examples.json), GRADIENT_SOURCE_DIR and GRADIENT_CORE_LIB the
// source tree and the native core (for gradient_source_at).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import vm from 'node:vm';
import { test } from 'node:test';

import { BLEND_SUBTRACT, compile, KINDS, load, MODES, SceneError, SOURCE_CONSTANT, SOURCE_FIELDS, SOURCE_POINT } from 'gradient-engine';

import { firstDifference } from './support/png.mjs';
import { nativeRender, nativeSourceTerms } from './support/native.mjs';
import { EXTREME_SCENE, randomScene } from './support/random_scenes.mjs';

const engine = await load();
const examples = JSON.parse(readFileSync(process.env.GRADIENT_EXAMPLES, 'utf8'));

function assertSamePicture(scene, region) {
    const native = nativeRender(scene, region);
    assert.ok(native.picture, `gradient_render refused the scene: ${native.stderr}`);
    assert.equal(firstDifference(engine.render(scene, region), native.picture), null);
}

test('the module runs the engine on its WebAssembly vector path', () => {
    assert.equal(engine.simdPath, 'wasm128');
});

test('every gallery scene equals the native picture', () => {
    assert.ok(examples.length > 10);
    for (const example of examples) {
        assertSamePicture(example.scene, { width: example.width, height: example.height });
    }
});

test('random scenes, regions and odd sizes equal the native pictures', () => {
    const cases = [
        { seed: 1, count: 12, width: 200, height: 150, left: 0, top: 0 },
        { seed: 2, count: 30, width: 97, height: 61, left: -40, top: 13 },
        { seed: 3, count: 5, width: 1, height: 300, left: 150, top: -20 },
        { seed: 4, count: 40, width: 300, height: 1, left: -300, top: 77 },
        { seed: 5, count: 20, width: 333, height: 222, left: 2147483647 - 333, top: -2147483648 },
    ];
    for (const { seed, count, ...region } of cases) {
        assertSamePicture(randomScene(seed, count, region.width, region.height), region);
    }
});

test('values at the ends of their types give the native picture', () => {
    assertSamePicture(EXTREME_SCENE, { width: 200, height: 160 });
    assertSamePicture(EXTREME_SCENE, { width: 64, height: 64, left: 2147483647 - 64, top: -2147483648 });
    // Intensity -1 (falloff twice the radius) times a channel of -2^31
    // where the distance is the radius: a product of +2^31, which the vector
    // truncation takes apart from the others, at every lane of a vector.
    const limit = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 2.0f, 1.0f, 8, 8, -2147483648, 0, 0, 5);\n' +
                  'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 2.0f, 1.0f, 21, 6, 0, -2147483648, 0, 5);\n';
    for (const left of [0, 1, 2, 3]) {
        assertSamePicture(limit, { width: 30, height: 16, left });
    }
});

test('a picture of more pixels than one band inside the module equals the native one', () => {
    // Bands of 4 Mi pixels: 1997 rows of 2100, then 103.
    const scene = randomScene(6, 8, 2100, 2100);
    assertSamePicture(scene, { width: 2100, height: 2100 });
});

test('an empty scene is a black picture', () => {
    const image = engine.render('', { width: 3, height: 2 });
    assert.deepEqual(Array.from(image.data), new Array(6).fill([0, 0, 0, 255]).flat());
});

test('render fills the room a caller gives with the same pixels', () => {
    const scene = randomScene(7, 10, 90, 70);
    const region = { width: 90, height: 70, left: -5, top: 3 };
    const expected = engine.render(scene, region);
    const bytes = 90 * 70 * 4;
    // Exactly the picture's bytes: data is the room itself, and a room
    // used again holds the new picture whole.
    const exact = new Uint8ClampedArray(bytes);
    engine.render(randomScene(8, 10, 90, 70), { ...region, into: exact });
    const filled = engine.render(scene, { ...region, into: exact });
    assert.equal(filled.data, exact);
    assert.equal(firstDifference(filled, expected), null);
    // More bytes: data is a view of their start, and the rest stays.
    const larger = new Uint8ClampedArray(bytes + 8).fill(7);
    const view = engine.render(scene, { ...region, into: larger });
    assert.equal(view.data.buffer, larger.buffer);
    assert.equal(firstDifference(view, expected), null);
    assert.deepEqual(Array.from(larger.subarray(bytes)), new Array(8).fill(7));
    // A picture (an ImageData, or render's own) gives its size.
    const picture = { width: 90, height: 70, data: new Uint8ClampedArray(bytes) };
    const into = engine.render(scene, { left: -5, top: 3, into: picture });
    assert.equal(into.data, picture.data);
    assert.equal(firstDifference(into, expected), null);
});

test('room of another realm, or of a subclass, takes the pixels as this realm\'s own does', () => {
    const scene = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 1, 1, 255, 150, 40, 110);';
    const want = engine.render(scene, { width: 2, height: 2 }).data;
    const Foreign = vm.runInNewContext('Uint8ClampedArray');
    const kept = engine.keep(engine.parse(scene), { width: 2, height: 2 });
    // A subclass whose own subarray would hand the pixels to shared memory.
    class Sneaky extends Uint8ClampedArray {
        subarray() {
            return new Uint8ClampedArray(new SharedArrayBuffer(this.length));
        }
    }
    try {
        for (const [name, room, fill] of [
            ['render into', new Foreign(16), (room) => engine.render(scene, { width: 2, height: 2, into: room })],
            ['render into a picture', new Foreign(16), (room) => engine.render(scene, { into: { width: 2, height: 2, data: room } })],
            ['resolve into', new Foreign(16), (room) => kept.resolve(undefined, room)],
            ['render into a subclass', new Sneaky(20), (room) => engine.render(scene, { width: 2, height: 2, into: room })],
        ]) {
            const { data } = fill(room);
            assert.deepEqual([...data], [...want], name);
            assert.deepEqual([...room.slice(0, 16)], [...want], name);
        }
    } finally {
        kept.free();
    }
});

test('room that cannot take the picture is refused before anything is written', () => {
    const scene = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 3, 2, 255, 150, 40, 30);';
    const room = (bytes) => new Uint8ClampedArray(bytes).fill(7);
    const detached = () => {
        const transferred = room(256);
        structuredClone(transferred.buffer, { transfer: [transferred.buffer] });
        return transferred;
    };
    const picture = (width, height, data) => ({ width, height, data });
    const cases = [
        [{ into: new Uint8Array(256) }, TypeError,
         /^into must be a Uint8ClampedArray or a picture such as an ImageData \(\{ width, height, data \}\), not a Uint8Array$/],
        [{ into: [0, 0, 0, 255] }, TypeError, /, not an array$/],
        [{ into: null }, TypeError, /, not null$/],
        [{ into: picture(8, 8, new Uint8Array(256)) }, TypeError, /, not an object$/],
        [{ into: new Uint8ClampedArray(new SharedArrayBuffer(256)) }, TypeError, /^into must not be a view of shared memory/],
        [{ into: new Uint8ClampedArray(new SharedArrayBuffer(256, { maxByteLength: 512 })) }, TypeError,
         /^into must not be a view of shared memory/],
        [{ into: new Uint8ClampedArray(new ArrayBuffer(256, { maxByteLength: 512 })) }, TypeError,
         /^into must not be a view of resizable memory \(an ArrayBuffer with a maxByteLength\): pixels are bytes of their own, as ImageData takes them$/],
        [{ into: picture(8, 8, new Uint8ClampedArray(new ArrayBuffer(256, { maxByteLength: 256 }), 0, 256)) }, TypeError,
         /^into data must not be a view of resizable memory/],
        [{ into: detached() }, TypeError, /^into can hold no pixels: its buffer has been detached \(transferred\)$/],
        [{ into: room(255) }, RangeError, /^into holds 255 bytes, fewer than the picture's 256$/],
        [{ into: picture(8, 8, room(200)) }, RangeError, /^into data holds 200 bytes, fewer than the picture's 256$/],
        [{ width: 4, into: picture(8, 8, room(256)) }, RangeError, /^into is a picture of 8 x 8, not of the 4 x 8 asked for$/],
        [{ into: picture(0, 8, room(256)) }, RangeError, /^into width must be from 1 to 2147483647, not 0$/],
        [{ into: picture('8', 8, room(256)) }, TypeError, /^into width must be an integer, not the string "8"$/],
    ];
    for (const [options, type, reason] of cases) {
        assert.throws(() => engine.render(scene, { width: 8, height: 8, ...options }),
                      (error) => error instanceof type && reason.test(error.message), reason.source);
    }
    // What is refused leaves the room as it was: a scene that does not
    // parse, a region the core refuses, too few bytes.
    for (const [text, options] of [['source_list_add(&list, 1);', {}], [scene, { left: 2147483647 }], [scene, { height: 9 }]]) {
        const untouched = room(256);
        assert.throws(() => engine.render(text, { width: 8, height: 8, ...options, into: untouched }));
        assert.ok(untouched.every((value) => value === 7));
    }
    // A room transferred by the caller's code while its sources are read.
    const transferred = room(256);
    const source = { ...engine.parse(scene)[0] };
    Object.defineProperty(source, 'radius', {
        get() {
            structuredClone(transferred.buffer, { transfer: [transferred.buffer] });
            return 30;
        },
    });
    assert.throws(() => engine.render([source], { width: 8, height: 8, into: transferred }), /its buffer has been detached/);
});

test('a source whose getter calls the engine, growing its memory, is read as it is', async () => {
    // The getter of source 0's first field parses a scene large enough to
    // grow the module's memory, while the call's records are written.
    const compiled = await compile();
    const spaces = new Uint8Array(1.2e7).fill(0x20);
    const region = { width: 40, height: 30 };
    const others = engine.parse(randomScene(9, 4, 40, 30)).map((s) => ({ ...s, kind: SOURCE_CONSTANT }));
    const cases = [
        ['render', (e, sources) => e.render(sources, region).data],
        ['keep', (e, sources) => {
            const kept = e.keep(sources, region);
            try {
                return kept.resolve().data;
            } finally {
                kept.free();
            }
        }],
        ['set', (e, sources) => {
            const kept = e.keep([], region);
            try {
                kept.set(0, sources[0]);
                return kept.resolve().data;
            } finally {
                kept.free();
            }
        }],
        ['sourceAt', (e, sources) => e.sourceAt(sources[0], 20, 15)],
        ['write', (e, sources) => e.write(sources)],
    ];
    for (const [name, call] of cases) {
        const own = await load({ module: compiled });
        const sources = own.parse(randomScene(10, 4, 40, 30));
        const expected = call(own, sources);
        // Other records where these were, for a write that went nowhere to
        // leave behind.
        call(own, others);
        let grown = false;
        const hostile = sources.map((s) => ({ ...s }));
        Object.defineProperty(hostile[0], 'kind', {
            get() {
                if (!grown) {
                    grown = true;
                    own.parse(spaces);
                }
                return sources[0].kind;
            },
        });
        assert.deepEqual(call(own, hostile), expected, name);
        assert.ok(grown, name);
    }
});

test('parse gives the calls\' arguments in their order, as written', () => {
    const sources = engine.parse(
        'source_list_init(&list);\n' +
        'source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 40, 0, 255, 255, 255, 0);\n' +
        'source_list_add(&l, 1, BLEND_SUBTRACT, -.5, 2e3f, -3, 4, 300, -5, 6, -200); // a comment\n');
    assert.deepEqual(sources, [
        { kind: SOURCE_CONSTANT, mode: 0, scale: 1, exponent: 1, x: 40, y: 0, red: 255, green: 255, blue: 255, radius: 0 },
        { kind: SOURCE_POINT, mode: BLEND_SUBTRACT, scale: -0.5, exponent: 2000, x: -3, y: 4, red: 300, green: -5, blue: 6, radius: -200 },
    ]);
    // A literal without f is a double first, then a float; 0.1 shows it.
    assert.equal(engine.parse('source_list_add(&list, 1, 0, 0.1, 0.1f, 0, 0, 0, 0, 0, 1);')[0].scale, Math.fround(0.1));
    // The package reads records by this list: a caller's sort or reverse
    // of it would change every later call's fields.
    assert.throws(() => SOURCE_FIELDS.reverse(), TypeError);
    assert.equal(SOURCE_FIELDS[0], 'kind');
});

test('parse errors give the place and message that gradient_render gives', () => {
    const texts = [
        'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 1, 2, 3, 4, 5);',
        'source_list_add(&list, SOURCE_SQUARE, BLEND_ADD, 1.0f, 1.0f, 1, 2, 3, 4, 5, 6);',
        'source_list_add(&list, 1, 0, 1.0f, 1.0f, 2147483648, 2, 3, 4, 5, 6);',
        'source_list_add(&list, 1, 0, 1e39f, 1.0f, 1, 2, 3, 4, 5, 6);',
        'source_list_add(&list, 1, 0, 1.0f, 1.0f, 1, 2, 3, 4, 5, 6)\n',
        '/* unterminated\nsource_list_add(&list, 1, 0, 1, 1, 1, 2, 3, 4, 5, 6);',
        'source_list_add(&list, 1, 0, 1, 1, 1, 2, 3, 4, 5, 6);\nsource_list_init(&list);',
        'draw(&list);',
        'source_list_add(&list, 1, 0, 1, 1, 1, 2, 3, 4, 5, 6); @',
        'source_list_add(&list, 1, 0, 1, 1, 010, 2, 3, 4, 5, 6);',
    ];
    for (const text of texts) {
        const native = nativeRender(text, { width: 4, height: 4 });
        assert.equal(native.status, 2, `gradient_render accepted ${JSON.stringify(text)}`);
        assert.throws(() => engine.parse(text), (error) => {
            assert.ok(error instanceof SceneError);
            assert.equal(`${error.message}\n`, native.stderr);
            assert.equal(text.slice(0, error.index).split('\n').length, error.line);
            return true;
        });
        assert.throws(() => engine.render(text, { width: 4, height: 4 }), SceneError);
    }
});

test('an error\'s index counts characters where its column counts bytes', () => {
    const text = '/* é ✓ */ source_list_add(&list, 1, 0, 1, 1, 1, 2, 3, 4, 5, x);';
    assert.throws(() => engine.parse(text), (error) => {
        assert.equal(error.column, text.indexOf('x)') + 1 + 3);
        assert.equal(error.index, text.indexOf('x)'));
        return true;
    });
});

// The renderings the core refuses, with its words (tests/refusals/): the
// package says them as they are. Those of threads are not the package's,
// whose module renders on one.
function refusedRenderings() {
    const table = readFileSync(`${process.env.GRADIENT_SOURCE_DIR}/tests/refusals/renderings.tsv`, 'utf8');
    return table.split('\n').filter((line) => line !== '' && !line.startsWith('#')).map((line) => {
        const [width, height, left, top, threads, refusal] = line.split('\t');
        return { region: { width: Number(width), height: Number(height), left: Number(left), top: Number(top) },
                 threads: Number(threads), refusal };
    }).filter((row) => row.threads === 1);
}

test('a region the core refuses is a RangeError in the core\'s words', () => {
    const rows = refusedRenderings();
    assert.ok(rows.length >= 5);
    const scene = 'source_list_add(&list, 1, 0, 1, 1, 1, 2, 3, 4, 5, 6);';
    for (const { region, refusal } of rows) {
        const said = (error) => error instanceof RangeError && error.message === refusal;
        assert.throws(() => engine.render(scene, region), said, refusal);
        assert.throws(() => engine.keep([], region), said, refusal);
    }
    // The package holds pictures to no side of its own: wider than the
    // command line's PNG is fine.
    assert.equal(engine.render(scene, { width: 40000, height: 1 }).data.length, 160000);
});

test('refused values throw the reason: a TypeError or RangeError of the package\'s own for its types', () => {
    const scene = 'source_list_add(&list, 1, 0, 1, 1, 1, 2, 3, 4, 5, 6);';
    const cases = [
        [{ width: 2.5, height: 10 }, /width must be an integer/],
        [{ width: 10, height: 10, top: 2147483648 }, /top must be from/],
        [{ width: 10, height: 10, left: -2147483649 }, /left must be from/],
        [{ width: 10, height: 10, left: Number.NaN }, /left must be an integer/],
    ];
    for (const [region, reason] of cases) {
        assert.throws(() => engine.render(scene, region), (error) => error instanceof RangeError && reason.test(error.message));
        assert.throws(() => engine.createSums(region), RangeError);
    }
    const source = engine.parse(scene)[0];
    assert.throws(() => engine.render([{ ...source, x: 2 ** 31 }]), RangeError);
    assert.throws(() => engine.render([{ ...source, radius: 1.5 }]), RangeError);
    // A finite number that rounds to no float is named as it was given,
    // by every call that takes sources; one just below rounds to the
    // largest float, and an infinity is a float.
    const largest = 2 ** 128 - 2 ** 104;
    for (const [field, value, shown] of [['scale', 1e39, '1e+39'], ['exponent', -(2 ** 128 - 2 ** 103), '-3.4028235677973366e+38'],
                                         ['scale', Number.MAX_VALUE, '1.7976931348623157e+308']]) {
        const message = `source 1: ${field} ${shown} is outside the range of float`;
        const sources = [source, { ...source, [field]: value }];
        for (const call of [() => engine.write(sources), () => engine.render(sources), () => engine.keep(sources).free()]) {
            assert.throws(call, (error) => error instanceof RangeError && error.message === message, message);
        }
    }
    const below = 2 ** 128 - 2 ** 103 - 2 ** 75;
    assert.equal(engine.parse(engine.write([{ ...source, scale: below }]))[0].scale, largest);
    assert.equal(engine.render([{ ...source, scale: Infinity }], { width: 2, height: 2 }).width, 2);
    // The largest region that stays inside 32-bit coordinates is fine.
    assert.equal(engine.render(scene, { width: 8, height: 8, left: 2147483647 - 8, top: 2147483647 - 8 }).width, 8);
});

test('write gives the scene every face writes, which reads back to the same records', () => {
    const point = { kind: SOURCE_POINT, mode: BLEND_SUBTRACT, scale: 1, exponent: 0.3, x: -7, y: 2147483647,
                    red: 255, green: 0, blue: -1, radius: 40 };
    const cases = [
        [[], ''],
        [[point], 'source_list_add(&list, SOURCE_POINT, BLEND_SUBTRACT, 1.0f, 0.3f, -7, 2147483647, 255, 0, -1, 40);\n'],
        // A kind and a mode without a name are numbers; -0 keeps its sign.
        [[{ ...point, kind: 9, mode: -2, scale: -0, exponent: 2.5e-7 }],
         'source_list_add(&list, 9, -2, -0.0f, 2.5e-7f, -7, 2147483647, 255, 0, -1, 40);\n'],
    ];
    for (const [sources, text] of cases) {
        assert.equal(engine.write(sources), text);
    }
    for (let seed = 1; seed <= 20; ++seed) {
        const sources = engine.parse(randomScene(seed, 25, 300, 200) + EXTREME_SCENE);
        const text = engine.write(sources);
        const again = engine.parse(text);
        assert.equal(again.length, sources.length);
        again.forEach((source, i) => SOURCE_FIELDS.forEach((field) => assert.ok(Object.is(source[field], sources[i][field]),
                                                                                 `seed ${seed}, source ${i}: ${field}`)));
        assert.equal(engine.write(again), text);
    }
    assert.throws(() => engine.write([point, { ...point, exponent: -Infinity }]),
                  new RangeError('source 1: exponent must be finite, not -inf'));
    assert.throws(() => engine.write([point, null]), /source 1 is null/);
    // Every kind and mode by the name the scene gives it.
    assert.deepEqual(Object.keys(KINDS), ['SOURCE_CONSTANT', 'SOURCE_POINT', 'SOURCE_HORIZONTAL', 'SOURCE_VERTICAL']);
    assert.deepEqual(Object.keys(MODES), ['BLEND_ADD', 'BLEND_SUBTRACT']);
    for (const [kind, value] of Object.entries(KINDS)) {
        assert.match(engine.write([{ ...point, kind: value }]), new RegExp(`^source_list_add\\(&list, ${kind}, `));
    }
});

test('sums kept while sources move give the picture of the whole new list', () => {
    const region = { width: 160, height: 120, left: -10, top: 5 };
    const sources = engine.parse(randomScene(7, 16, region.width, region.height) +
        // Sources where the reach is not bounded: far out, huge radii, the
        // 32-bit ends.
        'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 4194300, 60, 255, 0, 0, 4194310);\n' +
        'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 0.5f, 2147483647, -2147483648, 0, 255, 0, 2147483647);\n' +
        'source_list_add(&list, SOURCE_VERTICAL, BLEND_SUBTRACT, 1.0f, 1.0f, 70, 0, 90, 90, 0, -2147483648);\n' +
        'source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 20, 0, 30, 30, 30, 0);\n');
    const sums = engine.createSums(region);
    try {
        sums.add(sources);
        const canvas = sums.resolve();
        assert.equal(sums.resolveChanged(), null);
        sources.forEach((source, i) => {
            for (const step of [3, -41]) {
                const moved = { ...sources[i], x: (sources[i].x + step) | 0, y: (sources[i].y - step) | 0,
                                radius: sources[i].radius === -2147483648 ? 5 : sources[i].radius };
                sums.add([sources[i]], -1);
                sums.add([moved]);
                sources[i] = moved;
                // The changed box, drawn in place, makes the whole picture.
                const patch = sums.resolveChanged();
                if (patch) {
                    for (let row = 0; row < patch.height; ++row) {
                        canvas.data.set(patch.data.subarray(row * patch.width * 4, (row + 1) * patch.width * 4),
                                        ((patch.top + row) * region.width + patch.left) * 4);
                    }
                }
                const expected = engine.render(sources, region);
                assert.equal(firstDifference(canvas, expected), null, `moving source ${i}`);
                assert.equal(firstDifference(sums.resolve(), expected), null);
            }
        });
        sums.add(sources, -1);
        assert.equal(firstDifference(sums.resolve(), engine.render([], region)), null);
    } finally {
        sums.free();
    }
});

test('holes, null and other values that are no source are refused, naming the index', () => {
    const blue = engine.parse('source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 100, 0, 0, 0, 255, 0);')[0];
    const red = { ...blue, red: 255, blue: 0 };
    // Records of an earlier call left in the module's memory must not stand
    // in for a hole.
    engine.render([blue, blue, blue], { width: 2, height: 2 });
    const cases = [
        [[, red], /source 0 is a hole/],                   // eslint-disable-line no-sparse-arrays
        [new Array(3), /source 0 is a hole/],
        [[red, , red], /source 1 is a hole/],              // eslint-disable-line no-sparse-arrays
        [[red, null], /source 1 is null, not a source/],
        [[red, undefined], /source 1 is undefined/],
        [[red, red, 7], /source 2 is the number 7/],
        [['source_list_add(&list, 0, 0, 1, 1, 100, 0, 1, 1, 1, 0);'], /source 0 is the string/],
        [[{ ...red, scale: '1' }], /source 0: scale must be a number, not the string "1"/],
        [[{ ...red, x: '40' }], /source 0: x must be an integer, not the string "40"/],
        [[{ ...red, radius: undefined }], /source 0: radius must be an integer, not undefined/],
    ];
    const sums = engine.createSums({ width: 2, height: 2 });
    try {
        for (const [sources, reason] of cases) {
            const refused = (error) => error instanceof TypeError && reason.test(error.message);
            assert.throws(() => engine.render(sources, { width: 2, height: 2 }), refused, reason.source);
            assert.throws(() => sums.add(sources), refused, reason.source);
        }
    } finally {
        sums.free();
    }
});

test('options that are not an object of numbers are refused, saying what they are', () => {
    const scene = 'source_list_add(&list, 1, 0, 1, 1, 1, 2, 3, 4, 5, 6);';
    const cases = [
        ['640x480', /options must be an object .*not the string "640x480"/],
        [5, /options must be an object .*not the number 5/],
        [[640, 480], /options must be an object .*not an array/],
        [{ width: '640' }, /width must be an integer, not the string "640"/],
        [{ width: 64, height: 48n }, /height must be an integer, not the bigint 48/],
        [{ width: 64, height: 48, left: null }, /left must be an integer, not null/],
        [{ width: 64, height: 48, top: true }, /top must be an integer, not the boolean true/],
    ];
    for (const [options, reason] of cases) {
        const refused = (error) => error instanceof TypeError && reason.test(error.message);
        assert.throws(() => engine.render(scene, options), refused, reason.source);
        assert.throws(() => engine.createSums(options), refused, reason.source);
    }
    // No options, or null, is the default picture.
    assert.equal(engine.render(scene, null).width, 640);
});

test('an option that is not one of the call\'s is refused, naming it and the ones that are', async () => {
    const scene = 'source_list_add(&list, 1, 0, 1, 1, 1, 2, 3, 4, 5, 6);';
    const region = /"widht" is not an option of \w+; its options are width, height, left, top$/;
    const render = /"widht" is not an option of render; its options are width, height, left, top, into$/;
    const cases = [
        [() => engine.render(scene, { widht: 10 }), render],
        [() => engine.render(scene, { width: 10, widht: 10 }), render],
        [() => engine.keep([], { into: new Uint8ClampedArray(4) }), /"into" is not an option of keep/],
        [() => engine.keep([], { widht: 10 }), region],
        [() => engine.createSums({ widht: 10 }), region],
    ];
    for (const [call, reason] of cases) {
        assert.throws(call, (error) => error instanceof TypeError && reason.test(error.message), reason.source);
    }
    await assert.rejects(load({ modules: null }), /"modules" is not an option of load; its options are module$/);
    // A scene of no accepted kind names them all.
    for (const [scene, what] of [[42, 'the number 42'], [{}, 'an object'], [new Uint16Array(2), 'a Uint16Array']]) {
        assert.throws(() => engine.render(scene), new RegExp(`^TypeError: a scene is a string, a Uint8Array of its ` +
                      `bytes or an array of sources, not ${what}$`));
    }
});

test('an engine is loaded from a compiled module, an address or the bytes, each on an instance of its own', async () => {
    const file = new URL('gradient_engine.wasm', import.meta.resolve('gradient-engine'));
    const compiled = await compile();
    const scene = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 3, 2, 255, 150, 40, 30);';
    const expected = engine.render(scene, { width: 8, height: 8 });
    // Another realm's (a vm context's, an iframe's) module and bytes too.
    const bytes = readFileSync(file);
    const foreign = vm.runInNewContext('({ module: new WebAssembly.Module(bytes), buffer: bytes.slice().buffer })',
                                       { bytes: new (vm.runInNewContext('Uint8Array'))(bytes) });
    for (const module of [compiled, file, file.href, bytes, foreign.module, foreign.buffer]) {
        const other = await load({ module });
        assert.equal(firstDifference(other.render(scene, { width: 8, height: 8 }), expected), null);
    }
    // Without an argument, compile gives the module load compiled: one
    // download a page.
    assert.equal(compiled, await compile());
    await assert.rejects(compile({ [Symbol.toStringTag]: 'WebAssembly.Module' }), /not an object/);
    await assert.rejects(compile(42), /the module is a WebAssembly.Module, its address \(a URL or a string\) or its bytes, not the number 42/);
    await assert.rejects(load({ module: new Uint8Array([0, 97, 115, 109]) }), WebAssembly.CompileError);
    // A module of WebAssembly that is not the engine's: the empty one, and
    // one that asks for an import nobody gives.
    const empty = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]);
    const asking = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 0x60, 0, 0, 2, 7, 1, 1, 120, 1, 121, 0, 0]);
    for (const module of [empty, asking]) {
        await assert.rejects(load({ module }), /^TypeError: the module is not this package's engine: /);
    }
});

test('an answer that is not the module is refused naming the address, what came back and what to change', async () => {
    // A development server's page for an address it does not know, said
    // to be a page, to be the module (so streamed), or nothing at all.
    const page = '<!doctype html>\n<html><head><script type="module" src="/@vite/client"></script></head></html>';
    const server = createServer((request, response) => {
        const [, type, status] = request.url.split('/');
        response.writeHead(Number(status), type === 'none' ? {} : { 'Content-Type': decodeURIComponent(type) });
        response.end(status === '200' ? page : 'Not Found');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const origin = `http://127.0.0.1:${server.address().port}`;
    try {
        for (const [path, what] of [
            ['/text%2Fhtml/200/gradient_engine.wasm', 'text/html, starting with "<!doctype html>\\n" (3c 21 64 6f 63 74 79 70 65 20 68 74 6d 6c 3e 0a ...)'],
            ['/application%2Fwasm/200/gradient_engine.wasm', 'application/wasm, starting with "<!doctype html>\\n"'],
            ['/none/200/gradient_engine.wasm', 'no content type, starting with "<!doctype html>\\n"'],
        ]) {
            await assert.rejects(load({ module: `${origin}${path}` }), (error) => {
                assert.ok(error.message.startsWith(`the engine's module was asked of ${origin}${path}, and the answer is ` +
                                                   `not a WebAssembly module: ${what}`), error.message);
                assert.match(error.message, /optimizeDeps: \{ exclude: \['gradient-engine'\] \}/);
                return true;
            });
        }
        await assert.rejects(compile(`${origin}/text%2Fplain/404/gradient_engine.wasm`),
                             new RegExp(`^Error: the engine's module was asked of ${origin}/text%2Fplain/404/gradient_engine\\.wasm, ` +
                                        'and the answer is HTTP status 404: serve gradient_engine.wasm at that address'));
    } finally {
        server.closeAllConnections();
        await new Promise((resolve) => server.close(resolve));
    }
});

test('channel sums too large for the module are refused at once', () => {
    // Pixels beyond what the module's 32-bit pointers reach, in the core's words.
    for (const region of [{ width: 32768, height: 32768 }, { width: 32768, height: 16384 }]) {
        assert.throws(() => engine.createSums(region), (error) => error instanceof RangeError &&
                      /^\d+ rows \d+ bytes apart, \d+ bytes in all, are beyond the platform's address arithmetic$/.test(error.message));
    }
    // Room for the pixels, but not for the core's sums.
    assert.throws(() => engine.createSums({ width: 16384, height: 8192 }),
                  new RangeError('memory for the sums of 16384 x 8192 pixels could not be had'));
    // The module still works after the refusals.
    const sums = engine.createSums({ width: 4, height: 4 });
    sums.free();
});

test('a scene given as bytes reads as gradient_render reads the file', () => {
    const call = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 3, 4, 255, 90, 40, 9);';
    const latin1 = (text) => Buffer.from(text, 'latin1');
    const cases = [
        // Latin-1 in a comment, then a fault on the same line: the column
        // counts the file's bytes, one a letter.
        latin1(`/* caf\xe9, na\xefve, \xe0 la carte */ ${call} @`),
        latin1(`${call}\n// \xff\xfe\n${call.replace('255', '25\xb5')}`),
        // A PNG file's first bytes.
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48, 0x44, 0x52]),
        // A UTF-8 byte-order mark before a good scene.
        Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(call)]),
        // UTF-16, little-endian with its mark and big-endian without.
        Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(call, 'utf16le')]),
        Buffer.from(call, 'utf16le').swap16(),
        // UTF-8 in a comment is fine, and a NUL in one is not.
        Buffer.from(`// café ✓\n${call}\n`),
        Buffer.from(`/* \0 */ ${call}`),
        Buffer.alloc(0),
    ];
    for (const bytes of cases) {
        const native = nativeRender(bytes, { width: 12, height: 10 });
        const label = JSON.stringify(bytes.toString('latin1'));
        if (native.picture) {
            assert.equal(firstDifference(engine.render(bytes, { width: 12, height: 10 }), native.picture), null, label);
            assert.equal(firstDifference(engine.render(engine.parse(new Uint8Array(bytes)), { width: 12, height: 10 }),
                                         native.picture), null, label);
            continue;
        }
        assert.equal(native.status, 2, label);
        assert.throws(() => engine.parse(new Uint8Array(bytes)), (error) => {
            assert.ok(error instanceof SceneError, label);
            assert.equal(`${error.message}\n`, native.stderr, label);
            // The index is the place in the bytes.
            const before = bytes.subarray(0, error.index);
            assert.equal(before.filter((byte) => byte === 0x0a).length + 1, error.line, label);
            assert.equal(error.index - (before.lastIndexOf(0x0a) + 1) + 1, error.column, label);
            return true;
        });
    }
    for (const [scene, reason] of [[new Uint16Array(4), /not a Uint16Array/], [{}, /not an object/], [42, /not the number 42/]]) {
        assert.throws(() => engine.parse(scene), (error) => error instanceof TypeError && reason.test(error.message),
                      reason.source);
    }
});

test('a scene larger than the module can read is a RangeError, and the module goes on', async () => {
    // Its bytes in the module and the reader's copy of them need more than
    // the module's 2 GiB: the reader runs out of memory, which must not
    // abort the module. An engine of its own, so that the others' memory
    // stays small.
    const own = await load();
    assert.throws(() => own.parse(new Uint8Array(1.2e9).fill(0x20)),
                  (error) => error instanceof RangeError && /no memory inside the module/.test(error.message));
    assert.equal(own.parse('source_list_add(&list, 1, 0, 1, 1, 1, 2, 3, 4, 5, 6);').length, 1);
    assert.throws(() => own.parse('source_list_add(&list, 1);'), SceneError);
});

// A scene text of sources: every float written as the shortest decimal
// that reads back as it (a literal without f is a double first, which the
// float's own value is exactly).
function sceneText(sources) {
    return sources.map((s) => `source_list_add(&list, ${s.kind}, ${s.mode}, ${s.scale}, ${s.exponent}, ${s.x}, ${s.y}, ` +
                              `${s.red}, ${s.green}, ${s.blue}, ${s.radius});\n`).join('');
}

function generator(seed) {
    let state = seed >>> 0;
    return () => {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        return state / 2 ** 32;
    };
}

// Draws a box of pixels into a whole picture, as a canvas is drawn in place.
function paste(canvas, patch) {
    for (let row = 0; row < patch.height; ++row) {
        canvas.data.set(patch.data.subarray(row * patch.width * 4, (row + 1) * patch.width * 4),
                        ((patch.top + row) * canvas.width + patch.left) * 4);
    }
}

test('a kept picture, changed at random and drawn box by box, equals gradient_render', () => {
    const regions = [
        { width: 150, height: 110, left: -20, top: 7 },
        // At the 32-bit ends, where the core computes directly.
        { width: 70, height: 40, left: 2147483647 - 70, top: -2147483648 },
    ];
    regions.forEach((region, r) => {
        const random = generator(31 + r);
        const integer = (low, high) => low + Math.floor(random() * (high - low + 1));
        const fresh = () => engine.parse(randomScene(integer(1, 1e6), 1, region.width, region.height))[0];
        const place = (s) => ({ ...s, x: (s.x + region.left) | 0, y: (s.y + region.top) | 0 });
        let sources = engine.parse(randomScene(17 + r, 14, region.width, region.height)).map(place);
        sources.push(...engine.parse(EXTREME_SCENE).slice(0, 2).map(place));
        const kept = engine.keep(sources, region);
        try {
            const canvas = kept.resolve();
            const native = nativeRender(sceneText(sources), region);
            assert.equal(firstDifference({ width: region.width, height: region.height, data: canvas.data }, native.picture),
                         null, 'the first picture');
            const buffer = new Uint8ClampedArray(region.width * region.height * 4);
            const changes = [
                // A drag: a small move, then a large one.
                (s) => ({ ...s, x: (s.x + integer(-3, 3)) | 0, y: (s.y + integer(-3, 3)) | 0 }),
                (s) => ({ ...s, x: (s.x + integer(-100, 100)) | 0, y: (s.y - integer(-100, 100)) | 0 }),
                (s) => ({ ...s, red: integer(-40, 300), green: integer(0, 255), blue: integer(0, 255) }),
                (s) => ({ ...s, radius: (s.radius + integer(-30, 30)) | 0 }),
                (s) => ({ ...s, exponent: [0.5, 1, 1.5, 2, 0, -0.5][integer(0, 5)], scale: Math.fround(random() * 3 - 1) }),
                (s) => ({ ...s, kind: integer(0, 3), mode: integer(0, 2) }),
                () => place(fresh()),
            ];
            for (let step = 0; step < 60; ++step) {
                const what = integer(0, 9);
                let box;
                if (what === 8 && sources.length > 1) {
                    const index = integer(0, sources.length - 1);
                    sources.splice(index, 1);
                    box = kept.set(index, null);
                } else if (what === 9) {
                    sources.push(place(fresh()));
                    box = kept.set(sources.length - 1, sources[sources.length - 1]);
                } else {
                    const index = integer(0, sources.length - 1);
                    // Half the changes are said to come first.
                    if (integer(0, 1) === 0) {
                        kept.prepare(index);
                    }
                    sources[index] = changes[what % changes.length](sources[index]);
                    box = kept.set(index, sources[index]);
                }
                assert.equal(kept.count, sources.length);
                // Only the box named is resolved, into a buffer used again.
                paste(canvas, kept.resolve(box, buffer));
                const expected = step % 15 === 14 ? nativeRender(sceneText(sources), region).picture
                    : engine.render(sources, region);
                assert.equal(firstDifference(canvas, expected), null, `region ${r}, step ${step}`);
            }
            assert.equal(firstDifference(kept.resolve(), engine.render(sources, region)), null);
        } finally {
            kept.free();
        }
    });
});

test('a kept picture refuses what it cannot do, and changes nothing then', () => {
    const sources = engine.parse(randomScene(5, 6, 40, 30));
    const cases = [
        [() => engine.keep([sources[0], , sources[1]], { width: 40, height: 30 }), TypeError, /source 1 is a hole/], // eslint-disable-line no-sparse-arrays
        [() => engine.keep(sources, '40x30'), TypeError, /options must be an object/],
        [() => engine.keep(sources, { width: 0, height: 30 }), RangeError, /^width must be at least 1, not 0$/],
        [() => engine.keep(sources, { width: 32768, height: 32768 }), RangeError, /beyond the platform's address arithmetic/],
    ];
    for (const [call, type, reason] of cases) {
        assert.throws(call, (error) => error instanceof type && reason.test(error.message), reason.source);
    }
    const kept = engine.keep(sources, { width: 40, height: 30 });
    const before = kept.resolve();
    const transferred = () => {
        const room = new Uint8ClampedArray(40 * 30 * 4);
        structuredClone(room.buffer, { transfer: [room.buffer] });
        return room;
    };
    const refusals = [
        [() => kept.set(-1, sources[0]), RangeError, /^index must be from 0 to 6, not -1$/],
        [() => kept.set(7, sources[0]), RangeError, /^index must be from 0 to 6, not 7$/],
        [() => kept.set(6, null), RangeError, /^index must be from 0 to 5 to remove a source, not 6$/],
        [() => kept.set(1.5, sources[0]), RangeError, /index must be an integer/],
        [() => kept.set('0', sources[0]), TypeError, /index must be an integer, not the string "0"/],
        [() => kept.set(0, { ...sources[0], x: 2 ** 31 }), RangeError, /x must be from/],
        [() => kept.set(0, undefined), TypeError, /source 0 is undefined/],
        [() => kept.set(3, { ...sources[0], x: '7' }), TypeError, /source 3: x must be an integer, not the string "7"/],
        [() => kept.prepare(6), RangeError, /^index must be from 0 to 5 to prepare a source, not 6$/],
        [() => kept.prepare(-0.5), RangeError, /index must be an integer/],
        [() => kept.resolve({ left: 30, top: 0, width: 11, height: 30 }), RangeError, /not inside the picture/],
        // Refused before any room for the box's bytes is sought.
        [() => kept.resolve({ left: 0, top: 0, width: 2147483647, height: 2147483647 }), RangeError, /not inside the picture/],
        [() => kept.resolve({ left: 2147483647, top: 0, width: 1, height: 1 }), RangeError, /not inside the picture/],
        [() => kept.resolve({ left: -1, top: 0, width: 5, height: 5 }), RangeError,
         /^the box from \(-1, 0\) of 5 x 5 is not inside the picture of 40 x 30$/],
        [() => kept.resolve({ left: 0, top: 0, width: -5, height: 5 }), RangeError, /not inside the picture/],
        [() => kept.resolve({ left: 0.5, top: 0, width: 5, height: 5 }), RangeError, /box left must be an integer/],
        [() => kept.resolve({ left: 0, top: 0, width: 5, height: 5 }, new Uint8ClampedArray(99)), RangeError, /fewer than/],
        [() => kept.resolve(undefined, new Uint8Array(40 * 30 * 4)), TypeError, /Uint8ClampedArray/],
        [() => kept.resolve(undefined, new Uint8ClampedArray(new SharedArrayBuffer(40 * 30 * 4))), TypeError,
         /^into must not be a view of shared memory/],
        [() => kept.resolve(undefined, transferred()), TypeError, /^into can hold no pixels: its buffer has been detached/],
        [() => kept.resolve(undefined, new Uint8ClampedArray(new ArrayBuffer(40 * 30 * 4, { maxByteLength: 40 * 30 * 8 }))),
         TypeError, /^into must not be a view of resizable memory/],
    ];
    for (const [call, type, reason] of refusals) {
        assert.throws(call, (error) => error instanceof type && reason.test(error.message), reason.source);
    }
    assert.equal(kept.count, 6);
    assert.equal(firstDifference(kept.resolve(), before), null);
    const empty = engine.keep([], { width: 4, height: 4 });
    assert.throws(() => empty.set(0, null), (error) => error instanceof RangeError && error.message === 'the picture has no source to remove');
    empty.free();
    // An empty box gives no bytes.
    assert.equal(kept.resolve({ left: 0, top: 0, width: 0, height: 0 }).data.length, 0);
    kept.free();
    kept.free();
    for (const call of [() => kept.count, () => kept.set(0, null), () => kept.resolve(), () => kept.prepare(0)]) {
        assert.throws(call, /freed/);
    }
});

test('a kept picture freed by a getter of the call\'s own values is refused, and no other picture is written', () => {
    const region = { width: 40, height: 30 };
    const sources = engine.parse(randomScene(11, 6, 40, 30));
    const moved = { ...sources[2], x: sources[2].x + 9 };
    const others = [];
    // Each getter frees the picture and keeps another of the same size,
    // which may take the freed one's place inside the module.
    const freeing = (kept, value) => ({
        get() {
            kept.free();
            others.push(engine.keep(sources, region));
            return value;
        },
    });
    const cases = [
        ['set, by a source\'s field', (kept) => kept.set(2, Object.defineProperty({ ...moved }, 'radius', freeing(kept, moved.radius)))],
        ['set, by a new source\'s field', (kept) => kept.set(6, Object.defineProperty({ ...moved }, 'kind', freeing(kept, moved.kind)))],
        ['resolve, by a box\'s side', (kept) => kept.resolve(Object.defineProperty({ left: 0, top: 0, width: 4 }, 'height', freeing(kept, 4)))],
    ];
    const expected = engine.render(sources, region);
    try {
        for (const [name, call] of cases) {
            const kept = engine.keep(sources, region);
            assert.throws(() => call(kept), (error) => error.message === 'the kept picture has been freed', name);
            const other = others.at(-1);
            assert.equal(other.count, sources.length, name);
            assert.equal(firstDifference(other.resolve(), expected), null, name);
        }
    } finally {
        others.forEach((kept) => kept.free());
    }
});

test('freed channel sums stay freed: every later call throws and nothing is kept again', () => {
    const sources = engine.parse(randomScene(9, 12, 40, 30));
    const sums = engine.createSums({ width: 40, height: 30 });
    sums.add(sources);
    sums.free();
    // A few changes go one by one, many start the picture again: neither
    // may bring the freed sums back.
    const calls = [
        () => sums.add(sources.slice(0, 1)),
        () => sums.add(sources),
        () => sums.add(sources, -1),
        () => sums.resolve(),
        () => sums.resolveChanged(),
        () => sums.resolve(),
    ];
    for (const call of calls) {
        assert.throws(call, /freed/, String(call));
    }
    sums.free();
});

test('sourceAt gives the native gradient_source_at', () => {
    const sources = engine.parse(randomScene(23, 40, 200, 150) + EXTREME_SCENE);
    const random = generator(77);
    const pixels = [[0, 0], [2147483647, -2147483648], [-2147483648, 2147483647]];
    for (let i = 0; i < 12; ++i) {
        pixels.push([Math.floor(random() * 260) - 30, Math.floor(random() * 200) - 25]);
    }
    const lines = [];
    const ours = [];
    const bits = new Uint32Array(1);
    const float = new Float32Array(bits.buffer);
    for (const source of sources) {
        for (const [x, y] of pixels) {
            const [scale, exponent] = [source.scale, source.exponent].map((value) => {
                float[0] = value;
                return bits[0];
            });
            lines.push([source.kind, source.mode, scale, exponent, source.x, source.y, source.red, source.green,
                        source.blue, source.radius, x, y].join(' '));
            const term = engine.sourceAt(source, x, y);
            ours.push(`${term.reached ? 1 : 0} ${term.red} ${term.green} ${term.blue}`);
        }
    }
    const native = nativeSourceTerms(lines.join('\n') + '\n');
    assert.equal(native.length, ours.length);
    ours.forEach((term, i) => assert.equal(term, native[i], lines[i]));
    assert.ok(ours.some((term) => term.startsWith('1 ')) && ours.some((term) => term.startsWith('0 ')));
    assert.throws(() => engine.sourceAt(null, 0, 0), /the source is null/);
    assert.throws(() => engine.sourceAt({ ...sources[0], blue: 2 ** 31 }, 0, 0), /the source: blue must be from/);
    assert.throws(() => engine.sourceAt(sources[0], 1.5, 0), RangeError);
});
