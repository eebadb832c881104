// The native engine as the tests' reference: gradient_render run on a scene
// text, its PNG read back, or its error message taken.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { decodePng } from './png.mjs';

const program = process.env.GRADIENT_RENDER;
if (!program) {
    throw new Error('GRADIENT_RENDER must name the native gradient_render program');
}

// { picture } or { status, stderr } for a scene that gradient_render refuses.
export function nativeRender(scene, { width = 640, height = 480, left = 0, top = 0 } = {}) {
    const folder = mkdtempSync(join(tmpdir(), 'gradient-native-'));
    try {
        const input = join(folder, 'scene.scene');
        const output = join(folder, 'scene.png');
        writeFileSync(input, scene);
        const run = spawnSync(program, ['--size', `${width}x${height}`, '--region', `${left},${top}`, '-o', output, input],
                              { encoding: 'utf8', timeout: 60000 });
        if (run.status !== 0) {
            return { status: run.status, stderr: run.stderr.replace(`${input}:`, '') };
        }
        return { picture: decodePng(readFileSync(output)) };
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}

// The native gradient_source_at on lines of "kind mode scaleBits
// exponentBits x y red green blue radius px py": one "reached red green
// blue" a line. The helper (source_terms.cpp beside this file) is compiled
// once against the native core: GRADIENT_SOURCE_DIR names the source tree,
// GRADIENT_CORE_LIB the core's static library.
let sourceTerms = null;
export function nativeSourceTerms(input) {
    if (sourceTerms === null) {
        const { GRADIENT_SOURCE_DIR: sources, GRADIENT_CORE_LIB: library } = process.env;
        if (!sources || !library) {
            throw new Error('GRADIENT_SOURCE_DIR and GRADIENT_CORE_LIB must name the source tree and the native core');
        }
        const folder = mkdtempSync(join(tmpdir(), 'gradient-terms-'));
        process.once('exit', () => rmSync(folder, { recursive: true, force: true }));
        sourceTerms = join(folder, 'source_terms');
        const build = spawnSync('c++', ['-std=c++17', '-O1', '-ffp-contract=off', `-I${join(sources, 'gradient')}`,
                                        new URL('./source_terms.cpp', import.meta.url).pathname, library, '-lpthread',
                                        '-o', sourceTerms], { encoding: 'utf8', timeout: 120000 });
        if (build.status !== 0) {
            throw new Error(`cannot build the native helper: ${build.stderr}`);
        }
    }
    const run = spawnSync(sourceTerms, [], { input, encoding: 'utf8', timeout: 60000, maxBuffer: 1 << 26 });
    if (run.status !== 0) {
        throw new Error(`the native helper failed (status ${run.status})`);
    }
    return run.stdout.trimEnd().split('\n');
}
