// The selected source's panel: kind and mode, a colour picker with its hex
// value as a field ("#rrggbb" or "rrggbb"), each number of the call as a
// field, and radius, scale, exponent and level each as a slider beside its
// field, with softness beside exponent (the exponent with the scale tied to
// the reach). A slider's range is what is usual; its field takes any value
// of the type. A field steps with ArrowUp and ArrowDown (Shift: by 10) and
// scrubs while its label is dragged. A field's refused text is marked, with
// the reason beside it, and changes nothing. A slider's drag, a scrub and a
// field's typing are live and recorded as one step when they end. A change
// of the selected source is announced.
import { fieldText, fieldValue, INT32_MAX, INT32_MIN, isFloatField } from './fields.js';
import { KINDS, kindLabel, modeLabel, MODES, SOURCE_CONSTANT } from '../shared/kinds.js';
import { colourOf } from './source_list.js';
import { isTied, softened, softnessPlace, withRadius } from './softness.js';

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
const SCRUB_FLOAT_PX = 10;

const HEX = /^#?([0-9a-fA-F]{6})$/;

function make(tag, properties = {}, children = []) {
    const node = document.createElement(tag);
    Object.assign(node, properties);
    node.append(...children);
    return node;
}

// A field's value moved by steps, kept within its type; floats land on a
// tenth so that the field shows what a person would type (beyond 10^15 a
// tenth is below a float's precision, and the sum is taken as it is).
function stepped(field, value, steps) {
    if (isFloatField(field)) {
        const sum = value + steps * FLOAT_STEP;
        const next = Math.fround(Math.abs(sum) < 1e15 ? Math.round(sum / FLOAT_STEP) * FLOAT_STEP : sum);
        return Number.isFinite(next) ? next : value;
    }
    return Math.max(INT32_MIN, Math.min(INT32_MAX, value + steps));
}

// Sets an attribute only when it differs: see show().
function attribute(node, name, value) {
    if (node.getAttribute(name) !== value) {
        node.setAttribute(name, value);
    }
}

export class SourcePanel {
    // edit(index, fields, { record }) changes the selected source by hand;
    // engine reads the fields' numbers.
    constructor(container, edit, engine) {
        this.container = container;
        this.edit = edit;
        this.engine = engine;
        this.index = -1;
        this.source = null;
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
        const row = make('div', { className: 'number-row' }, [make('span', { className: 'label', textContent: 'Softness' }), slider]);
        this.form.append(row);
        this.softness = { row, slider };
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
                        const magnitude = Math.max(0, Math.abs(this.source.radius) + sign * (event.shiftKey ? 10 : 1));
                        this._step(field, input, this.source.radius, (this.source.radius < 0 ? -magnitude : magnitude) - this.source.radius, true);
                    }
                });
            }
            row.append(slider);
        }
        row.append(input, error);
        input.addEventListener('input', () => {
            const { value, error: reason } = fieldValue(this.engine, field, input.value);
            input.setAttribute('aria-invalid', reason ? 'true' : 'false');
            error.textContent = reason ? `${name}: ${reason}` : '';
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
            this._step(field, input, this.source[field], steps, true);
        });
        this._scrub(label, field, input);
        this.form.append(row);
        return { row, input, slider, error, field, range };
    }

    // Sets a field to its value moved by steps, and its text with it.
    _step(field, input, from, steps, record) {
        const value = stepped(field, from, steps);
        input.setAttribute('aria-invalid', 'false');
        this.rows.forEach((r) => r.input === input && (r.error.textContent = ''));
        input.value = fieldText(this.engine, field, value);
        this._set(this._fields(field, value), record);
    }

    // Dragging a field's label changes its value: right or up raises it.
    _scrub(label, field, input) {
        let scrub = null;
        label.addEventListener('pointerdown', (event) => {
            if (event.button !== 0 || !this.source) {
                return;
            }
            event.preventDefault();
            label.setPointerCapture(event.pointerId);
            scrub = { id: event.pointerId, x: event.clientX, y: event.clientY, from: this.source[field], moved: false };
        });
        label.addEventListener('pointermove', (event) => {
            if (!scrub || scrub.id !== event.pointerId || !this.source) {
                return;
            }
            const pixels = event.clientX - scrub.x - (event.clientY - scrub.y);
            const steps = isFloatField(field) ? Math.trunc(pixels / SCRUB_FLOAT_PX) : pixels;
            if (steps !== 0 || scrub.moved) {
                scrub.moved = true;
                this._step(field, input, scrub.from, steps, false);
            }
        });
        const end = (event) => {
            if (scrub && scrub.id === event.pointerId) {
                if (scrub.moved) {
                    this._set({}, true);
                } else {
                    input.focus();
                }
                scrub = null;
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
        }
        this.index = index;
        this.source = source ?? null;
        this.most = Math.max(1, 2 * Math.max(width, height));
        const active = document.activeElement;
        // Only what differs is written: a drag shows the panel once a frame,
        // and every write makes the page lay itself out again.
        const put = (control, value, properties = {}) => {
            for (const [name, text] of Object.entries(properties)) {
                if (control[name] !== text) {
                    control[name] = text;
                }
            }
            if (value !== null && control !== active && control.value !== value) {
                control.value = value;
            }
        };
        put(this.empty, null, { hidden: Boolean(source) });
        put(this.form, null, { hidden: !source });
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
        if (changedSource || this.hex.getAttribute('aria-invalid') !== 'true') {
            attribute(this.hex, 'aria-invalid', 'false');
            put(this.hexError, null, { textContent: '' });
            put(this.hex, colourOf(source));
        }
        const constant = source.kind === SOURCE_CONSTANT;
        for (const [name, { row, input, slider, error, field, range }] of this.rows) {
            put(row, null, { hidden: constant ? name === 'x' || name === 'y' : name === 'Level' });
            // A refused text stays, marked, until the source changes otherwise.
            if (changedSource || input.getAttribute('aria-invalid') !== 'true') {
                attribute(input, 'aria-invalid', 'false');
                put(error, null, { textContent: '' });
                if (changedSource && input === active) {
                    input.value = fieldText(this.engine, field, source[field]);
                }
                put(input, fieldText(this.engine, field, source[field]));
            }
            if (slider) {
                const [low, high, step] = range();
                put(slider, null, { min: String(low), max: String(high), step: String(step) });
                if (field === 'radius') {
                    put(slider, String(placeOfRadius(source.radius, this.most)));
                    attribute(slider, 'aria-valuetext', String(source.radius));
                } else {
                    put(slider, String(Math.abs(source[field]) <= 1e9 ? source[field] : high));
                }
            }
        }
        put(this.softness.row, null, { hidden: constant });
        put(this.softness.slider, String(softnessPlace(source.exponent)));
        attribute(this.softness.slider, 'aria-valuetext',
                  `exponent ${fieldText(this.engine, 'exponent', source.exponent)}${isTied(source) ? ', fading to zero at its reach' : ''}`);
    }
}
