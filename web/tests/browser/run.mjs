// The editor in a real browser, in one session: the editor's own tests
// (the canvas against gradient_render's PNG pixel for pixel for what is
// opened, dragged, nudged, added, zoomed and undone; files, PNGs, keys),
// the hostile ones (no scene lost, no freeze, a render superseded, plain
// words, small faults), a designer's habits (copies, a selection, the
// clipboard, softness, fields, rings, links, layout) and the stream of
// pictures under a drag; at the end, that no request left 127.0.0.1 and no
// console error showed.
// Run: node run.mjs --build BUILD/web (GRADIENT_RENDER names the native
// program, GRADIENT_EXAMPLES the gallery's scenes).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { session } from './session.mjs';
import './editor_tests.mjs';
import './hostile_tests.mjs';
import './habits_tests.mjs';
import './stream_tests.mjs';
import './designer_tests.mjs';

test('no request left 127.0.0.1 and the console showed no error', () => {
    const { editor } = session;
    const foreign = editor.record.requests.filter((url) => !url.startsWith(`${editor.origin}/`) &&
                                                           !url.startsWith('data:') && !url.startsWith('blob:'));
    assert.deepEqual(foreign, []);
    assert.ok(editor.record.requests.some((url) => url.endsWith('/engine_worker.js')));
    assert.deepEqual(editor.record.problems, []);
});
