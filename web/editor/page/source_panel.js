// The selected source's panel: kind and mode, a colour picker with its hex
// value, each number of the call as a field, and radius, scale, exponent
// and level each as a slider beside its field. A slider's range is what is
// usual; its field takes any value of the type. A field's refused text is
// marked, with the reason beside it, and changes nothing. A slider's drag and
// a field's typing are live and recorded as one step when they end.
import { fieldText, fieldValue } from './fields.js';
import { KINDS, MODES, SOURCE_CONSTANT } from '../shared/kinds.js';
import { colourOf } from './source_list.js';

// name, field, the slider's range and step (null: no slider); level is x
// of a constant source.
const NUMBERS = [
    ['Radius', 'radius', (size) => [0, size * 2, 1]],
    ['Scale', 'scale', () => [-4, 4, 0.05]],
    ['Exponent', 'exponent', () => [0, 4, 0.05]],
    ['Level', 'x', () => [0, 100, 1]],
    ['x', 'x', null],
    ['y', 'y', null],
    ['Red', 'red', null],
    ['Green', 'green', null],
    ['Blue', 'blue', null],
];

function make(tag, properties = {}, children = []) {
    const node = document.createElement(tag);
    Object.assign(node, properties);
    node.append(...children);
    return node;
}

export class SourcePanel {
    // edit(index, fields, { record }) changes the selected source by hand.
    constructor(container, edit) {
        this.container = container;
        this.edit = edit;
        this.index = -1;
        this.source = null;
        this.rows = new Map();
        this.empty = make('p', { className: 'help', textContent: 'Select a source on the picture or in the list; double-click the picture to add one.' });
        this.form = make('div', { className: 'panel-fields' });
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
        this.picker = make('input', { type: 'color' });
        this.picker.setAttribute('aria-label', 'Colour');
        this.hex = make('output', { className: 'hex' });
        this.hex.setAttribute('aria-label', 'Colour as hex');
        this.picker.addEventListener('input', () => this._set(this._colour(), false));
        this.picker.addEventListener('change', () => this._set(this._colour(), true));
        this.form.append(make('div', { className: 'pair colour' }, [make('span', { textContent: 'Colour' }), this.picker, this.hex]));
        for (const [name, field, range] of NUMBERS) {
            this.rows.set(name, this._numberRow(name, field, range));
        }
        container.replaceChildren(this.empty, this.form);
    }

    _colour() {
        const value = this.picker.value;
        return { red: parseInt(value.slice(1, 3), 16), green: parseInt(value.slice(3, 5), 16), blue: parseInt(value.slice(5, 7), 16) };
    }

    _numberRow(name, field, range) {
        const id = `field-${name.toLowerCase()}`;
        const input = make('input', { type: 'text', className: 'field', id, size: 8,
                                      inputMode: field === 'scale' || field === 'exponent' ? 'decimal' : 'numeric' });
        input.dataset.field = field;
        const error = make('span', { className: 'field-error', id: `${id}-error` });
        input.setAttribute('aria-describedby', error.id);
        const label = make('label', { htmlFor: id, textContent: name });
        const row = make('div', { className: 'number-row' }, [label]);
        let slider = null;
        if (range) {
            slider = make('input', { type: 'range' });
            slider.setAttribute('aria-label', name);
            slider.addEventListener('input', () => this._set({ [field]: this._sliderValue(field, slider) }, false));
            slider.addEventListener('change', () => this._set({ [field]: this._sliderValue(field, slider) }, true));
            row.append(slider);
        }
        row.append(input, error);
        input.addEventListener('input', () => {
            const { value, error: reason } = fieldValue(field, input.value);
            input.setAttribute('aria-invalid', reason ? 'true' : 'false');
            error.textContent = reason ? `${name}: ${reason}` : '';
            if (!reason) {
                this._set({ [field]: value }, false);
            }
        });
        input.addEventListener('change', () => {
            if (input.getAttribute('aria-invalid') !== 'true') {
                this._set({}, true);
            }
        });
        this.form.append(row);
        return { row, input, slider, error, field, range };
    }

    _sliderValue(field, slider) {
        const value = Number(slider.value);
        return field === 'scale' || field === 'exponent' ? Math.fround(value) : Math.round(value);
    }

    _set(fields, record) {
        if (this.source) {
            this.edit(this.index, fields, { record });
        }
    }

    show(source, index, width, height) {
        const changedSource = index !== this.index;
        this.index = index;
        this.source = source ?? null;
        this.empty.hidden = Boolean(source);
        this.form.hidden = !source;
        this.container.dataset.index = String(index);
        if (!source) {
            return;
        }
        const active = document.activeElement;
        const put = (control, value) => {
            if (control !== active && control.value !== value) {
                control.value = value;
            }
        };
        put(this.kind, String(source.kind));
        if (!KINDS.some((k) => k.value === source.kind)) {
            this.kind.value = '';
        }
        put(this.mode, String(source.mode));
        put(this.picker, colourOf(source));
        this.hex.value = colourOf(source);
        const constant = source.kind === SOURCE_CONSTANT;
        for (const [name, { row, input, slider, error, field, range }] of this.rows) {
            row.hidden = constant ? name === 'x' || name === 'y' : name === 'Level';
            // A refused text stays, marked, until the source changes otherwise.
            if (changedSource || input.getAttribute('aria-invalid') !== 'true') {
                input.setAttribute('aria-invalid', 'false');
                error.textContent = '';
                if (changedSource && input === active) {
                    input.value = fieldText(field, source[field]);
                }
                put(input, fieldText(field, source[field]));
            }
            if (slider) {
                const [low, high, step] = range(Math.max(width, height));
                slider.min = String(low);
                slider.max = String(Math.max(high, field === 'radius' ? Math.abs(source.radius) : high));
                slider.step = String(step);
                put(slider, String(Math.abs(source[field]) <= 1e9 ? source[field] : high));
            }
        }
    }
}
