// The pixel under the pointer: its place and its red, green and blue as the
// canvas shows them, and each shown source that reaches it with what it adds
// to each channel's sum or takes away, as the engine's gradient_source_at
// gives it.

const MOST_TERMS = 12;

const signed = (value) => (value < 0 ? `−${-value}` : `+${value}`);

export class Inspector {
    constructor(output, { store, picture, engine }) {
        Object.assign(this, { output, store, picture, engine });
        const stage = picture.stage;
        // Once a frame, at the pointer's last place; while a button is held
        // (a drag, a pan) it waits for the button's release, so that the
        // drag's frames go to the picture.
        let pointer = null;
        stage.addEventListener('pointermove', (event) => {
            if (event.buttons !== 0) {
                pointer = null;
                return;
            }
            if (pointer === null) {
                requestAnimationFrame(() => {
                    if (pointer !== null) {
                        this.show(picture.toPicture(pointer.x, pointer.y));
                    }
                    pointer = null;
                });
            }
            pointer = { x: event.clientX, y: event.clientY };
        });
        stage.addEventListener('pointerup', (event) => {
            if (event.pointerType !== 'touch') {
                this.show(picture.toPicture(event.clientX, event.clientY));
            }
        });
        stage.addEventListener('pointerleave', () => {
            pointer = null;
            this.clear();
        });
    }

    clear() {
        this.output.replaceChildren();
    }

    show(point) {
        const x = Math.floor(point.x);
        const y = Math.floor(point.y);
        const scene = this.store.document;
        if (x < 0 || y < 0 || x >= this.picture.width || y >= this.picture.height) {
            this.clear();
            return;
        }
        const { red, green, blue } = this.picture.pixel(x, y);
        const line = document.createElement('span');
        line.textContent = `(${x}, ${y}): red ${red}, green ${green}, blue ${blue}`;
        this.output.replaceChildren(line, this._terms(scene, x, y));
    }

    // What each source that reaches the pixel gives it, channel by channel.
    _terms(scene, x, y) {
        const list = document.createElement('ul');
        list.className = 'terms';
        let count = 0;
        scene.sources.forEach((source, i) => {
            if (scene.hidden[i]) {
                return;
            }
            const term = this.engine.sourceAt(source, x, y);
            if (!term.reached) {
                return;
            }
            if (++count <= MOST_TERMS) {
                const item = document.createElement('li');
                item.textContent = `#${i + 1} ${signed(term.red)} ${signed(term.green)} ${signed(term.blue)}`;
                list.append(item);
            }
        });
        if (count === 0) {
            list.append(Object.assign(document.createElement('li'), { textContent: 'no source reaches it' }));
        } else if (count > MOST_TERMS) {
            list.append(Object.assign(document.createElement('li'), { textContent: `and ${count - MOST_TERMS} more` }));
        }
        return list;
    }
}
