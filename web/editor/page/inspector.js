// The pixel under the pointer: its place and its red, green and blue as the
// canvas shows them, and each shown source that reaches it with what it adds
// to each channel's sum or takes away, as the engine's gradient_source_at
// gives it. The readout follows the picture: it is shown again, at the
// pointer's place, after every picture drawn. Each source is asked of the
// engine on its own, so a long list is gone through a slice a task, the
// terms found so far on show, and the page answers between slices; a new
// place or picture starts over.

const MOST_TERMS = 12;
const SOURCES_A_SLICE = 2000;

const signed = (value) => (value < 0 ? `−${-value}` : `+${value}`);
const item = (text) => Object.assign(document.createElement('li'), { textContent: text });

export class Inspector {
    constructor(output, { store, picture, engine }) {
        Object.assign(this, { output, store, picture, engine });
        // The pointer's place while it rests over the stage with no button
        // held; null while a button is held (a drag, a pan: the drag's frames
        // go to the picture) and once it has left.
        this.at = null;
        this.slice = 0;
        const stage = picture.stage;
        let frame = 0;
        stage.addEventListener('pointermove', (event) => {
            if (event.buttons !== 0) {
                this.at = null;
                return;
            }
            this.at = { x: event.clientX, y: event.clientY };
            frame ||= requestAnimationFrame(() => {
                frame = 0;
                this.follow();
            });
        });
        stage.addEventListener('pointerup', (event) => {
            if (event.pointerType !== 'touch') {
                this.at = { x: event.clientX, y: event.clientY };
                this.follow();
            }
        });
        stage.addEventListener('pointerleave', () => {
            this.at = null;
            this.clear();
        });
    }

    // The readout of the pixel under a resting pointer, as the canvas holds
    // it now.
    follow() {
        if (this.at !== null) {
            this.show(this.picture.toPicture(this.at.x, this.at.y));
        }
    }

    clear() {
        clearTimeout(this.slice);
        this.output.replaceChildren();
    }

    show(point) {
        const x = Math.floor(point.x);
        const y = Math.floor(point.y);
        if (x < 0 || y < 0 || x >= this.picture.width || y >= this.picture.height) {
            this.clear();
            return;
        }
        clearTimeout(this.slice);
        const { red, green, blue } = this.picture.pixel(x, y);
        const line = document.createElement('span');
        line.textContent = `(${x}, ${y}): red ${red}, green ${green}, blue ${blue}`;
        const list = document.createElement('ul');
        list.className = 'terms';
        this.output.replaceChildren(line, list);
        this._terms(this.store.document, x, y, list, { next: 0, count: 0, shown: [] });
    }

    // What each source that reaches the pixel gives it, channel by channel,
    // SOURCES_A_SLICE sources a task.
    _terms(scene, x, y, list, run) {
        const { sources, hidden } = scene;
        const end = Math.min(sources.length, run.next + SOURCES_A_SLICE);
        for (let i = run.next; i < end; ++i) {
            if (hidden[i]) {
                continue;
            }
            const term = this.engine.sourceAt(sources[i], x, y);
            if (term.reached && ++run.count <= MOST_TERMS) {
                run.shown.push(`#${i + 1} ${signed(term.red)} ${signed(term.green)} ${signed(term.blue)}`);
            }
        }
        run.next = end;
        const items = run.shown.map(item);
        if (run.next < sources.length) {
            items.push(item(`looking through the sources: ${run.next} of ${sources.length}`));
            this.slice = setTimeout(() => this._terms(scene, x, y, list, run), 0);
        } else if (run.count === 0) {
            items.push(item('no source reaches it'));
        } else if (run.count > MOST_TERMS) {
            items.push(item(`and ${run.count - MOST_TERMS} more`));
        }
        list.replaceChildren(...items);
    }
}
