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
