// The live picture's queue of steps: steps asked for while one waits are
// joined; at most two are in flight; a step settles off the list itself,
// whatever its place, and one that depends on nothing before it supersedes
// the older ones, whose requests it answers; a step that builds on an older
// one is handed on after it, in order; nothing stays on the list for good.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { StepQueue } from '../../editor/page/step_queue.js';

const step = (name, { changed = [0], width = 640, height = 480, epoch = 1 } = {}) =>
    ({ sources: [], width, height, epoch, changed: changed && new Set(changed), extras: [name] });
const names = (done) => done.map((entry) => entry.extras.join('+'));

test('a step asked for while another waits takes its place, its changes joined while the size and epoch stay', () => {
    const cases = [
        { second: {}, changed: [0, 3] },
        { second: { width: 641 }, changed: null },
        { second: { epoch: 2 }, changed: null },
        { second: { changed: null }, changed: null },
    ];
    for (const { second, changed } of cases) {
        const queue = new StepQueue(2);
        queue.ask(step('a', { changed: [0] }));
        const waiting = queue.ask(step('b', { changed: [3], ...second }));
        assert.deepEqual(waiting.changed && [...waiting.changed].sort(), changed);
        assert.deepEqual(waiting.extras, ['a', 'b']);
        assert.equal(queue.waiting, waiting);
    }
});

test('at most two steps are in flight; the next is sent when one settles', () => {
    const queue = new StepQueue(2);
    assert.equal(queue.send(), null);
    queue.ask(step('a'));
    const a = queue.send();
    queue.ask(step('b'));
    const b = queue.send();
    queue.ask(step('c'));
    assert.equal(queue.send(), null);
    assert.equal(queue.inFlight, 2);
    assert.deepEqual(names(queue.settle(a, 'ok')), ['a']);
    assert.equal(queue.oldest, b);
    assert.ok(queue.send());
    assert.equal(queue.idle, false);
});

test('no step is sent behind one that keeps bands anew: it waits, to have that one abandoned', () => {
    // The fault: a light scene sent behind a long whole step waited for it
    // in every worker, and nothing waited that could have it abandoned.
    const queue = new StepQueue(2);
    queue.ask(step('heavy', { changed: null }));
    const heavy = queue.send();
    heavy.whole = true;
    queue.ask(step('light', { changed: null }));
    assert.equal(queue.send(), null);
    assert.deepEqual(queue.waiting.extras, ['light']);
    assert.deepEqual(names(queue.settle(heavy, 'ok')), ['heavy']);
    assert.deepEqual(queue.send().step.extras, ['light']);
});

test('a newer fresh step that settles first supersedes the older ones: the list empties, their requests answered by it', () => {
    // The fault of one band's step (a new size) answered before an older
    // step of three bands: the older was taken off in the newer's place and
    // the newer stayed on the list for good, so the page never came to rest.
    const queue = new StepQueue(2);
    queue.ask(step('three bands'));
    const older = queue.send();
    queue.ask(step('one band', { changed: null, width: 641 }));
    const newer = queue.send();
    newer.fresh = true;
    assert.deepEqual(names(queue.settle(newer, 'ok')), ['three bands+one band']);
    assert.deepEqual(queue.settle(older, 'ok'), []);
    assert.ok(queue.idle);
});

test('a newer step of changes that settles first waits for the older one, then both are handed on in order', () => {
    const queue = new StepQueue(2);
    queue.ask(step('a'));
    const a = queue.send();
    queue.ask(step('b'));
    const b = queue.send();
    assert.deepEqual(queue.settle(b, 'ok'), []);
    assert.equal(queue.inFlight, 2);
    const done = queue.settle(a, 'failed');
    assert.deepEqual(names(done), ['a', 'b']);
    assert.deepEqual(done.map((entry) => entry.outcome), ['failed', 'ok']);
    assert.ok(queue.idle);
});

test('flights dropped when the workers start afresh answer nothing; the waiting step stays to be sent', () => {
    const queue = new StepQueue(2);
    queue.ask(step('heavy', { changed: null }));
    const heavy = queue.send();
    queue.ask(step('light', { changed: null }));
    queue.dropFlights();
    assert.deepEqual(queue.settle(heavy, 'ok'), []);
    const light = queue.send();
    assert.deepEqual(light.step.extras, ['light']);
    light.fresh = true;
    assert.deepEqual(names(queue.settle(light, 'ok')), ['light']);
    assert.ok(queue.idle);
});
