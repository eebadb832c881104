// The store writes the scene's text of a change by hand once a frame within
// a gesture (when the views settle it), at once when the change is recorded,
// and never over a text given by another change.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { BY_HAND, BY_TEXT, Store, withSource } from '../../editor/page/store.js';

const source = (x) => ({ kind: 1, mode: 0, scale: 1, exponent: 1, x, y: 0, red: 1, green: 2, blue: 3, radius: 9 });

function store() {
    const writes = [];
    const made = new Store((sources) => {
        writes.push(sources.length);
        return sources.map((s) => `x ${s.x}`).join('\n');
    }, { width: 640, height: 480 });
    made.change({ document: { sources: [source(0)], hidden: [false], text: 'x 0' } }, { how: BY_TEXT, record: true });
    return { made, writes };
}

test('a drag\'s moves write no text until a frame settles it; its end writes it at once', () => {
    const { made, writes } = store();
    for (let x = 1; x <= 10; ++x) {
        made.change({ document: withSource(made.document, 0, source(x)) }, { how: BY_HAND });
    }
    assert.deepEqual(writes, []);
    made.settleText();
    assert.equal(made.document.text, 'x 10');
    made.settleText();
    assert.deepEqual(writes, [1]);
    made.change({ document: withSource(made.document, 0, source(11)) }, { how: BY_HAND });
    made.record();
    assert.equal(made.document.text, 'x 11');
    made.change({ document: withSource(made.document, 0, source(12)) }, { how: BY_HAND, record: true });
    assert.equal(made.document.text, 'x 12');
    assert.deepEqual(writes, [1, 1, 1]);
});

test('a text taken during a gesture is not written over by the moves before it', () => {
    const { made, writes } = store();
    made.change({ document: withSource(made.document, 0, source(5)) }, { how: BY_HAND });
    made.change({ document: { sources: [source(7)], hidden: [false], text: 'typed' } }, { how: BY_TEXT, record: true });
    made.settleText();
    assert.equal(made.document.text, 'typed');
    assert.deepEqual(writes, []);
});
