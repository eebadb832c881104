// The package as a page's bundle takes it: esbuild (the project's own, from
// its lockfile) bundles a page and a module worker that import the
// installed package; the page runs in headless Chromium under the strict
// policy a page would set, hands its compiled module to the worker, and
// both render the package's pixels. Not one console message may be an
// error, the module is fetched once, and no path of this machine is in the
// bundles. Run with node --test from a folder where gradient-engine is
// installed; GRADIENT_WEB_MODULES names the project's web/node_modules.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { extname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { load } from 'gradient-engine';

const tools = createRequire(join(process.env.GRADIENT_WEB_MODULES, 'package.json'));
const esbuild = tools('esbuild');
const { chromium } = tools('playwright-core');

const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
const WAIT_MS = 20000;
const SCENE = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 40, 30, 255, 150, 40, 50);\n' +
              'source_list_add(&list, SOURCE_HORIZONTAL, BLEND_SUBTRACT, 0.5f, 1.0f, 20, 0, 90, 20, 200, 70);';
const REGION = { width: 97, height: 61 };

// The page and the worker as a user writes them: the page compiles the
// module, keeps an engine of its own and sends the module to the worker.
const PAGE = `
import { compile, load } from 'gradient-engine';
async function digest(data) {
    return Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', data)),
                      (byte) => byte.toString(16).padStart(2, '0')).join('');
}
const module = await compile();
const engine = await load({ module });
const picture = engine.render(${JSON.stringify(SCENE)}, ${JSON.stringify(REGION)});
const canvas = document.createElement('canvas');
canvas.width = picture.width;
canvas.height = picture.height;
canvas.getContext('2d').putImageData(new ImageData(picture.data, picture.width, picture.height), 0, 0);
document.body.append(canvas);
const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
const fromWorker = new Promise((resolve) => { worker.onmessage = (event) => resolve(event.data); });
worker.postMessage({ module, scene: ${JSON.stringify(SCENE)}, region: ${JSON.stringify(REGION)} });
const other = await fromWorker;
document.title = JSON.stringify({ page: await digest(picture.data), worker: await digest(other.data) });
`;
const WORKER = `
import { load } from 'gradient-engine';
self.onmessage = async ({ data }) => {
    const engine = await load({ module: data.module });
    const picture = engine.render(data.scene, data.region);
    self.postMessage(picture, [picture.data.buffer]);
};
`;
const HTML = '<!doctype html><meta charset="utf-8"><title>…</title><script type="module" src="page.js"></script>';
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8' };

// The site's files on 127.0.0.1 under the policy; the module as wasmType
// says, and every request counted by path.
async function serveSite(site, wasmType) {
    const asked = new Map();
    const server = createServer((request, response) => {
        const path = new URL(request.url, 'http://127.0.0.1').pathname;
        asked.set(path, (asked.get(path) ?? 0) + 1);
        const name = path === '/' ? 'index.html' : path.slice(1);
        // The browser's own request: a page without an icon.
        if (name === 'favicon.ico') {
            response.writeHead(204, { 'Content-Security-Policy': POLICY }).end();
            return;
        }
        if (!readdirSync(site).includes(name)) {
            response.writeHead(404, { 'Content-Security-Policy': POLICY }).end();
            return;
        }
        const type = extname(name) === '.wasm' ? wasmType : TYPES[extname(name)];
        response.writeHead(200, { 'Content-Type': type, 'Content-Security-Policy': POLICY, 'Cache-Control': 'no-store' });
        response.end(readFileSync(join(site, name)));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return { server, asked, origin: `http://127.0.0.1:${server.address().port}` };
}

function sha256(data) {
    return createHash('sha256').update(data).digest('hex');
}

test('a bundle of the package renders its pixels under a strict policy, page and worker, with no console error', async () => {
    const work = mkdtempSync(join(process.cwd(), 'bundle-'));
    let browser;
    try {
        writeFileSync(join(work, 'page.js'), PAGE);
        writeFileSync(join(work, 'worker.js'), WORKER);
        const site = join(work, 'site');
        await esbuild.build({ entryPoints: [join(work, 'page.js'), join(work, 'worker.js')], bundle: true,
                              format: 'esm', minify: true, outdir: site, logLevel: 'silent' });
        // esbuild keeps new URL(..., import.meta.url) as it is: the module
        // goes beside the bundle, as the package's guide says.
        const packageDir = fileURLToPath(new URL('.', import.meta.resolve('gradient-engine')));
        copyFileSync(join(packageDir, 'gradient_engine.wasm'), join(site, 'gradient_engine.wasm'));
        writeFileSync(join(site, 'index.html'), HTML);
        for (const bundle of ['page.js', 'worker.js']) {
            const text = readFileSync(join(site, bundle), 'utf8');
            assert.ok(!text.includes(process.cwd()) && !text.includes('file://'), `${bundle} names a path of this machine`);
            // The module is not carried inside the script.
            assert.ok(text.length < 40000, `${bundle} is ${text.length} bytes`);
        }

        const engine = await load();
        const expected = sha256(engine.render(SCENE, REGION).data);
        browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, timeout: WAIT_MS,
                                          args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
                                                 '--disable-component-update', '--no-first-run'] });
        // Streamed as the server says application/wasm, and compiled from
        // its bytes where the server says something else.
        for (const wasmType of ['application/wasm', 'application/octet-stream']) {
            const { server, asked, origin } = await serveSite(site, wasmType);
            const page = await browser.newPage();
            const problems = [];
            page.on('console', (message) => {
                if (message.type() === 'error' || message.type() === 'warning') {
                    problems.push(`console ${message.type()}: ${message.text()}`);
                }
            });
            page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
            page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
            try {
                await page.goto(`${origin}/`, { timeout: WAIT_MS });
                await page.waitForFunction(() => document.title.startsWith('{'), null, { timeout: WAIT_MS });
                const result = JSON.parse(await page.title());
                assert.deepEqual(problems, [], wasmType);
                assert.deepEqual(result, { page: expected, worker: expected }, wasmType);
                assert.equal(asked.get('/gradient_engine.wasm'), 1, wasmType);
            } finally {
                await page.close();
                server.closeAllConnections();
                await new Promise((resolve) => server.close(resolve));
            }
        }
    } finally {
        await browser?.close();
        rmSync(work, { recursive: true, force: true });
    }
});
