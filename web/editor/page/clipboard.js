// Copy, cut and paste of sources as scene text: Ctrl+C and Ctrl+X put the
// selected sources on the clipboard as a scene (cut then removes them), and
// Ctrl+V adds the sources of a scene on the clipboard after the others,
// selected. Text that is no scene changes nothing and is named with the
// reader's reason. In a text field, or with text selected on the page, the
// browser's own copy and paste stay.
// Longer text than this is not read at all (a scene of 100,000 sources is
// about 9 MiB).
export const MOST_PASTED = 1 << 24;

const typing = (target) => target?.closest?.('input:not([type=range]):not([type=checkbox]):not([type=color]), textarea, select, [contenteditable]');
const textSelected = () => {
    const selection = document.getSelection();
    return selection && !selection.isCollapsed && String(selection).length > 0;
};

export class SourceClipboard {
    // remove(indices) removes sources by hand; add(sources) adds them after
    // the others and selects them; write(sources) is their scene text.
    constructor({ store, reader, readText, remove, add, status, write }) {
        Object.assign(this, { store, reader, readText, remove, add, status, write });
        document.addEventListener('copy', (event) => this._copy(event, false));
        document.addEventListener('cut', (event) => this._copy(event, true));
        document.addEventListener('paste', (event) => this._paste(event));
    }

    _ours(event) {
        return !typing(event.target) && !textSelected() && !document.querySelector('dialog[open]');
    }

    _copy(event, cut) {
        if (!this._ours(event)) {
            return;
        }
        this.readText();
        const { selection } = this.store.view;
        if (selection.length === 0) {
            return;
        }
        event.preventDefault();
        const indices = [...selection].sort((a, b) => a - b);
        event.clipboardData.setData('text/plain', this.write(indices.map((i) => this.store.document.sources[i])));
        const what = indices.length === 1 ? `source ${indices[0] + 1}` : `${indices.length} sources`;
        if (cut) {
            this.remove(indices);
            this.status(`Cut ${what} to the clipboard`);
        } else {
            this.status(`Copied ${what} to the clipboard as scene text`);
        }
    }

    async _paste(event) {
        if (!this._ours(event)) {
            return;
        }
        event.preventDefault();
        this.readText();
        const text = event.clipboardData?.getData('text/plain') ?? '';
        if (text.trim() === '') {
            this.status('The clipboard holds no text to paste; nothing changed');
            return;
        }
        if (text.length > MOST_PASTED) {
            this.status(`The clipboard's text is too long to be a scene here (${text.length} characters); nothing changed`);
            return;
        }
        this.status('Reading the clipboard…');
        const result = await this.reader.read(text);
        if (result === null) {
            return;
        }
        if (result.failure) {
            this.status(`The clipboard's text could not be read: ${result.failure}; nothing changed`);
        } else if (result.error) {
            const { line, column, reason } = result.error;
            this.status(`The clipboard's text is not a scene (${line}:${column}: ${reason}); nothing changed`);
        } else if (result.sources.length === 0) {
            this.status('The clipboard\'s scene has no sources; nothing changed');
        } else {
            this.add(result.sources);
            this.status(result.sources.length === 1 ? 'Pasted 1 source' : `Pasted ${result.sources.length} sources`);
        }
    }
}
