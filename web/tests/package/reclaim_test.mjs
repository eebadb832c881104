// Kept pictures that a program drops without free() are reclaimed once the
// collector has taken them: dropped in a loop far beyond what the module's
// memory holds at once, they never exhaust it. Run with node --expose-gc
// --test from a folder where gradient-engine is installed.
import assert from 'node:assert/strict';
import { setImmediate } from 'node:timers/promises';
import { test } from 'node:test';

import { load } from 'gradient-engine';

test('kept pictures dropped without free() are reclaimed', async () => {
    assert.equal(typeof globalThis.gc, 'function', 'run with node --expose-gc');
    const engine = await load();
    const sources = engine.parse('source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 320, 240, 255, 150, 40, 300);');
    // A 640 x 480 kept picture holds about 4.7 MB of the module's 2 GiB:
    // some 430 at once exhaust it. Every 50, the collector runs, and its
    // callbacks after it, between turns of the event loop.
    for (let i = 1; i <= 1500; ++i) {
        const kept = engine.keep(sources, { width: 640, height: 480 });
        assert.equal(kept.count, 1);
        if (i % 50 === 0) {
            globalThis.gc();
            await setImmediate();
        }
    }
    // free() still releases at once, and a freed picture is not released
    // again when it is collected.
    for (let i = 0; i < 500; ++i) {
        engine.keep(sources, { width: 640, height: 480 }).free();
    }
    globalThis.gc();
    await setImmediate();
    engine.keep(sources, { width: 640, height: 480 }).free();
});
