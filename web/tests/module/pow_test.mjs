// The module's pow against the native C library's on the arguments the law
// gives it: a distance rounded to single precision (the root of a sum of two
// squares) and a float exponent, both widened to double. The law keeps the
// power only after rounding it (times scale) to single precision, so that is
// where the two must agree bit for bit. Both libraries compute pow by the
// same published algorithm, but glibc picks a variant with fused
// multiply-adds on processors that have them, which WebAssembly lacks: the
// doubles may then differ in their last bit (within the algorithm's 0.54 ULP
// bound), and the test reports how often. Without them (glibc told so by
// GLIBC_TUNABLES) the doubles agree bit for bit. The module's pow is asked
// of the tests' own module beside the package (pow_module.cpp);
// GRADIENT_ENGINE_DIR names the built package's folder.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const engineDir = process.env.GRADIENT_ENGINE_DIR;
const { default: createPowModule } = await import(pathToFileURL(join(engineDir, '..', 'tests', 'gradient_pow_wasm.mjs')));

function argumentPairs() {
    const exponents = [0.5, 1.5, 1.25, 0.75, 3, -0.5, -1, -2.5, 0.3, 2.7182817, 1e-3, 7.5, 0.999, 1.001];
    let seed = 99;
    for (let i = 0; i < 36; ++i) {
        seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
        exponents.push(Math.fround((seed / 2 ** 32) * 8 - 4));
    }
    const bases = [];
    // Distances of the pixels of a 32768-wide picture from a source: the
    // roots of dx² + dy², as floats.
    for (let i = 0; bases.length < 6000; ++i) {
        seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
        const dx = seed % 46341;
        seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
        const dy = i < 300 ? 0 : seed % 2000;
        bases.push(Math.fround(Math.sqrt(dx * dx + dy * dy)));
    }
    const pairs = [];
    for (const exponent of exponents) {
        for (const base of bases) {
            pairs.push([base, Math.fround(exponent)]);
        }
    }
    return pairs;
}

test('the module\'s pow gives the native library\'s single-precision falloff for the law\'s arguments', (t) => {
    if (spawnSync('cc', ['--version']).status !== 0) {
        t.skip('no C compiler');
        return;
    }
    const pairs = argumentPairs();
    const folder = mkdtempSync(join(tmpdir(), 'gradient-pow-'));
    try {
        const input = new Float64Array(pairs.flat());
        writeFileSync(join(folder, 'pairs.bin'), input);
        writeFileSync(join(folder, 'pow.c'), `
#include <math.h>
#include <stdio.h>
int main(int argc, char** argv) {
    FILE* in = fopen(argv[1], "rb");
    FILE* out = fopen(argv[2], "wb");
    double pair[2];
    if (!in || !out) return 1;
    while (fread(pair, sizeof pair[0], 2, in) == 2) {
        double result = pow(pair[0], pair[1]);
        fwrite(&result, sizeof result, 1, out);
    }
    return fclose(out) == 0 ? 0 : 1;
}
`);
        // As the engine is built: no contraction into fused operations.
        const build = spawnSync('cc', ['-O2', '-ffp-contract=off', join(folder, 'pow.c'), '-lm', '-o', join(folder, 'pow')], { encoding: 'utf8' });
        assert.equal(build.status, 0, build.stderr);
        const nativePowers = (env) => {
            const run = spawnSync(join(folder, 'pow'), [join(folder, 'pairs.bin'), join(folder, 'results.bin')],
                                  { encoding: 'utf8', env: { ...process.env, ...env } });
            assert.equal(run.status, 0);
            return new Float64Array(new Uint8Array(readFileSync(join(folder, 'results.bin'))).buffer);
        };
        const native = nativePowers({});
        const withoutFma = nativePowers({ GLIBC_TUNABLES: 'glibc.cpu.hwcaps=-AVX2,-FMA' });
        return createPowModule().then((m) => {
            const count = pairs.length;
            const bases = m._malloc(8 * count);
            const exponents = m._malloc(8 * count);
            const results = m._malloc(8 * count);
            m.HEAPF64.set(pairs.map((p) => p[0]), bases / 8);
            m.HEAPF64.set(pairs.map((p) => p[1]), exponents / 8);
            m._engine_pow(bases, exponents, results, count);
            const module = m.HEAPF64.slice(results / 8, results / 8 + count);
            let differing = 0;
            let lastBit = 0;
            let againstPlain = 0;
            let first = null;
            for (let i = 0; i < count; ++i) {
                lastBit += Object.is(module[i], native[i]) ? 0 : 1;
                againstPlain += Object.is(module[i], withoutFma[i]) ? 0 : 1;
                for (const scale of [1, 0.75, 2.5]) {
                    if (!Object.is(Math.fround(module[i] * Math.fround(scale)), Math.fround(native[i] * Math.fround(scale)))) {
                        ++differing;
                        first ??= `pow(${pairs[i][0]}, ${pairs[i][1]}) * ${scale}: module ${module[i]}, native ${native[i]}`;
                    }
                }
            }
            t.diagnostic(`${lastBit} of ${count} powers differ in the last bit of the double`);
            assert.equal(differing, 0, `${differing} single-precision falloffs differ, first ${first}`);
            assert.equal(againstPlain, 0, 'the module\'s pow differs from glibc\'s without fused multiply-adds');
        });
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
});
