// Reads of scenes keep their own results and are handed back in the order
// asked: a small paste asked for while a long typed text is read in a worker
// comes after that text, not in its place (the fault: one "latest" ticket
// for every read dropped the text); only a newer read of the same purpose
// supersedes one, ending its worker.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { SceneReader } from '../../editor/page/scene_reading.js';

const LONG = 'x'.repeat((1 << 18) + 1);
// An engine whose reader gives the input's length as its one source.
const engine = { parse: (input) => [{ length: input.length }] };

// Workers whose reads the test answers by hand.
function workers() {
    const made = [];
    const make = () => {
        const worker = { ended: false, calls: [] };
        worker.call = (job, { input }) => new Promise((resolve) => worker.calls.push({ input, resolve }));
        worker.end = () => {
            worker.ended = true;
            worker.calls.forEach(({ resolve }) => resolve(null));
        };
        made.push(worker);
        return worker;
    };
    return { made, make };
}

test('a read asked for while a long one is in a worker is handed back after it, each with its own result', async () => {
    const { made, make } = workers();
    const reading = [];
    const reader = new SceneReader(engine, null, (busy) => reading.push(busy), { worker: make });
    const order = [];
    const typed = reader.read(LONG, { purpose: 'text' }).then((result) => order.push(['typed', result]));
    assert.equal(reader.readHere('small'), null);
    const pasted = reader.read('paste').then((result) => order.push(['pasted', result]));
    assert.equal(reader.reading, true);
    made[0].calls[0].resolve({ sources: [{ length: LONG.length }] });
    await Promise.all([typed, pasted]);
    assert.deepEqual(order, [['typed', { sources: [{ length: LONG.length }] }], ['pasted', { sources: [{ length: 5 }] }]]);
    assert.deepEqual(reading, [true, false]);
    assert.equal(reader.reading, false);
    assert.deepEqual(reader.readHere('small'), { sources: [{ length: 5 }] });
});

test('a newer read of the same purpose supersedes an older one still running, whose worker is ended; cancel does so too', async () => {
    const { made, make } = workers();
    const reader = new SceneReader(engine, null, () => {}, { worker: make });
    const older = reader.read(LONG, { purpose: 'text' });
    const other = reader.read(LONG + 'y');
    const newer = reader.read('newer', { purpose: 'text' });
    assert.equal(made[0].ended, true);
    assert.equal(made[1].ended, false);
    made[1].calls[0].resolve({ sources: [] });
    assert.equal(await older, null);
    assert.deepEqual(await other, { sources: [] });
    assert.deepEqual(await newer, { sources: [{ length: 5 }] });
    const address = reader.read(LONG, { purpose: 'address' });
    reader.cancel('address');
    assert.equal(await address, null);
    assert.equal(reader.reading, false);
});
