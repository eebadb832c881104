// The Scene text box: the scene's text, read again a short pause after
// typing stops. A text that does not parse shows "LINE:COLUMN: reason" as
// gradient_render says it and marks the place (in a text small enough to
// mark quickly); it stays in the box, and in the address, until changed.
const TEXT_PAUSE_MS = 300;
const MOST_MARKED = 1 << 18;

export class TextView {
    // onText(text) when typing has paused.
    constructor({ box, backdrop, error }, onText) {
        Object.assign(this, { box, backdrop, errorLine: error });
        this._timer = 0;
        this._onText = onText;
        this._shown = { text: null, error: null };
        box.addEventListener('input', () => {
            clearTimeout(this._timer);
            this._timer = setTimeout(() => this.flush(), TEXT_PAUSE_MS);
        });
        box.addEventListener('scroll', () => {
            backdrop.scrollTop = box.scrollTop;
        });
    }

    // Whether the box holds text not read yet.
    get pending() {
        return this._timer !== 0;
    }

    // Reads the box's text now if typing has not paused yet.
    flush() {
        if (this._timer) {
            clearTimeout(this._timer);
            this._timer = 0;
            this._onText(this.box.value);
        }
    }

    // Shows the document's text and error; a text typed here stays as it is,
    // caret and all.
    show({ text, error }, typed) {
        if (this._shown.text === text && this._shown.error === error) {
            return;
        }
        this._shown = { text, error };
        if (!typed && this.box.value !== text) {
            clearTimeout(this._timer);
            this._timer = 0;
            this.box.value = text;
        }
        if (!error) {
            this.errorLine.textContent = '';
            this.box.removeAttribute('aria-invalid');
            this.backdrop.replaceChildren();
            return;
        }
        this.errorLine.textContent = `${error.line}:${error.column}: ${error.reason}`;
        this.box.setAttribute('aria-invalid', 'true');
        if (text.length > MOST_MARKED) {
            this.backdrop.replaceChildren();
            return;
        }
        const at = Math.min(error.index, text.length);
        const marked = text[at] === undefined || text[at] === '\n' ? ' ' : text[at];
        const mark = document.createElement('mark');
        mark.textContent = marked;
        this.backdrop.replaceChildren(text.slice(0, at), mark, text.slice(at + (marked === ' ' && text[at] !== ' ' ? 0 : 1)) + '\n');
        this.backdrop.scrollTop = this.box.scrollTop;
    }
}
