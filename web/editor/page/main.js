// The editor page, composed: the store's document (sources, hidden ones,
// size, text) shown in every view (the picture and its handles, the list,
// the selected source's panel, the text, the address), each change made
// through the store. The picture follows each change at once, as a stream
// of exact pictures from the render workers; the other views follow once a
// frame, and the address and local storage once a gesture ends. Texts are
// read here, or in a worker when large; the first picture comes from this
// page's own engine while the render workers start. The actions live in
// modules of their own: scene_actions.js, scene_taking.js, keys.js, and the
// store's views in store_views.js.
import { AddressKeeper, hiddenText, savedScene, ZoomKeeper } from './address.js';
import { SourceClipboard } from './clipboard.js';
import { Files } from './files.js';
import { Handling } from './handling.js';
import { Inspector } from './inspector.js';
import { onKey } from './keys.js';
import { PageRest } from './page_rest.js';
import { PictureView } from './picture_view.js';
import { DEFAULT_SIZE, MOST_LIVE_SIDE } from './picture_size.js';
import { Renderer } from './renderer.js';
import { act, addSource, addSources, copyLink, newScene, onSizeChange } from './scene_actions.js';
import { SceneReader } from './scene_reading.js';
import { takeSaved, takeText } from './scene_taking.js';
import { SourceList } from './source_list.js';
import { SourcePanel } from './source_panel.js';
import { makeStatus } from './status_line.js';
import { BY_ADDRESS, BY_FILE, BY_HAND, BY_STORAGE, BY_TEXT, Store } from './store.js';
import { firstPictureHere, pictureShown, handleIndices, ringed, showHandles, viewsOfTheStore } from './store_views.js';
import { TextView } from './text_view.js';
import { designerTools } from './designer_tools.js';
import { withGroups, writeScene } from './groups.js';
import { editedSources, shownSource } from './several.js';
import { shapedChange, wholeSelection } from './shaping.js';
import { load } from '../shared/engine.js';
import { SOURCE_CONSTANT, SOURCE_HORIZONTAL, SOURCE_POINT, SOURCE_VERTICAL } from '../shared/kinds.js';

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

// The editor, made in labelled steps. No part calls on another before every
// part is made: the renderer answers only the requests the store's views
// make (step 5), and the views are made at once in step 4, before the
// first frame can show them.
async function start() {
    // 1. The page's elements, the status line, the mark of rest and the one
    // store. The store writes the text of a change by hand with this page's
    // engine, loaded in step 3, before any control that changes by hand is
    // made (step 4).
    const ui = elements();
    const status = makeStatus(ui);
    const rest = new PageRest();
    let engine = null;
    const store = new Store((sources) => writeScene((s) => engine.write(s), sources), DEFAULT_SIZE);
    const editor = { ui, status, rest, store };

    // 2. The render workers, started before this page loads its own engine,
    // so that they load theirs meanwhile.
    editor.renderer = new Renderer(WORKER_URL, {
        onReady: (path) => status.say(`Engine ready (${path})`),
        draw: (step, boxes) => editor.picture.drawBoxes(step, boxes),
        viewPlace: () => editor.picture.viewPlace,
        onPicture: (extras) => {
            pictureShown(extras);
            editor.inspector.follow();
        },
        onError: status.say,
        onBusy: (busy) => {
            status.busy(busy);
            rest.show();
        },
    }, renderOptions());
    rest.add(() => !editor.renderer.idle);
    document.body.dataset.renderWorkers = String(editor.renderer.workers);
    const examplesLoading = loadExamples(ui, status);

    // 3. The page's own engine and the reader of texts.
    engine = await load();
    editor.engine = engine;
    editor.renderer.useHere(engine);
    // Groups and smooth shapes: in the text as comments, kept whole by the store.
    editor.write = (sources) => writeScene((s) => engine.write(s), sources);
    editor.termAt = (source, distance) => engine.sourceAt(source, distance, 0).red;
    store.shaping = { change: (before, view, document, change) => shapedChange(before, view, document, change, editor.termAt),
                      selection: wholeSelection };
    editor.open = (text, size) => takeText(editor, text, BY_FILE, size);
    // A reading's sources with the groups and smooth shapes its comments mark.
    editor.reader = new SceneReader(engine, WORKER_URL, () => rest.show(), {
        taken: (input, result) => (result?.sources ? { ...result, sources: withGroups(input, result.sources) } : result),
    });
    rest.add(() => editor.reader.reading);

    // 4. The views and the controls that change the store, made at once.
    Object.assign(editor, makeViews(editor));
    editor.designer = designerTools(editor);
    rest.add(() => editor.textView.pending);

    // 5. Every change of the store to the views, and the controls wired.
    store.watch(viewsOfTheStore(editor));
    const examples = await examplesLoading;
    wire(editor, examples);

    // 6. The first scene: the one saved in the address or this browser, else
    // the first example; then the zoom kept from the last visit.
    const saved = savedScene(MOST_LIVE_SIDE);
    if (saved) {
        takeSaved(editor, saved, saved.from === 'address' ? BY_ADDRESS : BY_STORAGE);
    } else {
        const first = examples.find((e) => e.name === 'first_example') ?? examples[0];
        takeText(editor, first?.scene ?? '', BY_FILE, { width: first?.width ?? DEFAULT_SIZE.width, height: first?.height ?? DEFAULT_SIZE.height });
    }
    firstPictureHere(editor);
    editor.zoom.start();
    rest.started();
}

// A change by hand, and every action that reads the scene (a link, a
// file, a PNG, the clipboard), reads a text still being typed first, so
// that it acts on the text on show and the text is not lost.
function makeViews(editor) {
    const { ui, status, store, engine, reader } = editor;
    const readText = () => textView.flush();
    const scene = () => {
        readText();
        store.settleText();
        return store.document;
    };
    const edit = (change, { record = false, since, measure = 'drag-step' } = {}) =>
        store.change(change, { how: BY_HAND, record, since, measure });
    const list = new SourceList({ list: ui.sources, pages: ui.pages, label: ui.pageLabel, back: ui.pageBack, next: ui.pageNext },
                                (action, i, how) => act(editor, action, i, how));
    list.onTurn = () => showHandles(editor);
    const picture = new PictureView(ui.stage, ui.canvas, ui.view, ui.handles, {
        onChange: () => {
            ui.zoomLevel.value = `${Math.round(picture.zoom * 1000) / 10} %`;
            showHandles(editor);
            zoom.keep();
        },
    });
    const zoom = new ZoomKeeper(picture);
    const panel = new SourcePanel(ui.panel, {
        edit: (index, fields, { record }) => {
            readText();
            const source = store.document.sources[index];
            if ('red' in fields) {
                status.lastColour({ ...source, ...fields });
            }
            if (Object.keys(fields).length === 0) {
                store.record();
                return;
            }
            edit({ document: { sources: editedSources(store.document, store.view, fields, editor.termAt) } },
                 { record, since: performance.now(), measure: 'panel-step' });
        },
        selected: () => ({ index: store.view.selected, source: shownSource(store.document.sources, store.view.selected) ?? null }),
        engine,
    });
    const textView = new TextView({ box: ui.scene, backdrop: ui.backdrop, error: ui.sceneError },
                                  (text) => takeText(editor, text, BY_TEXT));
    const address = new AddressKeeper({
        largest: MOST_LIVE_SIDE,
        onNavigate: (saved) => {
            store.settleText();
            const { document } = store;
            if (saved.text === document.text && saved.width === document.width && saved.height === document.height &&
                saved.hidden === hiddenText(document.hidden)) {
                reader.cancel(BY_ADDRESS);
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
    const handling = new Handling({
        store, picture, edit, readText,
        indices: () => handleIndices(editor), ringed: (i) => ringed(editor, i),
        onHover: () => {
            editor.renderer.prepare(handling.hovered);
            showHandles(editor);
        },
        status: status.say, lastColour: status.lastColour,
    });
    const inspector = new Inspector(ui.inspector, { store, picture, engine });
    new SourceClipboard({ store, reader, readText, remove: (indices) => handling.remove(indices),
                          add: (sources) => addSources(editor, editor.designer?.placePaste(sources) ?? sources), status: status.say,
                          write: editor.write });
    const files = new Files(ui, {
        reader,
        take: (document) => store.change({ document }, { how: BY_FILE, record: true }),
        scene,
        status: status.say,
        write: editor.write,
    });
    return { readText, scene, edit, list, zoom, picture, panel, textView, address, handling, inspector, files };
}

start().catch((error) => {
    document.getElementById('status').textContent = `The editor could not start: ${error.message}`;
});
