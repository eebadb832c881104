// Undo and redo: a list of the scene's states, each a step, with the one on
// show at index. A new step after an undo drops the steps that were undone.
const MOST_STEPS = 500;

export class History {
    constructor(sameState) {
        this._steps = [];
        this._index = -1;
        this._same = sameState;
    }

    // Records the state as the newest step, unless it equals the one on show.
    push(state) {
        if (this._index >= 0 && this._same(this._steps[this._index], state)) {
            return false;
        }
        this._steps.splice(this._index + 1);
        this._steps.push(state);
        if (this._steps.length > MOST_STEPS) {
            this._steps.shift();
        }
        this._index = this._steps.length - 1;
        return true;
    }

    canUndo() {
        return this._index > 0;
    }

    canRedo() {
        return this._index < this._steps.length - 1;
    }

    // The state before the one on show, or null.
    undo() {
        return this.canUndo() ? this._steps[--this._index] : null;
    }

    redo() {
        return this.canRedo() ? this._steps[++this._index] : null;
    }
}
