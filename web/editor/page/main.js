// The editor page: the store's document (sources, hidden ones, size, text)
// shown in every view (the picture and its handles, the list, the selected
// source's panel, the text, the address), each change made through the
// store. Texts are read here, or in a worker when large; the first picture
// comes from this page's own engine while the render workers start, and
// every later one from the workers.
import { AddressKeeper, savedScene } from './address.js';
import { Files } from './files.js';
import { Handling } from './handling.js';
import { Inspector } from './inspector.js';
import { newSource, SOURCE_CONSTANT, SOURCE_HORIZONTAL, SOURCE_POINT, SOURCE_VERTICAL } from '../shared/kinds.js';
import { PictureView } from './picture_view.js';
import { Renderer } from './renderer.js';
import { SceneReader } from './scene_reading.js';
import { SourceList } from './source_list.js';
import { SourcePanel } from './source_panel.js';
import { BY_ADDRESS, BY_FILE, BY_HAND, BY_TEXT, Store, withSource } from './store.js';
import { TextView } from './text_view.js';
import { load } from '../shared/engine.js';

const MOST_LIVE_SIDE = 4096;
const BY_STORAGE = 'storage';
const ADD_KINDS = { point: SOURCE_POINT, horizontal: SOURCE_HORIZONTAL, vertical: SOURCE_VERTICAL, constant: SOURCE_CONSTANT };

const $ = (id) => document.getElementById(id);
const ui = {
    canvas: $('picture'), svg: $('handles'), stage: $('stage'), status: $('status'), inspector: $('inspector'),
    width: $('width'), height: $('height'), sizeMessage: $('size-message'), showHandles: $('show-handles'),
    zoomIn: $('zoom-in'), zoomOut: $('zoom-out'), zoomFit: $('zoom-fit'), zoomActual: $('zoom-actual'), zoomLevel: $('zoom-level'),
    panel: $('source-panel'), sources: $('sources'), pages: $('pages'), pageLabel: $('page-label'),
    pageBack: $('page-back'), pageNext: $('page-next'),
    scene: $('scene'), backdrop: $('scene-backdrop'), sceneError: $('scene-error'),
    undo: $('undo'), redo: $('redo'), examples: $('examples'), open: $('open'), save: $('save'), copyC: $('copy-c'),
    showKeys: $('show-keys'), keysDialog: $('keys-dialog'),
    pngWidth: $('png-width'), pngHeight: $('png-height'), download: $('download'),
    progress: $('download-progress'), downloadMessage: $('download-message'),
    cDialog: $('c-dialog'), cCode: $('c-code'), cNote: $('c-note'),
};

const store = new Store();
let engine = null;
let renderer = null;
let reader = null;
let textView = null;
let examples = [];
let colour = { red: 255, green: 150, blue: 40 };
// The pointer event that a change by hand answers, timed to its picture.
let answering = null;

const setStatus = (text) => {
    ui.status.textContent = text;
};

// The colour of the last source chosen or coloured, for the next one added.
function lastColour(source) {
    if (source) {
        colour = { red: source.red, green: source.green, blue: source.blue };
    }
    return colour;
}

// A change by hand. A text still being typed is read before the change is
// made from the store's document (readText), so that the change is made on
// it and it is not lost.
function readText() {
    textView?.flush();
}

function edit(change, { record = false, since, measure = 'drag-step' } = {}) {
    answering = since === undefined ? null : { name: measure, since };
    store.change(change, { how: BY_HAND, record });
}

function showIdle() {
    const idle = renderer.idle && !reader?.reading && !textView?.pending;
    document.body.dataset.idle = String(idle);
}

// --- Reading texts ---

// Takes a text (typed, opened, from the address or an example) at a size:
// one that parses becomes the scene, one that does not stays with its error.
function takeText(text, how, size = {}) {
    const apply = (result) => {
        if (result === null) {
            return;
        }
        if (result.failure) {
            setStatus(`The text could not be read: ${result.failure}`);
            return;
        }
        const record = how !== BY_TEXT || !result.error;
        if (result.error) {
            store.change({ document: { ...size, text, error: result.error } }, { how, record });
            return;
        }
        const { sources } = result;
        const hidden = sources.length === store.document.sources.length ? store.document.hidden : sources.map(() => false);
        store.change({ document: { ...size, sources, hidden, text, error: null } }, { how, record });
    };
    const here = reader.readHere(text);
    if (here) {
        apply(here);
    } else {
        setStatus('Reading the scene…');
        showIdle();
        reader.read(text).then((result) => {
            apply(result);
            if (result) {
                setStatus(`${store.document.width} × ${store.document.height}, ${store.document.sources.length} sources`);
            }
            showIdle();
        });
    }
}

function takeSaved(saved, how) {
    ui.sizeMessage.textContent = saved.problem ?? '';
    takeText(saved.text, how, { width: saved.width, height: saved.height });
}

// --- The views of the store's state ---

function showSize({ width, height }) {
    if (picture.setSize(width, height)) {
        firstPictureHere();
    }
    if (document.activeElement !== ui.width) {
        ui.width.value = String(width);
    }
    if (document.activeElement !== ui.height) {
        ui.height.value = String(height);
    }
}

function showHandles() {
    if (!ui.showHandles.checked) {
        ui.svg.replaceChildren();
        return;
    }
    const { document, view } = store;
    const indices = handleIndices();
    picture.drawHandles(document.sources, document.hidden, indices, view.selected);
}

// The sources with handles on show: those of the list's page, and the
// selected one.
function handleIndices() {
    const count = store.document.sources.length;
    const indices = list.indices().filter((i) => i < count);
    const selected = store.view.selected;
    if (selected >= 0 && selected < count && !indices.includes(selected)) {
        indices.push(selected);
    }
    return indices;
}

function requestPicture() {
    const { sources, hidden, width, height } = store.document;
    renderer.request(sources.map((s, i) => (hidden[i] ? null : s)), width, height, picture.epoch, answering);
    answering = null;
}

function show({ document, view }, before, how) {
    const was = before.document;
    if (how === 'record') {
        ui.undo.disabled = !store.canUndo;
        ui.redo.disabled = !store.canRedo;
        return;
    }
    showSize(document);
    textView.show(document, how === BY_TEXT);
    list.show(document, view.selected);
    panel.show(document.sources[view.selected], view.selected, document.width, document.height);
    showHandles();
    const epoch = picture.epoch;
    if (document.sources !== was.sources || document.hidden !== was.hidden || document.width !== was.width ||
        document.height !== was.height || epoch !== show.epoch) {
        show.epoch = epoch;
        requestPicture();
    }
    if (document.text !== was.text || document.width !== was.width || document.height !== was.height || how === BY_STORAGE) {
        address.show(document, how === BY_ADDRESS);
    }
    ui.undo.disabled = !store.canUndo;
    ui.redo.disabled = !store.canRedo;
    showIdle();
}

// --- The picture ---

// The first picture comes from this page's own engine while the workers
// start (a new worker takes a while on a busy machine), when the picture is
// small enough not to hold the page up; the workers then take over.
const MOST_FIRST_WORK = 2e7;  // pixels times sources

function firstPictureHere() {
    const { sources, hidden, width, height } = store.document;
    const visible = sources.filter((s, i) => !hidden[i]);
    if (!engine || renderer.ready || document.documentElement.dataset.firstPicture ||
        width * height * Math.max(1, visible.length) > MOST_FIRST_WORK) {
        return;
    }
    picture.drawPicture(engine.render(visible, { width, height }));
    pictureDone(null);
}

// A change by hand is timed from its event to its picture drawn, and to the
// frame that shows it (what web/bench/run reads).
function pictureDone(extra) {
    if (extra) {
        performance.measure(extra.name, { start: extra.since, end: performance.now() });
        requestAnimationFrame(() => performance.measure(`${extra.name}-shown`, { start: extra.since, end: performance.now() }));
    }
    if (!document.documentElement.dataset.firstPicture) {
        document.documentElement.dataset.firstPicture = String(Math.round(performance.now()));
    }
}

function showBusy(busy) {
    showIdle();
    clearTimeout(showBusy.timer);
    if (busy) {
        showBusy.timer = setTimeout(() => setStatus('Rendering…'), 150);
    } else if (ui.status.textContent === 'Rendering…') {
        setStatus(`${store.document.width} × ${store.document.height}, ${store.document.sources.length} sources`);
    }
}

// --- Sizes, the list, the keys ---

function sideValue(input) {
    const text = input.value.trim();
    const value = Number(text);
    return /^\d+$/.test(text) && value >= 1 && value <= MOST_LIVE_SIDE ? value : null;
}

function onSizeChange() {
    const width = sideValue(ui.width);
    const height = sideValue(ui.height);
    ui.width.setAttribute('aria-invalid', String(width === null));
    ui.height.setAttribute('aria-invalid', String(height === null));
    if (width === null || height === null) {
        ui.sizeMessage.textContent = `Each side is a whole number from 1 to ${MOST_LIVE_SIDE}.`;
        return;
    }
    ui.sizeMessage.textContent = '';
    readText();
    if (width !== store.document.width || height !== store.document.height) {
        edit({ document: { width, height } }, { record: true });
    }
}

function act(action, i) {
    readText();
    const { sources, hidden } = store.document;
    const swap = (a, b) => {
        const s = [...sources];
        const h = [...hidden];
        [s[a], s[b]] = [s[b], s[a]];
        [h[a], h[b]] = [h[b], h[a]];
        edit({ document: { sources: s, hidden: h }, view: { selected: b } }, { record: true });
    };
    switch (action) {
    case 'select':
        lastColour(sources[i]);
        store.change({ view: { selected: i, handle: 'centre' } });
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

function addSource(kind) {
    readText();
    const { sources, hidden, width, height } = store.document;
    edit({
        document: { sources: [...sources, newSource(kind, Math.floor(width / 2), Math.floor(height / 2), lastColour())],
                    hidden: [...hidden, false] },
        view: { selected: sources.length, handle: 'centre' },
    }, { record: true });
}

const typing = (target) => target.closest?.('input:not([type=range]):not([type=checkbox]):not([type=color]), textarea, select');

function onKey(event) {
    if ((event.ctrlKey || event.metaKey) && !event.altKey) {
        const key = event.key.toLowerCase();
        // The text box keeps its own undo while its text is being typed.
        if (event.target === ui.scene && (textView.pending || ui.scene.value !== store.document.text)) {
            return;
        }
        if (key === 'z' && !event.shiftKey) {
            event.preventDefault();
            textView.flush();
            store.undo();
        } else if ((key === 'z' && event.shiftKey) || key === 'y') {
            event.preventDefault();
            textView.flush();
            store.redo();
        }
        return;
    }
    if (event.altKey || event.ctrlKey || event.metaKey || typing(event.target)) {
        return;
    }
    if (event.key === '?') {
        event.preventDefault();
        ui.keysDialog.showModal();
        return;
    }
    if (event.target !== ui.stage) {
        return;
    }
    const zoom = { '+': () => picture.zoomBy(Math.SQRT2), '=': () => picture.zoomBy(Math.SQRT2), '-': () => picture.zoomBy(Math.SQRT1_2),
                   0: () => picture.fit(), 1: () => picture.actualSize() }[event.key];
    if (zoom) {
        event.preventDefault();
        zoom();
    }
}

// --- Start ---

const list = new SourceList({ list: ui.sources, pages: ui.pages, label: ui.pageLabel, back: ui.pageBack, next: ui.pageNext }, act);
list.onTurn = showHandles;
const picture = new PictureView(ui.stage, ui.canvas, ui.svg, {
    onChange: () => {
        ui.zoomLevel.value = `${Math.round(picture.zoom * 1000) / 10} %`;
        showHandles();
    },
});

const panel = new SourcePanel(ui.panel, (index, fields, { record }) => {
    readText();
    const source = store.document.sources[index];
    if ('red' in fields) {
        lastColour({ ...source, ...fields });
    }
    if (Object.keys(fields).length === 0) {
        store.record();
        return;
    }
    edit({ document: withSource(store.document, index, { ...source, ...fields }) },
         { record, since: performance.now(), measure: 'panel-step' });
});
const address = new AddressKeeper({
    largest: MOST_LIVE_SIDE,
    onNavigate: (saved) => {
        const { document } = store;
        if (saved.text === document.text && saved.width === document.width && saved.height === document.height) {
            reader?.cancel();
            return;
        }
        takeSaved(saved, BY_ADDRESS);
    },
    onKept: ({ inAddress, inStorage, length }) => {
        if (!inAddress) {
            setStatus(`The scene is too long for the address (${length} characters): ` +
                      (inStorage ? 'it is kept in this browser\'s storage, and a reload brings it back' : 'and too long for this browser\'s storage; save it as a file'));
        } else if (!inStorage) {
            setStatus('This browser\'s storage is full or refused: the scene is kept in the address only');
        }
    },
});
let handling = null;

async function loadExamples() {
    try {
        const response = await fetch('examples.json');
        const found = await response.json();
        for (const example of found) {
            const option = document.createElement('option');
            option.value = example.name;
            option.textContent = `${example.title} (${example.width} × ${example.height})`;
            ui.examples.append(option);
        }
        return found;
    } catch (error) {
        setStatus(`The examples could not be read: ${error.message}`);
        return [];
    }
}

function wire() {
    ui.width.addEventListener('change', onSizeChange);
    ui.height.addEventListener('change', onSizeChange);
    ui.showHandles.addEventListener('change', showHandles);
    ui.zoomIn.addEventListener('click', () => picture.zoomBy(Math.SQRT2));
    ui.zoomOut.addEventListener('click', () => picture.zoomBy(Math.SQRT1_2));
    ui.zoomFit.addEventListener('click', () => picture.fit());
    ui.zoomActual.addEventListener('click', () => picture.actualSize());
    ui.showKeys.addEventListener('click', () => ui.keysDialog.showModal());
    for (const button of document.querySelectorAll('[data-add]')) {
        button.addEventListener('click', () => addSource(ADD_KINDS[button.dataset.add]));
    }
    ui.undo.addEventListener('click', () => { textView.flush(); store.undo(); });
    ui.redo.addEventListener('click', () => { textView.flush(); store.redo(); });
    document.addEventListener('keydown', onKey);
    ui.examples.addEventListener('change', () => {
        const example = examples.find((e) => e.name === ui.examples.value);
        if (example) {
            ui.sizeMessage.textContent = '';
            takeText(example.scene, BY_FILE, { width: example.width, height: example.height });
            setStatus(`${example.title}: ${example.width} × ${example.height}`);
        }
    });
}

async function start() {
    document.body.dataset.idle = 'false';
    // The workers load their modules while this page loads its own.
    renderer = new Renderer(new URL('../workers/render_worker.js', import.meta.url), {
        onReady: (path) => setStatus(`Engine ready (${path})`),
        onBoxes: (message) => picture.drawBoxes(message),
        onPicture: pictureDone,
        onError: setStatus,
        onBusy: showBusy,
    }, workerCount());
    const examplesLoading = loadExamples().then((found) => {
        examples = found;
        return found;
    });
    engine = await load();
    reader = new SceneReader(engine, new URL('../workers/parse_worker.js', import.meta.url));
    textView = new TextView({ box: ui.scene, backdrop: ui.backdrop, error: ui.sceneError }, (text) => takeText(text, BY_TEXT));
    handling = new Handling({ store, picture, edit, readText, indices: handleIndices, status: setStatus, lastColour });
    new Inspector(ui.inspector, { store, picture, engine });
    new Files(ui, {
        reader,
        take: (document) => store.change({ document }, { how: BY_FILE, record: true }),
        scene: () => store.document,
        status: setStatus,
        flush: () => textView.flush(),
    });
    store.watch(show);
    wire();
    const saved = savedScene(MOST_LIVE_SIDE);
    if (saved) {
        takeSaved(saved, saved.from === 'address' ? BY_ADDRESS : BY_STORAGE);
    } else {
        const first = (await examplesLoading).find((e) => e.name === 'first_example') ?? examples[0];
        takeText(first?.scene ?? '', BY_FILE, { width: first?.width ?? 640, height: first?.height ?? 480 });
    }
    firstPictureHere();
}

// The number of render workers: ?workers=N in the address (for measuring
// what they bring), else one a core.
function workerCount() {
    const asked = Number(new URLSearchParams(location.search).get('workers'));
    return Number.isInteger(asked) && asked > 0 ? asked : 0;
}

start().catch((error) => setStatus(`The editor could not start: ${error.message}`));
