// A Node program in TypeScript with no library of the DOM's (lib es2022 and
// @types/node, every library file checked), an ES module and a CommonJS
// file that requires the package: the project's TypeScript (from its
// lockfile) compiles it under --strict without a word, and both render the
// package's pixels. Run with node --test from a folder where
// gradient-engine is installed; GRADIENT_WEB_MODULES names the project's
// web/node_modules.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { load } from 'gradient-engine';

const modules = process.env.GRADIENT_WEB_MODULES;
const SCENE = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 40, 30, 255, 150, 40, 50);';
const REGION = { width: 97, height: 61 };

const CONFIG = {
    compilerOptions: {
        target: 'es2022', lib: ['es2022'], types: ['node'], typeRoots: [join(modules, '@types')],
        module: 'nodenext', strict: true, skipLibCheck: false, rootDir: 'src', outDir: 'out',
    },
};
const render = `
const picture = engine.render(${JSON.stringify(SCENE)}, ${JSON.stringify(REGION)});
const data: Uint8ClampedArray = picture.data;
console.log(createHash('sha256').update(data).digest('hex'));`;
const FILES = {
    'main.mts': `
import { createHash } from 'node:crypto';
import { compile, load, type CompiledModule, type Engine } from 'gradient-engine';
const module: CompiledModule = await compile();
const engine: Engine = await load({ module });
${render}`,
    'required.cts': `
import { createHash } from 'node:crypto';
import { load } from 'gradient-engine';
void load().then((engine) => {${render}
});`,
};

test('a Node program in TypeScript without the DOM\'s library compiles against the types and renders the pixels', async () => {
    const dir = mkdtempSync(join(process.cwd(), 'node-typescript-'));
    try {
        mkdirSync(join(dir, 'src'));
        writeFileSync(join(dir, 'tsconfig.json'), JSON.stringify(CONFIG));
        for (const [name, text] of Object.entries(FILES)) {
            writeFileSync(join(dir, 'src', name), text);
        }
        const tsc = join(modules, 'typescript', 'bin', 'tsc');
        const compiled = spawnSync(process.execPath, [tsc, '-p', dir], { encoding: 'utf8', timeout: 60000 });
        assert.deepEqual([compiled.status, compiled.stdout + compiled.stderr], [0, '']);
        const expected = createHash('sha256').update((await load()).render(SCENE, REGION).data).digest('hex');
        for (const program of ['main.mjs', 'required.cjs']) {
            const printed = execFileSync(process.execPath, [join(dir, 'out', program)], { encoding: 'utf8', timeout: 60000 });
            assert.equal(printed.trim(), expected, program);
        }
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
});
