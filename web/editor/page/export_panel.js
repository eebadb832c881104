// Export: "Export…" in the toolbar opens the file panel and brings it into
// view; the panel gives size presets, the format (PNG, or WebP in its
// lossless form: both exact) and an optional dither that hides banding,
// whose file is named as not the exact picture ("-dithered").
import { MOST_WEBP_PIXELS, MOST_WEBP_SIDE } from '../workers/picture_files.js';
import { make } from './make_element.js';

export const SIZE_PRESETS = [
    [1920, 1080, 'Full HD'], [3840, 2160, '4K UHD'], [1080, 1920, 'Phone, upright'], [2048, 2048, 'Square'],
    [1200, 630, 'Link preview'],
];

// What the file panel's choices make of a download of width x height:
// { format, dither, name, refusal } (refusal: why it cannot be made, or null).
export function exportChoice(format, dither, width, height) {
    if (format === 'webp') {
        const refusal = width > MOST_WEBP_SIDE || height > MOST_WEBP_SIDE || width * height > MOST_WEBP_PIXELS
            ? `A WebP file here is at most ${MOST_WEBP_SIDE} on a side and ${MOST_WEBP_PIXELS / (1 << 20)} Mi pixels: take PNG for larger.`
            : null;
        return { format, dither, name: 'WebP', refusal };
    }
    return { format: 'png', dither, name: 'PNG', refusal: null };
}

export class ExportPanel {
    // files: the page's Files (its exportOptions is set here); ui: the
    // page's elements.
    constructor({ files, ui }) {
        const panel = document.getElementById('export-panel');
        const row = ui.download.parentElement;
        this.presets = make('select', {}, [make('option', { value: '', textContent: 'Size preset…' }),
            ...SIZE_PRESETS.map(([w, h, name]) => make('option', { value: `${w}x${h}`, textContent: `${w} × ${h} (${name})` }))]);
        this.presets.setAttribute('aria-label', 'Size preset');
        this.presets.addEventListener('change', () => {
            const [w, h] = this.presets.value.split('x');
            if (w) {
                for (const [input, value] of [[ui.pngWidth, w], [ui.pngHeight, h]]) {
                    input.value = value;
                    input.dispatchEvent(new Event('input'));
                }
            }
            this.presets.value = '';
        });
        this.format = make('select', {}, [make('option', { value: 'png', textContent: 'PNG' }),
                                          make('option', { value: 'webp', textContent: 'WebP (lossless)' })]);
        this.format.setAttribute('aria-label', 'Format');
        this.dither = make('input', { type: 'checkbox' });
        const label = () => {
            ui.download.textContent = `Download ${this.format.value === 'webp' ? 'WebP' : 'PNG'}`;
        };
        this.format.addEventListener('change', label);
        row.insertBefore(this.presets, row.firstChild);
        row.insertBefore(make('label', {}, ['Format ', this.format]), ui.download);
        row.insertBefore(make('label', { className: 'check', title: 'Hides banding with a pattern of one level; the file is then not the exact picture' },
                              [this.dither, ' Dither']), ui.download);
        files.exportOptions = (width, height) => exportChoice(this.format.value, this.dither.checked, width, height);
        // Export… opens the panel and brings it into view.
        document.getElementById('export').addEventListener('click', () => {
            panel.open = true;
            panel.scrollIntoView({ block: 'nearest' });
            this.presets.focus({ preventScroll: true });
        });
    }
}
