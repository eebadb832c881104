// Align and distribute, for the selection (to the picture when one source,
// group or shape is selected): buttons below the seen colour, each one undo
// step.
import { aligned, distributed } from './arrange.js';
import { make } from './make_element.js';

const ALIGN = [['left', 'Left'], ['centre', 'Centre'], ['right', 'Right'], ['top', 'Top'], ['middle', 'Middle'], ['bottom', 'Bottom']];
const DISTRIBUTE = [['x', 'Horizontally'], ['y', 'Vertically']];

export class ArrangePanel {
    // edit(change, { record }) makes a change by hand; state() the store's
    // { document, view }; status(words) says what was done.
    constructor(container, { edit, state, status }) {
        Object.assign(this, { edit, state, status });
        const button = (text, label, act) => {
            const node = make('button', { type: 'button', textContent: text });
            node.setAttribute('aria-label', label);
            node.title = label;
            node.addEventListener('click', act);
            return node;
        };
        this.form = make('div', { className: 'arrange' }, [
            make('div', { className: 'pair' }, [make('span', { textContent: 'Align' }), make('span', { className: 'buttons' },
                ALIGN.map(([how, text]) => button(text, `Align ${text.toLowerCase()}`, () => this._apply((d, s) => aligned(d, s, how), `Aligned ${text.toLowerCase()}`))))]),
            make('div', { className: 'pair' }, [make('span', { textContent: 'Distribute' }), make('span', { className: 'buttons' },
                DISTRIBUTE.map(([axis, text]) => button(text, `Distribute ${text.toLowerCase()}`,
                    () => this._apply((d, s) => distributed(d, s, axis), `Distributed ${text.toLowerCase()}`))))]),
        ]);
        container.replaceChildren(this.form);
    }

    _apply(arrange, words) {
        const { document, view } = this.state();
        const sources = arrange(document, view.selection);
        if (sources === document.sources || sources.every((s, i) => s === document.sources[i])) {
            this.status(`${words}: nothing to move`);
            return;
        }
        this.edit({ document: { sources } }, { record: true });
        this.status(words);
    }

    show({ view }) {
        const hidden = view.selection.length === 0;
        if (this.form.hidden !== hidden) {
            this.form.hidden = hidden;
        }
    }
}
