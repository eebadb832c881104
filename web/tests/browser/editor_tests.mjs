// The editor's own behaviour in the browser: what is opened, dragged,
// nudged, added, zoomed, typed and undone shows the picture that
// gradient_render makes of the text the page writes; files, PNGs, the C
// function, the inspector, long lists, the keyboard and a phone's width.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { decodePng, firstDifference } from '../support/png.mjs';
import { nativeRender } from '../support/native.mjs';
import { EXTREME_SCENE, randomScene } from '../support/random_scenes.mjs';
import { addressOf } from './browser.mjs';
import {
    assertCanvasIs, calls, drag, example, examples, native, open, openFolds, pagePoint, sceneText, selectSource, session, settled, status,
} from './session.mjs';

const page = () => session.page;
// The built package, for the core's terms at a pixel.
const { load } = await import(pathToFileURL(join(process.env.GRADIENT_EXAMPLES, '..', 'package', 'index.js')));
const engine = await load();
const point = (x, y) => `source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, ${x}, ${y}, 255, 120, 30, 60);\n`;
const selectedIndex = () => page().evaluate(() => Number(document.getElementById('source-panel').dataset.index));

test('an address with a scene opens it, and the canvas equals the native picture', async () => {
    const scenes = [
        ...examples.map((e) => [e.scene, e.width, e.height]),
        [randomScene(11, 24, 300, 200), 300, 200],
        [randomScene(12, 60, 123, 77), 123, 77],
        [randomScene(13, 3, 1, 1), 1, 1],
        [EXTREME_SCENE, 200, 160],
    ];
    for (const [text, width, height] of scenes) {
        await open(text, width, height);
        assert.deepEqual(await page().evaluate(() => [document.getElementById('picture').width, document.getElementById('picture').height]),
                         [width, height]);
        assert.equal(await page().getByLabel('Picture', { exact: true }).count(), 1);
        assert.equal(await sceneText(), text);
        await assertCanvasIs(text, width, height);
    }
});

test('the examples menu loads a gallery scene at its size', async () => {
    await open('', 50, 50);
    const second = example('second_example');
    await page().selectOption('#examples', second.name);
    await page().waitForFunction((text) => document.getElementById('scene').value === text, second.scene);
    await settled(page());
    await assertCanvasIs(second.scene, second.width, second.height);
});

test('a drag moves the source in the text, and undo and redo bring back text and picture', async () => {
    const second = example('second_example');
    await open(second.scene, second.width, second.height);
    const before = await sceneText();
    // The subtracting source at the centre is the newest of those there.
    await drag({ x: 320, y: 240 }, { x: 400, y: 300 }, 8);
    const dragged = await sceneText();
    assert.match(dragged, /BLEND_SUBTRACT, 1\.0f, 1\.0f, 400, 300, 255, 255, 255, 200\);/);
    assert.equal(dragged.split('\n').filter((line) => line.includes('320, 240')).length, 1);
    await assertCanvasIs(dragged, 640, 480);

    // The whole drag is one step.
    await page().locator('#stage').focus();
    await page().keyboard.press('Control+z');
    await settled(page());
    assert.equal(await sceneText(), before);
    await assertCanvasIs(before, 640, 480);
    await page().keyboard.press('Control+Shift+z');
    await settled(page());
    assert.equal(await sceneText(), dragged);
    await page().keyboard.press('Control+z');
    await page().keyboard.press('Control+y');
    await settled(page());
    assert.equal(await sceneText(), dragged);
    await assertCanvasIs(dragged, 640, 480);
});

// A picture of more than a megapixel is rendered in bands by two workers
// (one a core of this machine's two), each band in tiles: the canvas is
// whole across their seams, also after a drag across them.
test('a picture of two bands is whole across their seam, also after a drag across it', async () => {
    const text = randomScene(47, 12, 1280, 1024) +
        'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 640, 300, 255, 120, 30, 400);\n';
    await open(text, 1280, 1024);
    await assertCanvasIs(text, 1280, 1024);
    await drag({ x: 640, y: 300 }, { x: 600, y: 700 }, 6);
    const dragged = await sceneText();
    assert.match(dragged, /SOURCE_POINT, BLEND_ADD, 1\.0f, 1\.5f, 600, 700, 255, 120, 30, 400\);/);
    await assertCanvasIs(dragged, 1280, 1024);
});

test('a double-click adds a point source at its pixel; D duplicates, Delete removes, Escape clears, a click takes the nearest', async () => {
    const base = 'source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 20, 0, 30, 30, 30, 0);\n';
    await open(base, 200, 150);
    const at = await pagePoint(page(), 50, 60);
    await page().mouse.dblclick(at.x, at.y);
    await settled(page());
    let text = await sceneText();
    assert.equal(calls(text)[1], 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 50, 60, 255, 150, 40, 150);');
    await assertCanvasIs(text, 200, 150);
    assert.equal(await selectedIndex(), 1);

    await page().keyboard.press('d');
    await settled(page());
    text = await sceneText();
    assert.equal(calls(text).length, 3);
    assert.equal(calls(text)[2], calls(text)[1]);
    assert.equal(await selectedIndex(), 2);
    // Moved off its twin with Shift held, along x only, then back to a
    // pixel beside it: a click on the first then takes the nearer of two
    // handles within reach.
    await drag({ x: 50, y: 60 }, { x: 80, y: 66 }, 5, { shift: true });
    assert.match(calls(await sceneText())[2], /, 80, 60, /);
    await drag({ x: 80, y: 60 }, { x: 51, y: 60 }, 5, { ctrl: true });
    const first = await pagePoint(page(), 50, 60);
    await page().mouse.click(first.x, first.y);
    assert.equal(await selectedIndex(), 1);
    await page().keyboard.press('Delete');
    await settled(page());
    text = await sceneText();
    assert.deepEqual(calls(text).map((line) => line.match(/, (\d+, \d+), 255/)?.[1] ?? 'constant'), ['constant', '51, 60']);
    await assertCanvasIs(text, 200, 150);
    await page().keyboard.press('Escape');
    assert.equal(await selectedIndex(), -1);
    // A new source takes the colour last used.
    await selectSource(0);
    const again = await pagePoint(page(), 150, 20);
    await page().mouse.dblclick(again.x, again.y);
    await settled(page());
    assert.match(calls(await sceneText())[2], /SOURCE_POINT, BLEND_ADD, 1\.0f, 1\.0f, 150, 20, 30, 30, 30, 150\);/);
});

test('zoom: 1 shows a pixel per pixel, + and Ctrl+wheel zoom about a point, a zoomed drag moves by the picture\'s delta, 0 fits', async () => {
    const text = point(290, 190) + point(500, 400);
    await open(text, 640, 480);
    const stage = page().locator('#stage');
    const fits = async () => {
        const [outer, inner] = [await stage.boundingBox(), await page().locator('#picture').boundingBox()];
        const inside = inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
            inner.x + inner.width <= outer.x + outer.width + 0.5 && inner.y + inner.height <= outer.y + outer.height + 0.5;
        return inside && (Math.abs(inner.width - outer.width) < 1 || Math.abs(inner.height - outer.height) < 1);
    };
    assert.ok(await fits());
    await stage.focus();
    await page().keyboard.press('1');
    assert.equal((await page().locator('#picture').boundingBox()).width, 640);
    await page().keyboard.press('+');
    await page().keyboard.press('+');
    assert.ok(Math.abs((await page().locator('#picture').boundingBox()).width - 1280) < 0.01);
    // Ctrl + wheel keeps the picture point under the pointer where it is.
    const before = await pagePoint(page(), 300, 200);
    await page().mouse.move(before.x, before.y);
    await page().keyboard.down('Control');
    await page().mouse.wheel(0, -100);
    await page().keyboard.up('Control');
    const after = await pagePoint(page(), 300, 200);
    assert.ok(Math.hypot(after.x - before.x, after.y - before.y) < 1, `moved from ${JSON.stringify(before)} to ${JSON.stringify(after)}`);
    const zoom = Number(await stage.getAttribute('data-zoom'));
    assert.ok(zoom > 2);
    // 30 and 14 screen pixels are 30 / zoom and 14 / zoom picture pixels.
    const from = await pagePoint(page(), 290, 190);
    await page().mouse.move(from.x, from.y);
    await page().mouse.down();
    await page().mouse.move(from.x + 15, from.y + 7);
    await page().mouse.move(from.x + 30, from.y + 14);
    await page().mouse.up();
    await settled(page());
    const moved = await sceneText();
    assert.equal(calls(moved)[0], calls(point(290 + Math.round(30 / zoom), 190 + Math.round(14 / zoom)))[0]);
    await assertCanvasIs(moved, 640, 480);
    await page().keyboard.press('0');
    assert.ok(await fits());
});

test('every slider of the selected source changes the text and the picture exactly, one step a change', async () => {
    const text = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 60, 50, 200, 90, 30, 70);\n' +
                 'source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 30, 0, 20, 40, 80, 0);\n';
    await open(text, 160, 120);
    await selectSource(0);
    const expected = [
        ['Radius', '71', /POINT, BLEND_ADD, 1\.0f, 1\.0f, 60, 50, 200, 90, 30, 71\);/],
        ['Scale', '1.05', /POINT, BLEND_ADD, 1\.05f, 1\.0f, 60, 50, 200, 90, 30, 71\);/],
        ['Exponent', '1.05', /POINT, BLEND_ADD, 1\.05f, 1\.05f, 60, 50, 200, 90, 30, 71\);/],
    ];
    for (const [name, value, pattern] of expected) {
        await page().getByRole('slider', { name, exact: true }).press('ArrowRight');
        await settled(page());
        const written = await sceneText();
        assert.match(written, pattern, name);
        await assertCanvasIs(written, 160, 120);
        assert.equal(await page().getByRole('textbox', { name, exact: true }).inputValue(), value);
    }
    await page().locator('#sources li[data-index="1"] .choose').click();
    await page().getByRole('slider', { name: 'Level', exact: true }).press('ArrowRight');
    await settled(page());
    const levelled = await sceneText();
    assert.match(levelled, /SOURCE_CONSTANT, BLEND_ADD, 1\.0f, 1\.0f, 31, 0, 20, 40, 80, 0\);/);
    await assertCanvasIs(levelled, 160, 120);
    // The colour picker too, and each change is one step.
    await page().locator('#sources li[data-index="0"] .choose').click();
    await page().getByLabel('Colour', { exact: true }).fill('#10ff80');
    await settled(page());
    const coloured = await sceneText();
    assert.match(coloured, /1\.05f, 1\.05f, 60, 50, 16, 255, 128, 71\);/);
    assert.equal(await page().getByRole('textbox', { name: 'Hex', exact: true }).inputValue(), '#10ff80');
    await assertCanvasIs(coloured, 160, 120);
    await page().locator('#undo').click();
    await settled(page());
    assert.equal(await sceneText(), levelled);
});

test('arrow keys nudge the selected source by 1, and by 10 with Shift', async () => {
    const text = 'source_list_add(&list, SOURCE_VERTICAL, BLEND_ADD, 1.0f, 1.0f, 100, 0, 40, 210, 230, 90);\n';
    await open(text, 200, 100);
    await selectSource(0);
    await page().keyboard.press('ArrowRight');
    await page().keyboard.press('Shift+ArrowRight');
    await page().keyboard.press('ArrowDown');  // a column has no row to move
    await settled(page());
    const moved = await sceneText();
    assert.match(moved, /SOURCE_VERTICAL, BLEND_ADD, 1\.0f, 1\.0f, 111, 0, 40, 210, 230, 90\);/);
    await assertCanvasIs(moved, 200, 100);
});

test('a text that does not parse shows its place and keeps the last picture', async () => {
    const first = example('first_example');
    await open(first.scene, first.width, first.height);
    const bad = first.scene.replace('500);', '500;');
    await page().locator('#scene').fill(bad);
    await page().waitForFunction(() => document.getElementById('scene-error').textContent !== '');
    const expected = nativeRender(bad, { width: 8, height: 8 });
    assert.equal(await page().locator('#scene-error').textContent() + '\n', expected.stderr);
    assert.equal(await page().locator('#scene').getAttribute('aria-invalid'), 'true');
    assert.equal(await page().locator('#scene-backdrop mark').count(), 1);
    await settled(page());
    await assertCanvasIs(first.scene, first.width, first.height);
    // Mended, it renders again.
    await page().locator('#scene').fill(bad.replace('500;', '400);'));
    await page().waitForFunction(() => document.getElementById('scene-error').textContent === '');
    await settled(page());
    await assertCanvasIs(bad.replace('500;', '400);'), first.width, first.height);
});

test('sources added and edited by hand rewrite the text that gradient_render reads', async () => {
    await open('', 160, 120);
    await page().getByRole('button', { name: 'Point', exact: true }).click();
    await page().getByRole('button', { name: 'Horizontal', exact: true }).click();
    await openFolds();
    await page().getByRole('textbox', { name: 'Exponent', exact: true }).fill('1.5');
    await page().getByRole('textbox', { name: 'Radius', exact: true }).fill('-60');
    await page().getByLabel('Mode', { exact: true }).selectOption({ label: 'Subtract' });
    await page().getByRole('button', { name: 'Duplicate source 1' }).click();
    await settled(page());
    const text = await sceneText();
    assert.equal(calls(text).length, 3);
    assert.match(text, /SOURCE_HORIZONTAL, BLEND_SUBTRACT, 1\.0f, 1\.5f, 0, 60, 255, 150, 40, -60\);/);
    await assertCanvasIs(text, 160, 120);
    // A hidden source leaves the picture, not the text.
    await page().getByLabel('Show source 1').uncheck();
    await settled(page());
    assert.equal(await sceneText(), text);
    await assertCanvasIs(text.split('\n').filter((line, i) => i !== 1).join('\n'), 160, 120);
});

test('a size outside the limits is refused with a message beside the field', async () => {
    await open('source_list_add(&list, 1, 0, 1, 1, 10, 10, 255, 0, 0, 20);', 40, 30);
    await page().locator('#width').fill('5000');
    await page().locator('#width').press('Enter');
    assert.match(await page().locator('#size-message').textContent(), /from 1 to 4096/);
    assert.equal(await page().locator('#width').getAttribute('aria-invalid'), 'true');
    assert.equal(await page().evaluate(() => document.getElementById('picture').width), 40);
});

test('the last scene comes back after a reload from local storage', async () => {
    const text = randomScene(21, 5, 90, 60);
    await open(text, 90, 60);
    await page().goto(`${session.editor.origin}/`);
    await settled(page());
    assert.equal(await sceneText(), text);
    await assertCanvasIs(text, 90, 60);
    // The page keeps its own address in the shared form.
    await page().waitForFunction(() => location.hash.includes('scene='));
    const params = new URLSearchParams(new URL(page().url()).hash.slice(1));
    assert.equal(params.get('scene'), text);
    assert.equal(params.get('size'), '90x60');
});

test('addresses opened one after another quickly leave the last one shown', async () => {
    const scenes = [point(10, 10), point(20, 20), point(30, 30)];
    const hashes = scenes.map((text) => new URL(addressOf(session.editor.origin, text, 64, 48)).hash);
    await open(scenes[0], 64, 48);
    // Long enough for the page to have written its address.
    await page().waitForTimeout(400);
    await page().evaluate(async (order) => {
        for (const hash of order) {
            location.hash = hash;
            await new Promise((resolve) => setTimeout(resolve, 40));
        }
    }, [hashes[1], hashes[2], hashes[0]]);
    await page().waitForTimeout(400);
    await settled(page());
    assert.equal(await sceneText(), scenes[0]);
    assert.equal(new URL(page().url()).hash, hashes[0]);
    await assertCanvasIs(scenes[0], 64, 48);
});

test('the PNG download at 1920 x 1080 equals the native picture', async () => {
    const text = randomScene(31, 16, 1920, 1080);
    await open(text, 320, 180);
    await page().locator('summary', { hasText: 'PNG file' }).click();
    await page().locator('#png-width').fill('1920');
    await page().locator('#png-height').fill('1080');
    const [download] = await Promise.all([page().waitForEvent('download', { timeout: 120000 }), page().locator('#download').click()]);
    assert.equal(firstDifference(decodePng(readFileSync(await download.path())), native(text, 1920, 1080)), null);
});

test('a picture of two bands downloads whole, with its progress shown', async () => {
    const text = randomScene(32, 12, 2500, 2000);
    await open(text, 100, 80);
    await page().locator('summary', { hasText: 'PNG file' }).click();
    await page().evaluate(() => {
        window.progressSeen = [];
        new MutationObserver(() => window.progressSeen.push(document.getElementById('download-progress').hidden))
            .observe(document.getElementById('download-progress'), { attributes: true });
    });
    await page().locator('#png-width').fill('2500');
    await page().locator('#png-height').fill('2000');
    const [download] = await Promise.all([page().waitForEvent('download', { timeout: 120000 }), page().locator('#download').click()]);
    assert.equal(firstDifference(decodePng(readFileSync(await download.path())), native(text, 2500, 2000)), null);
    assert.ok((await page().evaluate(() => window.progressSeen)).includes(false));
    await page().locator('#png-width').fill('32769');
    await page().locator('#download').click();
    assert.match(await page().locator('#download-message').textContent(), /from 1 to 32768/);
});

test('a file opened or dropped is read as a scene, and one that is not shows the error', async () => {
    const exponents = example('exponents');
    await open('', exponents.width, exponents.height);
    await page().locator('#open').setInputFiles({ name: 'exponents.scene', mimeType: 'text/plain', buffer: Buffer.from(exponents.scene) });
    await page().waitForFunction((text) => document.getElementById('scene').value === text, exponents.scene);
    await settled(page());
    await assertCanvasIs(exponents.scene, exponents.width, exponents.height);

    const drop = (name, content) => page().evaluate(({ name, content }) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([content], name));
        document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, { name, content });
    const notScene = 'source_list_init(&list);\nsource_list_add(&list, 1, 2);\n';
    await drop('broken.scene', notScene);
    await page().waitForFunction(() => document.getElementById('scene-error').textContent !== '');
    assert.equal(await page().locator('#scene-error').textContent() + '\n', nativeRender(notScene, { width: 4, height: 4 }).stderr);
    await assertCanvasIs(exponents.scene, exponents.width, exponents.height);

    const saved = exponents.scene.replace('0.5f', '0.75f');
    await drop('other.scene', saved);
    await page().waitForFunction((text) => document.getElementById('scene').value === text, saved);
    await settled(page());
    await assertCanvasIs(saved, exponents.width, exponents.height);
    const [download] = await Promise.all([page().waitForEvent('download'), page().locator('#save').click()]);
    assert.equal(readFileSync(await download.path(), 'utf8'), saved);
});

test('the C function and the pixel under the pointer', async () => {
    const second = example('second_example');
    await open(second.scene, second.width, second.height);
    await page().locator('#copy-c').click();
    await page().locator('#c-dialog').waitFor({ state: 'visible' });
    const code = await page().locator('#c-code').inputValue();
    assert.match(code, /int32_t build_scene\(GradientSourceList\* list\) \{\n    source_list_init\(list\);/);
    assert.equal(code.match(/if \(source_list_add\(list, /g).length, 5);
    await page().keyboard.press('Escape');
    await page().locator('#c-dialog').waitFor({ state: 'hidden' });

    // The pixel's channels as gradient_render gives them, and each source's
    // term as the core's gradient_source_at gives it.
    const expected = native(second.scene, 640, 480);
    const sources = engine.parse(second.scene);
    const signed = (value) => (value < 0 ? `−${-value}` : `+${value}`);
    for (const [x, y] of [[320, 240], [5, 470], [630, 10]]) {
        const at = await pagePoint(page(), x, y);
        await page().mouse.move(at.x, at.y);
        const i = 4 * (y * 640 + x);
        const terms = sources.map((source, k) => [k, engine.sourceAt(source, x, y)]).filter(([, term]) => term.reached)
            .map(([k, term]) => `#${k + 1} ${signed(term.red)} ${signed(term.green)} ${signed(term.blue)}`);
        assert.ok(terms.length > 0);
        assert.equal(await page().locator('#inspector > span').textContent(),
                     `(${x}, ${y}): red ${expected.data[i]}, green ${expected.data[i + 1]}, blue ${expected.data[i + 2]}`);
        assert.deepEqual(await page().locator('#inspector li').allTextContents(), terms);
    }
});

test('ten thousand sources render in the workers while the page stays responsive', async () => {
    const lines = [];
    for (let i = 0; i < 10000; ++i) {
        lines.push(`source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, ${i % 100}, ${(7 * i) % 75}, 3, 2, 1, 100);`);
    }
    const text = lines.join('\n') + '\n';
    await open('', 100, 75);
    // Pasted at once, as a person would.
    await page().evaluate((text) => {
        const box = document.getElementById('scene');
        box.value = text;
        box.dispatchEvent(new Event('input'));
    }, text);
    await page().waitForFunction(() => document.getElementById('page-label').textContent.endsWith('of 10000'));
    assert.equal(await page().locator('#sources > li').count(), 100);
    assert.match(await page().locator('#page-label').textContent(), /Sources 1 to 100 of 10000/);
    await page().locator('#page-next').click();
    assert.match(await page().locator('#page-label').textContent(), /Sources 101 to 200 of 10000/);
    await settled(page());
    await assertCanvasIs(text, 100, 75);
});

test('rows move, duplicate and delete; the order of the calls is the list\'s', async () => {
    const text = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 10, 10, 255, 0, 0, 30);\n' +
                 'source_list_add(&list, SOURCE_VERTICAL, BLEND_ADD, 1.0f, 1.0f, 40, 0, 0, 255, 0, 30);\n';
    await open(text, 80, 60);
    await page().getByRole('button', { name: 'Move source 2 up' }).click();
    let written = await sceneText();
    assert.ok(written.indexOf('SOURCE_VERTICAL') < written.indexOf('SOURCE_POINT'));
    await page().getByRole('button', { name: 'Move source 1 down' }).click();
    await page().getByRole('button', { name: 'Delete source 1' }).click();
    await settled(page());
    written = await sceneText();
    assert.ok(!written.includes('SOURCE_POINT'));
    await assertCanvasIs(written, 80, 60);
    await page().keyboard.press('Control+z');
    await settled(page());
    assert.equal(calls(await sceneText()).length, 2);
});

test('from the keyboard alone every control takes the focus and shows it, and the picture is edited', async () => {
    const first = example('first_example');
    await open(first.scene, first.width, first.height);
    await page().locator('body').focus();
    const seen = new Set();
    const tab = async () => {
        await page().keyboard.press('Tab');
        return page().evaluate(() => {
            const element = document.activeElement;
            if (element === document.body) {
                return null;  // past the last control, in the browser's own
            }
            const shown = (node) => node && getComputedStyle(node).outlineStyle !== 'none' && getComputedStyle(node).outlineWidth !== '0px';
            return { id: element.id || element.getAttribute('aria-label') || element.dataset.action || element.textContent.trim(),
                     visible: shown(element) || shown(element.closest('label')) };
        });
    };
    // Tab to the first source's row and choose it, then on through its panel.
    for (let i = 0; i < 80; ++i) {
        const focused = await tab();
        if (focused === null) {
            continue;
        }
        assert.ok(focused.visible, `no visible focus on ${focused.id}`);
        seen.add(focused.id);
        if (focused.id === 'select' && !seen.has('chosen')) {
            seen.add('chosen');
            await page().keyboard.press('Enter');
            assert.equal(await selectedIndex(), 0);
            // The list is one tab stop: its row's other controls by arrow.
            const focusedName = () => page().evaluate(() => document.activeElement.getAttribute('aria-label'));
            await page().keyboard.press('ArrowRight');
            seen.add(await focusedName());
            await page().keyboard.press('ArrowLeft');
            await page().keyboard.press('ArrowLeft');
            seen.add(await focusedName());
            await page().keyboard.press('ArrowRight');
        }
    }
    for (const id of ['examples', 'open', 'save', 'copy-c', 'show-keys', 'width', 'height', 'show-handles', 'zoom-in', 'zoom-fit',
                      'stage', 'select', 'Show source 1', 'Delete source 1', 'Kind', 'Seen colour', 'Radius', 'field-radius', 'Law terms', 'Channels', 'scene']) {
        assert.ok(seen.has(id), `${id} was never focused (${[...seen].join(', ')})`);
    }
    // The picture, from the keyboard: nudge, duplicate, remove, the keys' list.
    await page().locator('#stage').focus();
    await page().keyboard.press('Shift+ArrowDown');
    await page().keyboard.press('d');
    await settled(page());
    assert.match(calls(await sceneText())[1], /SOURCE_POINT, BLEND_ADD, 1\.0f, 1\.0f, 0, 10, 255, 255, 0, 500\);/);
    assert.equal(calls(await sceneText()).length, calls(first.scene).length + 1);
    await page().keyboard.press('Backspace');
    await settled(page());
    assert.equal(calls(await sceneText()).length, calls(first.scene).length);
    await page().keyboard.press('?');
    await page().locator('#keys-dialog').waitFor({ state: 'visible' });
    await page().keyboard.press('Escape');
    await page().locator('#keys-dialog').waitFor({ state: 'hidden' });
    assert.ok((await status()).length > 0);
});

test('at a phone\'s width the picture comes first and the page fits without sideways scrolling', async () => {
    await page().setViewportSize({ width: 390, height: 844 });
    try {
        await open(examples.at(-1).scene, 640, 480);
        assert.ok(await page().evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
        const box = await page().locator('#picture').boundingBox();
        assert.ok(box.width <= 390 && box.width > 300);
        const panels = await page().locator('.panels').boundingBox();
        assert.ok(panels.y >= box.y + box.height);
        // Dragging still maps the pointer onto picture pixels.
        const text = 'source_list_add(&list, SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 100, 255, 0, 0, 60);\n';
        await open(text, 640, 480);
        await drag({ x: 300, y: 100 }, { x: 300, y: 200 }, 4);
        assert.match(await sceneText(), /SOURCE_HORIZONTAL, BLEND_ADD, 1\.0f, 1\.0f, 0, 200, /);
    } finally {
        await page().setViewportSize({ width: 1400, height: 1000 });
    }
});
