// The scene kept where a person finds it again: in the page's address, as
// '#' + new URLSearchParams({ size: 'WIDTHxHEIGHT', scene: text }), with
// hidden: the hidden sources' numbers from 1, joined by commas, when any is
// hidden; which can be shared, and in local storage, which a reload without a
// scene in the address falls back to. What is kept is the Scene box's text as
// it stands, parsed or not, so that nothing typed is lost by a reload. The
// view (the zoom and the pan) is kept in local storage alone.
//
// Writes wait a moment after a change (a drag writes many), and a
// navigation cancels a write still waiting, and the page takes the address
// (an address read replaces an older one still being read); a write never
// goes over an address opened and not yet taken.
import { DEFAULT_SIZE, sideValue } from './picture_size.js';

const STORAGE_KEY = 'gradient-editor-scene';
const VIEW_KEY = 'gradient-editor-view';
const PAUSE_MS = 250;
// Beyond this the address holds the size only and the scene stays in local
// storage. Chromium takes addresses up to 2 MiB, but writing one of a
// megabyte holds the page's thread for seconds and every reader of the
// address (the browser's history, its tools) for longer; a link is for
// sharing, and a scene this long is shared as a file.
const MOST_ADDRESS = 512 * 1024;

// { width, height, problem } from 'WIDTHxHEIGHT': a side that is missing or
// outside 1 to largest takes the default, and problem says so.
export function parseSize(text, largest) {
    if (text === null || text === undefined) {
        return { ...DEFAULT_SIZE, problem: null };
    }
    const sides = text.split(/x/i);
    const read = (side, name, fallback) => {
        const value = sideValue(side, largest);
        return value !== null ? { value } : { value: fallback, problem: `the ${name} must be from 1 to ${largest}` };
    };
    const width = read(sides.length === 2 ? sides[0] : undefined, 'width', DEFAULT_SIZE.width);
    const height = read(sides.length === 2 ? sides[1] : undefined, 'height', DEFAULT_SIZE.height);
    const problems = [width.problem, height.problem].filter(Boolean);
    return {
        width: width.value,
        height: height.value,
        problem: problems.length === 0 ? null :
            `The size "${text.length > 40 ? text.slice(0, 40) + '…' : text}" is refused: ${problems.join(', and ')}; ` +
            `showing ${width.value} × ${height.value}.`,
    };
}

// The hidden flags of "2,5" (numbers from 1), for count sources; numbers
// that are not of a source are passed over.
export function parseHidden(text, count) {
    const hidden = Array.from({ length: count }, () => false);
    for (const part of String(text ?? '').split(',')) {
        const number = /^\d{1,10}$/.test(part) ? Number(part) : 0;
        if (number >= 1 && number <= count) {
            hidden[number - 1] = true;
        }
    }
    return hidden;
}

export const hiddenText = (hidden) => hidden.flatMap((h, i) => (h ? [i + 1] : [])).join(',');

function fromParams(params, largest) {
    return { text: params.get('scene'), hidden: params.get('hidden') ?? '', ...parseSize(params.get('size'), largest) };
}

// The zoom and pan kept from the last visit, or null.
function keptView() {
    try {
        const view = JSON.parse(localStorage.getItem(VIEW_KEY));
        return view && [view.zoom, view.panX, view.panY].every(Number.isFinite) && view.zoom > 0 ? view : null;
    } catch {
        return null;
    }
}

function keepView(view) {
    try {
        localStorage.setItem(VIEW_KEY, JSON.stringify(view));
    } catch {
        // A view not kept is no loss.
    }
}

// The picture's zoom and pan kept for a reload a moment after they change,
// and as the page goes; a fitted picture is kept as fitted. Made once the
// first scene is shown, it takes the kept view back on a reload only (a new
// address starts fitted), and keeps nothing before, so that the fit of a
// page still loading does not replace the view kept.
// The view is kept from the first scene on (start()): a reload brings back
// the zoom and pan kept, over the first scene's fit.
export class ZoomKeeper {
    constructor(picture) {
        this._picture = picture;
        this._timer = 0;
        this._started = false;
    }

    start() {
        const picture = this._picture;
        const view = performance.getEntriesByType('navigation')[0]?.type === 'reload' ? keptView() : null;
        if (view && !view.fitted) {
            picture.zoomTo(view.zoom, 0, 0);
            picture.panBy(view.panX - picture.panX, view.panY - picture.panY);
        }
        this._started = true;
        window.addEventListener('pagehide', () => this.keep(true));
    }

    keep(now = false) {
        if (!this._started) {
            return;
        }
        clearTimeout(this._timer);
        const picture = this._picture;
        const write = () => keepView(picture.fitted ? { fitted: true, zoom: 1, panX: 0, panY: 0 }
                                                    : { zoom: picture.zoom, panX: picture.panX, panY: picture.panY });
        if (now) {
            write();
        } else {
            this._timer = setTimeout(write, PAUSE_MS);
        }
    }
}

// The scene that the address holds, else the one kept from the last visit:
// { text, width, height, problem, from: 'address' | 'storage' }, or null.
export function savedScene(largest) {
    const params = new URLSearchParams(location.hash.slice(1));
    if (params.has('scene')) {
        return { ...fromParams(params, largest), from: 'address' };
    }
    let kept = null;
    try {
        kept = localStorage.getItem(STORAGE_KEY);
    } catch {
        return null;
    }
    if (kept === null) {
        return null;
    }
    let value = null;
    try {
        value = JSON.parse(kept);
    } catch {
        // Kept as it was: shown in the text box with the reader's error.
    }
    if (value && typeof value.scene === 'string') {
        // A size in the address beats the one kept with the scene.
        const size = params.has('size') ? params.get('size') : value.size;
        return { text: value.scene, hidden: typeof value.hidden === 'string' ? value.hidden : '',
                 ...parseSize(typeof size === 'string' ? size : null, largest), from: 'storage' };
    }
    return { text: kept, hidden: '', ...parseSize(params.get('size'), largest), from: 'storage' };
}

// Whether the address holds this scene at this size already.
function addressHolds(width, height, text, hidden) {
    const params = new URLSearchParams(location.hash.slice(1));
    return params.get('scene') === text && params.get('size') === `${width}x${height}` && (params.get('hidden') ?? '') === hidden;
}

export class AddressKeeper {
    // onNavigate(saved) when the person opens another address in this page;
    // onKept({ inAddress, inStorage }) after each write.
    constructor({ largest, onNavigate, onKept }) {
        this._largest = largest;
        this._timer = 0;
        this._shown = null;
        this._onKept = onKept;
        // The fragment as this page last read or wrote it. The address
        // changes at once when the person opens another fragment, and its
        // hashchange comes later, in a task of its own: a write due in
        // between would put the older scene over the newer one, which its
        // hashchange would then find already shown.
        this._known = location.hash;
        window.addEventListener('hashchange', () => {
            this.cancel();
            this._known = location.hash;
            const saved = savedScene(this._largest);
            if (saved && saved.from === 'address') {
                onNavigate(saved);
            }
        });
        // A change still waiting to be written is written as the page goes.
        window.addEventListener('pagehide', () => this.flush());
    }

    // The document on show, written after a pause; one that came from the
    // address is kept in local storage at once and the address left as the
    // person wrote it.
    show(document, fromAddress) {
        this._shown = { text: document.text, width: document.width, height: document.height, hidden: hiddenText(document.hidden) };
        if (fromAddress) {
            this.cancel();
            keepScene(this._shown, { address: false });
            return;
        }
        clearTimeout(this._timer);
        this._timer = setTimeout(() => this.flush(), PAUSE_MS);
    }

    cancel() {
        clearTimeout(this._timer);
        this._timer = 0;
    }

    flush() {
        if (!this._timer || !this._shown) {
            return;
        }
        this.cancel();
        if (location.hash !== this._known) {
            // Opened by the person and not yet taken: it is theirs.
            return;
        }
        const kept = keepScene(this._shown);
        this._known = location.hash;
        this._onKept(kept);
    }

    // The address that opens the document on show, written now.
    link() {
        this.flush();
        return location.href;
    }
}

// Writes the scene into the address (without a new entry in the browser's
// history) and into local storage.
function keepScene({ width, height, text, hidden }, { address = true } = {}) {
    const size = `${width}x${height}`;
    const full = '#' + new URLSearchParams({ size, scene: text, ...(hidden ? { hidden } : {}) });
    const base = location.href.length - location.hash.length;
    const inAddress = base + full.length <= MOST_ADDRESS;
    if (address && !addressHolds(width, height, text, hidden)) {
        window.history.replaceState(null, '', inAddress ? full : '#' + new URLSearchParams({ size }));
    }
    let inStorage = true;
    try {
        localStorage.setItem(STORAGE_KEY, JSON.stringify({ size, scene: text, ...(hidden ? { hidden } : {}) }));
    } catch {
        inStorage = false;
    }
    return { inAddress, inStorage, length: full.length };
}
