// The editor page, composed: the store's document (sources, hidden ones,
// size, text) shown in every view (the picture and its handles, the list,
// the selected source's panel, the text, the address), each change made
// through the store. The picture follows each change at once, as a stream
// of exact pictures from the render workers; the other views follow once a
// frame, and the address and local storage once a gesture ends. Texts are
// read here, or in a worker when large; the first picture comes from this
// page's own engine while the render workers start.
import { AddressKeeper, hiddenText, parseHidden, savedScene, ZoomKeeper } from './address.js';
import { SourceClipboard } from './clipboard.js';
import { Files } from './files.js';
import { Handling } from './handling.js';
import { keptHidden } from './hidden_flags.js';
import { Inspector } from './inspector.js';
import { PictureView } from './picture_view.js';
import { MOST_WORK_HERE, Renderer } from './renderer.js';
import { DEFAULT_SIZE, MOST_LIVE_SIDE, sideRule, sideValue } from './picture_size.js';
import { SceneReader } from './scene_reading.js';
import { SourceList } from './source_list.js';
import { SourcePanel } from './source_panel.js';
import { BY_ADDRESS, BY_FILE, BY_HAND, BY_TEXT, Store } from './store.js';
import { TextView } from './text_view.js';
import { designerTools } from './designer_tools.js';
import { freshTags, writeScene } from './groups.js';
import { editedSources, shownSource } from './several.js';
import { shapedChange, wholeSelection } from './shaping.js';
import { load } from '../shared/engine.js';
import { newSource, SOURCE_CONSTANT, SOURCE_HORIZONTAL, SOURCE_POINT, SOURCE_VERTICAL } from '../shared/kinds.js';

const BY_STORAGE = 'storage';
const ADD_KINDS = { point: SOURCE_POINT, horizontal: SOURCE_HORIZONTAL, vertical: SOURCE_VERTICAL, constant: SOURCE_CONSTANT };
const WORKER_URL = new URL('../workers/engine_worker.js', import.meta.url);

function elements() {
    const $ = (id) => document.getElementById(id);
    return {
        canvas: $('picture'), view: $('view'), handles: $('handles'), stage: $('stage'), status: $('status'), inspector: $('inspector'),
        width: $('width'), height: $('height'), sizeMessage: $('size-message'), showHandles: $('show-handles'), allRings: $('all-rings'),
        zoomIn: $('zoom-in'), zoomOut: $('zoom-out'), zoomFit: $('zoom-fit'), zoomActual: $('zoom-actual'), zoomLevel: $('zoom-level'),
        panel: $('source-panel'), sources: $('sources'), pages: $('pages'), pageLabel: $('page-label'),
        pageBack: $('page-back'), pageNext: $('page-next'),
        scene: $('scene'), backdrop: $('scene-backdrop'), sceneError: $('scene-error'),
        newScene: $('new'), undo: $('undo'), redo: $('redo'), examples: $('examples'), open: $('open'), save: $('save'), copyC: $('copy-c'),
        copyLink: $('copy-link'), summary: $('summary'), showKeys: $('show-keys'), keysDialog: $('keys-dialog'),
        pngWidth: $('png-width'), pngHeight: $('png-height'), download: $('download'),
        progress: $('download-progress'), downloadMessage: $('download-message'),
        cDialog: $('c-dialog'), cCode: $('c-code'), cNote: $('c-note'),
    };
}

// What the address asks of the page: ?workers=N render workers (for
// measuring what they bring; else one a core) and ?pixels=bitmap for boxes
// made into bitmaps in the workers rather than drawn from their bytes (the
// bytes measured faster: web/bench/run draws both).
function renderOptions() {
    const query = new URLSearchParams(location.search);
    const workers = Number(query.get('workers'));
    return { workers: Number.isInteger(workers) && workers > 0 ? workers : 0,
             pixels: query.get('pixels') === 'bitmap' ? 'bitmap' : 'bytes' };
}

// The status line's first words, true after every change: the picture's
// size, its sources, the hidden and the selected ones.
function showSummary(ui, { width, height, sources, hidden, error }, { selection }) {
    const count = sources.length;
    const hiddenCount = hidden.filter(Boolean).length;
    const parts = [`${width} × ${height}`, `${count} source${count === 1 ? '' : 's'}`];
    if (hiddenCount > 0) {
        parts.push(`${hiddenCount} hidden`);
    }
    if (selection.length > 1) {
        parts.push(`${selection.length} selected`);
    }
    const summary = parts.join(', ') + (error ? ' (the text does not parse)' : '') + '.';
    if (ui.summary.textContent !== summary) {
        ui.summary.textContent = summary;
    }
}

// --- The editor's parts, each made once by start() ---

// The status line, the idle mark the tests wait for, and the colour of the
// last source chosen or coloured, for the next one added. A render that
// takes long says "Rendering…" in place of the last words, and gives them
// back when it ends, so that they are not lost to a slow machine.
function makeStatus(ui) {
    let colour = { red: 255, green: 150, blue: 40 };
    let busyTimer = 0;
    let replaced = '';
    const status = {
        say: (text) => {
            ui.status.textContent = text;
        },
        lastColour: (source) => {
            if (source) {
                colour = { red: source.red, green: source.green, blue: source.blue };
            }
            return colour;
        },
        showIdle: (idle) => {
            document.body.dataset.idle = String(idle);
        },
        busy: (busy) => {
            clearTimeout(busyTimer);
            if (busy) {
                busyTimer = setTimeout(() => {
                    if (ui.status.textContent !== 'Rendering…') {
                        replaced = ui.status.textContent;
                    }
                    status.say('Rendering…');
                }, 150);
            } else if (ui.status.textContent === 'Rendering…') {
                status.say(replaced);
            }
        },
    };
    return status;
}

// The first picture drawn, marked for the tests and web/bench/run; a change
// by hand timed from its event to the frame that shows its picture.
function pictureShown(extras) {
    const now = performance.now();
    for (const { name, since } of extras) {
        performance.measure(`${name}-shown`, { start: since, end: now });
    }
    if (!document.documentElement.dataset.firstPicture) {
        document.documentElement.dataset.firstPicture = String(Math.round(now));
    }
}

// The first picture comes from this page's own engine while the workers
// start (a new worker takes a while on a busy machine), when the picture is
// small enough not to hold the page up.
function firstPictureHere(editor) {
    const { store, renderer, engine, picture } = editor;
    const { sources, hidden, width, height } = store.document;
    const visible = sources.filter((s, i) => !hidden[i]);
    if (!engine || renderer.ready || document.documentElement.dataset.firstPicture ||
        width * height * Math.max(1, visible.length) > MOST_WORK_HERE) {
        return;
    }
    picture.drawPicture(engine.render(visible, { width, height }));
    pictureShown([]);
}

// Takes a text (typed, opened, from the address or an example) at a size:
// one that parses becomes the scene, one that does not stays with its error.
// Hidden sources come as the address writes them, else each source matched
// with one of the scene before keeps its flag.
function takeText(editor, text, how, { hidden: hiddenGiven, ...size } = {}) {
    const { store, reader, status } = editor;
    const apply = (result) => {
        if (result === null) {
            return;
        }
        if (result.failure) {
            status.say(`The text could not be read: ${result.failure}`);
            return;
        }
        const record = how !== BY_TEXT || !result.error;
        if (result.error) {
            store.change({ document: { ...size, text, error: result.error } }, { how, record });
            return;
        }
        const { sources } = result;
        const hidden = hiddenGiven !== undefined ? parseHidden(hiddenGiven, sources.length)
            : keptHidden(store.document.sources, store.document.hidden, sources);
        store.change({ document: { ...size, sources, hidden, text, error: null } }, { how, record });
    };
    const here = reader.readHere(text);
    if (here) {
        apply(here);
        return;
    }
    status.say('Reading the scene…');
    editor.showIdle();
    // A newer text of the same kind (typed, from the address, chosen)
    // supersedes this one; any other read waits for it.
    reader.read(text, { purpose: how }).then((result) => {
        apply(result);
        if (result && !result.failure) {
            status.say('');
        }
        editor.showIdle();
    });
}

// The sources with handles on show: those of the list's page, and the
// selected one.
function handleIndices({ store, list }) {
    const count = store.document.sources.length;
    const indices = list.indices().filter((i) => i < count);
    const selected = store.view.selected;
    if (selected >= 0 && selected < count && !indices.includes(selected)) {
        indices.push(selected);
    }
    return indices;
}

function showHandles(editor) {
    const { ui, store, picture } = editor;
    if (!ui.showHandles.checked) {
        ui.handles.replaceChildren();
        return;
    }
    picture.drawHandles(store.document.sources, store.document.hidden, handleIndices(editor), store.view.selection,
                        (i) => ringed(editor, i));
}

// The rings on show: the selected sources' and the hovered one's, or all.
function ringed({ ui, store, handling }, i) {
    return ui.allRings.checked || store.view.selection.includes(i) || handling?.hovered === i;
}

// The store's changes to the views. The picture is asked for at once, with
// the sources that changed. Within a gesture (a drag, a slider's drag) the
// text box, the list, the panel and the handles follow once a frame, with
// the state of that frame (the text box shows the scene of the picture as
// the drag goes), and the address and local storage wait for its end; any
// other change shows in them at once.
function viewsOfTheStore(editor) {
    const { ui, store, picture, renderer, address } = editor;
    let frame = 0;
    let typed = false;
    let epoch = -1;  // none yet: the first change asks for a picture
    const showFrame = () => {
        frame = 0;
        store.settleText();
        const { document, view } = store;
        editor.textView.show(document, typed);
        editor.list.show(document, view.selected, view.selection);
        editor.panel.show(shownSource(document.sources, view.selected), view.selected, document.width, document.height, document.sources.length);
        showSummary(ui, document, view);
        editor.designer?.show();
        showHandles(editor);
        ui.undo.disabled = !store.canUndo;
        ui.redo.disabled = !store.canRedo;
        editor.showIdle();
    };
    editor.framePending = () => frame !== 0;
    return ({ document, view }, before, how, change) => {
        const was = before.document;
        if (how !== 'record') {
            ui.stage.style.setProperty('--aspect', `${document.width} / ${document.height}`);
            editor.files?.follow(document.width, document.height);
            if (picture.setSize(document.width, document.height)) {
                firstPictureHere(editor);
            }
            for (const side of ['width', 'height']) {
                if (globalThis.document.activeElement !== ui[side]) {
                    ui[side].value = String(document[side]);
                }
            }
            const sized = document.width !== was.width || document.height !== was.height || picture.epoch !== epoch;
            if (sized || document.sources !== was.sources || document.hidden !== was.hidden) {
                epoch = picture.epoch;
                const { sources, hidden, width, height } = document;
                const since = change.since === undefined ? null : { name: change.measure ?? 'drag-step', since: change.since };
                renderer.request(sources.map((s, i) => (hidden[i] ? null : s)), sized ? null : change.changed,
                                 width, height, epoch, since);
            }
            typed = how === BY_TEXT;
        }
        if (change.record && (how === 'record' || how === BY_STORAGE || document.text !== was.text ||
                              document.width !== was.width || document.height !== was.height || document.hidden !== was.hidden)) {
            address.show(store.document, how === BY_ADDRESS);
        }
        if (view.selected !== before.view.selected) {
            renderer.prepare(view.selected);
        }
        if (change.record) {
            cancelAnimationFrame(frame);
            showFrame();
        } else {
            frame ||= requestAnimationFrame(showFrame);
            editor.showIdle();
        }
    };
}

// --- Sizes, the list, the keys ---

function onSizeChange(editor) {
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

function act(editor, action, i, { shift = false } = {}) {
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
function addSources(editor, added) {
    const { sources, hidden } = editor.store.document;
    const indices = added.map((_, k) => sources.length + k);
    editor.edit({
        document: { sources: freshTags([...sources, ...added], indices), hidden: [...hidden, ...added.map(() => false)] },
        view: { selected: indices[indices.length - 1], selection: indices, handle: 'centre' },
    }, { record: true });
}

function newScene(editor) {
    editor.readText();
    editor.edit({ document: { sources: [], hidden: [] }, view: { selected: -1 } }, { record: true });
    editor.status.say('A new, empty scene');
}

async function copyLink({ address, status, scene }) {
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

function addSource(editor, kind) {
    const { store, status } = editor;
    editor.readText();
    const { sources, hidden, width, height } = store.document;
    editor.edit({
        document: { sources: [...sources, newSource(kind, Math.floor(width / 2), Math.floor(height / 2), status.lastColour())],
                    hidden: [...hidden, false] },
        view: { selected: sources.length, handle: 'centre' },
    }, { record: true });
}

const typing = (target) => target.closest?.('input:not([type=range]):not([type=checkbox]):not([type=color]), textarea, select');

function onKey(editor, event) {
    const { ui, store, textView, picture } = editor;
    if ((event.ctrlKey || event.metaKey) && !event.altKey) {
        const key = event.key.toLowerCase();
        // The text box keeps its own undo while its text is being typed.
        store.settleText();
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

async function loadExamples(ui, status) {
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
        status.say(`The examples could not be read: ${error.message}`);
        return [];
    }
}

function wire(editor, examples) {
    const { ui, store, picture } = editor;
    ui.width.addEventListener('change', () => onSizeChange(editor));
    ui.height.addEventListener('change', () => onSizeChange(editor));
    ui.showHandles.addEventListener('change', () => showHandles(editor));
    ui.allRings.addEventListener('change', () => showHandles(editor));
    ui.newScene.addEventListener('click', () => newScene(editor));
    ui.copyLink.addEventListener('click', () => copyLink(editor));
    // Where the pointer is a finger, the help says tap.
    if (matchMedia('(pointer: coarse)').matches) {
        for (const word of document.querySelectorAll('.tap-word')) {
            word.textContent = word.textContent.replace('ouble-click', 'ouble-tap');
        }
    }
    ui.zoomIn.addEventListener('click', () => picture.zoomBy(Math.SQRT2));
    ui.zoomOut.addEventListener('click', () => picture.zoomBy(Math.SQRT1_2));
    ui.zoomFit.addEventListener('click', () => picture.fit());
    ui.zoomActual.addEventListener('click', () => picture.actualSize());
    ui.showKeys.addEventListener('click', () => ui.keysDialog.showModal());
    for (const button of document.querySelectorAll('[data-add]')) {
        button.addEventListener('click', () => addSource(editor, ADD_KINDS[button.dataset.add]));
    }
    ui.undo.addEventListener('click', () => { editor.textView.flush(); store.undo(); });
    ui.redo.addEventListener('click', () => { editor.textView.flush(); store.redo(); });
    document.addEventListener('keydown', (event) => onKey(editor, event));
    ui.examples.addEventListener('change', () => {
        const example = examples.find((e) => e.name === ui.examples.value);
        if (example) {
            ui.sizeMessage.textContent = '';
            takeText(editor, example.scene, BY_FILE, { width: example.width, height: example.height });
            editor.status.say(`${example.title}: ${example.width} × ${example.height}`);
        }
    });
}

async function start() {
    document.body.dataset.idle = 'false';

    // 1. The page's elements, the status line and the one store. The store
    // writes the text of a change by hand with this page's engine, loaded in
    // step 3, before the controls that change by hand are made (step 4).
    const ui = elements();
    const status = makeStatus(ui);
    const store = new Store((sources) => editor.write(sources));
    const editor = { ui, status, store };
    editor.showIdle = () => status.showIdle(editor.renderer.idle && !editor.reader?.reading &&
                                            !editor.textView?.pending && !editor.framePending?.());
    // A change by hand, and every action that reads the scene (a link, a
    // file, a PNG, the clipboard), reads a text still being typed first, so
    // that it acts on the text on show and the text is not lost.
    editor.readText = () => editor.textView?.flush();
    editor.scene = () => {
        editor.readText();
        store.settleText();
        return store.document;
    };
    editor.open = (text, size) => takeText(editor, text, BY_FILE, size);
    editor.edit = (change, { record = false, since, measure = 'drag-step' } = {}) =>
        store.change(change, { how: BY_HAND, record, since, measure });

    // 2. The picture with its handles (those of the list's page) and the
    // render workers, started before this page loads its own engine, so that
    // they load theirs meanwhile.
    editor.list = new SourceList({ list: ui.sources, pages: ui.pages, label: ui.pageLabel, back: ui.pageBack, next: ui.pageNext },
                                 (action, i, how) => act(editor, action, i, how));
    editor.list.onTurn = () => showHandles(editor);
    editor.picture = new PictureView(ui.stage, ui.canvas, ui.view, ui.handles, {
        onChange: () => {
            ui.zoomLevel.value = `${Math.round(editor.picture.zoom * 1000) / 10} %`;
            showHandles(editor);
            editor.zoom?.keep();
        },
    });
    editor.renderer = new Renderer(WORKER_URL, {
        onReady: (path) => status.say(`Engine ready (${path})`),
        draw: (step, boxes) => editor.picture.drawBoxes(step, boxes),
        viewPlace: () => editor.picture.viewPlace,
        onPicture: (extras) => {
            pictureShown(extras);
            editor.inspector?.follow();
        },
        onError: status.say,
        onBusy: (busy) => {
            status.busy(busy);
            editor.showIdle();
        },
    }, renderOptions());
    document.body.dataset.renderWorkers = String(editor.renderer.workers);
    const examplesLoading = loadExamples(ui, status);

    // 3. The page's own engine and the reader of texts.
    editor.engine = await load();
    editor.renderer.useHere(editor.engine);
    // Groups and smooth shapes: in the text as comments, kept whole by the store.
    editor.write = (sources) => writeScene((s) => editor.engine.write(s), sources);
    editor.termAt = (source, distance) => editor.engine.sourceAt(source, distance, 0).red;
    store.shaping = { change: (before, view, document, change) => shapedChange(before, view, document, change, editor.termAt),
                      selection: wholeSelection };
    editor.reader = new SceneReader(editor.engine, WORKER_URL, () => editor.showIdle());

    // 4. The views and the controls that change the store.
    editor.panel = new SourcePanel(ui.panel, {
        edit: (index, fields, { record }) => {
            editor.readText();
            const source = store.document.sources[index];
            if ('red' in fields) {
                status.lastColour({ ...source, ...fields });
            }
            if (Object.keys(fields).length === 0) {
                store.record();
                return;
            }
            editor.edit({ document: { sources: editedSources(store.document, store.view, fields, editor.termAt) } },
                        { record, since: performance.now(), measure: 'panel-step' });
        },
        selected: () => ({ index: store.view.selected, source: shownSource(store.document.sources, store.view.selected) ?? null }),
        engine: editor.engine,
    });
    editor.textView = new TextView({ box: ui.scene, backdrop: ui.backdrop, error: ui.sceneError },
                                   (text) => takeText(editor, text, BY_TEXT));
    editor.address = new AddressKeeper({
        largest: MOST_LIVE_SIDE,
        onNavigate: (saved) => {
            store.settleText();
            const { document } = store;
            if (saved.text === document.text && saved.width === document.width && saved.height === document.height &&
                saved.hidden === hiddenText(document.hidden)) {
                editor.reader.cancel(BY_ADDRESS);
                return;
            }
            takeSaved(editor, saved, BY_ADDRESS);
        },
        onKept: ({ inAddress, inStorage, length }) => {
            if (!inAddress) {
                status.say(`The scene is too long for the address (${length} characters)` +
                           (inStorage ? ': it is kept in this browser\'s storage, and a reload brings it back'
                                      : ' and for this browser\'s storage: save it as a file'));
            } else if (!inStorage) {
                status.say('This browser\'s storage is full or refused: the scene is kept in the address only');
            }
        },
    });
    editor.handling = new Handling({
        store, picture: editor.picture, edit: editor.edit, readText: editor.readText,
        indices: () => handleIndices(editor), ringed: (i) => ringed(editor, i),
        onHover: () => {
            editor.renderer.prepare(editor.handling.hovered);
            showHandles(editor);
        },
        status: status.say, lastColour: status.lastColour,
    });
    editor.inspector = new Inspector(ui.inspector, { store, picture: editor.picture, engine: editor.engine });
    new SourceClipboard({ store, reader: editor.reader, readText: editor.readText, remove: (indices) => editor.handling.remove(indices),
                          add: (sources) => addSources(editor, editor.designer?.placePaste(sources) ?? sources), status: status.say,
                          write: editor.write });
    editor.files = new Files(ui, {
        reader: editor.reader,
        take: (document) => store.change({ document }, { how: BY_FILE, record: true }),
        scene: editor.scene,
        status: status.say,
        write: editor.write,
    });

    // 5. Every change of the store to the views, and the controls wired.
    editor.designer = designerTools(editor);
    store.watch(viewsOfTheStore(editor));
    const examples = await examplesLoading;
    wire(editor, examples);

    // 6. The first scene: the one saved in the address or this browser, else
    // the first example.
    const saved = savedScene(MOST_LIVE_SIDE);
    if (saved) {
        takeSaved(editor, saved, saved.from === 'address' ? BY_ADDRESS : BY_STORAGE);
    } else {
        const first = examples.find((e) => e.name === 'first_example') ?? examples[0];
        takeText(editor, first?.scene ?? '', BY_FILE, { width: first?.width ?? DEFAULT_SIZE.width, height: first?.height ?? DEFAULT_SIZE.height });
    }
    firstPictureHere(editor);
    editor.zoom = new ZoomKeeper(editor.picture);
}

function takeSaved(editor, saved, how) {
    editor.ui.sizeMessage.textContent = saved.problem ?? '';
    takeText(editor, saved.text, how, { width: saved.width, height: saved.height, hidden: saved.hidden });
}

start().catch((error) => {
    document.getElementById('status').textContent = `The editor could not start: ${error.message}`;
});
