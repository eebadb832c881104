// A continuous drag as a stream of exact pictures, seen from outside the
// editor's code (web/bench/stream.mjs: the canvas sampled after every frame,
// the pointer events counted as they reach the page), on a picture of two
// bands: every frame shows the exact picture of one step of the drag, as
// gradient_render makes it, or the picture before it; the steps shown never
// go back; every event that reached the page is answered by a picture of its
// step or a newer one; the last picture is the native one. No time is
// asserted: how many pictures a second is the bench's to say.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { movedBy, pictureDigest, startSampler, streamFigures, takeRecord } from '../../bench/stream.mjs';
import { assertCanvasIs, calls, native, open, pagePoint, sceneText, session, settled } from './session.mjs';

const page = () => session.page;
const [WIDTH, HEIGHT] = [1280, 840];
const MOVES = 16;

const sceneWith = (x, y) => [
    'source_list_add(&list, SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.5f, 0, 300, 40, 10, 30, 500);',
    'source_list_add(&list, SOURCE_VERTICAL, BLEND_ADD, 1.0f, 0.5f, 900, 0, 10, 40, 20, 700);',
    'source_list_add(&list, SOURCE_POINT, BLEND_SUBTRACT, 1.0f, 2.0f, 300, 600, 30, 30, 10, 400);',
    `source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, ${x}, ${y}, 160, 120, 90, 1600);`,
].join('\n') + '\n';

test('a continuous drag shows a stream of exact pictures of its steps, never a mixed or older one, every event answered', async () => {
    const [x, y] = [640, 420];
    await open(sceneWith(x, y), WIDTH, HEIGHT);
    await startSampler(page());
    const start = await pagePoint(page(), x, y);
    await page().mouse.move(start.x, start.y);
    // Ctrl: no snapping, so that each step is the pointer's move.
    await page().keyboard.down('Control');
    await page().mouse.down();
    for (let step = 1; step <= MOVES; ++step) {
        // To a pixel's centre: the move in picture pixels is whole, far from
        // where rounding it could go either way.
        const at = await pagePoint(page(), x + 6 * step, y + (step % 3));
        await page().mouse.move(at.x, at.y);
        await page().waitForTimeout(16);
    }
    await page().mouse.up();
    await page().keyboard.up('Control');
    await settled(page());
    await page().evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const record = await takeRecord(page());

    const stepScene = (down, at) => {
        const moved = movedBy(x, y, down, at);
        return sceneWith(moved.x, moved.y);
    };
    const digests = new Map();
    const digestOf = (text) => {
        if (!digests.has(text)) {
            digests.set(text, pictureDigest(native(text, WIDTH, HEIGHT)));
        }
        return digests.get(text);
    };
    const figures = streamFigures(record, (down, at) => digestOf(stepScene(down, at)));
    const before = digestOf(sceneWith(x, y));
    const dragStart = record.events.find(([, buttons]) => buttons !== 0)[0];
    const shown = record.frames.filter(([time]) => time >= dragStart).map(([, digest]) =>
        (digest === before ? -1 : figures.digests.get(digest)));
    assert.ok(figures.moves > 0);
    assert.deepEqual(shown.filter((step) => step === undefined), [], 'a frame showed no step\'s exact picture');
    assert.deepEqual(shown, [...shown].sort((a, b) => a - b), 'the steps shown went back');
    assert.equal(figures.answered, figures.moves);
    assert.equal(figures.lastShown, figures.moves - 1);
    const last = record.events.filter(([, buttons]) => buttons !== 0).at(-1);
    assert.equal(calls(await sceneText()).at(-1), calls(stepScene(record.down, [last[2], last[3]])).at(-1));
    await assertCanvasIs(await sceneText(), WIDTH, HEIGHT);
});
