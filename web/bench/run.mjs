// The browser benchmark, in headless Chromium: the module's render of the
// second example against the native sse2 path's in the same run, a drag
// step on the editor's canvas (from the pointer event to the new picture)
// for the second example and for a 1920 x 1080 scene of 16 sources, and the
// editor's first picture after its address is opened. Medians of one run;
// the ratios say more than the times on a shared machine.
// Run through web/bench/run (which builds what it needs).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { addressOf, pagePoint, settled, startEditor } from '../tests/browser/browser.mjs';

const [buildDir, nativeTime] = process.argv.slice(2);
const examples = JSON.parse(readFileSync(join(buildDir, 'examples.json'), 'utf8'));
const second = examples.find((e) => e.name === 'second_example').scene;
const RUNS = 40;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(2)} ms`;

function native(scene, width, height, path) {
    const folder = mkdtempSync(join(tmpdir(), 'gradient-bench-'));
    try {
        writeFileSync(join(folder, 'scene.scene'), scene);
        const run = spawnSync(nativeTime, [join(folder, 'scene.scene'), String(width), String(height), String(RUNS)],
                              { encoding: 'utf8', env: { ...process.env, GRADIENT_SIMD: path }, timeout: 300000 });
        if (run.status !== 0) {
            throw new Error(`native_time failed: ${run.stderr}`);
        }
        const [name, render, step] = run.stdout.trim().split(' ');
        return { path: name, render: Number(render), step: Number(step) };
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}

// The module's medians inside the page: render() of the whole picture, and a
// drag step on kept sums (take one source away, add it moved, resolve).
async function moduleTimes(page, scene, width, height) {
    return page.evaluate(async ({ scene, width, height, runs }) => {
        const { load } = await import('/engine/index.js');
        const engine = await load();
        const sources = engine.parse(scene);
        const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
        const render = [];
        for (let i = 0; i < runs + 3; ++i) {
            const start = performance.now();
            engine.render(sources, { width, height });
            render.push(performance.now() - start);
        }
        const sums = engine.createSums({ width, height });
        sums.add(sources);
        const moving = sources.findLastIndex((s) => s.kind === 1);
        const step = [];
        for (let i = 0; i < runs + 3; ++i) {
            const start = performance.now();
            const before = sources[moving];
            const after = { ...before, x: before.x + (i % 2 === 0 ? 10 : -10) };
            sums.add([before], -1);
            sums.add([after], 1);
            sources[moving] = after;
            sums.resolveChanged();
            step.push(performance.now() - start);
        }
        sums.free();
        return { path: engine.simdPath, render: median(render.slice(3)), step: median(step.slice(3)) };
    }, { scene, width, height, runs: RUNS });
}

// Drags the newest point source of the scene on the editor's canvas and
// gives the median time from a pointer event to its picture on the canvas.
async function dragSteps(editor, page, scene, width, height, workers = 0) {
    await page.goto('about:blank');
    const address = addressOf(editor.origin, scene, width, height);
    await page.goto(workers > 0 ? address.replace('/#', `/?workers=${workers}#`) : address);
    await settled(page);
    const sources = await page.evaluate(async (text) => (await (await import('/engine/index.js')).load()).parse(text), scene);
    const point = sources.findLast((s) => s.kind === 1);
    await page.evaluate(() => performance.clearMeasures('drag-step'));
    const start = await pagePoint(page, point.x, point.y);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    for (let step = 1; step <= 60; ++step) {
        await page.mouse.move(start.x + 2 * step, start.y + (step % 10));
        await page.waitForTimeout(16);
    }
    await page.mouse.up();
    await settled(page);
    const steps = await page.evaluate(() => performance.getEntriesByName('drag-step').map((e) => e.duration));
    return { median: median(steps), pictures: steps.length };
}

async function firstPictures(editor, page) {
    const times = [];
    for (let i = 0; i < 7; ++i) {
        await page.goto('about:blank');
        await page.goto(addressOf(editor.origin, second, 640, 480));
        await settled(page);
        times.push(Number(await page.evaluate(() => document.documentElement.dataset.firstPicture)));
    }
    return median(times);
}

// 16 sources of every kind at 1920 x 1080, exponents that need pow among them;
// the last point source is the one dragged.
const big = [
    'SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 20, 0, 40, 40, 60, 0',
    'SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 300, 200, 60, 40, 250',
    'SOURCE_HORIZONTAL, BLEND_SUBTRACT, 1.0f, 2.0f, 0, 900, 80, 80, 0, 200',
    'SOURCE_VERTICAL, BLEND_ADD, 1.0f, 1.0f, 500, 0, 0, 120, 200, 300',
    'SOURCE_VERTICAL, BLEND_ADD, 0.5f, 1.5f, 1500, 0, 120, 0, 160, 260',
    ...Array.from({ length: 11 }, (_, i) => `SOURCE_POINT, ${i % 3 === 2 ? 'BLEND_SUBTRACT' : 'BLEND_ADD'}, 1.0f, ${['1.0f', '1.5f', '0.5f', '2.0f'][i % 4]}, ` +
        `${160 + 150 * i}, ${200 + 60 * i}, ${(70 * i) % 256}, ${(130 + 40 * i) % 256}, ${(220 - 20 * i + 256) % 256}, ${300 + 25 * i}`),
].map((args) => `source_list_add(&list, ${args});`).join('\n') + '\n';
const editor = await startEditor(buildDir);
try {
    const page = editor.context.pages()[0] ?? await editor.context.newPage();
    await page.goto(`${editor.origin}/`);
    await settled(page);
    const cold = Number(await page.evaluate(() => document.documentElement.dataset.firstPicture));
    const nativeSecond = native(second, 640, 480, 'sse2');
    const moduleSecond = await moduleTimes(page, second, 640, 480);
    const nativeBig = native(big, 1920, 1080, 'sse2');
    const moduleBig = await moduleTimes(page, big, 1920, 1080);
    const dragSecond = await dragSteps(editor, page, second, 640, 480);
    const dragBig = await dragSteps(editor, page, big, 1920, 1080);
    const dragSecondOne = await dragSteps(editor, page, second, 640, 480, 1);
    const dragBigOne = await dragSteps(editor, page, big, 1920, 1080, 1);
    const cores = await page.evaluate(() => navigator.hardwareConcurrency);
    const first = await firstPictures(editor, page);

    console.log('| scene | native sse2 render | module render | × native | native drag step | module drag step | editor drag step, event to canvas (pictures) |');
    console.log('|---|---|---|---|---|---|---|');
    console.log(`| second example, 640 × 480 | ${ms(nativeSecond.render)} | ${ms(moduleSecond.render)} | ${(moduleSecond.render / nativeSecond.render).toFixed(2)} | ${ms(nativeSecond.step)} | ${ms(moduleSecond.step)} | ${ms(dragSecond.median)} (${dragSecond.pictures}) |`);
    console.log(`| 1920 × 1080, 16 sources | ${ms(nativeBig.render)} | ${ms(moduleBig.render)} | ${(moduleBig.render / nativeBig.render).toFixed(2)} | ${ms(nativeBig.step)} | ${ms(moduleBig.step)} | ${ms(dragBig.median)} (${dragBig.pictures}) |`);
    console.log(`editor drag steps on one worker instead of ${Math.min(4, cores)}: second example ${ms(dragSecondOne.median)} (${dragSecondOne.pictures}), 1920 × 1080 ${ms(dragBigOne.median)} (${dragBigOne.pictures})`);
    console.log(`first picture after the address is opened: ${cold} ms in a browser just started, median ${first} ms of seven more loads (module path ${moduleSecond.path})`);
} finally {
    await editor.close();
}
