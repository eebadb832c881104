// A source's colour as the picture shows it: the clamped sums of every shown
// source at the source's place. Setting a seen colour solves for the
// source's channels and mode: at its place the source adds its term to the
// ground (the sums of all the other shown sources there), and the channels
// are chosen so that the clamped sum is the colour asked for, exactly
// wherever one mode and channel magnitudes of at most 255 allow. The terms
// are the engine's own (sourceAt), so the solution holds for any kind,
// scale, exponent or radius, and for a smooth shape's members together.
import { BLEND_ADD, BLEND_SUBTRACT, movesX, movesY } from '../shared/kinds.js';

const CHANNELS = ['red', 'green', 'blue'];
const MOST = 255;
const SPAN = 2 * MOST + 1;  // channel values -255 to 255

const clamp = (sum) => Math.max(0, Math.min(255, sum));

// Where a source's colour is seen: a point's centre, a row's pixel in the
// picture's middle column, a column's in its middle row, a constant source's
// at the picture's centre.
export function seenPlace(source, width, height) {
    const middle = { x: Math.floor(width / 2), y: Math.floor(height / 2) };
    return { x: movesX(source) ? source.x : middle.x, y: movesY(source) ? source.y : middle.y };
}

// The channel sums at (x, y) of the shown sources not in except, wrapping
// at 32 bits as the engine's sums do.
export function sumsAt(sources, hidden, x, y, sourceAt, except = new Set()) {
    const sums = { red: 0, green: 0, blue: 0 };
    sources.forEach((source, i) => {
        if (!hidden[i] && !except.has(i)) {
            addTerm(sums, sourceAt(source, x, y));
        }
    });
    return sums;
}

function addTerm(sums, term) {
    if (term.reached) {
        for (const channel of CHANNELS) {
            sums[channel] = (sums[channel] + term[channel]) | 0;
        }
    }
}

const seenOf = (sums) => ({ red: clamp(sums.red), green: clamp(sums.green), blue: clamp(sums.blue) });

// The picture's colour at the place of the source at index (members: the
// indices that are seen as that source, a smooth shape's three; the first
// one's place), the source counted even when hidden.
export function seenColour(document, members, sourceAt) {
    const { sources, hidden, width, height } = document;
    const { x, y } = seenPlace(sources[members[0]], width, height);
    const shown = hidden.map((h, i) => h && !members.includes(i));
    return seenOf(sumsAt(sources, shown, x, y, sourceAt));
}

const flipped = (mode) => (mode === BLEND_ADD ? BLEND_SUBTRACT : BLEND_ADD);

// The members' terms together at (x, y), each with the channel values given
// and its mode turned when turn is set.
function membersAt(members, values, turn, x, y, sourceAt) {
    const sums = { red: 0, green: 0, blue: 0 };
    for (const member of members) {
        addTerm(sums, sourceAt({ ...member, ...values, mode: turn ? flipped(member.mode) : member.mode }, x, y));
    }
    return sums;
}

// For one way of the modes, the channel values (from -255 to 255) whose
// seen colour is nearest the target, of those the smallest in magnitude.
// The seen value of a channel is monotonic in its value (each member's term
// is a truncated product with it), so two bisections a channel find the
// run of values that give the target, or its nearest ends; the channels are
// searched in step, one evaluation of the members for all three.
function solveWay(members, ground, target, turn, x, y, sourceAt) {
    const seenWith = (values) => {
        const terms = membersAt(members, values, turn, x, y, sourceAt);
        const seen = {};
        for (const channel of CHANNELS) {
            seen[channel] = clamp((ground[channel] + terms[channel]) | 0);
        }
        return seen;
    };
    const lowest = seenWith({ red: -MOST, green: -MOST, blue: -MOST });
    const highest = seenWith({ red: MOST, green: MOST, blue: MOST });
    // Step k of a channel is the value that raises its seen value with k.
    const rising = Object.fromEntries(CHANNELS.map((c) => [c, highest[c] >= lowest[c]]));
    const valueOf = (channel, k) => (rising[channel] ? k - MOST : MOST - k);
    const at = (steps) => seenWith(Object.fromEntries(CHANNELS.map((c) => [c, valueOf(c, steps[c])])));
    // The first step whose seen value passes test, for each channel.
    const first = (passes) => {
        const low = { red: 0, green: 0, blue: 0 };
        const high = { red: SPAN, green: SPAN, blue: SPAN };
        while (CHANNELS.some((c) => low[c] < high[c])) {
            const middle = Object.fromEntries(CHANNELS.map((c) => [c, (low[c] + high[c]) >> 1]));
            const seen = at(middle);
            for (const c of CHANNELS) {
                if (low[c] >= high[c]) {
                    continue;
                }
                if (passes(seen[c], target[c])) {
                    high[c] = middle[c];
                } else {
                    low[c] = middle[c] + 1;
                }
            }
        }
        return low;
    };
    const reaching = first((seen, wanted) => seen >= wanted);
    const beyond = first((seen, wanted) => seen > wanted);
    const values = {};
    let misses = 0;
    let error = 0;
    for (const c of CHANNELS) {
        const from = reaching[c];
        const to = beyond[c] - 1;
        let k;
        if (from <= to) {
            // Every step from..to gives the target: the one nearest value 0.
            k = Math.max(from, Math.min(to, MOST));
        } else {
            // None does: the nearer of the steps either side of it.
            const below = Math.max(0, to);
            const above = Math.min(SPAN - 1, from);
            const seenBelow = at({ red: below, green: below, blue: below })[c];
            const seenAbove = at({ red: above, green: above, blue: above })[c];
            k = Math.abs(seenAbove - target[c]) < Math.abs(seenBelow - target[c]) ? above : below;
            misses += 1;
        }
        values[c] = valueOf(c, k);
    }
    const seen = seenWith(values);
    for (const c of CHANNELS) {
        error += Math.abs(seen[c] - target[c]);
    }
    const negative = CHANNELS.filter((c) => values[c] < 0).length;
    return { values, seen, misses, error, negative, turn };
}

// The fields that make the members' seen colour the target: { changes, seen,
// exact, words }, changes an array of each member's new fields (its
// channels and mode), words what keeps the colour from being exact. Both
// ways of the modes are tried when the members add and subtract; the one
// nearest the target wins, then the one with fewer negative channels, then
// the members' own modes.
export function solveSeen(document, indices, target, sourceAt) {
    const { sources, hidden, width, height } = document;
    const members = indices.map((i) => sources[i]);
    const { x, y } = seenPlace(members[0], width, height);
    const ground = sumsAt(sources, hidden, x, y, sourceAt, new Set(indices));
    const turnable = members.every((m) => m.mode === BLEND_ADD || m.mode === BLEND_SUBTRACT);
    const ways = [solveWay(members, ground, target, false, x, y, sourceAt)];
    if (turnable) {
        ways.push(solveWay(members, ground, target, true, x, y, sourceAt));
    }
    ways.sort((a, b) => a.error - b.error || a.negative - b.negative || Number(a.turn) - Number(b.turn));
    const best = ways[0];
    const changes = members.map((m) => ({ ...best.values, mode: best.turn ? flipped(m.mode) : m.mode }));
    const exact = best.error === 0;
    let words = '';
    if (!exact) {
        const lighter = CHANNELS.some((c) => best.seen[c] > target[c]);
        words = lighter ? 'the ground is too light for this colour' : 'the ground is too dark for this colour';
    }
    return { changes, seen: best.seen, exact, words };
}

export function hexOf({ red, green, blue }) {
    return `#${[red, green, blue].map((v) => clamp(v).toString(16).padStart(2, '0')).join('')}`;
}

export function colourOfHex(text) {
    const match = /^#?([0-9a-fA-F]{6})$/.exec(text.trim());
    if (!match) {
        return null;
    }
    const value = parseInt(match[1], 16);
    return { red: value >> 16, green: (value >> 8) & 255, blue: value & 255 };
}
