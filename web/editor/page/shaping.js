// Groups and smooth shapes kept whole through every change by hand, as the
// store takes it: a selection holds every member of a group or shape it
// touches; a shape's member moved or sized (a drag, a key, its ring) moves
// or sizes the whole shape; a member hidden or shown hides or shows its
// group; a shape that lost a member is removed whole, and a part of one
// copied alone is a plain source; the members of a group or a shape stand
// together in the list, where its first member stood (the order of the
// sources never changes the picture).
import { freshNumber, membersBy, tagWith } from './groups.js';
import { smoothMembers, smoothShape } from './smooth_falloff.js';

// The indices of selection with every member of the groups and shapes of
// the sources selected.
export function wholeSelection(sources, selection) {
    if (!selection.some((i) => sources[i]?.group !== undefined || sources[i]?.smooth !== undefined)) {
        return selection;
    }
    const chosen = new Set(selection);
    const groups = membersBy(sources, 'group');
    const shapes = membersBy(sources, 'smooth');
    for (const i of selection) {
        const { group, smooth } = sources[i] ?? {};
        for (const j of [...(groups.get(group) ?? []), ...(shapes.get(smooth) ?? [])]) {
            chosen.add(j);
        }
    }
    return [...selection, ...[...chosen].filter((i) => !selection.includes(i)).sort((a, b) => a - b)];
}

// The unit of source i: its smooth shape's members, or itself.
export function unitOf(sources, i) {
    const smooth = sources[i]?.smooth;
    if (smooth === undefined) {
        return [i];
    }
    return membersBy(sources, 'smooth').get(smooth);
}

// The selection's units (a shape's members together, a plain source alone),
// the unit of first first.
export function unitsOf(sources, selection, first = selection[0]) {
    const units = [];
    const seen = new Set();
    for (const i of [first, ...selection]) {
        if (i === undefined || i < 0 || seen.has(i)) {
            continue;
        }
        const unit = unitOf(sources, i);
        unit.forEach((j) => seen.add(j));
        units.push(unit);
    }
    return units;
}

// A shape rebuilt after a member was changed by a gesture: the place, kind
// and reach of the member changed, the colour and mode of the first member,
// the softness of the second.
function rebuiltShape(members, changed, termAt) {
    const [a, b] = members;
    const shape = { kind: changed.kind, mode: a.mode, x: changed.x, y: changed.y, red: a.red, green: a.green, blue: a.blue,
                    radius: Math.abs(changed.radius), exponent: Math.fround(b.exponent / 2) };
    return smoothMembers(shape, termAt);
}

// The change { document, view } by hand as it goes to the store, with its
// groups and shapes kept whole (see above); before and view are the
// store's document and view before it.
export function shapedChange(before, beforeView, document, view, termAt) {
    let sources = document.sources ?? before.sources;
    let hidden = document.hidden ?? before.hidden;
    if (!sources.some((s) => s.group !== undefined || s.smooth !== undefined)) {
        return { document, view };
    }
    const kept = new Set(before.sources);
    const sameLength = sources.length === before.sources.length && hidden.length === before.hidden.length;

    // A flag changed on a member goes to its whole group (or shape).
    if (sameLength && hidden !== before.hidden) {
        const flags = [...hidden];
        const groups = membersBy(sources, 'group');
        const shapes = membersBy(sources, 'smooth');
        hidden.forEach((flag, i) => {
            if (flag !== before.hidden[i]) {
                const whole = groups.get(sources[i].group) ?? shapes.get(sources[i].smooth) ?? [i];
                whole.forEach((j) => { flags[j] = flag; });
            }
        });
        hidden = flags;
    }

    // Shapes: rebuilt after a gesture, removed when a member is gone,
    // untagged when they are no shape.
    const gone = new Set();
    const rebuilt = [...sources];
    const shapesBefore = membersBy(before.sources, 'smooth');
    for (const [number, indices] of membersBy(sources, 'smooth')) {
        const members = indices.map((i) => sources[i]);
        if (members.length === 3 && smoothShape(members)) {
            continue;
        }
        const changed = members.find((m) => !kept.has(m));
        if (members.length === 3 && changed) {
            rebuiltShape(members, changed, termAt).forEach((m, k) => {
                rebuilt[indices[k]] = tagWith(m, { group: members[k].group, smooth: number });
            });
        } else if (members.length < 3 && shapesBefore.get(number)?.length === 3 && members.every((m) => kept.has(m))) {
            indices.forEach((i) => gone.add(i));
        } else {
            indices.forEach((i) => { rebuilt[i] = tagWith(sources[i], { group: sources[i].group, smooth: undefined }); });
        }
    }
    sources = rebuilt;

    // The members of each group and shape together, where the first stood.
    const order = gathered(sources, gone);
    const moved = order.length !== sources.length || order.some((i, k) => i !== k);
    if (!moved) {
        return { document: { ...document, sources, hidden }, view };
    }
    const place = new Map(order.map((i, k) => [i, k]));
    const selectedBefore = 'selected' in view ? view.selected : beforeView.selected;
    const selectionBefore = view.selection ?? ('selected' in view ? [view.selected] : beforeView.selection);
    const selection = selectionBefore.map((i) => place.get(i)).filter((i) => i !== undefined);
    let selected = place.get(selectedBefore);
    if (selected === undefined) {
        selected = selectedBefore < 0 || order.length === 0 ? -1 : Math.min(order.length - 1, order.findIndex((i) => i > selectedBefore));
        if (selected < 0 && selectedBefore >= 0) {
            selected = order.length - 1;
        }
    }
    return {
        document: { ...document, sources: order.map((i) => sources[i]), hidden: order.map((i) => hidden[i]) },
        view: { ...view, selected, selection },
    };
}

// The indices of sources in their new order: each shape's members where its
// first one stands, then each group's, the ones in gone left out.
function gathered(sources, gone) {
    let order = sources.map((_, i) => i).filter((i) => !gone.has(i));
    for (const tag of ['smooth', 'group']) {
        const placed = new Set();
        const next = [];
        for (const i of order) {
            const number = sources[i][tag];
            if (number === undefined) {
                next.push(i);
            } else if (!placed.has(number)) {
                placed.add(number);
                next.push(...order.filter((j) => sources[j][tag] === number));
            }
        }
        order = next;
    }
    return order;
}

// The sources with those of the selection in one new group (Ctrl+G): a
// group of groups is one group.
export function grouped(sources, selection) {
    const chosen = new Set(selection);
    const number = freshNumber(sources, 'group');
    return sources.map((s, i) => (chosen.has(i) ? tagWith(s, { group: number, smooth: s.smooth }) : s));
}

// The sources with the groups of the selection undone (Ctrl+Shift+G).
export function ungrouped(sources, selection) {
    const chosen = new Set(selection);
    return sources.map((s, i) => (chosen.has(i) && s.group !== undefined ? tagWith(s, { group: undefined, smooth: s.smooth }) : s));
}
