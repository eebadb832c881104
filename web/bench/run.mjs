// The browser benchmark, in headless Chromium, medians of one run: the
// module's render and drag step against the native sse2 path's; in the
// editor, from a pointer event to the frame that shows its exact picture,
// against the input floor measured in the same run (the same moves with no
// button held: from the event to the next frame): a centre drag of the
// second example, of a 1920 x 1080 scene of 16 sources and of the same
// scene doubled at 3840 x 2160, a ring drag, the radius slider's drag and
// the colour picker's at 1920 x 1080; the distinct exact pictures a second
// under a continuous drag of 60 events a second; the first picture after
// an address is opened. The differences and ratios say more than the times
// on a shared machine. Run through web/bench/run (which builds what it
// needs).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { addressOf, pagePoint, settled, startEditor } from '../tests/browser/browser.mjs';
import { bigScene, doubled } from './scenes.mjs';

const [buildDir, nativeTime] = process.argv.slice(2);
const examples = JSON.parse(readFileSync(join(buildDir, 'examples.json'), 'utf8'));
const second = examples.find((e) => e.name === 'second_example').scene;
const hugeScene = doubled(bigScene);
const RUNS = 40;
const MOVES = 60;

const median = (values) => (values.length ? [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] : NaN);
const ms = (value) => `${value.toFixed(1)} ms`;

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
// drag step on a kept picture (set the source moved, resolve the box named).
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
        const kept = engine.keep(sources, { width, height });
        const moving = sources.findLastIndex((s) => s.kind === 1);
        const step = [];
        for (let i = 0; i < runs + 3; ++i) {
            const start = performance.now();
            const before = sources[moving];
            const after = { ...before, x: before.x + (i % 2 === 0 ? 10 : -10) };
            kept.resolve(kept.set(moving, after));
            sources[moving] = after;
            step.push(performance.now() - start);
        }
        kept.free();
        return { path: engine.simdPath, render: median(render.slice(3)), step: median(step.slice(3)) };
    }, { scene, width, height, runs: RUNS });
}

async function openEditor(editor, page, scene, width, height, workers = 0) {
    await page.goto('about:blank');
    const address = addressOf(editor.origin, scene, width, height);
    await page.goto(workers > 0 ? address.replace('/#', `/?workers=${workers}#`) : address);
    await settled(page);
    await page.evaluate(() => {
        performance.clearMeasures();
        // The floor: from a move with no button held to the next frame.
        document.getElementById('stage').addEventListener('pointermove', (event) => {
            if (event.buttons === 0) {
                requestAnimationFrame(() => performance.measure('floor', { start: event.timeStamp, end: performance.now() }));
            }
        });
    });
}

const measures = (page, name) => page.evaluate((name) => performance.getEntriesByName(name).map((e) => e.duration), name);

// Moves from a picture point, 60 times 16 ms apart, first with no button
// held (the floor), then dragging; the medians of both, and the pictures a
// second that the drag showed.
async function dragAgainstFloor(page, from, { reach = false } = {}) {
    const start = await pagePoint(page, from.x, from.y);
    const path = (step) => ({ x: start.x + 2 * step, y: start.y + (step % 10) });
    await page.mouse.move(start.x - 40, start.y - 40);
    for (let step = 1; step <= MOVES; ++step) {
        const at = path(step);
        await page.mouse.move(at.x - 40, at.y - 40);
        await page.waitForTimeout(16);
    }
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    const began = Date.now();
    for (let step = 1; step <= MOVES; ++step) {
        const at = path(step);
        await page.mouse.move(at.x + (reach ? 0 : 0), at.y);
        await page.waitForTimeout(16);
    }
    const seconds = (Date.now() - began) / 1000;
    await page.mouse.up();
    await settled(page);
    const shown = await measures(page, 'drag-step-shown');
    return { floor: median(await measures(page, 'floor')), step: median(shown), pictures: shown.length / seconds, events: MOVES / seconds };
}

async function centreDrag(editor, page, scene, width, height) {
    await openEditor(editor, page, scene, width, height);
    const sources = await page.evaluate(async (text) => (await (await import('/engine/index.js')).load()).parse(text), scene);
    const point = sources.findLast((s) => s.kind === 1);
    return { point, ...(await dragAgainstFloor(page, point)) };
}

async function ringDrag(editor, page, scene, width, height) {
    const { point } = await centreDrag(editor, page, scene, width, height);
    await openEditor(editor, page, scene, width, height);
    return dragAgainstFloor(page, { x: point.x - Math.abs(point.radius), y: point.y }, { reach: true });
}

// The radius slider dragged with the mouse, and the colour picker's value
// changed 60 times a second as its own dialog changes it.
async function panelSteps(editor, page, scene, width, height) {
    await openEditor(editor, page, scene, width, height);
    await page.locator('#sources li').last().locator('.choose').click();
    await page.locator('#sources li').nth(15).locator('.choose').click();
    const slider = await page.getByRole('slider', { name: 'Radius', exact: true }).boundingBox();
    await page.mouse.move(slider.x + slider.width * 0.1, slider.y + slider.height / 2);
    await page.mouse.down();
    for (let step = 1; step <= MOVES; ++step) {
        await page.mouse.move(slider.x + slider.width * (0.1 + step / 300), slider.y + slider.height / 2);
        await page.waitForTimeout(16);
    }
    await page.mouse.up();
    await settled(page);
    const radius = median(await measures(page, 'panel-step-shown'));
    await page.evaluate(() => performance.clearMeasures('panel-step-shown'));
    await page.evaluate(async (moves) => {
        const picker = document.querySelector('#source-panel input[type=color]');
        for (let step = 0; step < moves; ++step) {
            picker.value = `#${(40 + step).toString(16).padStart(2, '0')}80c0`;
            picker.dispatchEvent(new Event('input', { bubbles: true }));
            await new Promise((resolve) => setTimeout(resolve, 16));
        }
    }, MOVES);
    await settled(page);
    return { radius, colour: median(await measures(page, 'panel-step-shown')) };
}

async function firstPicture(editor, page, scene, width, height, times) {
    const found = [];
    for (let i = 0; i < times; ++i) {
        await page.goto('about:blank');
        await page.goto(addressOf(editor.origin, scene, width, height));
        await settled(page);
        found.push(Number(await page.evaluate(() => document.documentElement.dataset.firstPicture)));
    }
    return median(found);
}

const editor = await startEditor(buildDir);
try {
    const page = editor.context.pages()[0] ?? await editor.context.newPage();
    await page.goto(`${editor.origin}/`);
    await settled(page);
    const nativeSecond = native(second, 640, 480, 'sse2');
    const moduleSecond = await moduleTimes(page, second, 640, 480);
    const nativeBig = native(bigScene, 1920, 1080, 'sse2');
    const moduleBig = await moduleTimes(page, bigScene, 1920, 1080);
    const dragSecond = await centreDrag(editor, page, second, 640, 480);
    const dragBig = await centreDrag(editor, page, bigScene, 1920, 1080);
    const dragHuge = await centreDrag(editor, page, hugeScene, 3840, 2160);
    const ring = await ringDrag(editor, page, bigScene, 1920, 1080);
    const panel = await panelSteps(editor, page, bigScene, 1920, 1080);
    const firstHuge = await firstPicture(editor, page, hugeScene, 3840, 2160, 3);
    const firstSecond = await firstPicture(editor, page, second, 640, 480, 5);
    const cores = await page.evaluate(() => navigator.hardwareConcurrency);

    console.log(`module path ${moduleSecond.path}, ${Math.min(4, cores)} render workers`);
    console.log('| scene | native sse2 render | module render | × native | native drag step | module drag step |');
    console.log('|---|---|---|---|---|---|');
    console.log(`| second example, 640 × 480 | ${ms(nativeSecond.render)} | ${ms(moduleSecond.render)} | ${(moduleSecond.render / nativeSecond.render).toFixed(2)} | ${ms(nativeSecond.step)} | ${ms(moduleSecond.step)} |`);
    console.log(`| 1920 × 1080, 16 sources | ${ms(nativeBig.render)} | ${ms(moduleBig.render)} | ${(moduleBig.render / nativeBig.render).toFixed(2)} | ${ms(nativeBig.step)} | ${ms(moduleBig.step)} |`);
    console.log('');
    console.log('| in the editor, event to the frame that shows it | floor | median | above the floor | pictures a second (events a second) |');
    console.log('|---|---|---|---|---|');
    const line = (name, run) => console.log(`| ${name} | ${ms(run.floor)} | ${ms(run.step)} | ${ms(run.step - run.floor)} | ${run.pictures.toFixed(1)} (${run.events.toFixed(1)}) |`);
    line('centre drag, second example', dragSecond);
    line('centre drag, 1920 × 1080', dragBig);
    line('centre drag, 3840 × 2160', dragHuge);
    line('ring drag, 1920 × 1080', ring);
    console.log(`| radius slider, 1920 × 1080 | ${ms(dragBig.floor)} | ${ms(panel.radius)} | ${ms(panel.radius - dragBig.floor)} | |`);
    console.log(`| colour picker, 1920 × 1080 | ${ms(dragBig.floor)} | ${ms(panel.colour)} | ${ms(panel.colour - dragBig.floor)} | |`);
    console.log('');
    console.log(`first picture after the address is opened: 3840 × 2160 ${firstHuge} ms, second example ${firstSecond} ms (medians)`);
} finally {
    await editor.close();
}
