// The list of sources, one compact row each in the order of the calls: its
// number, colour, kind and mode, whether it is shown, and buttons to move it
// up or down, duplicate or delete it. Choosing a row selects its source
// (Shift: adds it to the selection). A long list shows a page of rows at a
// time, so that 10,000 sources stay quick. The list is one tab stop: the
// arrow keys go from control to control within a row (Left, Right) and to the
// same control of the row above or below (Up, Down), Home and End to the
// first and last rows.
import { kindLabel, modeLabel } from '../shared/kinds.js';

export const PAGE_ROWS = 100;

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

function button(action, text, label, disabled = false) {
    const node = make('button', { type: 'button', textContent: text, title: label, disabled });
    node.dataset.action = action;
    node.setAttribute('aria-label', label);
    return node;
}

function row(source, i, count, hidden, selected) {
    const item = makeRow(source, i, count, hidden, selected);
    for (const control of item.querySelectorAll('button, input')) {
        control.tabIndex = -1;
    }
    return item;
}

function makeRow(source, i, count, hidden, selected) {
    const number = i + 1;
    const item = make('li', { className: (selected ? 'selected ' : '') + (hidden ? 'hidden-source' : '') });
    item.dataset.index = String(i);
    item.setAttribute('aria-label', `Source ${number}`);
    const choose = make('button', { type: 'button', className: 'choose' }, [
        make('span', { className: 'swatch', style: `background: ${colourOf(source)}` }),
        `#${number} ${kindLabel(source.kind)}${source.mode === 0 ? '' : `, ${modeLabel(source.mode)}`}`,
    ]);
    choose.dataset.action = 'select';
    choose.setAttribute('aria-pressed', String(selected));
    const shown = make('input', { type: 'checkbox', checked: !hidden, title: `Show source ${number}` });
    shown.dataset.action = 'shown';
    shown.setAttribute('aria-label', `Show source ${number}`);
    item.append(choose, shown,
                button('up', '↑', `Move source ${number} up`, i === 0),
                button('down', '↓', `Move source ${number} down`, i === count - 1),
                button('duplicate', 'Dup', `Duplicate source ${number}`),
                button('delete', '✕', `Delete source ${number}`));
    return item;
}

export class SourceList {
    // act(action, index, { shift }) for a row's control.
    constructor({ list, pages, label, back, next }, act) {
        Object.assign(this, { list, pages, label, back, next });
        this.page = 0;
        this._shown = null;
        // The control that holds the list's one tab stop: its row and action.
        this._stop = { index: 0, action: 'select' };
        list.addEventListener('click', (event) => {
            const control = event.target.closest('[data-action]');
            const item = event.target.closest('li');
            if (control && item && control.dataset.action !== 'shown') {
                act(control.dataset.action, Number(item.dataset.index), { shift: event.shiftKey });
            }
        });
        list.addEventListener('focusin', (event) => {
            const control = event.target.closest('[data-action]');
            const item = event.target.closest('li');
            if (control && item) {
                this._stop = { index: Number(item.dataset.index), action: control.dataset.action };
                this._placeStop();
            }
        });
        list.addEventListener('keydown', (event) => this._key(event));
        list.addEventListener('change', (event) => {
            const item = event.target.closest('li');
            if (event.target.dataset.action === 'shown' && item) {
                act(event.target.checked ? 'show' : 'hide', Number(item.dataset.index));
            }
        });
        back.addEventListener('click', () => this._turn(-1));
        next.addEventListener('click', () => this._turn(1));
    }

    // The indices of the sources on the page on show.
    indices() {
        const count = this._shown?.sources.length ?? 0;
        const first = this.page * PAGE_ROWS;
        return Array.from({ length: Math.max(0, Math.min(count, first + PAGE_ROWS) - first) }, (_, k) => first + k);
    }

    show({ sources, hidden }, selected, selection = [selected], turned = false) {
        const state = { sources, hidden, selected, selection };
        const last = this._shown;
        const sameSelection = last && last.selected === selected && last.selection.length === selection.length &&
            last.selection.every((i, k) => i === selection[k]);
        if (!turned && last && last.sources === sources && last.hidden === hidden && sameSelection) {
            return;
        }
        this._shown = state;
        const chosen = (i) => selection.includes(i);
        // The same list but for a few sources (a drag, a slider): only their
        // rows are made again.
        if (!turned && last && last.sources.length === sources.length && last.hidden === hidden && sameSelection) {
            for (const i of this.indices()) {
                if (sources[i] !== last.sources[i]) {
                    const had = this.list.querySelector(`li[data-index="${i}"]`);
                    const focused = had?.contains(document.activeElement) ? document.activeElement.dataset.action : null;
                    const made = row(sources[i], i, sources.length, hidden[i], chosen(i));
                    had?.replaceWith(made);
                    if (focused) {
                        made.querySelector(`[data-action="${focused}"]`)?.focus();
                    }
                }
            }
            this._placeStop();
            return;
        }
        const pages = Math.max(1, Math.ceil(sources.length / PAGE_ROWS));
        if (!turned && selected >= 0 && (!last || last.selected !== selected)) {
            this.page = Math.floor(selected / PAGE_ROWS);
        }
        this.page = Math.min(this.page, pages - 1);
        const focused = document.activeElement?.closest?.('#sources li') ? document.activeElement : null;
        const focus = focused && { index: focused.closest('li').dataset.index, action: focused.dataset.action };
        const rows = this.indices().map((i) => row(sources[i], i, sources.length, hidden[i], chosen(i)));
        this.list.replaceChildren(...rows);
        if (selected >= 0) {
            this._stop = { index: selected, action: focus?.action ?? this._stop.action };
        }
        this._placeStop();
        if (focus) {
            const index = focus.action === 'delete' ? Math.min(Number(focus.index), sources.length - 1) : selected >= 0 ? selected : focus.index;
            const target = this.list.querySelector(`li[data-index="${index}"] [data-action="${focus.action}"]`);
            (target && !target.disabled ? target : this.list.querySelector(`li[data-index="${index}"] .choose`))?.focus();
        }
        this.pages.hidden = pages === 1;
        this.label.textContent = `Sources ${this.page * PAGE_ROWS + 1} to ${Math.min(sources.length, (this.page + 1) * PAGE_ROWS)} of ${sources.length}`;
        this.back.disabled = this.page === 0;
        this.next.disabled = this.page === pages - 1;
    }

    _turn(by) {
        this.page += by;
        this.show(this._shown, this._shown.selected, this._shown.selection, true);
        this.onTurn?.();
    }

    // The one control of the list that Tab reaches: the stop's, else its
    // row's first, else the first row's.
    _placeStop() {
        const rows = [...this.list.children];
        if (rows.length === 0) {
            return;
        }
        const item = this.list.querySelector(`li[data-index="${this._stop.index}"]`) ?? rows[0];
        const controls = [...item.querySelectorAll('[data-action]')];
        const stop = controls.find((c) => c.dataset.action === this._stop.action && !c.disabled) ?? controls[0];
        for (const control of this.list.querySelectorAll('[tabindex="0"]')) {
            if (control !== stop) {
                control.tabIndex = -1;
            }
        }
        stop.tabIndex = 0;
    }

    _key(event) {
        const control = event.target.closest('[data-action]');
        const item = event.target.closest('li');
        if (!control || !item || event.altKey || event.ctrlKey || event.metaKey) {
            return;
        }
        const rows = [...this.list.children];
        const controls = (li) => [...li.querySelectorAll('[data-action]')].filter((c) => !c.disabled);
        const within = controls(item);
        const at = within.indexOf(control);
        let target = null;
        if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
            target = within[(at + (event.key === 'ArrowRight' ? 1 : within.length - 1)) % within.length];
        } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp' || event.key === 'Home' || event.key === 'End') {
            const r = rows.indexOf(item);
            const other = { ArrowDown: rows[r + 1], ArrowUp: rows[r - 1], Home: rows[0], End: rows[rows.length - 1] }[event.key];
            if (other) {
                const there = controls(other);
                target = there.find((c) => c.dataset.action === control.dataset.action) ?? there[0];
            }
        } else {
            return;
        }
        event.preventDefault();
        target?.focus();
    }
}
