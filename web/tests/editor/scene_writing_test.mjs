// The scene text as every face writes it: the same bytes from the
// JavaScript package (which the editor writes with), the native scene/
// writer and the Python module, for random sources, reading back to the
// same records; and the editor's C function of it, which a C compiler
// builds into the same list. GRADIENT_ENGINE_DIR names the built package's
// folder; GRADIENT_SOURCE_DIR the project, GRADIENT_CORE_LIB and
// GRADIENT_SCENE_LIB the native core and scene libraries, and
// GRADIENT_PYTHON_DIR the folder of the built Python module.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { cFunction } from '../../editor/page/c_function.js';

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

const bitsOf = (value) => {
    floats[0] = value;
    return bits[0];
};

// The records as lines of "kind mode scaleBits exponentBits x y red green
// blue radius", which the native and the Python writer read.
const recordLines = (sources) => sources.map((s) => [s.kind, s.mode, bitsOf(s.scale), bitsOf(s.exponent), s.x, s.y,
                                                     s.red, s.green, s.blue, s.radius].join(' ') + '\n').join('');

let nativeWriter = null;
function nativeWrite(sources) {
    if (nativeWriter === null) {
        const { GRADIENT_SOURCE_DIR: root, GRADIENT_CORE_LIB: core, GRADIENT_SCENE_LIB: scene } = process.env;
        const folder = mkdtempSync(join(tmpdir(), 'gradient-writing-'));
        process.once('exit', () => rmSync(folder, { recursive: true, force: true }));
        nativeWriter = join(folder, 'scene_writing');
        const build = spawnSync('c++', ['-std=c++17', '-O1', '-ffp-contract=off', `-I${join(root, 'scene')}`, `-I${join(root, 'gradient')}`,
                                        new URL('../support/scene_writing.cpp', import.meta.url).pathname, scene, core, '-lpthread',
                                        '-o', nativeWriter], { encoding: 'utf8', timeout: 120000 });
        assert.equal(build.status, 0, build.stderr);
    }
    const run = spawnSync(nativeWriter, [], { input: recordLines(sources), encoding: 'utf8', timeout: 60000, maxBuffer: 1 << 26 });
    assert.equal(run.status, 0, run.stderr);
    return run.stdout;
}

const PYTHON_WRITE = `
import struct, sys
import gradient_engine as ge
def value(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]
sources = []
for line in sys.stdin:
    v = [int(t) for t in line.split()]
    sources.append(ge.Source(v[0], v[1], value(v[2]), value(v[3]), *v[4:]))
sys.stdout.write(ge.write(sources))
`;

const pythonDir = process.env.GRADIENT_PYTHON_DIR;
const hasPython = Boolean(pythonDir) && existsSync(join(pythonDir, 'gradient_engine')) && existsSync('/usr/bin/python3');
function pythonWrite(sources) {
    const run = spawnSync('/usr/bin/python3', ['-c', PYTHON_WRITE], {
        input: recordLines(sources), encoding: 'utf8', timeout: 60000, maxBuffer: 1 << 26,
        env: { ...process.env, PYTHONPATH: pythonDir, PYTHONDONTWRITEBYTECODE: '1' },
    });
    assert.equal(run.status, 0, run.stderr);
    return run.stdout;
}

// The text of sources from every face, which must be the same bytes, and
// read back to the same records.
function assertWrittenAlike(t, sources) {
    const written = engine.write(sources);
    assert.equal(nativeWrite(sources), written);
    if (hasPython) {
        assert.equal(pythonWrite(sources), written);
    } else {
        t.diagnostic('no built Python module: the Python face is not compared');
    }
    assert.deepEqual(engine.parse(written), sources);
    return written;
}

test('every float is written alike by every face, as a literal that reads back as the same float', (t) => {
    const values = someFloats();
    const sources = values.map((value, i) => ({ kind: 1, mode: 0, scale: value, exponent: values[(i + 1) % values.length],
                                                x: 0, y: 0, red: 0, green: 0, blue: 0, radius: 1 }));
    const read = engine.parse(assertWrittenAlike(t, sources));
    read.forEach((source, i) => assert.ok(Object.is(source.scale, values[i]), `${values[i]} read back as ${source.scale}`));
    assert.throws(() => engine.write([{ ...sources[0], scale: Infinity }]), RangeError);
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

test('random scenes are written alike by every face and read back as the same sources', (t) => {
    for (const count of [0, 1, 7, 200]) {
        assertWrittenAlike(t, someSources(count));
    }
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
        const program = cFunction(engine.write(sources)) + `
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
        const printed = run.stdout.trim().split('\n').map((line) => line.split(' ').map(Number));
        assert.deepEqual(printed, stored.map((f) => [f[0], f[1], bitsOf(f[2]), bitsOf(f[3]), ...f.slice(4)]));
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
});
