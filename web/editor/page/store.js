// The one store of the page: the document (the scene's sources, which of
// them are hidden, the picture's size, and the text of the Scene box with its
// error when it does not parse) and the view (the selected source and its
// handle, the page of the list). Every change, by hand, by text, by file, by
// undo or by address, goes through change(), which records it as an undo
// step when asked; one function, show(), takes the state to every view.
//
// The document is never changed in place: a change makes new objects for
// what it changes, so that a view tells what changed by comparing references.
import { History } from './history.js';

// How a change came, which the views read: the text box does not write back
// a text being typed, the address is not written back with itself.
export const BY_HAND = 'hand';
export const BY_TEXT = 'text';
export const BY_FILE = 'file';
export const BY_UNDO = 'undo';
export const BY_ADDRESS = 'address';
export const BY_STORAGE = 'storage';

const sameDocument = (a, b) => a.text === b.text && a.width === b.width && a.height === b.height &&
    a.hidden.length === b.hidden.length && a.hidden.every((h, i) => h === b.hidden[i]);

export class Store {
    // write(sources) gives the text of sources, as the engine writes it;
    // size the picture's before any scene, { width, height }.
    constructor(write, size) {
        this._write = write;
        this.document = { sources: [], hidden: [], ...size, text: '', error: null };
        // selected is the source the panel shows and the keys move; selection
        // every source a drag, Delete, duplicate or copy acts on (selected
        // among them).
        this.view = { selected: -1, selection: [], handle: 'centre', page: 0 };
        this._history = new History(sameDocument);
        this._textDue = false;
        this._views = [];
    }

    // Adds a view: show(state, before, how, change) after every change;
    // change holds changed (the indices of the sources that differ from
    // before's, null when the list's length did), record (whether the change
    // ends a gesture: it is recorded, or it is no change by hand) and the
    // options the change was made with.
    watch(show) {
        this._views.push(show);
    }

    // Takes a new document (the fields given; the others stay) and view.
    // Sources changed by hand write the text anew from them: at once when the
    // change is recorded, and within a gesture (a change not recorded) once a
    // frame, when settleText() is called (the views do as they show a frame;
    // record() does), so that a drag writes no text a move. A text in the box
    // that does not parse is recorded as a step of its own before a change
    // by hand replaces it, so that undo brings it back.
    change({ document = {}, view = {} }, options = {}) {
        const { how, record = false } = options;
        const before = { document: this.document, view: this.view };
        // Groups and smooth shapes kept whole (shaping.js).
        if (this.shaping && how === BY_HAND && (document.sources || document.hidden)) {
            ({ document, view } = this.shaping.change(this.document, this.view, document, view));
        }
        let next = { ...this.document, ...document };
        if (how === BY_HAND && document.sources) {
            if (this.document.error) {
                this._history.push(this.document);
            }
            next = { ...next, error: null };
            this._textDue = true;
        } else if ('text' in document) {
            this._textDue = false;
        }
        this.document = next;
        if (record) {
            this.settleText();
        }
        const count = next.sources.length;
        const selected = Math.min(view.selected ?? this.view.selected, count - 1);
        // A new selected source without a selection given is the selection
        // alone; indices past the end fall away.
        let selection = view.selection ?? ('selected' in view ? [selected] : this.view.selection);
        selection = [...new Set(selection)].filter((i) => i >= 0 && i < count);
        selection = this.shaping?.selection(next.sources, selection) ?? selection;
        if (selected >= 0 && !selection.includes(selected)) {
            selection = [...selection, selected];
        }
        this.view = { ...this.view, ...view, selected, selection: selected < 0 ? [] : selection };
        this.show(before, how, { ...options, changed: changedSources(before.document, next), record: record || how !== BY_HAND });
        if (record) {
            this.record();
        }
    }

    // Records the document as an undo step (a drag records once, at its end).
    record() {
        this.settleText();
        this._history.push(this.document);
        this.show({ document: this.document, view: this.view }, 'record', { changed: [], record: true });
    }

    // Writes the text of sources changed by hand, if it is due.
    settleText() {
        if (this._textDue) {
            this._textDue = false;
            this.document = { ...this.document, text: this._write(this.document.sources) };
        }
    }

    undo() {
        const state = this._history.undo();
        if (state) {
            this.change({ document: state }, { how: BY_UNDO });
        }
    }

    redo() {
        const state = this._history.redo();
        if (state) {
            this.change({ document: state }, { how: BY_UNDO });
        }
    }

    get canUndo() {
        return this._history.canUndo();
    }

    get canRedo() {
        return this._history.canRedo();
    }

    // Shows the state in every view.
    show(before, how, change) {
        for (const view of this._views) {
            view({ document: this.document, view: this.view }, before, how, change);
        }
    }
}

// The document with source i replaced.
export function withSource(document, i, source) {
    const sources = [...document.sources];
    sources[i] = source;
    return { sources };
}

// The indices of the sources (or their hidden flags) that differ, by
// reference, since a change makes new objects only for what it changes; null
// when the list's length changed.
function changedSources(before, after) {
    if (before.sources === after.sources && before.hidden === after.hidden) {
        return [];
    }
    if (before.sources.length !== after.sources.length || before.hidden.length !== after.hidden.length) {
        return null;
    }
    const changed = [];
    for (let i = 0; i < after.sources.length; ++i) {
        if (before.sources[i] !== after.sources[i] || before.hidden[i] !== after.hidden[i]) {
            changed.push(i);
        }
    }
    return changed;
}
