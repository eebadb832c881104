// The page under hostile use, a test for each class of fault: no scene lost,
// no freeze, a file that cannot be read, a render in progress superseded, no
// picture of two scenes, plain words for what is refused (a file's bytes
// read as gradient_render reads them), and the small faults of layout and of
// numbers written.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { nativeRender } from '../support/native.mjs';
import { decodePng, firstDifference } from '../support/png.mjs';
import { randomScene } from '../support/random_scenes.mjs';
import { addressOf, canvasPicture, startEditor } from './browser.mjs';
import {
    assertCanvasIs, buildDir, calls, example, native, open, pagePoint, sceneText, selectSource, session, settled, status, WAIT_MS,
} from './session.mjs';

const page = () => session.page;
const kept = () => page().evaluate(() => JSON.parse(localStorage.getItem('gradient-editor-scene')));
const addressScene = () => page().evaluate(() => new URLSearchParams(location.hash.slice(1)).get('scene'));
const paste = (text) => page().evaluate((text) => {
    const box = document.getElementById('scene');
    box.value = text;
    box.dispatchEvent(new Event('input'));
}, text);
const errorLine = () => page().locator('#scene-error').textContent();
const nativeError = (content) => nativeRender(content, { width: 4, height: 4 }).stderr.trim();

test('no scene is lost: not to the address\'s length, a text that does not parse, the ends of a type, a change by hand', async () => {
    // Too long for the address: kept in local storage, said, back after a reload.
    const lines = Array.from({ length: 19000 }, (_, i) =>
        `source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, ${i % 100}, ${i % 80}, 1, 2, 3, 9);`);
    const long = lines.join('\n') + '\n';
    await open('', 100, 80);
    await paste(long);
    await page().waitForFunction(() => document.getElementById('status').textContent.includes('too long for the address'));
    await settled(page());
    assert.equal((await kept()).scene, long);
    await page().reload();
    await settled(page());
    assert.equal(await sceneText(), long);
    await assertCanvasIs(long, 100, 80);

    // A text that does not parse, from the address or from local storage,
    // is shown with its error and kept there until it is changed.
    const bad = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 5, 5, 255, 0, 0, 9';
    await open(bad, 50, 40);
    assert.equal(await sceneText(), bad);
    assert.equal(await errorLine() + '\n', nativeRender(bad, { width: 4, height: 4 }).stderr);
    await page().waitForTimeout(400);
    assert.equal(await addressScene(), bad);
    await page().reload();
    await settled(page());
    assert.equal(await sceneText(), bad);
    assert.equal(await addressScene(), bad);
    for (const value of [JSON.stringify({ size: '50x40', scene: bad }), '{"scene": "source_list_add(&list, 1, 0,']) {
        await page().evaluate((value) => localStorage.setItem('gradient-editor-scene', value), value);
        await page().goto('about:blank');
        await page().goto(`${session.editor.origin}/`);
        await settled(page());
        const shown = await sceneText();
        assert.equal(shown, value.startsWith('{"size"') ? bad : value);
        assert.notEqual(await errorLine(), '');
        await page().waitForTimeout(400);
        assert.equal(await page().evaluate(() => localStorage.getItem('gradient-editor-scene')),
                     JSON.stringify({ size: '50x40', scene: shown }).replace(/"size":"50x40"/, value.startsWith('{"size"') ? '"size":"50x40"' : '"size":"640x480"'));
    }

    // Arrow keys at the end of int32 keep the field inside it.
    const edge = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 2147483647, -2147483648, 255, 0, 0, 9);\n';
    await open(edge, 40, 30);
    await selectSource(0);
    await page().keyboard.press('ArrowRight');
    await page().keyboard.press('Shift+ArrowUp');
    await settled(page());
    assert.equal(await sceneText(), edge);
    assert.match(await status(), /end of its range/);

    // A line being typed that does not parse yet, then a source added by
    // hand: undo brings the line back; Save says that it does not parse.
    const good = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 5, 5, 255, 0, 0, 9);\n';
    await open(good, 40, 30);
    const typed = good + 'source_list_add(&list, SOURCE_POI';
    await page().locator('#scene').fill(typed);
    await page().waitForFunction(() => document.getElementById('scene-error').textContent !== '');
    const [download] = await Promise.all([page().waitForEvent('download'), page().locator('#save').click()]);
    assert.equal(readFileSync(await download.path(), 'utf8'), typed);
    assert.match(await status(), /does not parse/);
    await page().getByRole('button', { name: 'Point', exact: true }).click();
    await settled(page());
    assert.equal(calls(await sceneText()).length, 2);
    await page().locator('#undo').click();
    await settled(page());
    assert.equal(await sceneText(), typed);
    assert.notEqual(await errorLine(), '');
    // A line typed that parses, and a source added before the pause after
    // typing: both stay.
    const more = good + 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 9, 9, 0, 255, 0, 9);\n';
    await page().locator('#scene').fill(more);
    await page().getByRole('button', { name: 'Horizontal', exact: true }).click();
    await settled(page());
    const written = calls(await sceneText());
    assert.equal(written.length, 3);
    assert.match(written[1], /, 9, 9, 0, 255, 0, 9\);/);
    assert.match(written[2], /SOURCE_HORIZONTAL/);
});

test('no freeze: a file of 50 MB that is no scene is named with its error while the page answers', async () => {
    const second = example('second_example');
    await open(second.scene, second.width, second.height);
    const bytes = Buffer.alloc(50 * 1024 * 1024, 0);
    Buffer.from('\x89PNG\r\n\x1a\n', 'latin1').copy(bytes);
    const folder = mkdtempSync(join(tmpdir(), 'gradient-huge-'));
    try {
        writeFileSync(join(folder, 'huge.png'), bytes);
        await page().locator('#open').setInputFiles(join(folder, 'huge.png'));
        // The page reads the file when it gets to it: it stays until the
        // page has said what it is.
        await page().waitForFunction(() => /huge\.png (is not a scene|could not be read)/.test(document.getElementById('status').textContent),
                                     null, { timeout: WAIT_MS });
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
    assert.match(await status(), /huge\.png is not a scene \(1:1: unexpected byte 0x89/);
    // The page answers, and the scene on show stays.
    assert.equal(await page().evaluate(() => 1 + 1), 2);
    assert.equal(await sceneText(), second.scene);
    await settled(page());
    await assertCanvasIs(second.scene, second.width, second.height);
});

test('a file gone before it is read is said so, and the scene on show stays', async () => {
    const second = example('second_example');
    await open(second.scene, second.width, second.height);
    const folder = mkdtempSync(join(tmpdir(), 'gradient-gone-'));
    try {
        writeFileSync(join(folder, 'gone.scene'), 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 5, 5, 255, 0, 0, 9);\n');
        // The page's own handler is kept from the choice until the file is gone.
        await page().evaluate(() => window.addEventListener('change', (event) => event.stopImmediatePropagation(), { capture: true, once: true }));
        await page().locator('#open').setInputFiles(join(folder, 'gone.scene'));
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
    await page().evaluate(() => document.getElementById('open').dispatchEvent(new Event('change')));
    await page().waitForFunction(() => !document.getElementById('status').textContent.startsWith('Reading'), null, { timeout: WAIT_MS });
    assert.match(await status(), /^gone\.scene could not be read: .+; the scene on show stays$/);
    assert.equal(await sceneText(), second.scene);
    await settled(page());
    await assertCanvasIs(second.scene, second.width, second.height);
});

test('a new scene replaces a render in progress at once', async () => {
    // 4096 x 4096 of 200 wide sources takes the workers a minute and more.
    const heavy = Array.from({ length: 200 }, (_, i) =>
        `source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, ${(i * 97) % 4096}, ${(i * 61) % 4096}, 1, 1, 1, 6000);`).join('\n') + '\n';
    await open(heavy, 4096, 4096, { wait: false });
    await page().waitForFunction(() => document.body.dataset.idle === 'false' && document.getElementById('scene').value !== '');
    const second = example('second_example');
    await page().selectOption('#examples', second.name);
    await settled(page());
    await assertCanvasIs(second.scene, second.width, second.height);
});

test('a new scene replaces a render in progress at once with the browser held to two processors that another process keeps busy', async () => {
    // The fault: under load the heavy step had gone to the workers before
    // the new scene came, which was then sent behind it and waited for it.
    const heavy = Array.from({ length: 200 }, (_, i) =>
        `source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, ${(i * 97) % 4096}, ${(i * 61) % 4096}, 1, 1, 1, 6000);`).join('\n') + '\n';
    const light = example('second_example');
    const last = availableParallelism() - 1;
    const cpus = `${Math.max(0, last - 1)},${last}`;
    const editor = await startEditor(buildDir, { cpus });
    const spinners = [...new Set(cpus.split(','))].map((cpu) =>
        spawn('taskset', ['-c', cpu, process.execPath, '-e', 'for (;;) {}'], { stdio: 'ignore' }));
    try {
        const held = editor.context.pages()[0] ?? await editor.context.newPage();
        held.setDefaultTimeout(WAIT_MS);
        const address = (text, width, height) => addressOf(editor.origin, text, width, height);
        // The time the light scene takes here with nothing in its way: a
        // page of its own, its workers started.
        let since = performance.now();
        await held.goto(address(light.scene, light.width, light.height));
        await settled(held);
        const alone = performance.now() - since;
        await held.goto('about:blank');
        await held.goto(address(heavy, 4096, 4096));
        await held.waitForFunction(() => document.body.dataset.idle === 'false' && document.getElementById('scene').value !== '');
        // Let the heavy step reach the workers, then open the light scene.
        await held.waitForTimeout(500);
        since = performance.now();
        await held.evaluate((hash) => { location.hash = hash; }, new URL(address(light.scene, light.width, light.height)).hash);
        await settled(held);
        const overHeavy = performance.now() - since;
        // Wide: the heavy picture itself takes a minute and more here.
        assert.ok(overHeavy < 3 * alone + 1000, `the light scene took ${overHeavy.toFixed(0)} ms over the heavy render, ` +
                  `${alone.toFixed(0)} ms alone`);
        assert.equal(firstDifference(await canvasPicture(held), native(light.scene, light.width, light.height)), null);
    } finally {
        for (const spinner of spinners) {
            spinner.kill();
        }
        await editor.close();
    }
});

// A digest of a picture's RGBA bytes, the same on the page and here.
function digest(data) {
    const words = new Uint32Array(data.buffer, data.byteOffset, data.byteLength / 4);
    let hash = 0x811c9dc5;
    for (let i = 0; i < words.length; ++i) {
        hash = Math.imul(hash ^ words[i], 0x01000193);
    }
    return hash >>> 0;
}

test('through a quick run of new scenes, the canvas holds one scene\'s whole picture after every task that draws', async () => {
    // Two bands, which answer in tasks of their own; every band's boxes of
    // a scene must be drawn in one task.
    const [width, height] = [1280, 1024];
    const scenes = [61, 62, 63, 64].map((seed) => randomScene(seed, 12, width, height));
    await open(scenes[0], width, height);
    await page().evaluate((digestSource) => {
        const digest = new Function(`return ${digestSource}`)();
        const canvas = document.getElementById('picture');
        const context = canvas.getContext('2d');
        let queued = false;
        window.drawnDigests = [];
        // Once the task that drew has run to its end, whichever way it drew.
        for (const name of ['putImageData', 'drawImage']) {
            const draw = context[name];
            context[name] = function (...args) {
                draw.apply(this, args);
                if (!queued) {
                    queued = true;
                    queueMicrotask(() => {
                        queued = false;
                        window.drawnDigests.push(digest(context.getImageData(0, 0, canvas.width, canvas.height).data));
                    });
                }
            };
        }
    }, digest.toString());
    const hashes = scenes.map((text) => new URL(addressOf(session.editor.origin, text, width, height)).hash);
    await page().evaluate(async (order) => {
        for (const hash of order) {
            location.hash = hash;
            await new Promise((resolve) => setTimeout(resolve, 15));
        }
    }, [hashes[1], hashes[2], hashes[3], hashes[1], hashes[2]]);
    await settled(page());
    assert.equal(await sceneText(), scenes[2]);
    const wholes = new Map(scenes.map((text, i) => [digest(native(text, width, height).data), i]));
    const drawn = await page().evaluate(() => window.drawnDigests);
    assert.ok(drawn.length > 0);
    assert.deepEqual(drawn.filter((hash) => !wholes.has(hash)), [], `of ${drawn.length} pictures drawn`);
    assert.equal(wholes.get(drawn.at(-1)), 2);
});

test('an address opened while a write of the scene on show is due is taken, not written over', async () => {
    // The address changes at once, and its hashchange comes in a task of its
    // own: a write of the scene on show due in between (the pause after a
    // change, here Copy link's) must leave the newer address alone.
    const [width, height] = [320, 240];
    const scenes = [71, 72, 73].map((seed) => randomScene(seed, 6, width, height));
    await open(scenes[0], width, height);
    const hashes = scenes.map((text) => new URL(addressOf(session.editor.origin, text, width, height)).hash);
    await page().evaluate(async ([second, third]) => {
        const taken = new Promise((resolve) => window.addEventListener('hashchange', resolve, { once: true }));
        location.hash = second;
        await taken;
        location.hash = third;
        document.getElementById('copy-link').click();
    }, [hashes[1], hashes[2]]);
    await settled(page());
    assert.equal(await sceneText(), scenes[2]);
    assert.equal(await page().evaluate(() => location.hash), hashes[2]);
    await assertCanvasIs(scenes[2], width, height);
});

test('plain words: a size in the address, a field\'s value, a file\'s bytes as gradient_render reads them', async () => {
    const text = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 5, 5, 255, 0, 0, 9);\n';
    for (const [size, width, height, refused] of [['4097x10', 640, 10, /width must be from 1 to 4096/], ['0x0', 640, 480, /width.*and the height/],
                                                  ['10X10', 10, 10, null]]) {
        await page().goto('about:blank');
        await page().goto(`${session.editor.origin}/#${new URLSearchParams({ size, scene: text })}`);
        await settled(page());
        assert.deepEqual(await page().evaluate(() => [document.getElementById('picture').width, document.getElementById('picture').height]),
                         [width, height], size);
        const message = await page().locator('#size-message').textContent();
        if (refused) {
            assert.match(message, refused);
        } else {
            assert.equal(message, '');
        }
        await assertCanvasIs(text, width, height);
    }

    await open(text, 40, 30);
    await selectSource(0);
    for (const [name, value] of [['Scale', 'abc'], ['Scale', '1e39'], ['Scale', 'NaN'], ['Scale', '0x10'], ['Radius', '1.5']]) {
        const field = page().getByRole('textbox', { name, exact: true });
        await field.fill(value);
        assert.equal(await field.getAttribute('aria-invalid'), 'true', `${name} ${value}`);
        const reason = page().locator(`#${await field.getAttribute('aria-describedby')}`);
        assert.ok(await reason.isVisible());
        assert.match(await reason.textContent(), new RegExp(`^${name}: `));
        assert.equal(await sceneText(), text);
    }

    // Bytes that are not plain UTF-8 text, as gradient_render reads them.
    const files = [
        ['latin1.scene', Buffer.from('/* caf\xe9 */ source_list_add(&list, 1 x', 'latin1')],
        ['picture.png', Buffer.from('\x89PNG\r\n\x1a\n\0\0\0\rIHDR', 'latin1')],
        ['bom.scene', Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text)])],
        ['utf16.scene', Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')])],
    ];
    for (const [name, content] of files) {
        await page().locator('#open').setInputFiles({ name, mimeType: 'text/plain', buffer: content });
        await page().waitForFunction((name) => document.getElementById('status').textContent.includes(`${name} is not a scene`), name);
        const said = `${await status()} ${await errorLine()}`;
        assert.ok(said.includes(nativeError(content)), `${name}: "${said}" against "${nativeError(content)}"`);
    }
});

test('small faults: the pager, a width of 360 px, numbers as people read them, no hexadecimal scale', async () => {
    const text = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 5, 5, 255, 0, 0, 9);\n';
    await open(text, 40, 30);
    assert.ok(await page().locator('#pages').isHidden());
    await selectSource(0);
    const scale = page().getByRole('textbox', { name: 'Scale', exact: true });
    for (const [typed, written] of [['40', '40.0f'], ['1e38', '1e38f'], ['0.000001', '1e-6f'], ['123456', '123456.0f']]) {
        await scale.fill(typed);
        await settled(page());
        assert.equal(calls(await sceneText())[0], `source_list_add(&list, SOURCE_POINT, BLEND_ADD, ${written}, 1.0f, 5, 5, 255, 0, 0, 9);`);
    }
    await scale.fill('0x10');
    assert.equal(await scale.getAttribute('aria-invalid'), 'true');
    assert.match(calls(await sceneText())[0], /, 123456\.0f, /);

    await page().setViewportSize({ width: 360, height: 740 });
    try {
        const longest = (await page().locator('#examples option').allTextContents()).sort((a, b) => b.length - a.length)[0];
        await page().goto(addressOf(session.editor.origin, text, 640, 480));
        await settled(page());
        assert.ok(longest.length > 20);
        // The programmers' group is in the toolbar's menu at this width.
        await page().locator('.toolbar-menu > summary').click();
        await page().locator('#examples').selectOption({ label: longest });
        await settled(page());
        assert.ok(await page().evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
                  `${await page().evaluate(() => document.documentElement.scrollWidth)} px wide`);
    } finally {
        await page().setViewportSize({ width: 1400, height: 1000 });
    }
});

test('a change made during a drag or a label\'s scrub stays: the gesture ends with the sources it started from', async () => {
    await session.editor.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.editor.origin });
    const text = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 40, 40, 255, 0, 0, 30);\n' +
        'source_list_add(&list, SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 60, 0, 90, 200, 40);\n';
    const pasted = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 20, 20, 0, 255, 0, 20);';
    const during = [
        ['Delete', () => page().keyboard.press('Delete'), 1],
        ['Ctrl+V', () => page().keyboard.press('Control+V'), 3],
        ['New', () => page().locator('#new').dispatchEvent('click'), 0],
    ];
    for (const [name, act, count] of during) {
        await open(text, 160, 120);
        await page().evaluate((t) => navigator.clipboard.writeText(t), pasted);
        const start = await pagePoint(page(), 40, 40);
        await page().mouse.move(start.x, start.y);
        await page().mouse.down();
        await page().mouse.move(start.x + 20, start.y + 10, { steps: 3 });
        await act();
        await settled(page());
        const after = await sceneText();
        assert.equal(calls(after).length, count, name);
        await page().mouse.move(start.x + 40, start.y + 20, { steps: 3 });
        await page().mouse.up();
        await settled(page());
        assert.equal(await sceneText(), after, name);
        await assertCanvasIs(after, 160, 120);
    }

    // A scrub of x's label: Delete (the picture focused) puts source 2 in
    // its place; N selects another source. Either ends the scrub.
    for (const [name, key] of [['Delete', 'Delete'], ['N', 'n']]) {
        await open(text, 160, 120);
        await selectSource(0);
        const box = await page().locator('label[for="field-x"]').boundingBox();
        await page().mouse.move(box.x + 5, box.y + box.height / 2);
        await page().mouse.down();
        await page().mouse.move(box.x + 25, box.y + box.height / 2, { steps: 2 });
        await page().keyboard.press(key);
        await settled(page());
        const after = await sceneText();
        await page().mouse.move(box.x + 45, box.y + box.height / 2, { steps: 2 });
        await page().mouse.up();
        await settled(page());
        assert.equal(await sceneText(), after, name);
        assert.match(calls(after).at(-1), /SOURCE_HORIZONTAL, BLEND_ADD, 1\.0f, 1\.0f, 0, 60,/, name);
        await assertCanvasIs(after, 160, 120);
    }
});

// Both sides set at once, as a script or a quick hand does: the wider
// picture's step goes to every band, the shorter one's to the first band
// alone, which answers it while the others still work on the wider one.
const setSize = (width, height) => page().evaluate(([width, height]) => {
    for (const [id, value] of [['width', width], ['height', height]]) {
        const field = document.getElementById(id);
        field.value = String(value);
        field.dispatchEvent(new Event('change', { bubbles: true }));
    }
}, [width, height]);

// The page's processor slowed (the browser's own throttling), as on a busy machine.
async function throttled(rate, body) {
    const cdp = await page().context().newCDPSession(page());
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    try {
        await body();
    } finally {
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
        await cdp.detach();
    }
}

test('a new size during a drag of a picture larger than its view ends in the new size\'s exact picture, the page at rest', async () => {
    const text = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 0, 0, 255, 150, 40, 100000);\n' +
        'source_list_add(&list, SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 0, 3, 7, 255, 100000);\n';
    // With and without 1:1 and a zoom by the wheel while the button is held.
    for (const zoomed of [true, false]) {
        await open(text, 3000, 2000);
        const start = await pagePoint(page(), 0, 0);
        await throttled(4, async () => {
            await page().mouse.move(start.x, start.y);
            await page().mouse.down();
            await page().mouse.move(start.x + 24, start.y + 16, { steps: 4 });
            if (zoomed) {
                await page().keyboard.press('1');
                await page().keyboard.down('Control');
                await page().mouse.wheel(0, 1);
                await page().keyboard.up('Control');
            }
            await page().mouse.move(start.x + 33, start.y + 22);
            await setSize(640, 480);
            await page().mouse.move(start.x + 40, start.y + 25);
            await page().mouse.up();
            await settled(page());
        });
        await assertCanvasIs(await sceneText(), 640, 480);
    }
});

test('a step of fewer bands answered before an older one of more leaves the page at rest with the newer picture', async () => {
    // Sources in the lower rows only: the last band's step is slow, the first's quick.
    const text = Array.from({ length: 1000 }, (_, i) =>
        `source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, ${(i * 37) % 640}, ${1700 + (i % 300)}, 1, 1, 1, 250);\n`).join('');
    await open(text, 640, 2000);
    await setSize(641, 480);
    await settled(page());
    assert.equal(await page().evaluate(() => document.getElementById('status').textContent.includes('Rendering')), false);
    await assertCanvasIs(text, 641, 480);
});

test('a long text typed, then a paste or a file opened while it is read: the text is taken, and the paste or file after it', async () => {
    const start = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 20, 20, 255, 0, 0, 30);\n';
    const one = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 50, 30, 0, 0, 255, 30);\n';
    // Pasted with the pointer away from the picture: 24 px right and down.
    const onePasted = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 74, 54, 0, 0, 255, 30);\n';
    // 4,000 calls, too long to be read on the page: a worker reads it.
    const typed = Array.from({ length: 4000 }, (_, i) =>
        `source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, ${i % 160}, ${i % 120}, 1, 2, 3, ${4 + (i % 9)});\n`).join('');
    const cases = [
        ['a paste on the picture', () => page().evaluate((text) => {
            const data = new DataTransfer();
            data.setData('text/plain', text);
            document.getElementById('stage').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
        }, one), typed + onePasted],
        ['a file opened', () => page().locator('#open').setInputFiles({ name: 'one.scene', mimeType: 'text/plain', buffer: Buffer.from(one) }),
         one],
    ];
    for (const [name, act, after] of cases) {
        await open(start, 160, 120);
        await page().mouse.move(1, 1);
        await paste(typed);
        // Past the box's pause, while the worker reads the text.
        await page().waitForTimeout(330);
        await act();
        await settled(page());
        assert.equal(await sceneText(), after, name);
        await assertCanvasIs(after, 160, 120);
        await page().locator('#undo').click();
        await settled(page());
        assert.equal(await sceneText(), typed, name);
    }

    // A long paste is read in a worker: the page is not at rest meanwhile.
    await open(start, 160, 120);
    const idleWhileRead = await page().evaluate((text) => {
        const data = new DataTransfer();
        data.setData('text/plain', text);
        document.getElementById('stage').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
        return [document.body.dataset.idle, document.getElementById('status').textContent];
    }, typed);
    assert.deepEqual(idleWhileRead, ['false', 'Reading the clipboard…']);
    await settled(page());
    assert.equal(calls(await sceneText()).length, 4001);
});

test('every action that reads the scene takes the text being typed, within the Scene box\'s pause', async () => {
    const text = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 20, 20, 255, 0, 0, 30);\n';
    const added = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 50, 30, 0, 0, 255, 30);\n';
    const linked = async () => new URLSearchParams(new URL(await page().evaluate(() => navigator.clipboard.readText())).hash.slice(1)).get('scene');
    const downloaded = async (button) => {
        const [file] = await Promise.all([page().waitForEvent('download'), page().locator(button).click()]);
        return readFileSync(await file.path());
    };
    const actions = [
        ['Copy link', async () => {
            await page().locator('#copy-link').click();
            await page().waitForFunction(() => /Copied the link/.test(document.getElementById('status').textContent));
            assert.equal(await linked(), text + added);
        }],
        ['Save scene', async () => assert.equal((await downloaded('#save')).toString('utf8'), text + added)],
        ['Download PNG', async () => {
            await page().locator('summary', { hasText: 'PNG file' }).click();
            assert.equal(firstDifference(decodePng(await downloaded('#download')), native(text + added, 80, 60)), null);
        }],
    ];
    for (const [name, act] of actions) {
        await open(text, 80, 60);
        await page().locator('#scene').focus();
        await page().keyboard.press('Control+End');
        await page().keyboard.insertText(added);
        await act();
        await settled(page());
        assert.equal(await sceneText(), text + added, name);
    }
});
