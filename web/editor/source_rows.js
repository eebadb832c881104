// The list of sources as rows of controls: kind, mode, the numbers of the
// call, a colour picker for the usual range, and the row's actions. Long
// lists show a page of rows at a time, so that 10,000 sources stay quick.
import { formatFloat, KIND_NAMES, MODE_NAMES } from './scene_text.js';

export const PAGE_ROWS = 100;

const INT32_MIN = -2147483648;
const INT32_MAX = 2147483647;
const NUMBER_FIELDS = [
    ['scale', 'Scale'], ['exponent', 'Exponent'], ['x', 'x'], ['y', 'y'],
    ['red', 'Red'], ['green', 'Green'], ['blue', 'Blue'], ['radius', 'Radius'],
];
const KIND_LABELS = ['Constant', 'Point', 'Horizontal', 'Vertical'];
const MODE_LABELS = ['Add', 'Subtract'];

// A float field shown as its literal without the f.
export function floatText(value) {
    return Number.isFinite(value) ? formatFloat(value).slice(0, -1) : String(value);
}

// The value a field's text stands for, or an error message.
export function fieldValue(field, text) {
    const trimmed = text.trim();
    if (field === 'scale' || field === 'exponent') {
        const value = Math.fround(Number(trimmed));
        if (trimmed === '' || !Number.isFinite(value)) {
            return { error: `${field} must be a number within float's range` };
        }
        return { value };
    }
    if (!/^[+-]?\d+$/.test(trimmed) || Number(trimmed) < INT32_MIN || Number(trimmed) > INT32_MAX) {
        return { error: `${field} must be a whole number from ${INT32_MIN} to ${INT32_MAX}` };
    }
    return { value: Number(trimmed) };
}

function hex(value) {
    return Math.max(0, Math.min(255, value)).toString(16).padStart(2, '0');
}

export function colourOf(source) {
    return `#${hex(source.red)}${hex(source.green)}${hex(source.blue)}`;
}

function make(tag, properties = {}, children = []) {
    const node = document.createElement(tag);
    Object.assign(node, properties);
    node.append(...children);
    return node;
}

function choice(field, label, names, labels, value) {
    const select = make('select', { className: 'field' });
    select.dataset.field = field;
    names.forEach((name, i) => select.append(make('option', { value: String(i), textContent: labels[i], title: name })));
    if (value < 0 || value >= names.length) {
        select.append(make('option', { value: String(value), textContent: `${value} (unlisted)` }));
    }
    select.value = String(value);
    return make('label', {}, [label + ' ', select]);
}

function button(action, text, label) {
    const node = make('button', { type: 'button', textContent: text });
    node.dataset.action = action;
    node.setAttribute('aria-label', label);
    node.title = label;
    return node;
}

// The row of source i (numbered from 1 on the page, in the calls' order).
function row(source, i, count, hidden, selected) {
    const number = i + 1;
    const item = make('li', { className: (selected ? 'selected ' : '') + (hidden ? 'hidden-source' : '') });
    item.dataset.index = String(i);
    const shown = make('input', { type: 'checkbox', checked: !hidden });
    shown.dataset.action = 'shown';
    const head = make('div', { className: 'row-head' }, [
        make('span', { className: 'number', textContent: `#${number}` }),
        choice('kind', 'Kind', KIND_NAMES, KIND_LABELS, source.kind),
        choice('mode', 'Mode', MODE_NAMES, MODE_LABELS, source.mode),
        make('label', { className: 'check' }, [shown, ' Shown']),
    ]);
    const up = button('up', '↑', `Move source ${number} up`);
    up.disabled = i === 0;
    const down = button('down', '↓', `Move source ${number} down`);
    down.disabled = i === count - 1;
    head.append(up, down, button('duplicate', 'Duplicate', `Duplicate source ${number}`),
                button('delete', 'Delete', `Delete source ${number}`));
    item.append(head);
    for (const [field, label] of NUMBER_FIELDS) {
        const input = make('input', {
            className: 'field',
            type: 'text',
            inputMode: field === 'scale' || field === 'exponent' ? 'decimal' : 'numeric',
            value: field === 'scale' || field === 'exponent' ? floatText(source[field]) : String(source[field]),
            size: 6,
        });
        input.dataset.field = field;
        const text = field === 'x' && source.kind === 0 ? 'Level' : label;
        item.append(make('label', {}, [text + ' ', input]));
        if (field === 'blue') {
            const picker = make('input', { type: 'color', value: colourOf(source) });
            picker.dataset.field = 'colour';
            item.append(make('label', {}, ['Colour ', picker]));
        }
    }
    item.setAttribute('aria-label', `Source ${number}`);
    return item;
}

// Shows the page of rows that holds index first.
export function showRows(list, sources, hidden, first, selected) {
    const rows = [];
    const last = Math.min(sources.length, first + PAGE_ROWS);
    for (let i = first; i < last; ++i) {
        rows.push(row(sources[i], i, sources.length, hidden[i], i === selected));
    }
    list.replaceChildren(...rows);
}

// Writes one source's values into its row, leaving alone the control that
// has the focus (its text is being typed).
export function refreshRow(list, source, i) {
    const item = list.querySelector(`li[data-index="${i}"]`);
    if (!item) {
        return;
    }
    for (const control of item.querySelectorAll('[data-field]')) {
        if (control === document.activeElement) {
            continue;
        }
        const field = control.dataset.field;
        if (field === 'colour') {
            control.value = colourOf(source);
        } else if (field === 'scale' || field === 'exponent') {
            control.value = floatText(source[field]);
        } else {
            control.value = String(source[field]);
        }
    }
}
