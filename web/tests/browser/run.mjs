// The editor in a real browser. The canvas equals gradient_render's PNG
// pixel for pixel: the gallery and random scenes opened from the address,
// after a drag, an undo and a redo, arrow keys and edits by hand; a bad text
// shows its place and keeps the picture; local storage brings the scene back;
// PNG downloads equal the native pictures; files open, drop and save; the C
// function, the pixel inspector, 10,000 sources, keyboard focus and a
// phone's width; and no request leaves 127.0.0.1 and no console error shows.
// Run: node run.mjs --build BUILD/web (GRADIENT_RENDER names the native
// program, GRADIENT_EXAMPLES the gallery's scenes).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { decodePng, firstDifference } from '../support/png.mjs';
import { nativeRender } from '../support/native.mjs';
import { EXTREME_SCENE, randomScene } from '../support/random_scenes.mjs';
import { addressOf, canvasPicture, pagePoint, settled, startEditor, WAIT_MS } from './browser.mjs';

const buildIndex = process.argv.indexOf('--build');
const buildDir = buildIndex > 0 ? process.argv[buildIndex + 1] : process.env.GRADIENT_WEB_BUILD;
const examples = JSON.parse(readFileSync(process.env.GRADIENT_EXAMPLES, 'utf8'));

let editor;
let page;

before(async () => {
    editor = await startEditor(buildDir);
    page = editor.context.pages()[0] ?? await editor.context.newPage();
    page.setDefaultTimeout(WAIT_MS);
});

after(async () => {
    await editor?.close();
});

async function open(text, width, height) {
    // A page of its own each time: a new address, not a change of fragment.
    await page.goto('about:blank');
    await page.goto(addressOf(editor.origin, text, width, height));
    await settled(page);
}

function native(text, width, height) {
    const result = nativeRender(text, { width, height });
    assert.ok(result.picture, `gradient_render refused the scene: ${result.stderr}`);
    return result.picture;
}

async function assertCanvasIs(text, width, height) {
    assert.equal(firstDifference(await canvasPicture(page), native(text, width, height)), null);
}

const sceneText = () => page.locator('#scene').inputValue();

// Drags with the mouse from one picture pixel to another in steps, and
// waits for the picture to settle.
async function drag(from, to, steps) {
    const start = await pagePoint(page, from.x, from.y);
    const end = await pagePoint(page, to.x, to.y);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    for (let step = 1; step <= steps; ++step) {
        await page.mouse.move(start.x + ((end.x - start.x) * step) / steps, start.y + ((end.y - start.y) * step) / steps);
    }
    await page.mouse.up();
    await settled(page);
}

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
        assert.deepEqual(await page.evaluate(() => [document.getElementById('picture').width, document.getElementById('picture').height]),
                         [width, height]);
        assert.equal(await page.getByLabel('Picture', { exact: true }).count(), 1);
        assert.equal(await sceneText(), text);
        await assertCanvasIs(text, width, height);
    }
});

test('the examples menu loads a gallery scene at its size', async () => {
    await open('', 50, 50);
    const example = examples.find((e) => e.name === 'second_example');
    await page.selectOption('#examples', example.name);
    await page.waitForFunction((text) => document.getElementById('scene').value === text, example.scene);
    await settled(page);
    await assertCanvasIs(example.scene, example.width, example.height);
});

test('a drag moves the source in the text, and undo and redo bring back text and picture', async () => {
    const example = examples.find((e) => e.name === 'second_example');
    await open(example.scene, example.width, example.height);
    const before = await sceneText();
    // The subtracting source at the centre is the newest of those there.
    await drag({ x: 320, y: 240 }, { x: 400, y: 300 }, 8);
    const dragged = await sceneText();
    assert.match(dragged, /BLEND_SUBTRACT, 1\.0f, 1\.0f, 400, 300, 255, 255, 255, 200\);/);
    assert.equal(dragged.split('\n').filter((line) => line.includes('320, 240')).length, 1);
    await assertCanvasIs(dragged, 640, 480);

    // The whole drag is one step.
    await page.locator('#stage').focus();
    await page.keyboard.press('Control+z');
    await settled(page);
    assert.equal(await sceneText(), before);
    await assertCanvasIs(before, 640, 480);
    await page.keyboard.press('Control+Shift+z');
    await settled(page);
    assert.equal(await sceneText(), dragged);
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+y');
    await settled(page);
    assert.equal(await sceneText(), dragged);
    await assertCanvasIs(dragged, 640, 480);
});

// A picture of more than a megapixel is rendered in bands by two workers
// (one a core of this machine's two, each keeping the sums of its band): the
// canvas is whole across their seam at row 512, also after a drag that
// takes the source from one band into the other.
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

test('arrow keys nudge the selected source by 1, and by 10 with Shift', async () => {
    const text = 'source_list_add(&list, SOURCE_VERTICAL, BLEND_ADD, 1.0f, 1.0f, 100, 0, 40, 210, 230, 90);\n';
    await open(text, 200, 100);
    await page.locator('#sources li[data-index="0"] select').first().focus();
    await page.locator('#stage').focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('ArrowDown');  // a column has no row to move
    await settled(page);
    const moved = await sceneText();
    assert.match(moved, /SOURCE_VERTICAL, BLEND_ADD, 1\.0f, 1\.0f, 111, 0, 40, 210, 230, 90\);/);
    await assertCanvasIs(moved, 200, 100);
});

test('a text that does not parse shows its place and keeps the last picture', async () => {
    const example = examples.find((e) => e.name === 'first_example');
    await open(example.scene, example.width, example.height);
    const bad = example.scene.replace('500);', '500;');
    await page.locator('#scene').fill(bad);
    await page.waitForFunction(() => document.getElementById('scene-error').textContent !== '');
    const expected = nativeRender(bad, { width: 8, height: 8 });
    assert.equal(await page.locator('#scene-error').textContent() + '\n', expected.stderr);
    assert.equal(await page.locator('#scene').getAttribute('aria-invalid'), 'true');
    assert.equal(await page.locator('#scene-backdrop mark').count(), 1);
    await settled(page);
    await assertCanvasIs(example.scene, example.width, example.height);
    // Mended, it renders again.
    await page.locator('#scene').fill(bad.replace('500;', '400);'));
    await page.waitForFunction(() => document.getElementById('scene-error').textContent === '');
    await settled(page);
    await assertCanvasIs(bad.replace('500;', '400);'), example.width, example.height);
});

test('sources added and edited by hand rewrite the text that gradient_render reads', async () => {
    await open('', 160, 120);
    await page.getByRole('button', { name: 'Point', exact: true }).click();
    await page.getByRole('button', { name: 'Horizontal', exact: true }).click();
    const row = page.locator('#sources li[data-index="1"]');
    await row.getByLabel('Exponent').fill('1.5');
    await row.getByLabel('Radius').fill('-60');
    await row.getByLabel('Mode').selectOption('1');
    await page.locator('#sources li[data-index="0"]').getByRole('button', { name: 'Duplicate source 1' }).click();
    await settled(page);
    const text = await sceneText();
    assert.equal(text.split('\n').filter((line) => line.startsWith('source_list_add')).length, 3);
    assert.match(text, /SOURCE_HORIZONTAL, BLEND_SUBTRACT, 1\.0f, 1\.5f, 0, 60, 60, 120, 255, -60\);/);
    await assertCanvasIs(text, 160, 120);
    // A field that holds no number says so and changes nothing.
    await row.getByLabel('Red').fill('12x');
    assert.equal(await row.getByLabel('Red').getAttribute('aria-invalid'), 'true');
    assert.equal(await sceneText(), text);
    // A hidden source leaves the picture, not the text.
    await page.locator('#sources li[data-index="0"]').getByLabel('Shown').uncheck();
    await settled(page);
    assert.equal(await sceneText(), text);
    await assertCanvasIs(text.split('\n').filter((line, i) => i !== 1).join('\n'), 160, 120);
});

test('a size outside the limits is refused with a message beside the field', async () => {
    await open('source_list_add(&list, 1, 0, 1, 1, 10, 10, 255, 0, 0, 20);', 40, 30);
    await page.locator('#width').fill('5000');
    await page.locator('#width').press('Enter');
    assert.match(await page.locator('#size-message').textContent(), /from 1 to 4096/);
    assert.equal(await page.evaluate(() => document.getElementById('picture').width), 40);
});

test('the last scene comes back after a reload from local storage', async () => {
    const text = randomScene(21, 5, 90, 60);
    await open(text, 90, 60);
    await page.waitForFunction(() => location.hash.includes('scene='));
    await page.goto(`${editor.origin}/`);
    await settled(page);
    assert.equal(await sceneText(), text);
    await assertCanvasIs(text, 90, 60);
    // The page keeps its own address in the shared form.
    await page.waitForFunction(() => location.hash.includes('scene='));
    const params = new URLSearchParams(new URL(page.url()).hash.slice(1));
    assert.equal(params.get('scene'), text);
    assert.equal(params.get('size'), '90x60');
});

test('the PNG download at 1920 x 1080 equals the native picture', async () => {
    const text = randomScene(31, 16, 1920, 1080);
    await open(text, 320, 180);
    await page.locator('#png-width').fill('1920');
    await page.locator('#png-height').fill('1080');
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 120000 }), page.locator('#download').click()]);
    const file = await download.path();
    assert.equal(firstDifference(decodePng(readFileSync(file)), native(text, 1920, 1080)), null);
});

test('a picture of two bands downloads whole, with its progress shown', async () => {
    const text = randomScene(32, 12, 2500, 2000);
    await open(text, 100, 80);
    await page.evaluate(() => {
        window.progressSeen = [];
        new MutationObserver(() => window.progressSeen.push(document.getElementById('download-progress').hidden))
            .observe(document.getElementById('download-progress'), { attributes: true });
    });
    await page.locator('#png-width').fill('2500');
    await page.locator('#png-height').fill('2000');
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 120000 }), page.locator('#download').click()]);
    assert.equal(firstDifference(decodePng(readFileSync(await download.path())), native(text, 2500, 2000)), null);
    assert.ok((await page.evaluate(() => window.progressSeen)).includes(false));
    await page.locator('#png-width').fill('32769');
    await page.locator('#download').click();
    assert.match(await page.locator('#download-message').textContent(), /from 1 to 32768/);
});

test('a file opened or dropped is read as a scene, and one that is not shows the error', async () => {
    const example = examples.find((e) => e.name === 'exponents');
    await open('', example.width, example.height);
    await page.locator('#open').setInputFiles({ name: 'exponents.scene', mimeType: 'text/plain', buffer: Buffer.from(example.scene) });
    await page.waitForFunction((text) => document.getElementById('scene').value === text, example.scene);
    await settled(page);
    await assertCanvasIs(example.scene, example.width, example.height);

    const drop = (name, content) => page.evaluate(({ name, content }) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([content], name));
        document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, { name, content });
    await drop('picture.png', '\x89PNG\r\n\x1a\n not a scene');
    await page.waitForFunction(() => document.getElementById('scene-error').textContent !== '');
    assert.equal(await page.locator('#scene-error').textContent() + '\n',
                 nativeRender('\x89PNG\r\n\x1a\n not a scene', { width: 4, height: 4 }).stderr);
    await assertCanvasIs(example.scene, example.width, example.height);

    const saved = example.scene.replace('0.5f', '0.75f');
    await drop('other.scene', saved);
    await page.waitForFunction((text) => document.getElementById('scene').value === text, saved);
    await settled(page);
    await assertCanvasIs(saved, example.width, example.height);
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#save').click()]);
    assert.equal(readFileSync(await download.path(), 'utf8'), saved);
});

test('the C function and the pixel under the pointer', async () => {
    const example = examples.find((e) => e.name === 'second_example');
    await open(example.scene, example.width, example.height);
    await page.locator('#copy-c').click();
    await page.locator('#c-dialog').waitFor({ state: 'visible' });
    const code = await page.locator('#c-code').inputValue();
    assert.match(code, /int32_t build_scene\(GradientSourceList\* list\) \{\n    source_list_init\(list\);/);
    assert.equal(code.match(/if \(source_list_add\(list, /g).length, 5);
    await page.keyboard.press('Escape');
    await page.locator('#c-dialog').waitFor({ state: 'hidden' });

    const expected = native(example.scene, 640, 480);
    for (const [x, y, reaching] of [[320, 240, '#1, #2, #3, #4, #5'], [5, 470, '#1, #3, #4']]) {
        const point = await pagePoint(page, x, y);
        await page.mouse.move(point.x, point.y);
        const at = 4 * (y * 640 + x);
        assert.equal(await page.locator('#inspector').textContent(),
                     `(${x}, ${y}): red ${expected.data[at]}, green ${expected.data[at + 1]}, blue ${expected.data[at + 2]}; reached by ${reaching}`);
    }
});

test('ten thousand sources render in the worker while the page stays responsive', async () => {
    const lines = [];
    for (let i = 0; i < 10000; ++i) {
        lines.push(`source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, ${i % 100}, ${(7 * i) % 75}, 3, 2, 1, 100);`);
    }
    const text = lines.join('\n') + '\n';
    await open('', 100, 75);
    // Pasted at once, as a person would.
    await page.evaluate((text) => {
        const box = document.getElementById('scene');
        box.value = text;
        box.dispatchEvent(new Event('input'));
    }, text);
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Rendering…');
    // The page answers while the worker renders: a list of a page of rows.
    assert.equal(await page.locator('#sources > li').count(), 100);
    assert.match(await page.locator('#page-label').textContent(), /Sources 1 to 100 of 10000/);
    await settled(page);
    await assertCanvasIs(text, 100, 75);
});

test('rows move, duplicate and delete; the order of the calls is the list\'s', async () => {
    const text = 'source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 10, 10, 255, 0, 0, 30);\n' +
                 'source_list_add(&list, SOURCE_VERTICAL, BLEND_ADD, 1.0f, 1.0f, 40, 0, 0, 255, 0, 30);\n';
    await open(text, 80, 60);
    await page.getByRole('button', { name: 'Move source 2 up' }).click();
    let written = await sceneText();
    assert.ok(written.indexOf('SOURCE_VERTICAL') < written.indexOf('SOURCE_POINT'));
    await page.getByRole('button', { name: 'Move source 1 down' }).click();
    await page.getByRole('button', { name: 'Delete source 1' }).click();
    await settled(page);
    written = await sceneText();
    assert.ok(!written.includes('SOURCE_POINT'));
    await assertCanvasIs(written, 80, 60);
    await page.keyboard.press('Control+z');
    await settled(page);
    assert.equal((await sceneText()).split('\n').filter((line) => line.startsWith('source_list_add')).length, 2);
});

test('every control takes the focus from the keyboard and shows it', async () => {
    await open(examples[0].scene, examples[0].width, examples[0].height);
    await page.locator('body').focus();
    const seen = new Set();
    for (let i = 0; i < 60; ++i) {
        await page.keyboard.press('Tab');
        const focused = await page.evaluate(() => {
            const element = document.activeElement;
            if (element === document.body) {
                return null;  // past the last control, in the browser's own
            }
            const shown = (node) => node && getComputedStyle(node).outlineStyle !== 'none' && getComputedStyle(node).outlineWidth !== '0px';
            return { id: element.id || element.dataset.field || element.dataset.action || element.textContent.trim(),
                     visible: shown(element) || shown(element.closest('label')) };
        });
        if (focused === null) {
            continue;
        }
        assert.ok(focused.visible, `no visible focus on ${focused.id}`);
        seen.add(focused.id);
    }
    // Undo and redo wait disabled until there is a step to take.
    for (const id of ['examples', 'open', 'save', 'copy-c', 'width', 'height', 'show-handles', 'stage', 'png-width', 'download', 'kind', 'radius', 'colour']) {
        assert.ok(seen.has(id), `${id} was never focused`);
    }
});

test('at a phone\'s width the page fits without sideways scrolling', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    try {
        await open(examples.at(-1).scene, 640, 480);
        assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
        const box = await page.locator('#picture').boundingBox();
        assert.ok(box.width <= 390 && box.width > 300);
        // Dragging still maps the pointer onto picture pixels.
        const text = 'source_list_add(&list, SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 100, 255, 0, 0, 60);\n';
        await open(text, 640, 480);
        const from = await pagePoint(page, 300, 100);
        const to = await pagePoint(page, 300, 200);
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        await page.mouse.move(to.x, to.y, { steps: 4 });
        await page.mouse.up();
        await settled(page);
        assert.match(await sceneText(), /SOURCE_HORIZONTAL, BLEND_ADD, 1\.0f, 1\.0f, 0, 200, /);
    } finally {
        await page.setViewportSize({ width: 1400, height: 1000 });
    }
});

test('no request left 127.0.0.1 and the console showed no error', () => {
    const foreign = editor.record.requests.filter((url) => !url.startsWith(`${editor.origin}/`) &&
                                                           !url.startsWith('data:') && !url.startsWith('blob:'));
    assert.deepEqual(foreign, []);
    assert.ok(editor.record.requests.some((url) => url.endsWith('/render_worker.js')));
    assert.deepEqual(editor.record.problems, []);
});
