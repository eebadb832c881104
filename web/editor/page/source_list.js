// The list of sources, one compact row each in the order of the calls: its
// number, colour, kind and mode, whether it is shown, and buttons to move it
// up or down, duplicate or delete it. Choosing a row selects its source. A
// long list shows a page of rows at a time, so that 10,000 sources stay quick.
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
    // act(action, index) for a row's control.
    constructor({ list, pages, label, back, next }, act) {
        Object.assign(this, { list, pages, label, back, next });
        this.page = 0;
        this._shown = null;
        list.addEventListener('click', (event) => {
            const control = event.target.closest('[data-action]');
            const item = event.target.closest('li');
            if (control && item && control.dataset.action !== 'shown') {
                act(control.dataset.action, Number(item.dataset.index));
            }
        });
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

    show({ sources, hidden }, selected, turned = false) {
        const state = { sources, hidden, selected };
        const last = this._shown;
        if (!turned && last && last.sources === sources && last.hidden === hidden && last.selected === selected) {
            return;
        }
        this._shown = state;
        // The same list but for a few sources (a drag, a slider): only their
        // rows are made again.
        if (!turned && last && last.sources.length === sources.length && last.hidden === hidden && last.selected === selected) {
            for (const i of this.indices()) {
                if (sources[i] !== last.sources[i]) {
                    this.list.querySelector(`li[data-index="${i}"]`)?.replaceWith(row(sources[i], i, sources.length, hidden[i], i === selected));
                }
            }
            return;
        }
        const pages = Math.max(1, Math.ceil(sources.length / PAGE_ROWS));
        if (!turned && selected >= 0 && (!last || last.selected !== selected)) {
            this.page = Math.floor(selected / PAGE_ROWS);
        }
        this.page = Math.min(this.page, pages - 1);
        const focused = document.activeElement?.closest?.('#sources li') ? document.activeElement : null;
        const focus = focused && { index: focused.closest('li').dataset.index, action: focused.dataset.action };
        const rows = this.indices().map((i) => row(sources[i], i, sources.length, hidden[i], i === selected));
        this.list.replaceChildren(...rows);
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
        this.show(this._shown, this._shown.selected, true);
        this.onTurn?.();
    }
}
