// The selected sources' look as the picture shows it, above the panel's
// fields: "Falloff" (the law's own, or a smooth shape of three of its
// sources) and "Seen colour", a colour picker with its Hex box: the colour
// the picture has at the source's place, which a new colour sets by solving
// for the channels and the mode (seen_colour.js), for every selected source
// or shape. Where the ground keeps the colour from being exact, the words
// beside it say so, until another source is selected or a colour asked.
import { BLEND_ADD, BLEND_SUBTRACT, SOURCE_CONSTANT, SOURCE_HORIZONTAL, SOURCE_POINT, SOURCE_VERTICAL } from '../shared/kinds.js';
import { freshNumber, tagWith } from './groups.js';
import { make } from './make_element.js';
import { colourOfHex, hexOf, seenColour, solveSeen } from './seen_colour.js';
import { unitsOf } from './shaping.js';
import { shownUnit } from './several.js';
import { canBeSmooth, smoothMembers } from './smooth_falloff.js';

// What each kind and mode does, said where they are chosen.
const KIND_WORDS = {
    [SOURCE_POINT]: 'Point: a glow around one place, fading in every direction to its radius.',
    [SOURCE_HORIZONTAL]: 'Horizontal: a band along row y, fading up and down to its radius.',
    [SOURCE_VERTICAL]: 'Vertical: a band along column x, fading left and right to its radius.',
    [SOURCE_CONSTANT]: 'Constant: one colour over the whole picture, at its level in percent.',
};
const MODE_WORDS = {
    [BLEND_ADD]: 'Add: its colour is added to the picture.',
    [BLEND_SUBTRACT]: 'Subtract: its colour is taken away from the picture.',
};

// A scene of more sources than LARGE has its seen colour worked out at most
// every SLOW_MS while it changes (each source's term is the engine's to
// give, some microseconds each), and once more after.
const LARGE = 300;
const SLOW_MS = 200;

const isSmoothUnit = (sources, unit) => unit.length === 3 && sources[unit[0]].smooth !== undefined;

// The document's sources with each unit of the selection made smooth (or
// made a law source again), and the view that selects them: { document,
// view }, or null when no unit changes.
export function withFalloff(document, view, smooth, termAt) {
    const { sources, hidden } = document;
    const units = unitsOf(sources, view.selection.length > 0 ? view.selection : [view.selected], view.selected);
    const changing = units.filter((unit) => (smooth ? !isSmoothUnit(sources, unit) && canBeSmooth(sources[unit[0]])
                                                  : isSmoothUnit(sources, unit)));
    if (changing.length === 0) {
        return null;
    }
    const firstOf = new Map(changing.map((unit) => [unit[0], unit]));
    const inUnits = new Set(changing.flat());
    let number = freshNumber(sources, 'smooth');
    const next = { sources: [], hidden: [] };
    const place = new Map();
    sources.forEach((source, i) => {
        if (!inUnits.has(i)) {
            place.set(i, [next.sources.length]);
            next.sources.push(source);
            next.hidden.push(hidden[i]);
            return;
        }
        const unit = firstOf.get(i);
        if (!unit) {
            return;
        }
        const shown = shownUnit(sources, unit);
        const made = smooth
            ? smoothMembers({ ...shown, radius: Math.abs(shown.radius), exponent: 1 }, termAt)
                .map((m) => tagWith(m, { group: source.group, smooth: number }))
            : [tagWith({ kind: shown.kind, mode: shown.mode, scale: shown.scale, exponent: shown.exponent, x: shown.x, y: shown.y,
                         red: shown.red, green: shown.green, blue: shown.blue, radius: shown.radius },
                       { group: source.group, smooth: undefined })];
        number += smooth ? 1 : 0;
        const at = made.map((_, k) => next.sources.length + k);
        unit.forEach((j) => place.set(j, at));
        next.sources.push(...made);
        next.hidden.push(...made.map(() => hidden[i]));
    });
    const selection = [...new Set(view.selection.flatMap((i) => place.get(i) ?? []))];
    return { document: next, view: { selected: place.get(view.selected)?.[0] ?? -1, selection } };
}

// The sources with the seen colour of each unit of the selection set to
// target: { sources, words } (words: what keeps it from being exact). Units
// that overlap change each other's ground, so a second round follows the
// first when there are several.
export function withSeenColour(document, view, target, sourceAt) {
    const units = unitsOf(document.sources, view.selection.length > 0 ? view.selection : [view.selected], view.selected);
    let sources = document.sources;
    let words = '';
    for (let round = 0; round < (units.length > 1 ? 2 : 1); ++round) {
        words = '';
        for (const unit of units) {
            const { changes, words: said } = solveSeen({ ...document, sources }, unit, target, sourceAt);
            sources = [...sources];
            unit.forEach((i, k) => { sources[i] = { ...sources[i], ...changes[k] }; });
            words ||= said;
        }
    }
    return { sources, words };
}

export class SeenPanel {
    // edit(change, { record }) makes a change by hand; state() gives the
    // store's { document, view }; engine the page's engine.
    constructor(container, { edit, state, engine }) {
        Object.assign(this, { container, edit, state, engine });
        this.termAt = (source, distance) => engine.sourceAt(source, distance, 0).red;
        this.sourceAt = (source, x, y) => engine.sourceAt(source, x, y);
        this.saidFor = null;
        this.falloff = make('select', {}, [make('option', { value: 'law', textContent: 'Law' }),
                                           make('option', { value: 'smooth', textContent: 'Smooth' })]);
        this.falloff.setAttribute('aria-label', 'Falloff');
        this.falloff.title = 'Law: one source, its fade set by softness, scale and exponent. ' +
            'Smooth: three of the law\'s sources as one, fading as (1 − (d/r)²)², with no crease and no edge';
        this.falloff.addEventListener('change', () => this._falloff(this.falloff.value === 'smooth'));
        this.picker = make('input', { type: 'color' });
        this.picker.setAttribute('aria-label', 'Seen colour');
        this.picker.addEventListener('input', () => this._seen(colourOfHex(this.picker.value), false));
        this.picker.addEventListener('change', () => this._seen(colourOfHex(this.picker.value), true));
        this.hex = make('input', { type: 'text', className: 'field hex', size: 8, spellcheck: false, autocomplete: 'off' });
        this.hex.setAttribute('aria-label', 'Seen colour hex');
        this.words = make('span', { className: 'field-error', id: 'seen-colour-words' });
        this.words.setAttribute('role', 'status');
        this.hex.setAttribute('aria-describedby', this.words.id);
        this.hex.addEventListener('input', () => {
            const colour = colourOfHex(this.hex.value);
            this.hex.setAttribute('aria-invalid', String(!colour));
            if (colour) {
                this._seen(colour, false);
            } else {
                this._say('Hex: six hexadecimal digits, as #ff9628 or ff9628');
            }
        });
        this.hex.addEventListener('change', () => {
            const colour = colourOfHex(this.hex.value);
            if (colour) {
                this._seen(colour, true);
            }
        });
        this.pickButton = make('button', { type: 'button', textContent: 'Pick colour', title: 'I: pick the seen colour from the picture' });
        this.pickButton.setAttribute('aria-pressed', 'false');
        this.help = make('p', { className: 'help', id: 'kind-help' });
        this.form = make('div', { className: 'panel-fields seen-fields' }, [
            this.help,
            make('label', { className: 'pair' }, ['Falloff ', this.falloff]),
            make('div', { className: 'pair colour' }, [make('span', { textContent: 'Seen colour' }), this.picker, this.hex, this.pickButton]),
            this.words,
        ]);
        container.replaceChildren(this.form);
        this.shown = null;
    }

    _say(words) {
        const { view } = this.state();
        this.words.textContent = words;
        this.saidFor = words ? { selected: view.selected } : null;
    }

    _falloff(smooth) {
        const { document, view } = this.state();
        const change = withFalloff(document, view, smooth, this.termAt);
        if (change) {
            this.edit({ document: { sources: change.document.sources, hidden: change.document.hidden }, view: change.view },
                      { record: true });
        }
    }

    // Sets the selected sources' seen colour (the eyedropper's too).
    pick(target) {
        this._seen(target, true);
    }

    _seen(target, record) {
        if (!target) {
            return;
        }
        const { document, view } = this.state();
        if (view.selected < 0) {
            return;
        }
        const { sources, words } = withSeenColour(document, view, target, this.sourceAt);
        this.edit({ document: { sources } }, { record });
        this._say(words);
    }

    // The unit's seen colour as hex, or null while a large scene changes
    // faster than it is worked out (see LARGE).
    _seenOf(document, unit) {
        const now = performance.now();
        const last = this.seenAt;
        clearTimeout(this.later);
        if (document.sources.length > LARGE && last && last.sources !== document.sources && now - last.time < SLOW_MS) {
            this.later = setTimeout(() => this.show(this.state()), SLOW_MS);
            return null;
        }
        this.seenAt = { time: now, sources: document.sources };
        return hexOf(seenColour(document, unit, this.sourceAt));
    }

    // Shows the selected source's look, writing only what differs.
    show({ document, view }) {
        const source = document.sources[view.selected];
        const hidden = !source;
        if (this.form.hidden !== hidden) {
            this.form.hidden = hidden;
        }
        if (!source) {
            this.shown = null;
            return;
        }
        const [unit] = unitsOf(document.sources, [view.selected]);
        const smooth = isSmoothUnit(document.sources, unit);
        const help = `${KIND_WORDS[source.kind] ?? 'A kind of its own: the same colour everywhere it reaches.'} ` +
            `${MODE_WORDS[source.mode] ?? 'A mode of its own: it changes nothing.'}`;
        if (this.help.textContent !== help) {
            this.help.textContent = help;
        }
        const value = smooth ? 'smooth' : 'law';
        if (this.falloff.value !== value) {
            this.falloff.value = value;
        }
        const turnable = source.mode === BLEND_ADD || source.mode === BLEND_SUBTRACT;
        this.falloff.disabled = !smooth && !(canBeSmooth(source) && turnable);
        const seen = this._seenOf(document, unit);
        const active = globalThis.document.activeElement;
        if (seen !== null && this.picker !== active && this.picker.value !== seen) {
            this.picker.value = seen;
        }
        if (seen !== null && this.hex !== active && this.hex.getAttribute('aria-invalid') !== 'true' && this.hex.value !== seen) {
            this.hex.value = seen;
        }
        // Words stay while the same source is selected, until a new colour.
        if (this.saidFor && this.saidFor.selected !== view.selected) {
            this._say('');
        }
        if (this.shown !== view.selected) {
            this.shown = view.selected;
            this.hex.setAttribute('aria-invalid', 'false');
            if (this.hex === active) {
                this.hex.value = seen;
            }
        }
    }
}
