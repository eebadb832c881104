// The hidden flags of a scene after its text was edited: each source that
// can be matched with one of the scene before keeps that one's flag, the
// others are shown. The calls before and after the edit match first (an edit
// touches a run of calls, and those around it stay as they were); within the
// run, a call equal to one of the run before keeps its flag (lines moved),
// and when the run kept its length, a call edited in its place keeps the
// flag of the call it replaced.
import { SOURCE_FIELDS } from '../shared/engine.js';

// A source's fields as one text, -0 apart from 0: equal texts, equal calls.
const key = (source) => SOURCE_FIELDS.map((field) => (Object.is(source[field], -0) ? '-0' : String(source[field]))).join(' ');
const same = (a, b) => key(a) === key(b);

export function keptHidden(before, hidden, after) {
    const flags = after.map(() => false);
    if (!hidden.some(Boolean)) {
        return flags;
    }
    const shorter = Math.min(before.length, after.length);
    let head = 0;
    while (head < shorter && same(before[head], after[head])) {
        flags[head] = hidden[head];
        ++head;
    }
    let tail = 0;
    while (tail < shorter - head && same(before[before.length - 1 - tail], after[after.length - 1 - tail])) {
        flags[after.length - 1 - tail] = hidden[before.length - 1 - tail];
        ++tail;
    }

    // The run between: equal calls first, then edits in place.
    const runBefore = before.length - head - tail;
    const runAfter = after.length - head - tail;
    const unmatched = new Map();
    for (let i = head; i < head + runBefore; ++i) {
        const k = key(before[i]);
        if (!unmatched.has(k)) {
            unmatched.set(k, { places: [], next: 0 });
        }
        unmatched.get(k).places.push(i);
    }
    const taken = new Set();
    const open = [];
    for (let j = head; j < head + runAfter; ++j) {
        const equal = unmatched.get(key(after[j]));
        const match = equal && equal.next < equal.places.length ? equal.places[equal.next++] : undefined;
        if (match === undefined) {
            open.push(j);
        } else {
            taken.add(match);
            flags[j] = hidden[match];
        }
    }
    if (runBefore === runAfter) {
        for (const j of open) {
            if (!taken.has(j)) {
                flags[j] = hidden[j];
            }
        }
    }
    return flags;
}
