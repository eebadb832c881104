// The browser benchmark, in headless Chromium: the module's render and
// drag step against the native sse2 path's, medians of one run; then the
// editor measured from outside its code (stream.mjs: a sampler reading the
// canvas after every frame, the pointer events counted as they reach the
// page). A continuous drag, 60 moves a second for 3 s, of a source that
// reaches the whole picture of a random scene at 1920 x 1080 and 3840 x
// 2160: exact pictures a second, the longest time without a newer one,
// events a second reaching the page, the median from an event to the first
// frame showing its picture. Step by step (one input, then its exact picture
// waited for), from the input to the first frame showing that picture,
// above the floor (an input of the same kind that changes nothing, to the
// next frame): a centre drag at 640 x 480, 1920 x 1080 and 3840 x 2160, a
// ring drag, the radius slider, the colour picker and an arrow-key nudge at
// 1920 x 1080.
// Then the drag of a designer's scene (scenes.mjs: a ground and 4 to 8 soft
// point sources) grabbed for the first time since it was opened, the pointer
// resting on it a moment first as a hand does, on every processor and with
// the browser held to 3 (taskset): the fewest exact pictures a second, the
// longest first answer and the longest wait of the scenes drawn.
// Each figure is printed beside its target; the scenes are drawn at random,
// from the seed printed (GRADIENT_BENCH_SEED=N draws the same again). The
// continuous drags run again with the boxes made into bitmaps in the
// workers, against the bytes drawn with putImageData that the editor sends. Run
// through web/bench/run (which builds what it needs).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { addressOf, pagePoint, settled, startEditor } from '../tests/browser/browser.mjs';
import { bigScene, designerScene } from './scenes.mjs';
import { exactDigest, loadEngine, median, movedBy, moveSteadily, recordSince, startSampler, streamFigures, takeRecord } from './stream.mjs';

const [buildDir, nativeTime] = process.argv.slice(2);
const examples = JSON.parse(readFileSync(join(buildDir, 'examples.json'), 'utf8'));
const second = examples.find((e) => e.name === 'second_example').scene;
const RUNS = 40;
const MOVES = 180;
const STEPS = 15;
const seed = Number(process.env.GRADIENT_BENCH_SEED ?? Math.floor(Math.random() * 2 ** 31));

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
        // Into one buffer, as the native side renders.
        const into = new Uint8ClampedArray(width * height * 4);
        for (let i = 0; i < runs + 3; ++i) {
            const start = performance.now();
            engine.render(sources, { width, height, into });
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

// A random scene of twelve faint sources, which leave the sums below 255,
// and last a point source at the centre that reaches the whole picture, the
// one dragged: its reach is the picture's diagonal, so that its value falls
// by about a tenth a pixel and every move changes many pixels.
function streamScene(seedOf, width, height) {
    let state = seedOf >>> 0;
    const random = () => {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        return state / 2 ** 32;
    };
    const integer = (low, high) => low + Math.floor(random() * (high - low + 1));
    const kinds = ['SOURCE_POINT', 'SOURCE_POINT', 'SOURCE_HORIZONTAL', 'SOURCE_VERTICAL'];
    // Each fades to zero at its reach whatever its exponent (the scale tied
    // to the radius, as the editor's Softness ties them): with a scale of 1
    // an exponent above 1 takes thousands a pixel away inside the reach, and
    // a picture left black by it shows no drag at all.
    const lines = Array.from({ length: 12 }, () => {
        const kind = kinds[integer(0, 3)];
        const exponent = [1, 0.5, 1.5, 2][integer(0, 3)];
        const [x, y, red, green, blue, radius] = [integer(0, width), integer(0, height), integer(0, 6), integer(0, 6), integer(0, 6),
                                                  integer(width / 8, width)];
        const scale = Math.fround(radius ** (1 - exponent));
        return `source_list_add(&list, ${kind}, BLEND_ADD, ${scale.toPrecision(9)}f, ${exponent.toFixed(1)}f, ${x}, ${y}, ${red}, ` +
               `${green}, ${blue}, ${radius});`;
    });
    lines.push(`source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, ${width >> 1}, ${height >> 1}, 160, 120, 90, ` +
               `${Math.ceil(Math.hypot(width, height))});`);
    return lines.join('\n') + '\n';
}

async function openEditor(editor, page, scene, width, height, query = '') {
    await page.goto('about:blank');
    await page.goto(addressOf(editor.origin, scene, width, height).replace('/#', `/${query}#`));
    await settled(page);
    await startSampler(page);
}

const frames = () => new Promise((resolve) => setTimeout(resolve, 60));

// A continuous drag of the last source: MOVES moves at 60 a second, the
// pointer resting on it for hover ms first.
async function continuousDrag(editor, page, engine, width, height, query = '', { scene = streamScene(seed + width, width, height), hover = 0 } = {}) {
    const sources = engine.parse(scene);
    const index = sources.length - 1;
    await openEditor(editor, page, scene, width, height, query);
    const start = await pagePoint(page, sources[index].x, sources[index].y);
    const perPixel = (await page.locator('#picture').boundingBox()).width / width;
    const stride = Math.ceil(width / 960);
    await page.mouse.move(start.x, start.y);
    await page.waitForTimeout(hover);
    // Ctrl: no snapping, so that each step is the pointer's move.
    await page.keyboard.down('Control');
    await page.mouse.down();
    // Another source's handle or ring under the pointer would take the drag.
    const held = await page.evaluate(() => Number(document.getElementById('source-panel').dataset.index));
    if (held !== index) {
        throw new Error(`seed ${seed}: the drag at ${width} x ${height} took source ${held}, not ${index}`);
    }
    // Away from the start and never back, to a pixel's centre: the move in
    // picture pixels is whole, far from where rounding it could go either way.
    await moveSteadily(page, Array.from({ length: MOVES }, (_, k) => [start.x + perPixel * stride * (k + 3),
                                                                       start.y + perPixel * stride * Math.round(8 * Math.sin((k + 1) / 10))]));
    await page.mouse.up();
    await page.keyboard.up('Control');
    await settled(page);
    await frames();
    return streamFigures(await takeRecord(page), (down, at) => {
        const scene = [...sources];
        scene[index] = { ...sources[index], ...movedBy(sources[index].x, sources[index].y, down, at) };
        return exactDigest(engine, scene, width, height);
    });
}

const counts = (page) => page.evaluate(() => [window.streamRecord.frames.length, window.streamRecord.inputs.length]);
// An input reaches the page at its next frame, after it was sent.
const reached = (page, inputsAt) => page.waitForFunction((count) => window.streamRecord.inputs.length > count, inputsAt);

// Sends one input, waits until the page has it (and, with settle, until the
// picture settles), and gives the frames and inputs recorded since.
async function afterInput(page, input, step, { settle = false } = {}) {
    const [framesAt, inputsAt] = await counts(page);
    await input(step);
    await reached(page, inputsAt);
    if (settle) {
        await settled(page);
    }
    await frames();
    return recordSince(page, framesAt, inputsAt);
}

// One input at a time, each waited for: from the input to the first frame
// showing the picture it settles to.
async function stepByStep(page, input) {
    const latencies = [];
    for (let step = 1; step <= STEPS; ++step) {
        const { frames: seen, inputs } = await afterInput(page, input, step, { settle: true });
        const at = inputs.at(-1);
        const final = seen.at(-1)[1];
        const before = seen.filter(([time]) => time < at).at(-1)?.[1];
        const shown = seen.find(([time, digest]) => time >= at && digest === final);
        if (shown && before !== final) {
            latencies.push(shown[0] - at);
        }
    }
    return { step: median(latencies), count: latencies.length };
}

// The floor: from an input that changes nothing to the next frame.
async function floorOf(page, input) {
    const floors = [];
    for (let step = 1; step <= STEPS; ++step) {
        const { frames: seen, inputs } = await afterInput(page, input, step);
        const next = seen.find(([time]) => time >= inputs.at(-1));
        if (next) {
            floors.push(next[0] - inputs.at(-1));
        }
    }
    return median(floors);
}

// The last source dragged by its centre (or its ring) in single moves.
async function dragSteps(editor, page, engine, width, height, { ring = false } = {}) {
    const scene = streamScene(seed + 7 * width, width, height);
    const sources = engine.parse(scene);
    const source = sources.at(-1);
    await openEditor(editor, page, scene, width, height);
    const grab = ring ? { x: source.x - Math.min(source.radius, source.x), y: source.y } : source;
    if (ring) {
        // A ring inside the picture, to grab.
        await page.locator('#sources li').last().locator('.choose').click();
        await page.getByRole('slider', { name: 'Radius', exact: true }).evaluate((slider, value) => {
            slider.value = String(value);
            slider.dispatchEvent(new Event('input', { bubbles: true }));
            slider.dispatchEvent(new Event('change', { bubbles: true }));
        }, Math.floor(Math.min(width, height) / 3));
        await settled(page);
        grab.x = source.x - Math.floor(Math.min(width, height) / 3);
    }
    const start = await pagePoint(page, grab.x, grab.y);
    let held = false;
    const result = await stepByStep(page, async (step) => {
        if (!held) {
            await page.mouse.move(start.x, start.y);
            await page.mouse.down();
            held = true;
        }
        await page.mouse.move(start.x + 3 * step, start.y + (step % 2));
    });
    await page.mouse.up();
    await settled(page);
    return { ...result, floor: await floorOf(page, (step) => page.mouse.move(start.x - 50 - step, start.y - 50)) };
}

async function panelSteps(editor, page, engine, width, height) {
    const scene = streamScene(seed + 3, width, height);
    await openEditor(editor, page, scene, width, height);
    await page.locator('#sources li').last().locator('.choose').click();
    const slider = await page.getByRole('slider', { name: 'Radius', exact: true }).boundingBox();
    let held = false;
    const radius = await stepByStep(page, async (step) => {
        if (!held) {
            await page.mouse.move(slider.x + slider.width * 0.3, slider.y + slider.height / 2);
            await page.mouse.down();
            held = true;
        }
        await page.mouse.move(slider.x + slider.width * (0.3 + step / 100), slider.y + slider.height / 2);
    });
    await page.mouse.up();
    await settled(page);
    const colour = await stepByStep(page, (step) => page.evaluate((step) => {
        const picker = document.querySelector('#source-panel input[type=color]');
        picker.value = `#${(40 + 5 * step).toString(16).padStart(2, '0')}80c0`;
        picker.dispatchEvent(new Event('input', { bubbles: true }));
    }, step));
    // Each input's floor is an input of its own kind that changes nothing:
    // an event dispatched in the page for the picker, a key for the nudge
    // (keys are dispatched as they come, pointer moves with the next frame).
    const colourFloor = await floorOf(page, () => page.evaluate(() => document.body.dispatchEvent(new Event('input', { bubbles: true }))));
    await page.locator('#stage').focus();
    const nudge = await stepByStep(page, () => page.keyboard.press('ArrowRight'));
    const keyFloor = await floorOf(page, () => page.keyboard.press('Shift'));
    return { radius, colour, nudge, colourFloor, keyFloor };
}

// The random numbers of the designers' scenes, from the seed.
function designerRandom(seedOf) {
    let state = seedOf >>> 0;
    return () => {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        return state / 2 ** 32;
    };
}
const DESIGNER_SCENES = 3;
const HOVER_MS = 150;

// The worst of DESIGNER_SCENES designers' scenes at a size, dragged in a
// browser held to cpus (null: all).
async function designerDrags(engine, cpus) {
    const held = await startEditor(buildDir, { cpus });
    try {
        const page = held.context.pages()[0] ?? await held.context.newPage();
        const worst = {};
        for (const [width, height] of [[1920, 1080], [3840, 2160]]) {
            const runs = [];
            for (let k = 0; k < DESIGNER_SCENES; ++k) {
                const scene = designerScene(designerRandom(seed + 101 * k + width), width, height);
                runs.push(await continuousDrag(held, page, engine, width, height, '', { scene, hover: HOVER_MS }));
            }
            worst[width] = {
                exactPerSecond: Math.min(...runs.map((run) => run.exactPerSecond)),
                firstGrab: Math.max(...runs.map((run) => run.firstGrab)),
                longestGap: Math.max(...runs.map((run) => run.longestGap)),
            };
        }
        worst.workers = await page.evaluate(() => document.body.dataset.renderWorkers);
        return worst;
    } finally {
        await held.close();
    }
}

// The designers' drags beside their targets, [exact a second, first grab,
// longest wait] at 1080p and 4K.
function designerTable(all, three) {
    const rows = [
        ['every processor', all, [[55, 50, 50], [45, 100, 66]]],
        ['held to 3 processors', three, [[45, 50, 66], [30, 100, 100]]],
    ];
    console.log('| designers\' scenes, first grab since opening | 1920 × 1080 | target | 3840 × 2160 | target |');
    console.log('|---|---|---|---|---|');
    for (const [name, run, [big, huge]] of rows) {
        console.log(`| ${name} (${run.workers} render workers): exact pictures a second | ${run[1920].exactPerSecond.toFixed(1)} | ≥ ${big[0]} | ` +
                    `${run[3840].exactPerSecond.toFixed(1)} | ≥ ${huge[0]} |`);
        console.log(`| ${name}: first grab to its picture | ${ms(run[1920].firstGrab)} | ≤ ${big[1]} ms | ${ms(run[3840].firstGrab)} | ≤ ${huge[1]} ms |`);
        console.log(`| ${name}: longest without a newer exact picture | ${ms(run[1920].longestGap)} | ≤ ${big[2]} ms | ` +
                    `${ms(run[3840].longestGap)} | ≤ ${huge[2]} ms |`);
    }
}

if (process.env.GRADIENT_BENCH_ONLY === 'designers') {
    const engine = await loadEngine(buildDir);
    const all = await designerDrags(engine, null);
    const three = await designerDrags(engine, '0-2');
    console.log(`seed ${seed}; ${DESIGNER_SCENES} scenes a size, the pointer resting ${HOVER_MS} ms on the source before the grab`);
    designerTable(all, three);
    process.exit(0);
}

const editor = await startEditor(buildDir);
try {
    const page = editor.context.pages()[0] ?? await editor.context.newPage();
    await page.goto(`${editor.origin}/`);
    await settled(page);
    const engine = await loadEngine(buildDir);
    const nativeSecond = native(second, 640, 480, 'sse2');
    const moduleSecond = await moduleTimes(page, second, 640, 480);
    const nativeBig = native(bigScene, 1920, 1080, 'sse2');
    const moduleBig = await moduleTimes(page, bigScene, 1920, 1080);
    const streamBig = await continuousDrag(editor, page, engine, 1920, 1080);
    const streamHuge = await continuousDrag(editor, page, engine, 3840, 2160);
    const bitmapsBig = await continuousDrag(editor, page, engine, 1920, 1080, '?pixels=bitmap');
    const bitmapsHuge = await continuousDrag(editor, page, engine, 3840, 2160, '?pixels=bitmap');
    const small = await dragSteps(editor, page, engine, 640, 480);
    const big = await dragSteps(editor, page, engine, 1920, 1080);
    const huge = await dragSteps(editor, page, engine, 3840, 2160);
    const ring = await dragSteps(editor, page, engine, 1920, 1080, { ring: true });
    const panel = await panelSteps(editor, page, engine, 1920, 1080);
    const workers = await page.evaluate(() => document.body.dataset.renderWorkers);

    console.log(`seed ${seed}; module path ${moduleSecond.path}, ${workers} render workers`);
    console.log('| scene | native sse2 render | module render | × native | native drag step | module drag step |');
    console.log('|---|---|---|---|---|---|');
    console.log(`| second example, 640 × 480 | ${ms(nativeSecond.render)} | ${ms(moduleSecond.render)} | ${(moduleSecond.render / nativeSecond.render).toFixed(2)} | ${ms(nativeSecond.step)} | ${ms(moduleSecond.step)} |`);
    console.log(`| 1920 × 1080, 16 sources | ${ms(nativeBig.render)} | ${ms(moduleBig.render)} | ${(moduleBig.render / nativeBig.render).toFixed(2)} | ${ms(nativeBig.step)} | ${ms(moduleBig.step)} |`);
    console.log('');
    console.log('| continuous drag, 60 moves a second | 1920 × 1080 | target | 3840 × 2160 | target |');
    console.log('|---|---|---|---|---|');
    console.log(`| exact pictures a second | ${streamBig.exactPerSecond.toFixed(1)} | ≥ 50 | ${streamHuge.exactPerSecond.toFixed(1)} | ≥ 30 |`);
    console.log(`| longest without a newer exact picture | ${ms(streamBig.longestGap)} | ≤ 50 ms | ${ms(streamHuge.longestGap)} | ≤ 100 ms |`);
    console.log(`| pointer events reaching the page a second | ${streamBig.eventsPerSecond.toFixed(1)} | ≥ 55 | ${streamHuge.eventsPerSecond.toFixed(1)} | ≥ 55 |`);
    console.log(`| event to the first frame of its picture, median | ${ms(streamBig.medianLatency)} | ≤ 33 ms | ${ms(streamHuge.medianLatency)} | ≤ 50 ms |`);
    console.log(`| events answered by an exact picture | ${streamBig.answered} of ${streamBig.moves} | all | ${streamHuge.answered} of ${streamHuge.moves} | all |`);
    console.log(`| the same with boxes as bitmaps made in the workers: exact pictures a second | ${bitmapsBig.exactPerSecond.toFixed(1)} | | ` +
                `${bitmapsHuge.exactPerSecond.toFixed(1)} | |`);
    console.log(`| the same with boxes as bitmaps: median event to its picture | ${ms(bitmapsBig.medianLatency)} | | ${ms(bitmapsHuge.medianLatency)} | |`);
    console.log('');
    console.log('| step by step, input to the frame of its picture | floor | median | above the floor | target |');
    console.log('|---|---|---|---|---|');
    const line = (name, run, floor, target) => console.log(`| ${name} | ${ms(floor)} | ${ms(run.step)} | ${ms(run.step - floor)} | +${target} ms |`);
    line('centre drag, 640 × 480', small, small.floor, 4);
    line('centre drag, 1920 × 1080', big, big.floor, 10);
    line('centre drag, 3840 × 2160', huge, huge.floor, 25);
    line('ring drag, 1920 × 1080', ring, ring.floor, 20);
    line('radius slider, 1920 × 1080', panel.radius, big.floor, 20);
    line('colour picker, 1920 × 1080', panel.colour, panel.colourFloor, 20);
    line('arrow-key nudge, 1920 × 1080', panel.nudge, panel.keyFloor, 10);
} finally {
    await editor.close();
}
const engine = await loadEngine(buildDir);
const all = await designerDrags(engine, null);
const three = await designerDrags(engine, '0-2');
console.log('');
console.log(`${DESIGNER_SCENES} scenes a size, the pointer resting ${HOVER_MS} ms on the source before the grab`);
designerTable(all, three);
