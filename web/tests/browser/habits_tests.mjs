// The habits a designer reaches for, in the browser: a new scene, copies by
// Alt+drag and Ctrl+D, a selection of several sources, the clipboard (and
// hostile text pasted), softness, the hex field, stepped and scrubbed
// numbers, the rings, files and links, the layout and the keyboard. After
// each change the canvas is the picture gradient_render makes of the text.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { decodePng, firstDifference } from '../support/png.mjs';
import { canvasPicture } from './browser.mjs';
import {
    assertCanvasIs, calls, native, open, pagePoint, sceneText, selectSource, session, settled, status,
} from './session.mjs';

const page = () => session.page;
const point = (x, y, radius = 30, rest = '1.0f, 1.0f') =>
    `source_list_add(&list, SOURCE_POINT, BLEND_ADD, ${rest}, ${x}, ${y}, 200, 120, 40, ${radius});\n`;
const selectedIndex = () => page().evaluate(() => Number(document.getElementById('source-panel').dataset.index));
const textbox = (name) => page().getByRole('textbox', { name, exact: true });
const slider = (name) => page().getByRole('slider', { name, exact: true });

async function pointerAt(x, y) {
    const at = await pagePoint(page(), x, y);
    await page().mouse.move(at.x, at.y);
    return at;
}

// A drag, with a modifier (or none) held from before the press to after the
// release.
async function dragWith(key, from, to) {
    await pointerAt(from.x, from.y);
    if (key) {
        await page().keyboard.down(key);
    }
    await page().mouse.down();
    const end = await pagePoint(page(), to.x, to.y);
    const start = await pagePoint(page(), from.x, from.y);
    for (let step = 1; step <= 4; ++step) {
        await page().mouse.move(start.x + ((end.x - start.x) * step) / 4, start.y + ((end.y - start.y) * step) / 4);
    }
    await page().mouse.up();
    if (key) {
        await page().keyboard.up(key);
    }
    await settled(page());
}

async function shiftClick(x, y) {
    await pointerAt(x, y);
    await page().keyboard.down('Shift');
    await page().mouse.down();
    await page().mouse.up();
    await page().keyboard.up('Shift');
}

async function key(name) {
    await page().keyboard.press(name);
    await settled(page());
}

test('New, Ctrl+D and Alt+drag copy; Shift+click selects more; a drag, D and Delete act on the whole selection', async () => {
    const text = point(40, 40) + point(120, 80);
    await open(text, 200, 150);
    await selectSource(0);
    await key('Control+d');
    let written = await sceneText();
    assert.deepEqual(calls(written), [calls(text)[0], calls(text)[0], calls(text)[1]]);
    assert.equal(await selectedIndex(), 1);
    await assertCanvasIs(written, 200, 150);
    await key('Control+z');
    assert.equal(await sceneText(), text);

    // Alt+drag leaves the source and moves a copy, in one undo step.
    await dragWith('Alt', { x: 40, y: 40 }, { x: 70, y: 60 });
    written = await sceneText();
    assert.deepEqual(calls(written), [calls(text)[0], calls(point(70, 60))[0], calls(text)[1]]);
    await assertCanvasIs(written, 200, 150);
    await key('Control+z');
    assert.equal(await sceneText(), text);

    // Two selected: one drag moves both by the same step.
    const first = await pagePoint(page(), 40, 40);
    await page().mouse.click(first.x, first.y);
    await shiftClick(120, 80);
    assert.match(await page().locator('#summary').textContent(), /2 selected/);
    await dragWith(null, { x: 120, y: 80 }, { x: 130, y: 85 });
    written = await sceneText();
    assert.deepEqual(calls(written), calls(point(50, 45) + point(130, 85)));
    await assertCanvasIs(written, 200, 150);
    // Both duplicated, then both copies deleted, and so back.
    await key('d');
    assert.deepEqual(calls(await sceneText()), calls(point(50, 45) + point(50, 45) + point(130, 85) + point(130, 85)));
    await assertCanvasIs(await sceneText(), 200, 150);
    await key('Delete');
    assert.equal(await sceneText(), written);
    await assertCanvasIs(written, 200, 150);

    // New: an empty scene, which undo takes back.
    await page().getByRole('button', { name: 'New', exact: true }).click();
    await settled(page());
    assert.equal(await sceneText(), '');
    assert.equal(await selectedIndex(), -1);
    await assertCanvasIs('', 200, 150);
    await page().locator('#undo').click();
    await settled(page());
    assert.equal(await sceneText(), written);
});

// Pastes text into the page as the browser does from the clipboard.
const pasteText = (text) => page().evaluate((text) => {
    const data = new DataTransfer();
    data.setData('text/plain', typeof text === 'string' ? text : 'x'.repeat(text.repeat));
    document.getElementById('stage').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
}, text);

test('Ctrl+C, Ctrl+X and Ctrl+V move sources as scene text; text that is no scene changes nothing, and says so', async () => {
    await session.editor.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.editor.origin });
    const text = point(30, 30) + point(90, 60, 40, '1.5f, 0.5f');
    await open(text, 160, 100);
    await selectSource(1);
    await key('Control+c');
    assert.equal(await page().evaluate(() => navigator.clipboard.readText()), `${calls(text)[1]}\n`);
    // The pointer is not over the picture: a paste lands 24 px right and down.
    await key('Control+v');
    let written = await sceneText();
    const pasted = calls(point(114, 84, 40, '1.5f, 0.5f'))[0];
    assert.deepEqual(calls(written), [...calls(text), pasted]);
    assert.equal(await selectedIndex(), 2);
    await assertCanvasIs(written, 160, 100);
    // Cut the first, paste it back at the end.
    await selectSource(0);
    await key('Control+x');
    assert.deepEqual(calls(await sceneText()), [calls(text)[1], pasted]);
    await key('Control+v');
    written = await sceneText();
    assert.deepEqual(calls(written), [calls(text)[1], pasted, calls(point(54, 54))[0]]);
    await assertCanvasIs(written, 160, 100);

    // Hostile text: the scene and the picture stay, and the status says why.
    const binary = Array.from({ length: 4096 }, (_, i) => String.fromCharCode((i * 7919) % 256)).join('');
    const half = written.slice(0, Math.floor(written.length / 2));
    const cases = [
        ['huge', { repeat: (1 << 24) + 1 }, /too long to be a scene/],
        ['binary', binary, /not a scene \(1:\d+: /],
        ['half a scene', half, /not a scene \(\d+:\d+: /],
        ['words', 'a sunset with four soft blobs', /not a scene \(1:1: /],
        ['nothing', '  \n', /no text to paste/],
        ['a scene without sources', 'source_list_init(&list);\n', /has no sources/],
    ];
    for (const [name, pasted, message] of cases) {
        await pasteText(pasted);
        await page().waitForFunction(() => !document.getElementById('status').textContent.startsWith('Reading'));
        await settled(page());
        assert.match(await status(), message, name);
        assert.match(await status(), /nothing changed/, name);
        assert.equal(await sceneText(), written, name);
        await assertCanvasIs(written, 160, 100);
    }
    // A large scene pasted is read off the page's thread, and added.
    const many = Array.from({ length: 4000 }, (_, i) => point(i % 160, i % 100, 9)).join('');
    await pasteText(many);
    await page().waitForFunction(() => document.getElementById('status').textContent === 'Pasted 4000 sources');
    await settled(page());
    assert.equal(calls(await sceneText()).length, 4003);
    await assertCanvasIs(await sceneText(), 160, 100);
});

test('Softness ties the scale to the reach, so that the source fades to zero there; a new radius keeps it', async () => {
    const text = point(60, 50, 40);
    await open(text, 140, 100);
    await selectSource(0);
    const tied = (radius, exponent) => Math.fround(radius ** (1 - exponent));
    const fields = async () => [Number(await textbox('Scale').inputValue()), Number(await textbox('Exponent').inputValue())];
    for (const keyName of ['End', 'Home', 'PageUp']) {
        await slider('Softness').press(keyName);
        await settled(page());
        const [scale, exponent] = await fields();
        assert.equal(Math.fround(scale), tied(40, Math.fround(exponent)), keyName);
        const written = await sceneText();
        await assertCanvasIs(written, 140, 100);
        // At its reach the source gives nothing: t there is 1 - 1.
        const picture = native(written, 140, 100);
        const at = 4 * (50 * 140 + 100);
        assert.deepEqual([...picture.data.slice(at, at + 3)], [0, 0, 0], keyName);
    }
    const exponent = await textbox('Exponent').inputValue();
    // The radius by its field, by its slider's keys and by the ring: the
    // scale follows it, the exponent stays.
    await textbox('Radius').fill('55');
    await settled(page());
    assert.equal(Math.fround(Number(await textbox('Scale').inputValue())), tied(55, Math.fround(Number(exponent))));
    await slider('Radius').press('ArrowRight');
    await settled(page());
    assert.equal(await textbox('Radius').inputValue(), '56');
    assert.equal(Math.fround(Number(await textbox('Scale').inputValue())), tied(56, Math.fround(Number(exponent))));
    assert.equal(await textbox('Exponent').inputValue(), exponent);
    await assertCanvasIs(await sceneText(), 140, 100);
    // A scale typed by hand is the person's own: the radius leaves it.
    await textbox('Scale').fill('0.25');
    await textbox('Radius').fill('30');
    await settled(page());
    assert.equal(await textbox('Scale').inputValue(), '0.25');
    assert.equal(await textbox('Exponent').inputValue(), exponent);
    await assertCanvasIs(await sceneText(), 140, 100);
    // The hardest softness at the largest radius: the exponent stops where a
    // float holds the tie, and the panel says so.
    const held = page().locator('#softness-held');
    await slider('Softness').press('Home');
    await settled(page());
    assert.equal(await held.isVisible(), false);
    await textbox('Radius').fill('2147483647');
    await settled(page());
    const [scale, hardest] = await fields();
    assert.ok(hardest < 8 && Math.fround(scale) === tied(2147483647, Math.fround(hardest)), `${scale}, ${hardest}`);
    assert.equal(await held.isVisible(), true);
});

test('Hex takes #rrggbb or rrggbb, and marks anything else with the reason', async () => {
    await open(point(30, 30), 60, 60);
    await selectSource(0);
    const hex = textbox('Hex');
    for (const [typed, expected] of [['#10ff80', '16, 255, 128'], ['A0b1C2', '160, 177, 194'], [' 000000 ', '0, 0, 0']]) {
        await hex.fill(typed);
        await hex.press('Enter');
        await settled(page());
        assert.equal(await hex.getAttribute('aria-invalid'), 'false');
        assert.match(await sceneText(), new RegExp(`, 30, 30, ${expected}, 30\\);`), typed);
        await assertCanvasIs(await sceneText(), 60, 60);
    }
    const kept = await sceneText();
    for (const typed of ['#fff', '#12345g', '1234567', 'red', '##102030', '']) {
        await hex.fill(typed);
        assert.equal(await hex.getAttribute('aria-invalid'), 'true', typed);
        assert.match(await page().locator('#field-hex-error').textContent(), /six hexadecimal digits/);
        assert.equal(await sceneText(), kept, typed);
    }
});

test('number fields step with the arrow keys (Shift: 10) and scrub when their label is dragged', async () => {
    await open(point(30, 30), 100, 80);
    await selectSource(0);
    const x = textbox('x');
    await x.press('ArrowUp');
    await x.press('Shift+ArrowUp');
    await x.press('ArrowDown');
    await settled(page());
    assert.equal(await x.inputValue(), '40');
    assert.match(await sceneText(), /1\.0f, 1\.0f, 40, 30, /);
    await textbox('Exponent').press('Shift+ArrowDown');
    await textbox('Exponent').press('ArrowUp');
    await settled(page());
    assert.equal(await textbox('Exponent').inputValue(), '0.1');
    await assertCanvasIs(await sceneText(), 100, 80);
    // Each key is a step of its own.
    await page().locator('#undo').click();
    await settled(page());
    assert.equal(await textbox('Exponent').inputValue(), '0.0');
    // A scrub of the y label: 12 px right, one undo step.
    const label = page().locator('label[for="field-y"]');
    const box = await label.boundingBox();
    await page().mouse.move(box.x + 5, box.y + box.height / 2);
    await page().mouse.down();
    await page().mouse.move(box.x + 11, box.y + box.height / 2);
    await page().mouse.move(box.x + 17, box.y + box.height / 2);
    await page().mouse.up();
    await settled(page());
    assert.equal(await textbox('y').inputValue(), '42');
    await assertCanvasIs(await sceneText(), 100, 80);
    await page().locator('#undo').click();
    await settled(page());
    assert.equal(await textbox('y').inputValue(), '30');
    // A field reads its text as the scene reader reads the argument: an f
    // only after a point or an exponent, and a literal with f rounded
    // straight to single precision (this one lies just above the midpoint
    // between 1 and the next float, where rounding through double lands on
    // the midpoint and goes to 1).
    const above = '1.0000000596046447753906250000000001';
    const scale = textbox('Scale');
    for (const [typed, written] of [[`${above}f`, '1.0000001f'], [above, '1.0f'], ['2.5f', '2.5f'], ['-3', '-3.0f'], ['1f', null], ['1.5ff', null]]) {
        await scale.fill(typed);
        await settled(page());
        assert.equal(await scale.getAttribute('aria-invalid'), written === null ? 'true' : 'false', typed);
        if (written !== null) {
            assert.match(calls(await sceneText())[0], new RegExp(`BLEND_ADD, ${written.replace('.', '\\.')}, `), typed);
        }
    }
    await assertCanvasIs(await sceneText(), 100, 80);

    // The radius slider is finer near small radii: its first tenth covers
    // the first hundredth of its range.
    await slider('Radius').fill('100');
    await settled(page());
    assert.equal(await textbox('Radius').inputValue(), String(Math.round(0.01 * 200)));
});

test('rings for the selected and the hovered source only, All rings for every one; a double-click on a ring adds a source', async () => {
    const text = point(40, 40, 25) + point(120, 60, 25);
    await open(text, 180, 120);
    const rings = () => page().locator('#handles circle.ring:not(.shadow)').count();
    await page().mouse.move(1, 1);
    assert.equal(await rings(), 0);
    await pointerAt(40, 40);
    await page().waitForFunction(() => document.querySelectorAll('#handles circle.ring:not(.shadow)').length === 1);
    await page().getByLabel('All rings').check();
    assert.equal(await rings(), 2);
    await page().getByLabel('All rings').uncheck();
    await selectSource(1);
    await page().mouse.move(1, 1);
    assert.equal(await rings(), 1);
    // On the selected source's ring.
    const on = await pagePoint(page(), 145, 60);
    await page().mouse.dblclick(on.x, on.y);
    await settled(page());
    const written = await sceneText();
    assert.equal(calls(written).length, 3);
    assert.match(calls(written)[2], /SOURCE_POINT, BLEND_ADD, 1\.0f, 1\.0f, 145, 60, /);
    await assertCanvasIs(written, 180, 120);
    assert.equal(await page().locator('#summary').textContent(), '180 × 120, 3 sources.');
    // The pixel readout, long or short, leaves the picture where it is.
    const before = await page().locator('#picture').boundingBox();
    await page().evaluate(() => {
        document.getElementById('inspector').textContent = 'a very long readout '.repeat(80);
    });
    assert.deepEqual(await page().locator('#picture').boundingBox(), before);
});

test('files and links: the PNG follows the picture\'s size and is named after it; the link keeps hidden sources, a reload the zoom', async () => {
    const text = point(30, 20, 40) + point(90, 50, 40);
    await open(text, 120, 80);
    await page().locator('summary', { hasText: 'PNG file' }).click();
    assert.deepEqual([await page().locator('#png-width').inputValue(), await page().locator('#png-height').inputValue()], ['120', '80']);
    await page().locator('#width').fill('150');
    await page().locator('#width').press('Enter');
    await settled(page());
    assert.equal(await page().locator('#png-width').inputValue(), '150');
    await page().locator('#png-height').fill('90');
    await page().locator('#height').fill('70');
    await page().locator('#height').press('Enter');
    await settled(page());
    assert.equal(await page().locator('#png-height').inputValue(), '90');
    const [download] = await Promise.all([page().waitForEvent('download'), page().locator('#download').click()]);
    assert.equal(download.suggestedFilename(), 'gradient-150x90.png');
    assert.equal(firstDifference(decodePng(readFileSync(await download.path())), native(text, 150, 90)), null);

    // A hidden source stays hidden through the link and a reload.
    await page().getByLabel('Show source 2').uncheck();
    await settled(page());
    await session.editor.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.editor.origin });
    await page().getByRole('button', { name: 'Copy link', exact: true }).click();
    await page().waitForFunction(() => document.getElementById('status').textContent.startsWith('Copied the link'));
    const link = await page().evaluate(() => navigator.clipboard.readText());
    assert.equal(new URLSearchParams(new URL(link).hash.slice(1)).get('hidden'), '2');
    const shown = calls(text)[0] + '\n';
    await page().goto('about:blank');
    await page().goto(link);
    await settled(page());
    assert.equal(await page().getByLabel('Show source 2').isChecked(), false);
    await assertCanvasIs(shown, 150, 70);
    // The zoom, through a reload.
    await page().locator('#stage').focus();
    await page().keyboard.press('1');
    await page().keyboard.press('+');
    const zoom = await page().locator('#stage').getAttribute('data-zoom');
    await page().waitForTimeout(400);
    await page().reload();
    await settled(page());
    assert.equal(await page().locator('#stage').getAttribute('data-zoom'), zoom);
    assert.equal(await page().getByLabel('Show source 2').isChecked(), false);
    await assertCanvasIs(shown, 150, 70);
});

test('layout: the toolbar in groups, folded panels widen the picture, and at a phone\'s width the picture stays near the top', async () => {
    await open(point(50, 40), 160, 90);
    const groups = await page().locator('.tools [role=group]').evaluateAll((nodes) => nodes.map((n) => n.getAttribute('aria-label')));
    assert.deepEqual(groups, ['File', 'Edit', 'View', 'For programmers']);
    assert.equal(await page().locator('[role=group][aria-label="For programmers"] #copy-c').count(), 1);
    const wide = (await page().locator('#stage').boundingBox()).width;
    while (await page().locator('.panel[open]').count() > 0) {
        await page().locator('.panel[open] > summary').first().click();
    }
    await page().waitForFunction((wide) => document.getElementById('stage').getBoundingClientRect().width > wide + 100, wide);
    assert.equal(await page().locator('#stage').getAttribute('role'), 'group');
    assert.ok((await page().locator('#stage-help').textContent()).includes('N steps'));

    await page().setViewportSize({ width: 390, height: 844 });
    try {
        await open(point(50, 40), 1600, 900);
        const stage = await page().locator('#stage').boundingBox();
        const picture = await page().locator('#picture').boundingBox();
        assert.ok(picture.y < 200, `the picture stands ${picture.y} px from the top`);
        assert.ok(Math.abs(stage.width / stage.height - 16 / 9) < 0.05, `a stage of ${stage.width} × ${stage.height}`);
        await page().mouse.wheel(0, 0);
        await page().evaluate(() => window.scrollTo(0, document.body.scrollHeight));
        const scrolled = await page().locator('#picture').boundingBox();
        assert.ok(scrolled.y >= 0 && scrolled.y < 200, `scrolled, the picture stands at ${scrolled.y}`);
    } finally {
        await page().setViewportSize({ width: 1400, height: 1000 });
    }
});

test('keyboard and screen readers: a row of the list is one tab stop, N steps the selection, a new selection is announced', async () => {
    const text = point(20, 20) + point(60, 20) + point(100, 20);
    await open(text, 120, 40);
    const stops = await page().locator('#sources [tabindex="0"]').count();
    assert.equal(stops, 1);
    await page().locator('#sources li[data-index="0"] .choose').focus();
    await page().keyboard.press('ArrowDown');
    await page().keyboard.press('ArrowRight');
    assert.equal(await page().evaluate(() => document.activeElement.getAttribute('aria-label')), 'Show source 2');
    await page().keyboard.press('Space');
    await settled(page());
    assert.match(await page().locator('#summary').textContent(), /1 hidden/);
    await assertCanvasIs(point(20, 20) + point(100, 20), 120, 40);
    assert.equal(await page().locator('#sources [tabindex="0"]').count(), 1);

    await page().locator('#stage').focus();
    await page().keyboard.press('n');
    assert.equal(await selectedIndex(), 0);
    await page().keyboard.press('n');
    assert.equal(await selectedIndex(), 1);
    await page().keyboard.press('Shift+N');
    await page().keyboard.press('Shift+N');
    assert.equal(await selectedIndex(), 2);
    assert.equal(await page().locator('#source-panel [aria-live]').textContent(), 'Source 3 of 3 selected: Point, Add, #c87828');
    await page().keyboard.press('?');
    assert.ok((await page().locator('#keys-dialog').textContent()).includes('select the next source'));
    await page().keyboard.press('Escape');
});

test('hidden sources stay hidden through a text edit, as far as the calls can be matched', async () => {
    const [a, b, c] = [point(20, 20), point(50, 30, 30, '1.5f, 1.0f'), point(80, 40)];
    const edited = point(50, 30, 30, '1.5f, 1.0f').replace('200, 120, 40', '10, 220, 90');
    // The text typed, and the hidden sources' numbers after it.
    const edits = [
        ['a call added at the end', a + b + c + point(10, 50), '2'],
        ['the first call removed', b + c, '1'],
        ['two lines swapped', a + c + b, '3'],
        ['the hidden call edited in its place', a + edited + c, '2'],
        ['the hidden call removed', a + c, null],
    ];
    for (const [name, typed, hidden] of edits) {
        await page().goto('about:blank');
        await page().goto(`${session.editor.origin}/#${new URLSearchParams({ size: '100x60', scene: a + b + c, hidden: '2' })}`);
        await settled(page());
        await page().locator('#scene').fill(typed);
        await page().waitForFunction((t) => new URLSearchParams(location.hash.slice(1)).get('scene') === t, typed);
        await settled(page());
        const address = new URLSearchParams(new URL(page().url()).hash.slice(1));
        assert.equal(address.get('scene'), typed, name);
        assert.equal(address.get('hidden'), hidden, name);
        const shown = calls(typed).filter((_, i) => !(hidden ?? '').split(',').includes(String(i + 1)));
        await assertCanvasIs(shown.map((line) => `${line}\n`).join(''), 100, 60);
    }
});

test('a field says what it does not do: a refused text gives way to the value changed otherwise, a step at the end says so', async () => {
    await open(point(30, 30, 2), 100, 80);
    await selectSource(0);
    const error = (id) => page().locator(`#field-${id}-error`).textContent();
    // A refused text stays while the source does not move, then shows the
    // source's new value.
    await textbox('x').fill('abc');
    await page().locator('#stage').focus();
    await key('Shift+ArrowDown');
    assert.equal(await textbox('x').inputValue(), 'abc');
    assert.match(await error('x'), /^x: ./);
    await key('Shift+ArrowRight');
    assert.equal(await textbox('x').inputValue(), '40');
    assert.equal(await error('x'), '');
    await textbox('Hex').fill('#12');
    await textbox('Red').fill('7');
    await textbox('Red').press('Tab');
    await settled(page());
    assert.equal(await textbox('Hex').inputValue(), '#077828');
    assert.equal(await error('hex'), '');

    // Steps at the end of a range: the value stays and the field says so;
    // the radius's reach stops at 0 as on the picture.
    // The key back, where there is one, moves the value and ends the words.
    const ends = [
        ['x', '2147483647', 'ArrowUp', '2147483647', /x: at the end of its range/, 'ArrowDown'],
        ['Scale', '3.4028235e38', 'ArrowUp', '3.4028235e38', /Scale: at the end of its range/, null],
        ['Scale', '1e20', 'ArrowUp', '1e20', /Scale: too large for a step to change it/, null],
        ['Radius', '2', 'Shift+ArrowDown', '0', /Radius: the reach stops at 0/, 'ArrowUp'],
        ['Radius', '-2', 'Shift+ArrowDown', '0', /Radius: the reach stops at 0/, 'ArrowUp'],
    ];
    for (const [name, from, press, to, said, back] of ends) {
        const id = name.toLowerCase();
        await textbox(name).fill(from);
        await textbox(name).press(press);
        await settled(page());
        assert.equal(await textbox(name).inputValue(), to, `${name} ${from}`);
        assert.match(await error(id), said, `${name} ${from}`);
        if (back) {
            await textbox(name).press(back);
            await settled(page());
            assert.equal(await error(id), '', `${name} ${from}`);
        }
    }
    await textbox('x').fill('2147483600');
    await textbox('Radius').fill('80');
    await textbox('Radius').press('Tab');
    for (const [id, pixels, written] of [['x', 100, /2147483647, 40, /], ['radius', -200, / 0\);/]]) {
        const box = await page().locator(`label[for="field-${id}"]`).boundingBox();
        await page().mouse.move(box.x + 5, box.y + box.height / 2);
        await page().mouse.down();
        await page().mouse.move(box.x + 5 + pixels, box.y + box.height / 2, { steps: 5 });
        await page().mouse.up();
        await settled(page());
        assert.match(calls(await sceneText())[0], written, id);
        assert.notEqual(await error(id), '', id);
    }
    await assertCanvasIs(await sceneText(), 100, 80);
});

test('the pixel readout follows the picture under a pointer at rest, and goes through a long list a slice at a time', async () => {
    await open(point(20, 20, 30), 100, 60);
    await selectSource(0);
    await pointerAt(50, 20);
    const readout = () => page().locator('#inspector span').textContent();
    const canvasAt = async (x, y) => {
        const at = (x + y * 100) * 4;
        const data = (await canvasPicture(page())).data;
        return `(${x}, ${y}): red ${data[at]}, green ${data[at + 1]}, blue ${data[at + 2]}`;
    };
    await page().waitForFunction(() => document.querySelector('#inspector span'));
    assert.equal(await readout(), await canvasAt(50, 20));
    for (let i = 0; i < 2; ++i) {
        await page().keyboard.press('Shift+ArrowRight');
    }
    await settled(page());
    await page().waitForFunction(() => document.querySelector('#inspector span'));
    assert.equal(await readout(), await canvasAt(50, 20));
    assert.match(await page().locator('#inspector').textContent(), /#1 \+/);

    // 20,000 sources that all reach the pixel: the terms come a slice at a
    // time, the count of the rest right at the end.
    const many = Array.from({ length: 20000 }, (_, i) => point(i % 100, i % 60, 1000)).join('');
    await page().evaluate((text) => {
        const box = document.getElementById('scene');
        box.value = text;
        box.dispatchEvent(new Event('input'));
    }, many);
    await page().waitForFunction(() => /20000 sources/.test(document.getElementById('summary').textContent));
    await settled(page());
    await page().evaluate(() => {
        window.inspectorLines = [];
        new MutationObserver(() => window.inspectorLines.push(document.getElementById('inspector').textContent))
            .observe(document.getElementById('inspector'), { childList: true, subtree: true });
    });
    await pointerAt(30, 30);
    await page().waitForFunction(() => /and 19988 more/.test(document.getElementById('inspector').textContent));
    const seen = await page().evaluate(() => window.inspectorLines);
    assert.ok(seen.some((line) => /looking through the sources: \d+ of 20000/.test(line)));
    assert.equal(await readout(), await canvasAt(30, 30));
});
