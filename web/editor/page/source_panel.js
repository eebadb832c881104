// The selected source's panel: kind and mode, a colour picker with its hex
// value as a field ("#rrggbb" or "rrggbb"), each number of the call as a
// field, and radius, scale, exponent and level each as a slider beside its
// field, with softness beside exponent (the exponent with the scale tied to
// the reach). A slider's range is what is usual; its field takes any value
// of the type. A field steps with ArrowUp and ArrowDown (Shift: by 10) and
// scrubs while its label is dragged; a step or a scrub that meets the end of
// the field's range stops there and says so beside the field (a radius's
// reach, its magnitude, stops at 0 as on the picture and the slider). A
// field's refused text is marked, with the reason beside it, and changes
// nothing; a field's words stay until its value changes by other means,
// which the field then shows. A slider's drag, a scrub and a field's typing
// are live and recorded as one step when they end; a scrub ends with its
// source (removed, replaced, or another selected). A change of the selected
// source is announced.
import { fieldText, fieldValue, INT32_MAX, INT32_MIN, isFloatField } from './fields.js';
import { KINDS, kindLabel, modeLabel, MODES, SOURCE_CONSTANT } from '../shared/kinds.js';
import { colourOf } from './source_list.js';
import { heldByTheFloat, isTied, softened, softnessPlace, withRadius } from './softness.js';

// The radius slider runs over the square root of its range, finer near
// small values: RADIUS_STEPS steps from 0 to twice the picture's longer side.
const RADIUS_STEPS = 1000;
const radiusOfPlace = (place, most) => Math.round((place / RADIUS_STEPS) ** 2 * most);
const placeOfRadius = (radius, most) => Math.round(Math.sqrt(Math.min(1, Math.abs(radius) / most)) * RADIUS_STEPS);

// name, field, the slider's range and step (null: no slider); level is x
// of a constant source. The radius slider's range is its places.
const NUMBERS = [
    ['Radius', 'radius', () => [0, RADIUS_STEPS, 1]],
    ['Scale', 'scale', () => [-4, 4, 0.05]],
    ['Exponent', 'exponent', () => [0, 4, 0.05]],
    ['Level', 'x', () => [0, 100, 1]],
    ['x', 'x', null],
    ['y', 'y', null],
    ['Red', 'red', null],
    ['Green', 'green', null],
    ['Blue', 'blue', null],
];

// What one step of a field is: 1 for integers, 0.1 for floats; a scrub
// moves by a step every SCRUB_PX pixels (integers: one a pixel).
const FLOAT_STEP = 0.1;
const FLOAT_MAX = 3.4028234663852886e38;
const SCRUB_FLOAT_PX = 10;

const HEX = /^#?([0-9a-fA-F]{6})$/;

function make(tag, properties = {}, children = []) {
    const node = document.createElement(tag);
    Object.assign(node, properties);
    node.append(...children);
    return node;
}

// A field's value moved by steps, kept within its type, and whether the
// move met the end of the range; floats land on a tenth so that the field
// shows what a person would type (beyond 10^15 a tenth is below a float's
// precision, and the sum is taken as it is). A radius moves its reach, its
// magnitude, keeping its sign: the reach stops at 0.
function stepped(field, value, steps) {
    if (isFloatField(field)) {
        const sum = value + steps * FLOAT_STEP;
        const next = Math.fround(Math.abs(sum) < 1e15 ? Math.round(sum / FLOAT_STEP) * FLOAT_STEP : sum);
        // A step that the float cannot take (past the largest, or below its
        // precision) leaves it as it is.
        return Number.isFinite(next) ? { value: next, atEnd: steps !== 0 && next === value } : { value, atEnd: true };
    }
    if (field === 'radius') {
        const reach = Math.abs(value) + steps;
        const kept = Math.max(0, Math.min(INT32_MAX, reach));
        return { value: value < 0 && kept > 0 ? -kept : kept, atEnd: kept !== reach };
    }
    const next = value + steps;
    const kept = Math.max(INT32_MIN, Math.min(INT32_MAX, next));
    return { value: kept, atEnd: kept !== next };
}

function endWords(name, field, value) {
    if (field === 'radius' && value === 0) {
        return `${name}: the reach stops at 0`;
    }
    if (isFloatField(field) && Math.abs(value) < FLOAT_MAX) {
        return `${name}: too large for a step to change it`;
    }
    return `${name}: at the end of its range`;
}

// Sets the properties, and an attribute, only where they differ: see show().
function assign(node, properties) {
    for (const [name, value] of Object.entries(properties)) {
        if (node[name] !== value) {
            node[name] = value;
        }
    }
}

function attribute(node, name, value) {
    if (node.getAttribute(name) !== value) {
        node.setAttribute(name, value);
    }
}

export class SourcePanel {
    // edit(index, fields, { record }) changes the selected source by hand;
    // selected() gives { index, source }, the selected source as it stands
    // now (the panel shows it once a frame); engine reads the fields'
    // numbers.
    constructor(container, { edit, selected, engine }) {
        this.container = container;
        this.edit = edit;
        this.selected = selected;
        this.engine = engine;
        this.index = -1;
        this.scrub = null;
        this.hexSaidAt = null;
        this.most = 1;
        this.rows = new Map();
        this.empty = make('p', { className: 'help', textContent: 'Select a source on the picture or in the list; double-click the picture to add one.' });
        this.form = make('div', { className: 'panel-fields' });
        this.announcer = make('p', { className: 'visually-hidden' });
        this.announcer.setAttribute('aria-live', 'polite');
        const choice = (label, options, field) => {
            const select = make('select');
            select.setAttribute('aria-label', label);
            options.forEach(({ value, label: text }) => select.append(make('option', { value: String(value), textContent: text })));
            select.addEventListener('change', () => this._set({ [field]: Number(select.value) }, true));
            this.form.append(make('label', { className: 'pair' }, [label + ' ', select]));
            return select;
        };
        this.kind = choice('Kind', KINDS, 'kind');
        this.mode = choice('Mode', MODES, 'mode');
        this._colourRow();
        for (const [name, field, range] of NUMBERS) {
            this.rows.set(name, this._numberRow(name, field, range));
            if (name === 'Exponent') {
                this._softnessRow();
            }
        }
        // Softness first, the law's scale and exponent under a fold; the
        // plain channels under a fold too: the seen colour above sets them.
        const fold = (className, title, rows) => {
            const node = make('details', { className: `fold ${className}` }, [make('summary', { textContent: title })]);
            node.append(...rows);
            return node;
        };
        const terms = fold('law-terms', 'Law terms', ['Scale', 'Exponent'].map((name) => this.rows.get(name).row));
        this.form.insertBefore(terms, this.rows.get('Level').row);
        this.form.insertBefore(this.softness.row, terms);
        this.form.append(fold('channels', 'Channels', [this.picker.parentElement,
                                                       ...['Red', 'Green', 'Blue'].map((name) => this.rows.get(name).row)]));
        container.replaceChildren(this.empty, this.form, this.announcer);
    }

    _colourRow() {
        this.picker = make('input', { type: 'color' });
        this.picker.setAttribute('aria-label', 'Colour');
        this.picker.addEventListener('input', () => this._set(this._colour(this.picker.value), false));
        this.picker.addEventListener('change', () => this._set(this._colour(this.picker.value), true));
        this.hex = make('input', { type: 'text', className: 'field hex', size: 8, spellcheck: false, autocomplete: 'off' });
        this.hex.setAttribute('aria-label', 'Hex');
        this.hexError = make('span', { className: 'field-error', id: 'field-hex-error' });
        this.hex.setAttribute('aria-describedby', this.hexError.id);
        this.hex.addEventListener('input', () => {
            const match = HEX.exec(this.hex.value.trim());
            this.hex.setAttribute('aria-invalid', match ? 'false' : 'true');
            this.hexError.textContent = match ? '' : 'Hex: six hexadecimal digits, as #ff9628 or ff9628';
            const { source } = this.selected();
            this.hexSaidAt = match || !source ? null : colourOf(source);
            if (match) {
                this._set(this._colour(`#${match[1]}`), false);
            }
        });
        this.hex.addEventListener('change', () => {
            if (this.hex.getAttribute('aria-invalid') !== 'true') {
                this._set({}, true);
            }
        });
        this.form.append(make('div', { className: 'pair colour' }, [make('span', { textContent: 'Colour' }), this.picker, this.hex, this.hexError]));
    }

    _softnessRow() {
        const slider = make('input', { type: 'range', min: '0', max: '1', step: '0.01' });
        slider.setAttribute('aria-label', 'Softness');
        slider.title = 'The exponent, with the scale that fades the source to zero at its reach';
        slider.addEventListener('input', () => this.source && this._set(softened(this.source, Number(slider.value)), false));
        slider.addEventListener('change', () => this.source && this._set(softened(this.source, Number(slider.value)), true));
        const held = make('span', { className: 'field-note', id: 'softness-held',
                                    textContent: 'As hard as a float\'s scale can hold at this radius' });
        slider.setAttribute('aria-describedby', held.id);
        const row = make('div', { className: 'number-row' }, [make('span', { className: 'label', textContent: 'Softness' }), slider, held]);
        this.form.append(row);
        this.softness = { row, slider, held };
    }

    _colour(value) {
        return { red: parseInt(value.slice(1, 3), 16), green: parseInt(value.slice(3, 5), 16), blue: parseInt(value.slice(5, 7), 16) };
    }

    // The fields of a change of one number: a new radius keeps the softness.
    _fields(field, value) {
        return field === 'radius' && this.source ? withRadius(this.source, value) : { [field]: value };
    }

    _numberRow(name, field, range) {
        const id = `field-${name.toLowerCase()}`;
        const input = make('input', { type: 'text', className: 'field', id, size: 8,
                                      inputMode: isFloatField(field) ? 'decimal' : 'numeric' });
        input.dataset.field = field;
        const error = make('span', { className: 'field-error', id: `${id}-error` });
        input.setAttribute('aria-describedby', error.id);
        const label = make('label', { htmlFor: id, textContent: name, className: 'scrub', title: `Drag to change ${name}` });
        const row = make('div', { className: 'number-row' }, [label]);
        let slider = null;
        if (range) {
            slider = make('input', { type: 'range' });
            slider.setAttribute('aria-label', name);
            slider.addEventListener('input', () => this._set(this._fields(field, this._sliderValue(field, slider)), false));
            slider.addEventListener('change', () => this._set(this._fields(field, this._sliderValue(field, slider)), true));
            if (field === 'radius') {
                // A key steps the radius itself, as in its field: one place of
                // the slider is more than a pixel far from 0.
                slider.addEventListener('keydown', (event) => {
                    const sign = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1 }[event.key];
                    if (sign && this.source) {
                        event.preventDefault();
                        this._step(name, input, this.source.radius, sign * (event.shiftKey ? 10 : 1), true);
                    }
                });
            }
            row.append(slider);
        }
        row.append(input, error);
        const numberRow = { row, input, slider, error, field, range, saidAt: null };
        input.addEventListener('input', () => {
            const { value, error: reason } = fieldValue(this.engine, field, input.value);
            input.setAttribute('aria-invalid', reason ? 'true' : 'false');
            this._say(numberRow, reason ? `${name}: ${reason}` : '');
            if (!reason) {
                this._set(this._fields(field, value), false);
            }
        });
        input.addEventListener('change', () => {
            if (input.getAttribute('aria-invalid') !== 'true') {
                this._set({}, true);
            }
        });
        input.addEventListener('keydown', (event) => {
            if ((event.key !== 'ArrowUp' && event.key !== 'ArrowDown') || !this.source || event.altKey || event.ctrlKey || event.metaKey) {
                return;
            }
            event.preventDefault();
            const steps = (event.key === 'ArrowUp' ? 1 : -1) * (event.shiftKey ? 10 : 1);
            this._step(name, input, this.source[field], steps, true);
        });
        this._scrub(label, name, field, input);
        this.form.append(row);
        return numberRow;
    }

    // Writes a row's words beside its field, kept while the field's value
    // stays the one they were said at (see show()).
    _say(row, words, value = this.selected().source?.[row.field]) {
        row.error.textContent = words;
        row.saidAt = words && value !== undefined ? { value } : null;
    }

    // Sets a field to its value moved by steps, and its text with it; at
    // the end of its range it says so.
    _step(name, input, from, steps, record) {
        const row = this.rows.get(name);
        const { value, atEnd } = stepped(row.field, from, steps);
        input.setAttribute('aria-invalid', 'false');
        input.value = fieldText(this.engine, row.field, value);
        this._set(this._fields(row.field, value), record);
        this._say(row, atEnd ? endWords(name, row.field, value) : '', value);
    }

    // Dragging a field's label changes its value: right or up raises it.
    // The scrub goes on only while the selected source is the one it last
    // wrote: a source removed or replaced meanwhile, or another selected,
    // ends it.
    _scrub(label, name, field, input) {
        label.addEventListener('pointerdown', (event) => {
            if (event.button !== 0 || !this.source) {
                return;
            }
            event.preventDefault();
            label.setPointerCapture(event.pointerId);
            const { index, source } = this.selected();
            this.scrub = { id: event.pointerId, label, input, x: event.clientX, y: event.clientY, from: source[field],
                           index, source, moved: false };
        });
        label.addEventListener('pointermove', (event) => {
            const scrub = this.scrub;
            if (!scrub || scrub.label !== label || scrub.id !== event.pointerId) {
                return;
            }
            const now = this.selected();
            if (now.index !== scrub.index || now.source !== scrub.source) {
                this._endScrub();
                return;
            }
            const pixels = event.clientX - scrub.x - (event.clientY - scrub.y);
            const steps = isFloatField(field) ? Math.trunc(pixels / SCRUB_FLOAT_PX) : pixels;
            if (steps !== 0 || scrub.moved) {
                scrub.moved = true;
                this._step(name, input, scrub.from, steps, false);
                scrub.source = this.selected().source;
            }
        });
        const end = (event) => {
            const scrub = this.scrub;
            if (scrub && scrub.label === label && scrub.id === event.pointerId) {
                if (!scrub.moved) {
                    input.focus();
                }
                this._endScrub();
            }
        };
        label.addEventListener('pointerup', end);
        label.addEventListener('pointercancel', end);
        // The label's own click would focus the field after a scrub.
        label.addEventListener('click', (event) => event.preventDefault());
    }

    _sliderValue(field, slider) {
        const value = Number(slider.value);
        if (field === 'radius') {
            const radius = radiusOfPlace(value, this.most);
            return this.source && this.source.radius < 0 ? -radius : radius;
        }
        return isFloatField(field) ? Math.fround(value) : Math.round(value);
    }

    // The source on show as it stands now: the panel shows it once a frame,
    // and a key or a slider in the same frame as another change steps from
    // the change, not from the frame before. Null while another source is
    // selected and not yet shown.
    get source() {
        const { index, source } = this.selected();
        return index === this.index ? source : null;
    }

    // The scrub under way ends, its moves recorded as one step (later when
    // it ends while the panel is being shown, which a record shows again).
    _endScrub({ recordLater = false } = {}) {
        const scrub = this.scrub;
        this.scrub = null;
        if (scrub.label.hasPointerCapture(scrub.id)) {
            scrub.label.releasePointerCapture(scrub.id);
        }
        if (scrub.moved) {
            const record = () => this.edit(scrub.index, {}, { record: true });
            if (recordLater) {
                queueMicrotask(record);
            } else {
                record();
            }
        }
    }

    _set(fields, record) {
        if (this.source) {
            this.edit(this.index, fields, { record });
        }
    }

    _announce(source, index, count) {
        this.announcer.textContent = source
            ? `Source ${index + 1} of ${count} selected: ${kindLabel(source.kind)}, ${modeLabel(source.mode)}, ${colourOf(source)}`
            : 'No source selected';
    }

    show(source, index, width, height, count = 0) {
        const changedSource = index !== this.index;
        if (changedSource) {
            this._announce(source, index, count);
            if (this.scrub) {
                this._endScrub({ recordLater: true });
            }
        }
        this.index = index;
        this.most = Math.max(1, 2 * Math.max(width, height));
        const active = document.activeElement;
        // Only what differs is written: a drag shows the panel once a frame,
        // and every write makes the page lay itself out again.
        const put = (control, value) => {
            if (control !== active && control.value !== value) {
                control.value = value;
            }
        };
        assign(this.empty, { hidden: Boolean(source) });
        assign(this.form, { hidden: !source });
        attribute(this.container, 'data-index', String(index));
        if (!source) {
            return;
        }
        put(this.kind, String(source.kind));
        if (!KINDS.some((k) => k.value === source.kind)) {
            this.kind.value = '';
        }
        put(this.mode, String(source.mode));
        put(this.picker, colourOf(source));
        const recoloured = this.hexSaidAt !== null && this.hexSaidAt !== colourOf(source);
        if (changedSource || recoloured) {
            this.hexSaidAt = null;
            attribute(this.hex, 'aria-invalid', 'false');
            assign(this.hexError, { textContent: '' });
            if (this.hex === active) {
                this.hex.value = colourOf(source);
            }
        }
        if (this.hex.getAttribute('aria-invalid') !== 'true') {
            put(this.hex, colourOf(source));
        }
        const constant = source.kind === SOURCE_CONSTANT;
        for (const [name, numberRow] of this.rows) {
            const { row, input, slider, error, field, range, saidAt } = numberRow;
            assign(row, { hidden: constant ? name === 'x' || name === 'y' : name === 'Level' });
            // A field's words (a refused text's reason, the end of its range)
            // and a refused text stay until the field's value changes
            // otherwise, or another source is selected; the field then
            // shows the value, focused or not.
            const moved = saidAt !== null && !Object.is(saidAt.value, source[field]);
            if (changedSource || moved) {
                numberRow.saidAt = null;
                assign(error, { textContent: '' });
            }
            if (changedSource || moved || input.getAttribute('aria-invalid') !== 'true') {
                attribute(input, 'aria-invalid', 'false');
                if ((changedSource || moved) && input === active) {
                    input.value = fieldText(this.engine, field, source[field]);
                }
                put(input, fieldText(this.engine, field, source[field]));
            }
            if (slider) {
                const [low, high, step] = range();
                assign(slider, { min: String(low), max: String(high), step: String(step) });
                if (field === 'radius') {
                    put(slider, String(placeOfRadius(source.radius, this.most)));
                    attribute(slider, 'aria-valuetext', String(source.radius));
                } else {
                    put(slider, String(Math.abs(source[field]) <= 1e9 ? source[field] : high));
                }
            }
        }
        assign(this.softness.row, { hidden: constant });
        assign(this.softness.held, { hidden: !heldByTheFloat(source) });
        put(this.softness.slider, String(softnessPlace(source.exponent)));
        attribute(this.softness.slider, 'aria-valuetext',
                  `exponent ${fieldText(this.engine, 'exponent', source.exponent)}${isTied(source) ? ', fading to zero at its reach' : ''}`);
    }
}
