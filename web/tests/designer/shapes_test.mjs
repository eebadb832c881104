// Smooth shapes and groups: the three law sources of a shape against the
// curve they stand for, the comments that mark groups and shapes in the
// text (written and read again, by the engine's reader and the editor's),
// the store's keeping them whole through changes by hand, and the panel's
// change to every selected source. Run with the engine alias
// (support/engine_alias.mjs) and GRADIENT_ENGINE_DIR.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { load } from '../../editor/shared/engine.js';
import { freshTags, withGroups, writeScene } from '../../editor/page/groups.js';
import { editedSources, shownSource } from '../../editor/page/several.js';
import { grouped, shapedChange, ungrouped, wholeSelection } from '../../editor/page/shaping.js';
import { smoothMembers, smoothShape } from '../../editor/page/smooth_falloff.js';
import { tiedScale } from '../../editor/page/softness.js';

const engine = await load();
const termAt = (source, distance) => engine.sourceAt(source, distance, 0).red;
const write = (sources) => writeScene((s) => engine.write(s), sources);
const read = (text) => withGroups(text, engine.parse(text));

const law = (fields) => ({ kind: 1, mode: 0, scale: 1, exponent: 1, x: 50, y: 40, red: 200, green: 100, blue: 50, radius: 60, ...fields });
const shape = (fields) => ({ kind: 1, mode: 0, x: 50, y: 40, red: 200, green: 100, blue: 50, radius: 60, exponent: 1, ...fields });

test('a smooth shape\'s sum follows (1 - (d/r)^2e)^2 within 2, exactly its colour at the centre and 0 from its reach', () => {
    for (const radius of [1, 3, 150, 1000, 4000]) {
        for (const exponent of [0.25, 1, 2.5, 8]) {
            for (const [kind, at] of [[1, (d) => [d, 0]], [2, (d) => [7, d]], [3, (d) => [d, 7]]]) {
                for (const red of [1, 255]) {
                    const members = smoothMembers(shape({ kind, x: 0, y: 0, red, radius, exponent }), termAt);
                    const e = members[1].exponent / 2;
                    const step = Math.max(1, Math.floor(radius / 97));
                    for (let d = 0; d <= radius + 1; d += d + step > radius && d < radius ? radius - d : step) {
                        const sum = members.reduce((total, m) => total + engine.sourceAt(m, ...at(d)).red, 0);
                        const curve = d > radius ? 0 : red * (1 - (d / radius) ** (2 * e)) ** 2;
                        const where = `r ${radius}, e ${exponent}, kind ${kind}, red ${red}, d ${d}`;
                        if (d === 0) {
                            assert.equal(sum, red, where);
                        } else if (d >= radius) {
                            assert.equal(sum, 0, where);
                        } else {
                            assert.ok(Math.abs(sum - curve) < 2, `${where}: ${sum} for ${curve}`);
                        }
                    }
                }
            }
        }
    }
});

test('a shape is read back from its members; three calls of another make are not one', () => {
    const made = shape({ mode: 1, radius: 333, exponent: 1.5 });
    const members = smoothMembers(made, termAt);
    assert.deepEqual(smoothShape(members), made);
    assert.equal(smoothShape(members.slice(0, 2)), null);
    assert.equal(smoothShape([members[0], { ...members[1], red: 1 }, members[2]]), null);
    assert.equal(smoothShape([members[0], members[1], { ...members[2], mode: members[0].mode }]), null);
    assert.equal(smoothShape(smoothMembers(shape({ kind: 0 }), termAt)), null);
    // Hard softness on a wide reach keeps its scales floats of full precision.
    const hard = smoothMembers(shape({ radius: 4000, exponent: 64 }), termAt);
    assert.ok(hard[2].scale > 2 ** -121);
});

test('groups and shapes stand in the text as comments: the same calls, read back whole', () => {
    const blob = smoothMembers(shape({ x: 10 }), termAt).map((m) => ({ ...m, smooth: 7, group: 3 }));
    const sources = [law({ x: 1 }), ...blob, { ...law({ x: 2 }), group: 3 }, law({ x: 3 }), { ...law({ x: 4 }), group: 9 }];
    const text = write(sources);
    assert.equal(text, [
        engine.write([sources[0]]).trimEnd(),
        '// group 1', '// smooth 1', ...engine.write(blob).trimEnd().split('\n'), '// end smooth 1',
        engine.write([sources[4]]).trimEnd(), '// end group 1',
        engine.write([sources[5]]).trimEnd(),
        '// group 2', engine.write([sources[6]]).trimEnd(), '// end group 2', '',
    ].join('\n'));
    // The calls are those of the plain sources; the groups come back, renumbered.
    assert.deepEqual(engine.parse(text), engine.parse(engine.write(sources)));
    const back = read(text);
    assert.deepEqual(back.map((s) => [s.group, s.smooth]),
                     [[undefined, undefined], [1, 1], [1, 1], [1, 1], [1, undefined], [undefined, undefined], [2, undefined]]);
    assert.equal(write(back), text);
    // From a file's bytes too; untagged sources give the engine's text.
    assert.deepEqual(withGroups(new TextEncoder().encode(text), engine.parse(text)), back);
    assert.equal(write([law({})]), engine.write([law({})]));
});

test('marks as a person types them: block comments, runs apart, unclosed, and a shape edited by hand', () => {
    const call = (x) => engine.write([law({ x })]).trimEnd();
    const members = engine.write(smoothMembers(shape({}), termAt)).trimEnd().split('\n');
    const cases = [
        ['block comments and spacing', `/* group 4 */ ${call(1)} ${call(2)} /*end group 4*/ ${call(3)}`, [[4], [4], []]],
        ['a group in two runs is one', `// group 2\n${call(1)}\n// end group 2\n${call(2)}\n// group 2\n${call(3)}\n`, [[2], [], [2]]],
        ['unclosed: to the end', `${call(1)}\n// group 5\n${call(2)}\n${call(3)}\n`, [[], [5], [5]]],
        ['an end of nothing, and words', `// end group 1\n// a group of two\n${call(1)}\n`, [[]]],
        ['a call in a comment is no call', `// group 1\n// ${call(9)}\n${call(1)}\n// end group 1\n`, [[1]]],
        ['a shape', `// smooth 3\n${members.join('\n')}\n// end smooth 3\n`, [[undefined, 3], [undefined, 3], [undefined, 3]]],
        ['a shape with a call edited is three sources', `// smooth 3\n${members[0]}\n${members[1].replace(', 60);', ', 61);')}\n${members[2]}\n// end smooth 3\n`,
         [[], [], []]],
    ];
    for (const [name, text, tags] of cases) {
        const sources = read(text);
        assert.deepEqual(sources.map((s) => [s.group, s.smooth].slice(0, tags[sources.indexOf(s)].length)), tags, name);
    }
});

test('copies take numbers of their own, and a group or shape stays whole through changes by hand', () => {
    const blob = smoothMembers(shape({}), termAt).map((m) => ({ ...m, smooth: 1 }));
    const sources = [law({ x: 1, group: 1 }), ...blob, law({ x: 2, group: 1 }), law({ x: 3 })];
    const before = { sources, hidden: sources.map(() => false) };
    const view = { selected: 0, selection: [0] };
    assert.deepEqual(wholeSelection(sources, [1]), [1, 2, 3]);
    assert.deepEqual(wholeSelection(sources, [4, 5]), [4, 5, 0]);

    // A copy of the group after it: new numbers, its members together.
    const copied = freshTags([...sources, ...sources.slice(0, 5)], [6, 7, 8, 9, 10]);
    assert.deepEqual(copied.slice(6).map((s) => [s.group, s.smooth]), [[2, undefined], [undefined, 2], [undefined, 2], [undefined, 2], [2, undefined]]);

    const shaped = (document, changeView = {}) => shapedChange(before, view, document, changeView, termAt);
    // A member moved alone (a key, a ring) moves and sizes the whole shape.
    const moved = [...sources];
    moved[2] = { ...moved[2], x: 70, radius: 80 };
    // (The group's two members come together before it.)
    const afterMove = shaped({ sources: moved }).document.sources;
    assert.deepEqual(afterMove.map((s) => s.x), [1, 2, 70, 70, 70, 3]);
    assert.deepEqual(smoothShape(afterMove.slice(2, 5)), { ...smoothShape(blob), x: 70, radius: 80 });
    assert.ok(afterMove.slice(2, 5).every((s) => s.smooth === 1));
    // A member hidden hides its group; a member removed removes its shape.
    const hid = (flags) => shaped({ hidden: flags }).document.hidden;
    assert.deepEqual(hid([false, false, false, false, true, false]), [true, true, false, false, false, false]);
    assert.deepEqual(hid([false, false, true, false, false, false]), [false, false, true, true, true, false]);
    const removed = shaped({ sources: sources.filter((_, i) => i !== 2), hidden: before.hidden.slice(1) }, { selected: 1 });
    assert.deepEqual(removed.document.sources, [sources[0], sources[4], sources[5]]);
    assert.equal(removed.view.selected, 1);
    // Members apart are brought together where the first stands, the
    // selection following them.
    const apart = [sources[0], sources[5], ...sources.slice(1, 5)];
    const together = shaped({ sources: apart }, { selected: 1, selection: [1] });
    assert.deepEqual(together.document.sources, [sources[0], sources[4], sources[5], ...sources.slice(1, 4)]);
    assert.deepEqual(together.view, { selected: 2, selection: [2] });

    // Ctrl+G and Ctrl+Shift+G.
    const two = grouped(sources, [5, 1, 2, 3]);
    assert.deepEqual(two.map((s) => s.group), [1, 2, 2, 2, 1, 2]);
    assert.deepEqual(ungrouped(two, [0, 4]).map((s) => s.group), [undefined, 2, 2, 2, undefined, 2]);
});

test('the panel\'s change goes to every selected source, and a shape takes it as one source', () => {
    const blob = smoothMembers(shape({ x: 60, radius: 40 }), termAt).map((m) => ({ ...m, smooth: 1 }));
    const sources = [law({ x: 10, y: 5, radius: 100 }), law({ kind: 2, y: 30, scale: 0.5 }), ...blob, law({ kind: 0, x: 30 })];
    const document = { sources, hidden: sources.map(() => false) };
    const view = { selected: 0, selection: [0, 1, 2, 3, 4] };
    const shown = shownSource(sources, 3);
    assert.equal(shown.exponent, 1);
    assert.equal(shown.scale, tiedScale(40, 1));

    const moved = editedSources(document, view, { x: 15, y: 25 }, termAt);
    assert.deepEqual([moved[0].x, moved[0].y], [15, 25]);
    assert.deepEqual([moved[1].x, moved[1].y], [50, 50], 'a row moves in y only');
    assert.deepEqual(smoothShape(moved.slice(2, 5)), { ...smoothShape(blob), x: 65, y: 60 });
    assert.equal(moved[5], sources[5], 'not selected');

    const coloured = editedSources(document, view, { red: 1, green: 2, blue: 3 }, termAt);
    assert.ok(coloured.slice(0, 5).every((s) => s.red === 1 && s.green === 2 && s.blue === 3));
    assert.ok(smoothShape(coloured.slice(2, 5)));

    // Softness ties each one's scale to its own reach; a radius keeps it tied.
    const softer = editedSources(document, view, { exponent: 0.5, scale: tiedScale(100, 0.5) }, termAt);
    assert.equal(softer[0].scale, tiedScale(100, 0.5));
    assert.equal(softer[1].scale, tiedScale(60, 0.5));
    assert.equal(smoothShape(softer.slice(2, 5)).exponent, 0.5);
    const wider = editedSources({ sources: softer, hidden: document.hidden }, view, { radius: 120, scale: tiedScale(120, 0.5) }, termAt);
    assert.equal(wider[0].scale, tiedScale(120, 0.5));
    assert.equal(wider[1].radius, 120);
    assert.equal(smoothShape(wider.slice(2, 5)).radius, 120);
});

test('the scenes to start from are scenes of whole smooth shapes', async () => {
    const { START_SCENES, startScene } = await import('../../editor/page/start_scenes.js');
    const sourceAt = (source, x, y) => engine.sourceAt(source, x, y);
    for (const { name, width, height } of START_SCENES) {
        const scene = startScene(name, { write: (s) => engine.write(s), termAt, sourceAt });
        assert.deepEqual([scene.width, scene.height], [width, height]);
        const sources = read(scene.text);
        const shapes = new Set(sources.map((s) => s.smooth).filter((n) => n !== undefined));
        assert.ok(shapes.size >= 3, name);
        for (const number of shapes) {
            const members = sources.filter((s) => s.smooth === number);
            assert.ok(smoothShape(members), `${name}: shape ${number}`);
        }
    }
});
