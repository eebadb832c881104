// The package as a page's toolchain takes it: each toolchain of the table
// (the project's own, from its lockfile) builds the same page and module
// worker, importing the installed package, as a user of that toolchain
// writes them; every page runs in one headless Chromium under the strict
// policy a page would set. The page loads an engine, asks compile() for the
// module (the one load compiled: not fetched again), draws the picture into
// a canvas, and hands the module to a worker while another worker loads the
// module itself: every picture, and the canvas read back, is the package's
// own in Node. Not one console message, the module fetched once by the page
// and once by the worker that loads it, and no path of this machine in the
// bundles. Run with node --test from a folder where gradient-engine is
// installed; GRADIENT_WEB_MODULES names the project's web/node_modules.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { extname, join, relative } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import vm from 'node:vm';

import { load } from 'gradient-engine';

const modules = process.env.GRADIENT_WEB_MODULES;
const tools = createRequire(join(modules, 'package.json'));
const esbuild = tools('esbuild');
const webpack = tools('webpack');
const { chromium } = tools('playwright-core');
// Vite is an ES module only.
const vite = await import(pathToFileURL(tools.resolve('vite')).href);

const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
const WAIT_MS = 20000;
// A source of every kind, adding and taking away.
const SCENE = 'source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 20, 0, 40, 60, 80, 0);\n' +
              'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 40, 30, 255, 150, 40, 50);\n' +
              'source_list_add(&list, SOURCE_HORIZONTAL, BLEND_SUBTRACT, 0.5f, 1.0f, 20, 9, 90, 20, 200, 70);\n' +
              'source_list_add(&list, SOURCE_VERTICAL, BLEND_ADD, 2.0f, 0.7f, 70, 0, 30, 200, 90, 25);';
const REGION = { width: 97, height: 61 };

// The page and the worker as a user writes them. A worker is made as the
// toolchain finds it: NEW_WORKER is the table's.
const PAGE = `
import { compile, load } from 'gradient-engine';
async function digest(data) {
    return Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', data)),
                      (byte) => byte.toString(16).padStart(2, '0')).join('');
}
function fromWorker(message) {
    const worker = NEW_WORKER;
    return new Promise((resolve, reject) => {
        worker.onmessage = ({ data }) => resolve(data);
        worker.onerror = (event) => reject(new Error(event.message));
        worker.postMessage(message);
    });
}
async function main() {
    const engine = await load();
    const module = await compile();
    const picture = engine.render(${JSON.stringify(SCENE)}, ${JSON.stringify(REGION)});
    const canvas = document.createElement('canvas');
    canvas.width = picture.width;
    canvas.height = picture.height;
    const context = canvas.getContext('2d');
    context.putImageData(new ImageData(picture.data, picture.width, picture.height), 0, 0);
    document.body.append(canvas);
    const drawn = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const request = { scene: ${JSON.stringify(SCENE)}, region: ${JSON.stringify(REGION)} };
    const [given, own] = await Promise.all([fromWorker({ ...request, module }), fromWorker(request)]);
    return { page: await digest(picture.data), canvas: await digest(drawn), given: await digest(given),
             own: await digest(own), same: module === await compile() };
}
main().then((result) => { document.title = JSON.stringify(result); },
            (error) => { document.title = JSON.stringify({ error: String(error) }); });
`;
const WORKER = `
import { load } from 'gradient-engine';
self.onmessage = async ({ data }) => {
    const engine = await load(data.module === undefined ? undefined : { module: data.module });
    const picture = engine.render(data.scene, data.region);
    self.postMessage(picture.data, [picture.data.buffer]);
};
`;
const MODULE_WORKER = "new Worker(new URL('./worker.js', import.meta.url), { type: 'module' })";
const html = (script) => `<!doctype html><meta charset="utf-8"><title>…</title><body>${script}</body>`;

// The project of a toolchain: src/index.js and src/worker.js, as each
// toolchain takes them without being told.
function writeProject(dir, newWorker) {
    mkdirSync(join(dir, 'src'), { recursive: true });
    writeFileSync(join(dir, 'src', 'index.js'), PAGE.replace('NEW_WORKER', newWorker));
    writeFileSync(join(dir, 'src', 'worker.js'), WORKER);
}

const packageDir = fileURLToPath(new URL('.', import.meta.resolve('gradient-engine')));

// esbuild in a format: the module copied beside the bundles, as the guide
// says (esbuild keeps new URL(..., import.meta.url) as it is). An IIFE
// bundle is a classic script, its worker a classic worker.
async function esbuildSite(dir, format) {
    const site = join(dir, 'site');
    await esbuild.build({ entryPoints: [join(dir, 'src', 'index.js'), join(dir, 'src', 'worker.js')], bundle: true, format,
                          minify: true, outdir: site, logLevel: 'warning' });
    copyFileSync(join(packageDir, 'gradient_engine.wasm'), join(site, 'gradient_engine.wasm'));
    writeFileSync(join(site, 'index.html'),
                  html(format === 'esm' ? '<script type="module" src="index.js"></script>' : '<script src="index.js"></script>'));
    return site;
}

// webpack 5 with no configuration of the user's: src/index.js to dist/,
// the module and the worker emitted as webpack finds them. (Its command
// line takes both folders from where it runs; this, from the project.)
function webpackSite(dir) {
    const site = join(dir, 'dist');
    return new Promise((resolve, reject) => {
        webpack({ context: dir, mode: 'production', output: { path: site } }, (error, stats) => {
            if (error || stats.hasErrors() || stats.hasWarnings()) {
                reject(error ?? new Error(stats.toString({ all: false, errors: true, warnings: true })));
                return;
            }
            writeFileSync(join(site, 'index.html'), html('<script src="main.js"></script>'));
            resolve(site);
        });
    });
}

// Vite: its index.html names src/index.js; built to dist/ with no
// configuration of the user's.
async function viteSite(dir) {
    writeFileSync(join(dir, 'index.html'), html('<script type="module" src="/src/index.js"></script>'));
    await vite.build({ root: dir, configFile: false, logLevel: 'error' });
    return join(dir, 'dist');
}

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8' };

// The site's files on 127.0.0.1 under the policy, the module as wasmType
// says.
async function serveSite(site, wasmType) {
    const server = createServer((request, response) => {
        const path = new URL(request.url, 'http://127.0.0.1').pathname;
        const file = join(site, path === '/' ? 'index.html' : decodeURIComponent(path));
        if (relative(site, file).startsWith('..') || !existsSync(file) || !statSync(file).isFile()) {
            response.writeHead(404, { 'Content-Security-Policy': POLICY }).end();
            return;
        }
        const type = extname(file) === '.wasm' ? wasmType : TYPES[extname(file)];
        response.writeHead(200, { 'Content-Type': type, 'Content-Security-Policy': POLICY, 'Cache-Control': 'no-store' });
        response.end(readFileSync(file));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return {
        origin: `http://127.0.0.1:${server.address().port}`,
        close: async () => {
            server.closeAllConnections();
            await new Promise((resolve) => server.close(resolve));
        },
    };
}

// Vite's own server of the built site, as `vite preview` serves it.
async function previewSite(dir) {
    const server = await vite.preview({ root: dir, configFile: false, logLevel: 'error',
                                        preview: { host: '127.0.0.1', port: 0, headers: { 'Content-Security-Policy': POLICY } } });
    return { origin: `http://127.0.0.1:${server.httpServer.address().port}`, close: () => server.close() };
}

// The toolchains: how each builds the project into a site, how a page of
// it makes its worker, and who serves the site (with what type for the
// module).
const TOOLCHAINS = [
    { name: 'esbuild, ESM', newWorker: MODULE_WORKER, build: (dir) => esbuildSite(dir, 'esm'),
      serves: [(site) => serveSite(site, 'application/wasm'), (site) => serveSite(site, 'application/octet-stream')] },
    { name: 'esbuild, IIFE', newWorker: "new Worker('worker.js')", build: (dir) => esbuildSite(dir, 'iife'),
      serves: [(site) => serveSite(site, 'application/wasm')] },
    { name: 'webpack 5', newWorker: MODULE_WORKER, build: webpackSite, serves: [(site) => serveSite(site, 'application/wasm')] },
    { name: 'Vite, build and preview', newWorker: MODULE_WORKER, build: viteSite, serves: [(site) => previewSite(join(site, '..'))] },
];

function sha256(data) {
    return createHash('sha256').update(data).digest('hex');
}

// Every file under dir, with its path from dir.
function filesUnder(dir) {
    return readdirSync(dir, { recursive: true }).filter((name) => statSync(join(dir, name)).isFile());
}

let work;
let browser;
let expected;

before(async () => {
    work = mkdtempSync(join(process.cwd(), 'bundle-'));
    expected = sha256((await load()).render(SCENE, REGION).data);
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, timeout: WAIT_MS,
                                      args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
                                             '--disable-component-update', '--no-first-run'] });
});

after(async () => {
    await browser?.close();
    rmSync(work, { recursive: true, force: true });
});

for (const { name, newWorker, build, serves } of TOOLCHAINS) {
    test(`${name}: the page and its workers render the package's pixels under a strict policy, with no console message`, async () => {
        const dir = join(work, name.replace(/\W+/g, '-'));
        writeProject(dir, newWorker);
        const site = await build(dir);
        const files = filesUnder(site);
        const modules = files.filter((file) => file.endsWith('.wasm'));
        assert.equal(modules.length, 1, `one module in ${files}`);
        assert.ok(readFileSync(join(site, modules[0])).equals(readFileSync(join(packageDir, 'gradient_engine.wasm'))));
        for (const file of files.filter((file) => file.endsWith('.js'))) {
            const text = readFileSync(join(site, file), 'utf8');
            assert.ok(!text.includes(work) && !text.includes('file://'), `${file} names a path of this machine`);
        }
        for (const serve of serves) {
            const { origin, close } = await serve(site);
            const context = await browser.newContext();
            const page = await context.newPage();
            const problems = [];
            const asked = [];
            page.on('console', (message) => problems.push(`console ${message.type()}: ${message.text()}`));
            page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
            context.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
            context.on('request', (request) => asked.push(new URL(request.url()).pathname));
            page.on('worker', (worker) => worker.on('console', (message) => problems.push(`worker console ${message.type()}: ${message.text()}`)));
            // The browser's own request: a page without an icon.
            await context.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
            try {
                // Done when the page says so, or at its first error.
                const failed = new Promise((resolve, reject) => page.on('pageerror', reject));
                failed.catch(() => {});
                await page.goto(`${origin}/`, { timeout: WAIT_MS });
                await Promise.race([page.waitForFunction(() => document.title.startsWith('{'), null, { timeout: WAIT_MS }), failed]);
                const result = JSON.parse(await page.title());
                assert.deepEqual(problems, []);
                assert.deepEqual(result, { page: expected, canvas: expected, given: expected, own: expected, same: true });
                // The page's load and the worker that loads it itself.
                assert.equal(asked.filter((path) => path.endsWith('.wasm')).length, 2, asked.join(' '));
            } finally {
                await context.close();
                await close();
            }
        }
    });
}

test('an IIFE bundle where no address can be worked out loads, names what to give, and takes the module given', async () => {
    // No import.meta, no page and no worker: a vm context of the bare language.
    const { outputFiles: [bundle] } = await esbuild.build({
        stdin: { contents: "export { load } from 'gradient-engine';", resolveDir: process.cwd() }, bundle: true,
        format: 'iife', globalName: 'gradient', write: false, logLevel: 'error' });
    const context = vm.createContext({ TextEncoder, URL });
    vm.runInContext(bundle.text, context);
    await assert.rejects(context.gradient.load(), (error) => error.message === 'the address of gradient_engine.wasm cannot ' +
        'be worked out here (this script has no import.meta.url, and is no classic script of a page or a worker): give ' +
        'load({ module }) and compile() its address or its bytes');
    const engine = await context.gradient.load({ module: readFileSync(join(packageDir, 'gradient_engine.wasm')) });
    assert.equal(sha256(engine.render(SCENE, REGION).data), expected);
});
