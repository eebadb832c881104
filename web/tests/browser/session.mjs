// One browser session shared by the browser tests: the editor served and
// opened once, with the helpers the tests use on its page.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before } from 'node:test';

import { firstDifference } from '../support/png.mjs';
import { nativeRender } from '../support/native.mjs';
import { addressOf, canvasPicture, pagePoint, settled, startEditor, WAIT_MS } from './browser.mjs';

const buildIndex = process.argv.indexOf('--build');
export const buildDir = buildIndex > 0 ? process.argv[buildIndex + 1] : process.env.GRADIENT_WEB_BUILD;
export const examples = JSON.parse(readFileSync(process.env.GRADIENT_EXAMPLES, 'utf8'));
export const example = (name) => examples.find((e) => e.name === name);

export const session = { editor: null, page: null };

before(async () => {
    session.editor = await startEditor(buildDir);
    session.page = session.editor.context.pages()[0] ?? await session.editor.context.newPage();
    session.page.setDefaultTimeout(WAIT_MS);
});

after(async () => {
    await session.editor?.close();
});

// Opens a scene's address in a page of its own (a new address, not a change
// of fragment) and waits for its picture.
export async function open(text, width, height, { wait = true } = {}) {
    await session.page.goto('about:blank');
    await session.page.goto(addressOf(session.editor.origin, text, width, height));
    if (wait) {
        await settled(session.page);
    }
}

export function native(text, width, height) {
    const result = nativeRender(text, { width, height });
    assert.ok(result.picture, `gradient_render refused the scene: ${result.stderr}`);
    return result.picture;
}

export async function assertCanvasIs(text, width, height) {
    assert.equal(firstDifference(await canvasPicture(session.page), native(text, width, height)), null);
}

export const sceneText = () => session.page.locator('#scene').inputValue();
export const status = () => session.page.locator('#status').textContent();
export const calls = (text) => text.split('\n').filter((line) => line.startsWith('source_list_add'));

// Drags with the mouse from one picture pixel to another in steps, and
// waits for the picture to settle; Shift keeps one axis, Ctrl no snapping.
export async function drag(from, to, steps, { shift = false, ctrl = false } = {}) {
    const page = session.page;
    const start = await pagePoint(page, from.x, from.y);
    const end = await pagePoint(page, to.x, to.y);
    await page.mouse.move(start.x, start.y);
    if (shift) {
        await page.keyboard.down('Shift');
    }
    if (ctrl) {
        await page.keyboard.down('Control');
    }
    await page.mouse.down();
    for (let step = 1; step <= steps; ++step) {
        await page.mouse.move(start.x + ((end.x - start.x) * step) / steps, start.y + ((end.y - start.y) * step) / steps);
    }
    await page.mouse.up();
    if (ctrl) {
        await page.keyboard.up('Control');
    }
    if (shift) {
        await page.keyboard.up('Shift');
    }
    await settled(page);
}

// Selects source i from the list, opens the panel's folds (the law's terms,
// the channels), then gives the picture the focus.
export async function selectSource(i) {
    await session.page.locator(`#sources li[data-index="${i}"] .choose`).click();
    await openFolds();
    await session.page.locator('#stage').focus();
}

export async function openFolds() {
    await session.page.locator('#source-panel details.fold:not([open])').evaluateAll((folds) => folds.forEach((f) => { f.open = true; }));
}

export { pagePoint, settled, WAIT_MS };
