// The actions on the scene that the page's controls take: a new size, the
// list's actions on a source, sources added (of a kind, or pasted), a new
// scene, the link copied. Each reads a text still being typed first.
import { MOST_LIVE_SIDE, sideRule, sideValue } from './picture_size.js';
import { BY_HAND } from './store.js';
import { freshTags } from './groups.js';
import { newSource } from '../shared/kinds.js';

export function onSizeChange(editor) {
    const { ui, store } = editor;
    const width = sideValue(ui.width.value.trim(), MOST_LIVE_SIDE);
    const height = sideValue(ui.height.value.trim(), MOST_LIVE_SIDE);
    ui.width.setAttribute('aria-invalid', String(width === null));
    ui.height.setAttribute('aria-invalid', String(height === null));
    if (width === null || height === null) {
        ui.sizeMessage.textContent = sideRule(MOST_LIVE_SIDE);
        return;
    }
    ui.sizeMessage.textContent = '';
    editor.readText();
    if (width !== store.document.width || height !== store.document.height) {
        editor.edit({ document: { width, height } }, { record: true });
    }
}

export function act(editor, action, i, { shift = false } = {}) {
    const { store, status, handling } = editor;
    editor.readText();
    const { sources, hidden } = store.document;
    const swap = (a, b) => {
        const s = [...sources];
        const h = [...hidden];
        [s[a], s[b]] = [s[b], s[a]];
        [h[a], h[b]] = [h[b], h[a]];
        editor.edit({ document: { sources: s, hidden: h }, view: { selected: b } }, { record: true });
    };
    switch (action) {
    case 'select':
        status.lastColour(sources[i]);
        store.change({ view: { selected: i, handle: 'centre', ...(shift ? { selection: [...store.view.selection, i] } : {}) } });
        break;
    case 'show':
    case 'hide':
        store.change({ document: { hidden: hidden.map((h, j) => (j === i ? action === 'hide' : h)) } }, { how: BY_HAND, record: true });
        break;
    case 'up':
        swap(i, i - 1);
        break;
    case 'down':
        swap(i, i + 1);
        break;
    case 'duplicate':
        handling.duplicate(i);
        break;
    case 'delete':
        handling.remove(i);
        break;
    default:
    }
}

// Sources added after the others, selected.
export function addSources(editor, added) {
    const { sources, hidden } = editor.store.document;
    const indices = added.map((_, k) => sources.length + k);
    editor.edit({
        document: { sources: freshTags([...sources, ...added], indices), hidden: [...hidden, ...added.map(() => false)] },
        view: { selected: indices[indices.length - 1], selection: indices, handle: 'centre' },
    }, { record: true });
}

export function newScene(editor) {
    editor.readText();
    editor.edit({ document: { sources: [], hidden: [] }, view: { selected: -1 } }, { record: true });
    editor.status.say('A new, empty scene');
}

export async function copyLink({ address, status, scene }) {
    scene();
    const link = address.link();
    if (!new URLSearchParams(new URL(link).hash.slice(1)).has('scene')) {
        status.say('The scene is too long for a link: save it as a file, and share that');
        return;
    }
    try {
        await navigator.clipboard.writeText(link);
        status.say(`Copied the link (${link.length} characters) to the clipboard`);
    } catch {
        status.say('The browser refused the clipboard: copy the link from the address bar');
    }
}

export function addSource(editor, kind) {
    const { store, status } = editor;
    editor.readText();
    const { sources, hidden, width, height } = store.document;
    editor.edit({
        document: { sources: [...sources, newSource(kind, Math.floor(width / 2), Math.floor(height / 2), status.lastColour())],
                    hidden: [...hidden, false] },
        view: { selected: sources.length, handle: 'centre' },
    }, { record: true });
}
