// The editor's text and C writers: what they write reads back as the same
// sources, through the engine's reader (every float bit for bit) and through
// a C compiler. GRADIENT_ENGINE_DIR names the built package's folder;
// GRADIENT_SOURCE_DIR the project and GRADIENT_CORE_LIB the native core
// library, for the C case.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { cFunction, formatFloat, sceneText } from '../../editor/shared/scene_text.js';

const { load } = await import(pathToFileURL(join(process.env.GRADIENT_ENGINE_DIR, 'index.js')));
const engine = await load();

const bits = new Uint32Array(1);
const floats = new Float32Array(bits.buffer);
const floatOf = (pattern) => {
    bits[0] = pattern;
    return floats[0];
};

let seed = 12345;
const random32 = () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed ^ (seed >>> 16)) >>> 0;
};

function someFloats() {
    const values = [0, -0, 1, -1, 0.1, 1.5, 2, 1e-45, -1e-45, 1.17549435e-38, 3.4028235e38, -3.4028235e38,
                    16777216, 16777217, 0.3333333432674408, 1e10, 123456789];
    // Floats of every exponent, and decimals close to halfway between two floats.
    while (values.length < 3000) {
        const value = floatOf(random32());
        if (Number.isFinite(value)) {
            values.push(value);
        }
    }
    for (let i = 0; i < 200; ++i) {
        const f = floatOf(random32() & 0x7f7fffff);
        floats[0] = f;
        const next = floatOf(bits[0] + 1);
        if (Number.isFinite(next)) {
            values.push(Math.fround((f + next) / 2));
        }
    }
    return values.map((v) => Math.fround(v));
}

test('every float is written as a literal that reads back as the same float', () => {
    const values = someFloats();
    const sources = values.map((value, i) => ({ kind: 1, mode: 0, scale: value, exponent: values[(i + 1) % values.length],
                                                x: 0, y: 0, red: 0, green: 0, blue: 0, radius: 1 }));
    const read = engine.parse(sceneText(sources));
    read.forEach((source, i) => {
        assert.ok(Object.is(source.scale, values[i]), `${values[i]} was written as ${formatFloat(values[i])}`);
    });
    assert.equal(formatFloat(1), '1.0f');
    assert.equal(formatFloat(-0), '-0.0f');
    assert.equal(formatFloat(0.1), '0.1f');
    // As people write numbers: plain from 0.00001 to below 10^12, else with
    // an exponent that has no plus sign.
    for (const [value, literal] of [[40, '40.0f'], [1e38, '1e38f'], [-2.5e-7, '-2.5e-7f'], [123456, '123456.0f'],
                                    [0.00001, '0.00001f'], [3.4028234663852886e38, '3.4028235e38f'], [1e-45, '1e-45f']]) {
        assert.equal(formatFloat(Math.fround(value)), literal);
    }
    assert.throws(() => formatFloat(Infinity), RangeError);
});

function someSources(count) {
    const ints = [0, 1, -1, 2147483647, -2147483648, 255, 300, -20, 7];
    const pick = () => (random32() % 3 === 0 ? ints[random32() % ints.length] : (random32() | 0));
    const sources = [];
    for (let i = 0; i < count; ++i) {
        sources.push({ kind: [0, 1, 2, 3, 9, -4][random32() % 6], mode: [0, 1, 2, -1][random32() % 4],
                       scale: floatOf(random32() & 0x7f7fffff), exponent: Math.fround(random32() / 1e9),
                       x: pick(), y: pick(), red: pick(), green: pick(), blue: pick(), radius: pick() });
    }
    return sources;
}

test('a scene text written from sources reads back as the same sources', () => {
    const sources = someSources(200);
    assert.deepEqual(engine.parse(sceneText(sources)), sources);
    assert.deepEqual(engine.parse(sceneText([])), []);
});

test('the C function builds the same list when compiled', (t) => {
    const compiler = spawnSync('cc', ['--version']);
    if (compiler.status !== 0 || !process.env.GRADIENT_CORE_LIB) {
        t.skip('no C compiler or no native core library');
        return;
    }
    const sources = someSources(30);
    const folder = mkdtempSync(join(tmpdir(), 'gradient-c-'));
    try {
        const program = cFunction(sources) + `
#include <stdio.h>
#include <string.h>
static unsigned bits_of(float value) {
    unsigned bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}
int main(void) {
    GradientSourceList list;
    if (build_scene(&list) != 0) return 1;
    /* The list runs from the newest record; print the calls' order. */
    const GradientSource* records[64];
    int n = 0;
    for (const GradientSource* s = list.head; s; s = s->next) records[n++] = s;
    for (int i = n - 1; i >= 0; --i) {
        const GradientSource* s = records[i];
        printf("%d %d %u %u %d %d %d %d %d %d\\n", s->kind, s->mode, bits_of(s->scale), bits_of(s->exponent), s->x, s->y,
               s->red, s->green, s->blue, s->radius);
    }
    source_list_clear(&list);
    return 0;
}
`;
        writeFileSync(join(folder, 'scene.c'), program);
        const build = spawnSync('cc', ['-std=c99', '-Wall', '-Wextra', '-Werror', '-I', process.env.GRADIENT_SOURCE_DIR,
                                       join(folder, 'scene.c'), process.env.GRADIENT_CORE_LIB, '-lm', '-lpthread', '-o', join(folder, 'scene')],
                                { encoding: 'utf8' });
        assert.equal(build.status, 0, build.stderr);
        const run = spawnSync(join(folder, 'scene'), { encoding: 'utf8' });
        assert.equal(run.status, 0);
        // What source_list_add stores, from the calls' values.
        const stored = sources.map((s) => {
            const radius = s.kind === 0 ? 100 : s.radius === -2147483648 ? s.radius : Math.abs(s.radius);
            const x = s.kind === 0 ? (s.x >= 0 && s.x <= 100 ? 100 - s.x : 100) : s.x;
            return [s.kind, s.mode, s.scale, s.exponent, x, s.y, s.red, s.green, s.blue, radius];
        });
        const bitsOf = (value) => {
            floats[0] = value;
            return bits[0];
        };
        const printed = run.stdout.trim().split('\n').map((line) => line.split(' ').map(Number));
        assert.deepEqual(printed, stored.map((f) => [f[0], f[1], bitsOf(f[2]), bitsOf(f[3]), ...f.slice(4)]));
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
});
