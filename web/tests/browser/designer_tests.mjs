// A designer's tools, in the browser as a person uses them: the seen colour
// typed and picked, a smooth falloff, groups made, moved, copied, hidden
// and deleted as one, the panel's change to every selected source. After
// each change the canvas is gradient_render's picture of the scene text,
// and groups and shapes come back from the text after a reload and from a
// link.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { decodePng, firstDifference } from '../support/png.mjs';
import { canvasPicture } from './browser.mjs';
import { assertCanvasIs, calls, native, open, pagePoint, sceneText, selectSource, session, settled, status } from './session.mjs';

const page = () => session.page;
const WIDTH = 200;
const HEIGHT = 120;
const ground = 'source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 98, 0, 255, 250, 250, 0);\n';
const point = (x, y, radius = 40, colour = '255, 150, 40') =>
    `source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, ${x}, ${y}, ${colour}, ${radius});\n`;
const seenHex = () => page().getByRole('textbox', { name: 'Seen colour hex', exact: true });
const falloff = () => page().getByRole('combobox', { name: 'Falloff', exact: true });
const summary = () => page().locator('#summary').textContent();

async function pixel(x, y) {
    const { data } = await canvasPicture(page());
    const at = (y * WIDTH + x) * 4;
    return `#${[0, 1, 2].map((k) => data[at + k].toString(16).padStart(2, '0')).join('')}`;
}

async function key(name) {
    await page().keyboard.press(name);
    await settled(page());
}

async function typeSeen(hex) {
    await seenHex().fill(hex);
    await seenHex().press('Enter');
    await settled(page());
}

async function clickAt(x, y, { shift = false } = {}) {
    const at = await pagePoint(page(), x, y);
    await page().mouse.move(at.x, at.y);
    if (shift) {
        await page().keyboard.down('Shift');
    }
    await page().mouse.down();
    await page().mouse.up();
    if (shift) {
        await page().keyboard.up('Shift');
    }
    await settled(page());
}

async function dragBy(from, dx, dy) {
    const start = await pagePoint(page(), from.x, from.y);
    const end = await pagePoint(page(), from.x + dx, from.y + dy);
    await page().mouse.move(start.x, start.y);
    await page().mouse.down();
    for (let step = 1; step <= 4; ++step) {
        await page().mouse.move(start.x + ((end.x - start.x) * step) / 4, start.y + ((end.y - start.y) * step) / 4);
    }
    await page().mouse.up();
    await settled(page());
}

test('a seen colour typed is the picture\'s colour at the source, its swatch too; where the ground is too light it says so', async () => {
    await open(ground + point(60, 60) + point(150, 60, 30, '0, 0, 0'), WIDTH, HEIGHT);
    await selectSource(1);
    await typeSeen('#ff96c8');
    assert.equal(await pixel(60, 60), '#ff96c8');
    // The swatch follows once the scene rests.
    await page().waitForFunction(() => document.querySelector('#sources li[data-index="1"] .swatch').dataset.seen === '#ff96c8');
    assert.match(calls(await sceneText())[1], /BLEND_SUBTRACT/);
    await assertCanvasIs(await sceneText(), WIDTH, HEIGHT);
    // Both selected: one colour typed, seen at each.
    await clickAt(150, 60, { shift: true });
    await typeSeen('#204080');
    assert.equal(await pixel(60, 60), '#204080');
    assert.equal(await pixel(150, 60), '#204080');
    await assertCanvasIs(await sceneText(), WIDTH, HEIGHT);
    // A ground that no colour of 255 can take down to black.
    await open(ground + ground + ground + point(60, 60), WIDTH, HEIGHT);
    await selectSource(3);
    await typeSeen('#000000');
    assert.equal(await page().locator('#seen-colour-words').textContent(), 'the ground is too light for this colour');
    await assertCanvasIs(await sceneText(), WIDTH, HEIGHT);
    await page().locator('#undo').click();
    await settled(page());
    assert.deepEqual(calls(await sceneText())[3], calls(point(60, 60))[0]);
});

test('a smooth falloff is three of the law\'s sources, moved and sized as one, and comes back after a reload and from a link', async () => {
    await open(ground + point(60, 60, 50), WIDTH, HEIGHT);
    await selectSource(1);
    await falloff().selectOption('Smooth');
    await settled(page());
    let text = await sceneText();
    assert.equal(calls(text).length, 4);
    assert.match(text, /^\/\/ smooth 1$/m);
    assert.match(await summary(), /3 selected/);
    await assertCanvasIs(text, WIDTH, HEIGHT);
    // Dragged by its centre: all three move.
    await dragBy({ x: 60, y: 60 }, 40, 10);
    text = await sceneText();
    assert.ok(calls(text).slice(1).every((call) => call.includes(' 100, 70, ')), text);
    await assertCanvasIs(text, WIDTH, HEIGHT);
    // A radius typed sizes the shape; it is still one.
    await page().locator('#field-radius').fill('70');
    await page().locator('#field-radius').press('Enter');
    await settled(page());
    text = await sceneText();
    assert.ok(calls(text).slice(1).every((call) => call.endsWith(', 70);')), text);
    assert.equal(await falloff().inputValue(), 'smooth');
    await page().waitForFunction((kept) => new URLSearchParams(location.hash.slice(1)).get('scene') === kept, text);
    await page().reload();
    await settled(page());
    assert.equal(await sceneText(), text);
    await selectSource(2);
    assert.equal(await falloff().inputValue(), 'smooth');
    await assertCanvasIs(text, WIDTH, HEIGHT);
    await open(text, WIDTH, HEIGHT);
    await selectSource(3);
    assert.equal(await falloff().inputValue(), 'smooth');
    assert.match(await summary(), /3 selected/);
    // Back to the law: one source again.
    await falloff().selectOption('Law');
    await settled(page());
    assert.equal(calls(await sceneText()).length, 2);
    await assertCanvasIs(await sceneText(), WIDTH, HEIGHT);
});

test('Ctrl+G makes a group that is selected, moved, copied, hidden and deleted as one; Ctrl+Shift+G undoes it', async () => {
    await session.editor.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.editor.origin });
    await open(point(40, 40, 30) + point(100, 60, 30, '40, 150, 255') + point(160, 80, 30, '0, 200, 0'), WIDTH, HEIGHT);
    await clickAt(40, 40);
    await clickAt(100, 60, { shift: true });
    await key('Control+g');
    let text = await sceneText();
    assert.match(text, /^\/\/ group 1\n.*\n.*\n\/\/ end group 1\n/m);
    // A click on one selects both; a drag moves both.
    await clickAt(160, 80);
    await clickAt(100, 60);
    assert.match(await summary(), /2 selected/);
    await dragBy({ x: 100, y: 60 }, 10, 5);
    text = await sceneText();
    assert.deepEqual(calls(text).map((c) => c.split(', ').slice(5, 7).join(',')), ['50,45', '110,65', '160,80']);
    await assertCanvasIs(text, WIDTH, HEIGHT);
    // Copied and pasted: a group of its own.
    await page().locator('#stage').focus();
    await key('Control+c');
    await key('Control+v');
    text = await sceneText();
    assert.equal(calls(text).length, 5);
    assert.match(text, /^\/\/ group 2$/m);
    await assertCanvasIs(text, WIDTH, HEIGHT);
    // Hidden from one row's box: the whole group hides.
    await page().locator('#sources li[data-index="0"] input[type=checkbox]').uncheck();
    await settled(page());
    assert.deepEqual(await page().locator('#sources input[type=checkbox]').evaluateAll((boxes) => boxes.map((b) => b.checked)),
                     [false, false, true, true, true]);
    await page().locator('#sources li[data-index="0"] input[type=checkbox]').check();
    await settled(page());
    // Deleted as one; ungrouped.
    await selectSource(4);
    await key('Delete');
    assert.equal(calls(await sceneText()).length, 3);
    await clickAt(50, 45);
    await key('Control+Shift+g');
    assert.doesNotMatch(await sceneText(), /group/);
    assert.match(await status(), /Ungrouped 2 sources/);
    await assertCanvasIs(await sceneText(), WIDTH, HEIGHT);
    await page().locator('#undo').click();
    await settled(page());
    assert.match(await sceneText(), /^\/\/ group 1$/m);
});

test('several sources at once: aligned and distributed, and a paste lands under the pointer', async () => {
    await session.editor.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.editor.origin });
    await open(point(30, 20, 20) + point(80, 90, 20, '40, 150, 255') + point(170, 50, 20, '0, 200, 0'), WIDTH, HEIGHT);
    await clickAt(30, 20);
    await clickAt(80, 90, { shift: true });
    await clickAt(170, 50, { shift: true });
    await page().getByRole('button', { name: 'Align top', exact: true }).click();
    await settled(page());
    await page().getByRole('button', { name: 'Distribute horizontally', exact: true }).click();
    await settled(page());
    let text = await sceneText();
    assert.deepEqual(calls(text).map((c) => c.split(', ').slice(5, 7).join(',')), ['30,20', '100,20', '170,20']);
    await assertCanvasIs(text, WIDTH, HEIGHT);
    // One selected: to the picture.
    await page().locator('#stage').focus();
    await key('Escape');
    await clickAt(100, 20);
    await page().getByRole('button', { name: 'Align middle', exact: true }).click();
    await settled(page());
    assert.equal(calls(await sceneText())[1].split(', ').slice(5, 7).join(','), '100,60');
    // Copied, and pasted with the pointer resting on the picture.
    await page().locator('#stage').focus();
    await key('Control+c');
    const over = await pagePoint(page(), 150, 100);
    await page().mouse.move(over.x, over.y);
    await key('Control+v');
    text = await sceneText();
    assert.equal(calls(text)[3].split(', ').slice(5, 7).join(','), '150,100');
    await assertCanvasIs(text, WIDTH, HEIGHT);
});

test('a drag snaps to the picture\'s centre and to other sources within 6 screen pixels, a guide shown; Ctrl turns it off', async () => {
    await open(point(30, 30, 20) + point(160, 90, 20, '40, 150, 255'), WIDTH, HEIGHT);
    const zoom = await page().evaluate(() => {
        const canvas = document.getElementById('picture');
        return canvas.getBoundingClientRect().width / canvas.width;
    });
    // To within 4 screen pixels of the centre (100, 60), with the guides on show.
    const start = await pagePoint(page(), 30, 30);
    const centre = await pagePoint(page(), 100, 60);
    await page().mouse.move(start.x, start.y);
    await page().mouse.down();
    await page().mouse.move(centre.x + 4, centre.y - 3, { steps: 4 });
    assert.deepEqual(await page().locator('.guide:not([hidden])').evaluateAll((lines) => lines.map((l) => l.dataset.line)), ['100', '60']);
    await page().mouse.up();
    await settled(page());
    assert.equal(await page().locator('.guide:not([hidden])').count(), 0);
    assert.equal(calls(await sceneText())[0].split(', ').slice(5, 7).join(','), '100,60');
    // Near the other source's column, Ctrl held: no snapping.
    const from = await pagePoint(page(), 100, 60);
    const near = await pagePoint(page(), 160, 30);
    await page().mouse.move(from.x, from.y);
    await page().keyboard.down('Control');
    await page().mouse.down();
    await page().mouse.move(near.x + 3, near.y, { steps: 4 });
    await page().mouse.up();
    await page().keyboard.up('Control');
    await settled(page());
    const expected = 160 + Math.round(3 / zoom);
    assert.equal(calls(await sceneText())[0].split(', ').slice(5, 7).join(','), `${expected},30`);
    await assertCanvasIs(await sceneText(), WIDTH, HEIGHT);
});

test('Pick colour: the next click on the picture sets the selected source\'s seen colour to its pixel', async () => {
    await open(ground + point(50, 60, 60, '0, 0, 120') + point(150, 60, 30, '255, 0, 0'), WIDTH, HEIGHT);
    await selectSource(2);
    const wanted = await pixel(40, 60);
    await page().getByRole('button', { name: 'Pick colour', exact: true }).click();
    assert.match(await status(), /Click the picture/);
    await clickAt(40, 60);
    assert.equal(await pixel(150, 60), wanted);
    assert.equal(await seenHex().inputValue(), wanted);
    assert.match(await summary(), /3 sources/);
    await assertCanvasIs(await sceneText(), WIDTH, HEIGHT);
    // The key, and Escape to stop.
    await page().locator('#stage').focus();
    await key('i');
    assert.match(await status(), /Click the picture/);
    await key('Escape');
    assert.match(await status(), /Stopped picking/);
    assert.equal(await page().evaluate(() => Number(document.getElementById('source-panel').dataset.index)), 2);
});

test('the first five minutes: what a source is, each kind and mode said, softness first, a scene to start from, the status true', async () => {
    await open('', WIDTH, HEIGHT);
    assert.match(await page().locator('#what-a-source-is').textContent(), /^A source is one colour/);
    await page().getByRole('button', { name: 'Point', exact: true }).click();
    await settled(page());
    assert.match(await page().locator('#kind-help').textContent(), /^Point: a glow .* Add: its colour is added/);
    await page().getByRole('combobox', { name: 'Mode', exact: true }).selectOption('Subtract');
    await settled(page());
    assert.match(await page().locator('#kind-help').textContent(), /Subtract: its colour is taken away/);
    // Softness before the law's terms, which are folded away.
    const order = await page().locator('#source-panel').evaluate((panel) =>
        [...panel.querySelectorAll('[aria-label=Softness], .law-terms > summary')].map((n) => n.textContent || n.getAttribute('aria-label')));
    assert.deepEqual(order, ['Softness', 'Law terms']);
    assert.equal(await page().getByRole('textbox', { name: 'Scale', exact: true }).count(), 0);
    // The status is true after every change: "A new, empty scene" goes once
    // a source is added.
    await page().locator('#new').click();
    await settled(page());
    assert.equal(await status(), 'A new, empty scene');
    await page().getByRole('button', { name: 'Vertical', exact: true }).click();
    await settled(page());
    assert.equal(await status(), '');
    assert.match(await summary(), /1 source/);
    // Start from… (the four scenes' texts are tested in Node): what
    // gradient_render makes of its text.
    await page().getByRole('combobox', { name: 'Start from', exact: true }).selectOption('soft_blobs');
    await settled(page());
    assert.match(await status(), /^Soft blobs: 1920 × 1080/);
    assert.match(await sceneText(), /^\/\/ smooth 4$/m);
    await assertCanvasIs(await sceneText(), 1920, 1080);
});

test('Export… opens the file panel in view: a size preset, a lossless WebP equal to the picture, a dithered PNG named so', async () => {
    const text = ground + point(300, 200, 500, '0, 120, 200') + point(900, 400, 400, '255, 60, 0');
    await open(text, WIDTH, HEIGHT);
    await page().getByRole('button', { name: 'Export…', exact: true }).click();
    assert.equal(await page().locator('#export-panel').evaluate((panel) => panel.open), true);
    assert.ok(await page().getByRole('combobox', { name: 'Size preset', exact: true }).isVisible());
    await page().getByRole('combobox', { name: 'Size preset', exact: true }).selectOption('1200x630');
    assert.deepEqual([await page().locator('#png-width').inputValue(), await page().locator('#png-height').inputValue()], ['1200', '630']);
    const expected = native(text, 1200, 630);
    await page().getByRole('combobox', { name: 'Format', exact: true }).selectOption('webp');
    let [file] = await Promise.all([page().waitForEvent('download', { timeout: 120000 }), page().locator('#download').click()]);
    assert.equal(file.suggestedFilename(), 'gradient-1200x630.webp');
    // Decoded by the browser, the WebP's pixels are the picture's.
    const bytes = readFileSync(await file.path()).toString('base64');
    const decoded = await page().evaluate(async (base64) => {
        const blob = await (await fetch(`data:image/webp;base64,${base64}`)).blob();
        const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
        let binary = '';
        for (let i = 0; i < data.length; i += 0x8000) {
            binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        }
        return { width: bitmap.width, height: bitmap.height, base64: btoa(binary) };
    }, bytes);
    const pixels = { width: decoded.width, height: decoded.height, data: new Uint8ClampedArray(Buffer.from(decoded.base64, 'base64')) };
    assert.equal(firstDifference(pixels, expected), null);
    // Dithered: named so, and off by a level at most.
    await page().getByRole('combobox', { name: 'Format', exact: true }).selectOption('png');
    await page().getByRole('checkbox', { name: 'Dither', exact: true }).check();
    [file] = await Promise.all([page().waitForEvent('download', { timeout: 120000 }), page().locator('#download').click()]);
    assert.equal(file.suggestedFilename(), 'gradient-1200x630-dithered.png');
    const dithered = decodePng(readFileSync(await file.path()));
    let changed = 0;
    for (let i = 0; i < dithered.data.length; ++i) {
        const by = Math.abs(dithered.data[i] - expected.data[i]);
        assert.ok(by <= 1, `byte ${i} off by ${by}`);
        changed += by;
    }
    assert.ok(changed > 0);
});

// A touch on the page as a finger makes it, through the browser's own
// touch events.
async function tap(client, locator) {
    const box = await locator.boundingBox();
    const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

test('a phone at 390 × 844 with touch: every toolbar control within reach, a menu for the rest, touch words, a theme kept', async () => {
    const phone = await session.editor.context.newPage();
    try {
        await phone.setViewportSize({ width: 390, height: 844 });
        const client = await session.editor.context.newCDPSession(phone);
        await client.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
        const text = point(60, 60, 50);
        await phone.goto(`${session.editor.origin}/#${new URLSearchParams({ size: `${WIDTH}x${HEIGHT}`, scene: text })}`);
        await settled(phone);
        assert.equal(await phone.evaluate(() => matchMedia('(pointer: coarse)').matches), true);
        assert.match(await phone.locator('#source-panel .help').first().textContent(), /double-tap the picture/);
        // Each control of the toolbar is on the screen, in the bar or in its menu.
        const controls = '.bar button, .bar select, .bar summary, .bar label.file-button';
        const within = () => phone.locator(controls).evaluateAll((nodes) => nodes.filter((n) => n.checkVisibility()).map((n) => {
            const box = n.getBoundingClientRect();
            return { name: n.id || n.getAttribute('aria-label') || n.textContent.trim(), inside: box.left >= 0 && box.right <= innerWidth };
        }));
        const bar = await within();
        assert.deepEqual(bar.map((c) => c.name), ['undo', 'redo', 'export', 'Menu: file, view and more']);
        assert.ok(bar.every((c) => c.inside), JSON.stringify(bar));
        await tap(client, phone.locator('.toolbar-menu > summary'));
        const all = await within();
        for (const id of ['new', 'Open…', 'save', 'copy-link', 'start-from', 'show-keys', 'Theme', 'examples', 'copy-c']) {
            assert.ok(all.some((c) => c.name === id && c.inside), `${id}: ${JSON.stringify(all)}`);
        }
        // A source added by a tap is drawn exactly.
        await tap(client, phone.locator('#new'));
        await settled(phone);
        await tap(client, phone.getByRole('button', { name: 'Point', exact: true }));
        await settled(phone);
        const added = await phone.locator('#scene').inputValue();
        assert.equal(calls(added).length, 1);
        const picture = await canvasPicture(phone);
        assert.equal(firstDifference(picture, native(added, WIDTH, HEIGHT)), null);
        // Dark, kept across a reload.
        await tap(client, phone.locator('.toolbar-menu > summary'));
        await phone.getByRole('combobox', { name: 'Theme', exact: true }).selectOption('dark');
        const background = () => phone.evaluate(() => getComputedStyle(document.body).backgroundColor);
        assert.equal(await background(), 'rgb(28, 28, 28)');
        await phone.reload();
        await settled(phone);
        assert.equal(await phone.evaluate(() => document.documentElement.dataset.theme), 'dark');
        assert.equal(await background(), 'rgb(28, 28, 28)');
        // (The menu is folded again after the reload.)
        await phone.locator('select.theme').evaluate((select) => {
            select.value = 'light';
            select.dispatchEvent(new Event('change'));
        });
        assert.equal(await background(), 'rgb(242, 242, 242)');
        await phone.locator('select.theme').evaluate((select) => {
            select.value = 'system';
            select.dispatchEvent(new Event('change'));
        });
    } finally {
        await phone.close();
    }
});
