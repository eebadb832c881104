// The eyedropper: "Pick colour" (or I with the picture focused) waits for
// the next click on the picture, and the selected sources' seen colour
// becomes the picture's pixel there; Escape, or the button again, stops
// waiting. The click is the eyedropper's alone: it selects and moves
// nothing.
export class Eyedropper {
    // pick(colour) sets the seen colour; status(words) says something.
    constructor({ picture, button, pick, status, selected }) {
        Object.assign(this, { picture, button, pick, status, selected });
        this.waiting = false;
        button.addEventListener('click', () => this.toggle());
        const stage = picture.stage;
        stage.addEventListener('pointerdown', (event) => this._down(event), { capture: true });
        stage.addEventListener('keydown', (event) => {
            if (event.target !== stage || event.altKey || event.ctrlKey || event.metaKey) {
                return;
            }
            if (event.key === 'i' || event.key === 'I') {
                event.preventDefault();
                this.toggle();
            } else if (event.key === 'Escape' && this.waiting) {
                event.preventDefault();
                event.stopImmediatePropagation();
                this.stop('Stopped picking a colour');
            }
        }, { capture: true });
    }

    toggle() {
        if (this.waiting) {
            this.stop('Stopped picking a colour');
        } else if (!this.selected()) {
            this.status('Select a source first: its seen colour becomes the colour picked');
        } else {
            this.waiting = true;
            this.button.setAttribute('aria-pressed', 'true');
            this.picture.stage.classList.add('picking');
            this.status('Click the picture to pick its colour (Escape stops)');
        }
    }

    stop(words) {
        this.waiting = false;
        this.button.setAttribute('aria-pressed', 'false');
        this.picture.stage.classList.remove('picking');
        this.status(words);
    }

    _down(event) {
        if (!this.waiting || event.button !== 0) {
            return;
        }
        event.preventDefault();
        event.stopImmediatePropagation();
        const point = this.picture.toPicture(event.clientX, event.clientY);
        const x = Math.floor(point.x);
        const y = Math.floor(point.y);
        if (x < 0 || y < 0 || x >= this.picture.width || y >= this.picture.height) {
            return;
        }
        const colour = this.picture.pixel(x, y);
        this.pick(colour);
        this.stop(`Picked the colour at (${x}, ${y})`);
    }
}
