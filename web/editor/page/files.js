// Files in and out: a scene file opened (the button, or dropped on the page)
// and saved, the C function of the scene, and its picture as a PNG file of
// any size up to 32768 x 32768, rendered in bands with its progress shown,
// named after its size. The PNG's size follows the picture's until it is
// changed by hand.
// A file's bytes are read as gradient_render reads them: UTF-8 (a byte-order
// mark included) as its text, which encodes back to the same bytes, and
// anything else as the bytes themselves.
import { PngMaker } from './png_maker.js';
import { cFunction } from './c_function.js';
import { sideRule, sideValue } from './picture_size.js';
import { MAX_SIDE as MOST_PNG_SIDE } from '../shared/engine.js';
// A file that is no scene goes into the text box only when it is this short
// (to be mended there); a longer one is only named with its error.
const MOST_SHOWN_BAD = 1 << 16;

const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

export function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
}

export class Files {
    // take(document, how) makes a change from a file; scene() gives the
    // document on show, a text still being typed read first; status(text)
    // says something; write(sources) is their scene text.
    constructor(ui, { reader, take, scene, status, write }) {
        Object.assign(this, { ui, reader, take, scene, status, write });
        this.png = new PngMaker(new URL('../workers/engine_worker.js', import.meta.url));
        ui.open.addEventListener('change', () => this.open(ui.open.files[0]).finally(() => { ui.open.value = ''; }));
        document.addEventListener('dragover', (event) => event.preventDefault());
        document.addEventListener('drop', (event) => {
            event.preventDefault();
            this.open(event.dataTransfer.files[0]);
        });
        ui.save.addEventListener('click', () => this.save());
        ui.copyC.addEventListener('click', () => this.showCFunction());
        ui.download.addEventListener('click', () => this.downloadPng());
        this.following = true;
        const byHand = () => {
            this.following = false;
        };
        ui.pngWidth.addEventListener('input', byHand);
        ui.pngHeight.addEventListener('input', byHand);
    }

    // The picture's size, which the PNG's takes until changed by hand.
    follow(width, height) {
        if (this.following) {
            this.ui.pngWidth.value = String(width);
            this.ui.pngHeight.value = String(height);
        }
    }

    async open(file) {
        if (!file) {
            return;
        }
        // A text still being typed is taken first, and the file after it.
        this.scene();
        this.status(`Reading ${file.name}…`);
        // The file can be gone or changed by the time it is read.
        let bytes;
        try {
            bytes = new Uint8Array(await file.arrayBuffer());
        } catch (error) {
            this.status(`${file.name} could not be read: ${String(error.message).replace(/\.$/, '')}; the scene on show stays`);
            return;
        }
        let text = null;
        try {
            text = utf8.decode(bytes);
        } catch {
            // Not UTF-8: the reader takes the bytes themselves.
        }
        const result = await this.reader.read(text ?? bytes);
        if (result === null) {
            return;
        }
        if (result.failure) {
            this.status(`${file.name} could not be read: ${result.failure}`);
        } else if (result.sources) {
            this.take({ sources: result.sources, hidden: result.sources.map(() => false), text, error: null });
            this.status(`Opened ${file.name}`);
        } else if (text !== null && text.length <= MOST_SHOWN_BAD && !text.includes('\0')) {
            this.take({ text, error: result.error });
            this.status(`${file.name} is not a scene: see the error beside the text`);
        } else {
            const { line, column, reason } = result.error;
            this.status(`${file.name} is not a scene (${line}:${column}: ${reason}); the scene on show stays`);
        }
    }

    save() {
        const { text, error } = this.scene();
        download(new Blob([text], { type: 'text/plain' }), 'gradient.scene');
        this.status(error ? `Saved gradient.scene as the text stands, which does not parse (${error.line}:${error.column}: ${error.reason})`
                          : 'Saved gradient.scene');
    }

    showCFunction() {
        const { sources, error } = this.scene();
        const code = cFunction(this.write(sources));
        const ui = this.ui;
        ui.cCode.value = code;
        const note = error ? 'The text does not parse: this is the function of the last scene that did. ' : '';
        ui.cNote.textContent = `${note}Select the code and copy it.`;
        ui.cDialog.showModal();
        ui.cCode.select();
        navigator.clipboard?.writeText(code).then(() => {
            ui.cNote.textContent = `${note}Copied to the clipboard.`;
        }, () => {});
    }

    downloadPng() {
        const ui = this.ui;
        const width = sideValue(ui.pngWidth.value.trim(), MOST_PNG_SIDE);
        const height = sideValue(ui.pngHeight.value.trim(), MOST_PNG_SIDE);
        if (width === null || height === null) {
            ui.downloadMessage.textContent = sideRule(MOST_PNG_SIDE);
            return;
        }
        // The export panel's format and dither (export_panel.js).
        const { format, dither, name: kind, refusal } = this.exportOptions?.(width, height) ??
            { format: 'png', dither: false, name: 'PNG', refusal: null };
        if (refusal) {
            ui.downloadMessage.textContent = refusal;
            return;
        }
        const { sources, hidden } = this.scene();
        ui.downloadMessage.textContent = '';
        ui.download.disabled = true;
        ui.progress.hidden = false;
        ui.progress.max = height;
        ui.progress.value = 0;
        document.body.dataset.downloading = 'true';
        const finish = (message) => {
            ui.download.disabled = false;
            ui.progress.hidden = true;
            ui.downloadMessage.textContent = message;
            document.body.dataset.downloading = 'false';
        };
        this.png.make(sources.map((s, i) => (hidden[i] ? null : s)), width, height, {
            onProgress: (rows) => {
                ui.progress.value = rows;
                this.status(`${kind}: ${Math.floor((100 * rows) / height)} % of ${width} × ${height}`);
            },
            onDone: (blob) => {
                download(blob, `gradient-${width}x${height}${dither ? '-dithered' : ''}.${format}`);
                this.status(`${kind} of ${width} × ${height}${dither ? ', dithered,' : ''} saved`);
                finish('');
            },
            onFail: (reason) => finish(`The ${kind} could not be made: ${reason}`),
            format,
            dither,
        });
    }
}
