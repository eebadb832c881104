// The editor page: one scene (its sources, which are hidden, the picture's
// size) shown three ways (the picture, the rows of sources and the text), each
// change recorded for undo and kept in the page's address and local storage.
// Parsing runs here, on the engine's own reader; pictures come from workers.
import { keepScene, savedScene } from './address.js';
import { drawHandles, handleAt, hasHandle, reaches } from './handles.js';
import { History } from './history.js';
import { PngMaker } from './png_maker.js';
import { Renderer } from './renderer.js';
import { cFunction, sceneText } from './scene_text.js';
import { fieldValue, PAGE_ROWS, refreshRow, showRows } from './source_rows.js';

const MAX_LIVE_SIDE = 4096;
const MAX_PNG_SIDE = 32768;
const TEXT_PAUSE_MS = 300;
const ADDRESS_PAUSE_MS = 250;
const NEW_SOURCES = {
    0: { kind: 0, mode: 0, scale: 1, exponent: 1, x: 30, y: 0, red: 255, green: 255, blue: 255, radius: 0 },
    1: { kind: 1, mode: 0, scale: 1, exponent: 1, x: 0, y: 0, red: 255, green: 150, blue: 40, radius: 150 },
    2: { kind: 2, mode: 0, scale: 1, exponent: 1, x: 0, y: 0, red: 60, green: 120, blue: 255, radius: 80 },
    3: { kind: 3, mode: 0, scale: 1, exponent: 1, x: 0, y: 0, red: 60, green: 220, blue: 120, radius: 80 },
};

const $ = (id) => document.getElementById(id);
const ui = {
    canvas: $('picture'), svg: $('handles'), stage: $('stage'), status: $('status'), inspector: $('inspector'),
    width: $('width'), height: $('height'), sizeMessage: $('size-message'), showHandles: $('show-handles'),
    sources: $('sources'), pages: $('pages'), pageLabel: $('page-label'), pageBack: $('page-back'), pageNext: $('page-next'),
    scene: $('scene'), backdrop: $('scene-backdrop'), sceneError: $('scene-error'),
    undo: $('undo'), redo: $('redo'), examples: $('examples'), open: $('open'), save: $('save'), copyC: $('copy-c'),
    pngWidth: $('png-width'), pngHeight: $('png-height'), download: $('download'),
    progress: $('download-progress'), downloadMessage: $('download-message'),
    cDialog: $('c-dialog'), cCode: $('c-code'), cNote: $('c-note'),
};

// The scene on show. text is the last text that parsed (or that the page
// wrote); the text box may hold a newer one that does not parse.
const scene = { sources: [], hidden: [], width: 640, height: 480, text: '' };
const view = { selected: -1, handle: 'centre', page: 0, drag: null, picture: null, busy: false };

let engine = null;
let renderer = null;
const pngMaker = new PngMaker('render_worker.js');
let examples = [];
let textTimer = 0;
let addressTimer = 0;
let writtenHash = '';

const steps = new History((a, b) => a.text === b.text && a.width === b.width && a.height === b.height &&
                                      a.hidden.join() === b.hidden.join());

function snapshot() {
    return { sources: scene.sources.map((s) => ({ ...s })), hidden: [...scene.hidden],
             width: scene.width, height: scene.height, text: scene.text };
}

// Records the scene as an undo step.
function commit() {
    steps.push(snapshot());
    ui.undo.disabled = !steps.canUndo();
    ui.redo.disabled = !steps.canRedo();
}

function setStatus(text) {
    ui.status.textContent = text;
}

// --- Rendering ---

function requestPicture(extra = null) {
    if (!renderer) {
        return;
    }
    const sources = scene.sources.map((s, i) => (scene.hidden[i] ? null : s));
    renderer.request(sources, scene.width, scene.height, extra);
}

// Draws a worker's box of the picture in place, and keeps the whole picture
// for the pixel inspector.
function drawPatch(message) {
    if (message.width !== scene.width || message.height !== scene.height) {
        return;
    }
    const { left, top, width, height } = message.patch;
    if (width === 0) {
        return;
    }
    const patch = new ImageData(new Uint8ClampedArray(message.buffer), width, height);
    ui.canvas.getContext('2d', { willReadFrequently: true }).putImageData(patch, left, top);
    if (!view.picture) {
        view.picture = new ImageData(scene.width, scene.height);
    }
    for (let row = 0; row < height; ++row) {
        view.picture.data.set(patch.data.subarray(row * width * 4, (row + 1) * width * 4),
                              ((top + row) * scene.width + left) * 4);
    }
}

// Every band of a picture is drawn.
function pictureDone(width, height, extra) {
    if (width !== scene.width || height !== scene.height) {
        return;
    }
    if (extra && extra.since !== undefined) {
        performance.measure(extra.name, { start: extra.since, end: performance.now() });
    }
    if (!document.documentElement.dataset.firstPicture) {
        document.documentElement.dataset.firstPicture = String(Math.round(performance.now()));
    }
}

function showBusy(busy) {
    view.busy = busy;
    document.body.dataset.idle = busy ? 'false' : 'true';
    clearTimeout(showBusy.timer);
    if (busy) {
        showBusy.timer = setTimeout(() => setStatus('Rendering…'), 150);
    } else if (ui.status.textContent === 'Rendering…') {
        setStatus(`${scene.width} × ${scene.height}, ${scene.sources.length} sources`);
    }
}

// --- The three views of the scene ---

function pageIndices() {
    const first = view.page * PAGE_ROWS;
    const indices = [];
    for (let i = first; i < Math.min(scene.sources.length, first + PAGE_ROWS); ++i) {
        indices.push(i);
    }
    return indices;
}

// Picture pixels per CSS pixel, for handle sizes and pointer tolerance.
function pictureScale() {
    const box = ui.canvas.getBoundingClientRect();
    return box.width > 0 ? scene.width / box.width : 1;
}

function showHandles() {
    if (!ui.showHandles.checked) {
        ui.svg.replaceChildren();
        return;
    }
    drawHandles(ui.svg, scene.sources, scene.hidden, pageIndices(), view.selected, scene.width, scene.height,
                5 * pictureScale());
}

function showList() {
    const pages = Math.max(1, Math.ceil(scene.sources.length / PAGE_ROWS));
    view.page = Math.min(view.page, pages - 1);
    showRows(ui.sources, scene.sources, scene.hidden, view.page * PAGE_ROWS, view.selected);
    ui.pages.hidden = pages === 1;
    ui.pageLabel.textContent = `Sources ${view.page * PAGE_ROWS + 1} to ${Math.min(scene.sources.length, (view.page + 1) * PAGE_ROWS)} of ${scene.sources.length}`;
    ui.pageBack.disabled = view.page === 0;
    ui.pageNext.disabled = view.page === pages - 1;
}

function showSize() {
    if (ui.canvas.width !== scene.width || ui.canvas.height !== scene.height) {
        ui.canvas.width = scene.width;
        ui.canvas.height = scene.height;
        view.picture = null;
    }
    ui.width.value = String(scene.width);
    ui.height.value = String(scene.height);
    ui.sizeMessage.textContent = '';
}

function showTextError(error) {
    if (!error) {
        ui.sceneError.textContent = '';
        ui.scene.removeAttribute('aria-invalid');
        ui.backdrop.replaceChildren();
        return;
    }
    ui.sceneError.textContent = `${error.line}:${error.column}: ${error.reason}`;
    ui.scene.setAttribute('aria-invalid', 'true');
    const text = ui.scene.value;
    const at = Math.min(error.index, text.length);
    const marked = text[at] === undefined || text[at] === '\n' ? ' ' : text[at];
    const mark = document.createElement('mark');
    mark.textContent = marked;
    ui.backdrop.replaceChildren(text.slice(0, at), mark, text.slice(at + (marked === ' ' && text[at] !== ' ' ? 0 : 1)) + '\n');
    ui.backdrop.scrollTop = ui.scene.scrollTop;
}

// Shows a scene changed by hand: the text is written anew from the sources.
function changedByHand({ list = true, record = true } = {}) {
    scene.text = sceneText(scene.sources);
    ui.scene.value = scene.text;
    showTextError(null);
    if (list) {
        showList();
    }
    showHandles();
    requestPicture();
    keepAddress();
    if (record) {
        commit();
    }
}

// Takes a state (an undo step, a loaded scene) as the one on show.
function showState(state) {
    scene.sources = state.sources.map((s) => ({ ...s }));
    scene.hidden = [...state.hidden];
    scene.width = state.width;
    scene.height = state.height;
    scene.text = state.text;
    // The same text typed stays as it is, caret and all.
    if (ui.scene.value !== state.text) {
        ui.scene.value = state.text;
    }
    view.selected = Math.min(view.selected, scene.sources.length - 1);
    showTextError(null);
    showSize();
    showList();
    showHandles();
    requestPicture();
    keepAddress();
}

// Reads a text (typed, opened, from the address or an example) into the
// scene; a text that does not parse shows its error and keeps the picture.
function takeText(text, { width = scene.width, height = scene.height, record = true } = {}) {
    let sources;
    try {
        sources = engine.parse(text);
    } catch (error) {
        if (error.name !== 'SceneError') {
            throw error;
        }
        ui.scene.value = text;
        showTextError(error);
        return false;
    }
    const hidden = sources.length === scene.sources.length ? scene.hidden : sources.map(() => false);
    showState({ sources, hidden: [...hidden], width, height, text });
    if (record) {
        commit();
    }
    return true;
}

// --- Address and local storage (address.js) ---

function keepAddress() {
    clearTimeout(addressTimer);
    addressTimer = setTimeout(writeAddress, ADDRESS_PAUSE_MS);
}

function writeAddress() {
    clearTimeout(addressTimer);
    addressTimer = 0;
    writtenHash = keepScene(scene.width, scene.height, scene.text);
}

// --- Editing by hand ---

function setField(index, field, value) {
    const source = scene.sources[index];
    if (field === 'colour') {
        source.red = parseInt(value.slice(1, 3), 16);
        source.green = parseInt(value.slice(3, 5), 16);
        source.blue = parseInt(value.slice(5, 7), 16);
    } else {
        source[field] = value;
    }
}

function onListInput(event) {
    const control = event.target;
    const item = control.closest('li');
    if (!item || !control.dataset.field) {
        return;
    }
    const index = Number(item.dataset.index);
    const field = control.dataset.field;
    if (field === 'kind' || field === 'mode') {
        setField(index, field, Number(control.value));
        changedByHand();
        return;
    }
    if (field === 'colour') {
        setField(index, field, control.value);
    } else {
        const { value, error } = fieldValue(field, control.value);
        control.setCustomValidity(error ?? '');
        control.title = error ?? '';
        control.setAttribute('aria-invalid', error ? 'true' : 'false');
        if (error) {
            return;
        }
        setField(index, field, value);
    }
    refreshRow(ui.sources, scene.sources[index], index);
    changedByHand({ list: false, record: false });
}

function onListAction(event) {
    const control = event.target.closest('[data-action]');
    const item = event.target.closest('li');
    if (!control || !item) {
        return;
    }
    const i = Number(item.dataset.index);
    const { sources, hidden } = scene;
    const swap = (a, b) => {
        [sources[a], sources[b]] = [sources[b], sources[a]];
        [hidden[a], hidden[b]] = [hidden[b], hidden[a]];
    };
    let focus = null;
    switch (control.dataset.action) {
    case 'shown':
        hidden[i] = !control.checked;
        showList();
        showHandles();
        requestPicture();
        commit();
        ui.sources.querySelector(`li[data-index="${i}"] [data-action="shown"]`)?.focus();
        return;
    case 'up':
        swap(i, i - 1);
        view.selected = i - 1;
        focus = [i - 1, 'up'];
        break;
    case 'down':
        swap(i, i + 1);
        view.selected = i + 1;
        focus = [i + 1, 'down'];
        break;
    case 'duplicate':
        sources.splice(i + 1, 0, { ...sources[i] });
        hidden.splice(i + 1, 0, hidden[i]);
        view.selected = i + 1;
        focus = [i + 1, 'duplicate'];
        break;
    case 'delete':
        sources.splice(i, 1);
        hidden.splice(i, 1);
        view.selected = Math.min(i, sources.length - 1);
        focus = [view.selected, 'delete'];
        break;
    default:
        return;
    }
    view.page = Math.floor(Math.max(0, view.selected) / PAGE_ROWS);
    changedByHand();
    if (focus) {
        const [index, action] = focus;
        const target = ui.sources.querySelector(`li[data-index="${index}"] [data-action="${action}"]`);
        (target && !target.disabled ? target : ui.sources.querySelector(`li[data-index="${index}"] select`))?.focus();
    }
}

function select(index) {
    if (view.selected === index) {
        return;
    }
    const before = ui.sources.querySelector('li.selected');
    before?.classList.remove('selected');
    view.selected = index;
    ui.sources.querySelector(`li[data-index="${index}"]`)?.classList.add('selected');
    view.handle = 'centre';
    showHandles();
}

function addSource(kind) {
    const source = { ...NEW_SOURCES[kind] };
    // At the picture's centre; a row has no column and a column no row.
    if (kind === 1 || kind === 3) {
        source.x = Math.floor(scene.width / 2);
    }
    if (kind === 1 || kind === 2) {
        source.y = Math.floor(scene.height / 2);
    }
    scene.sources.push(source);
    scene.hidden.push(false);
    view.selected = scene.sources.length - 1;
    view.page = Math.floor(view.selected / PAGE_ROWS);
    changedByHand();
    ui.sources.querySelector(`li[data-index="${view.selected}"] select`)?.focus();
}

// --- Dragging and nudging on the picture ---

function picturePoint(event) {
    const box = ui.canvas.getBoundingClientRect();
    return { x: (event.clientX - box.left) * (scene.width / box.width),
             y: (event.clientY - box.top) * (scene.height / box.height) };
}

function moveHandle(index, handle, point) {
    const source = scene.sources[index];
    if (handle === 'reach') {
        const reach = Math.round(Math.hypot(point.x - (source.x + 0.5), point.y - (source.y + 0.5)));
        source.radius = source.radius < 0 ? -reach : reach;
    } else {
        if (source.kind !== 2) {
            source.x = Math.round(point.x - 0.5);
        }
        if (source.kind !== 3) {
            source.y = Math.round(point.y - 0.5);
        }
    }
}

function onPointerDown(event) {
    if (event.button !== 0 || !ui.showHandles.checked) {
        return;
    }
    const point = picturePoint(event);
    const hit = handleAt(scene.sources, scene.hidden, pageIndices(), view.selected, point.x, point.y, 7 * pictureScale());
    if (!hit) {
        return;
    }
    event.preventDefault();
    ui.stage.focus();
    ui.stage.setPointerCapture(event.pointerId);
    ui.stage.classList.add('dragging');
    select(hit.index);
    view.handle = hit.handle;
    const source = scene.sources[hit.index];
    // The pointer keeps its offset from the handle's place.
    const offset = hit.handle === 'centre' ? { x: point.x - (source.x + 0.5), y: point.y - (source.y + 0.5) } : { x: 0, y: 0 };
    view.drag = { ...hit, offset, pointerId: event.pointerId };
}

function onPointerMove(event) {
    const point = picturePoint(event);
    if (!view.drag) {
        inspect(point);
        return;
    }
    const { index, handle, offset } = view.drag;
    moveHandle(index, handle, { x: point.x - offset.x, y: point.y - offset.y });
    refreshRow(ui.sources, scene.sources[index], index);
    scene.text = sceneText(scene.sources);
    ui.scene.value = scene.text;
    showTextError(null);
    showHandles();
    requestPicture({ name: 'drag-step', since: event.timeStamp });
    keepAddress();
}

function onPointerUp(event) {
    if (!view.drag || view.drag.pointerId !== event.pointerId) {
        return;
    }
    view.drag = null;
    ui.stage.classList.remove('dragging');
    commit();
}

function onStageKey(event) {
    const source = scene.sources[view.selected];
    if (!source || !hasHandle(source) || scene.hidden[view.selected]) {
        return;
    }
    if (event.key === 'r' || event.key === 'R') {
        if (source.kind === 1) {
            view.handle = view.handle === 'centre' ? 'reach' : 'centre';
            setStatus(`Arrow keys move source ${view.selected + 1}'s ${view.handle === 'centre' ? 'centre' : 'reach'}`);
        }
        return;
    }
    const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
    if (!steps) {
        return;
    }
    event.preventDefault();
    const by = event.shiftKey ? 10 : 1;
    if (view.handle === 'reach' && source.kind === 1) {
        const grow = (steps[0] + -steps[1]) * by;
        const reach = Math.max(0, Math.abs(source.radius) + grow);
        source.radius = source.radius < 0 ? -reach : reach;
    } else {
        if (source.kind !== 2) {
            source.x += steps[0] * by;
        }
        if (source.kind !== 3) {
            source.y += steps[1] * by;
        }
    }
    refreshRow(ui.sources, source, view.selected);
    changedByHand({ list: false });
}

// --- The pixel under the pointer ---

function inspect(point) {
    const x = Math.floor(point.x);
    const y = Math.floor(point.y);
    if (!view.picture || x < 0 || y < 0 || x >= scene.width || y >= scene.height) {
        ui.inspector.textContent = '';
        return;
    }
    const at = 4 * (y * scene.width + x);
    const d = view.picture.data;
    const reaching = [];
    scene.sources.forEach((source, i) => {
        if (!scene.hidden[i] && reaches(source, x, y)) {
            reaching.push(`#${i + 1}`);
        }
    });
    const list = reaching.length === 0 ? 'no source' :
        reaching.length > 12 ? `${reaching.slice(0, 12).join(', ')} and ${reaching.length - 12} more` : reaching.join(', ');
    ui.inspector.textContent = `(${x}, ${y}): red ${d[at]}, green ${d[at + 1]}, blue ${d[at + 2]}; reached by ${list}`;
}

// --- Size, files, C, PNG ---

function sideValue(input, largest) {
    const text = input.value.trim();
    const value = Number(text);
    return /^\d+$/.test(text) && value >= 1 && value <= largest ? value : null;
}

function onSizeChange() {
    const width = sideValue(ui.width, MAX_LIVE_SIDE);
    const height = sideValue(ui.height, MAX_LIVE_SIDE);
    if (width === null || height === null) {
        ui.sizeMessage.textContent = `Each side is a whole number from 1 to ${MAX_LIVE_SIDE}.`;
        (width === null ? ui.width : ui.height).setAttribute('aria-invalid', 'true');
        return;
    }
    ui.width.removeAttribute('aria-invalid');
    ui.height.removeAttribute('aria-invalid');
    if (width === scene.width && height === scene.height) {
        ui.sizeMessage.textContent = '';
        return;
    }
    scene.width = width;
    scene.height = height;
    showSize();
    showHandles();
    requestPicture();
    keepAddress();
    commit();
}

function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
}

async function openFile(file) {
    if (!file) {
        return;
    }
    const text = await file.text();
    if (takeText(text)) {
        setStatus(`Opened ${file.name}`);
    } else {
        setStatus(`${file.name} is not a scene: see the error beside the text`);
    }
}

function showCFunction() {
    const code = cFunction(scene.sources);
    ui.cCode.value = code;
    ui.cNote.textContent = 'Select the code and copy it.';
    ui.cDialog.showModal();
    ui.cCode.select();
    navigator.clipboard?.writeText(code).then(() => {
        ui.cNote.textContent = 'Copied to the clipboard.';
    }, () => {});
}

function downloadPng() {
    const width = sideValue(ui.pngWidth, MAX_PNG_SIDE);
    const height = sideValue(ui.pngHeight, MAX_PNG_SIDE);
    if (width === null || height === null) {
        ui.downloadMessage.textContent = `Each side is a whole number from 1 to ${MAX_PNG_SIDE}.`;
        return;
    }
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
    pngMaker.make(scene.sources.map((s, i) => (scene.hidden[i] ? null : s)), width, height, {
        onProgress: (rows) => {
            ui.progress.value = rows;
            setStatus(`PNG: ${Math.floor((100 * rows) / height)} % of ${width} × ${height}`);
        },
        onDone: (blob) => {
            download(blob, 'gradient.png');
            setStatus(`PNG of ${width} × ${height} saved`);
            finish('');
        },
        onFail: (reason) => finish(`The PNG could not be made: ${reason}`),
    });
}

// --- Start ---

async function loadExamples() {
    try {
        const response = await fetch('examples.json');
        const list = await response.json();
        for (const example of list) {
            const option = document.createElement('option');
            option.value = example.name;
            option.textContent = `${example.title} (${example.width} × ${example.height})`;
            ui.examples.append(option);
        }
        return list;
    } catch (error) {
        setStatus(`The examples could not be read: ${error.message}`);
        return [];
    }
}

function wire() {
    ui.scene.addEventListener('input', () => {
        clearTimeout(textTimer);
        textTimer = setTimeout(() => takeText(ui.scene.value), TEXT_PAUSE_MS);
    });
    ui.scene.addEventListener('scroll', () => {
        ui.backdrop.scrollTop = ui.scene.scrollTop;
    });
    ui.sources.addEventListener('input', onListInput);
    ui.sources.addEventListener('change', (event) => {
        if (event.target.dataset.field && event.target.getAttribute('aria-invalid') !== 'true') {
            commit();
        }
    });
    ui.sources.addEventListener('click', onListAction);
    ui.sources.addEventListener('focusin', (event) => {
        const item = event.target.closest('li');
        if (item) {
            select(Number(item.dataset.index));
        }
    });
    for (const button of document.querySelectorAll('[data-add]')) {
        button.addEventListener('click', () => addSource(Number(button.dataset.add)));
    }
    ui.pageBack.addEventListener('click', () => { --view.page; showList(); showHandles(); });
    ui.pageNext.addEventListener('click', () => { ++view.page; showList(); showHandles(); });
    ui.width.addEventListener('change', onSizeChange);
    ui.height.addEventListener('change', onSizeChange);
    ui.showHandles.addEventListener('change', showHandles);
    ui.stage.addEventListener('pointerdown', onPointerDown);
    ui.stage.addEventListener('pointermove', onPointerMove);
    ui.stage.addEventListener('pointerup', onPointerUp);
    ui.stage.addEventListener('pointercancel', onPointerUp);
    ui.stage.addEventListener('pointerleave', () => { if (!view.drag) ui.inspector.textContent = ''; });
    ui.stage.addEventListener('keydown', onStageKey);
    new ResizeObserver(showHandles).observe(ui.canvas);

    const undo = () => { const state = steps.undo(); if (state) { showState(state); } commit(); };
    const redo = () => { const state = steps.redo(); if (state) { showState(state); } commit(); };
    ui.undo.addEventListener('click', undo);
    ui.redo.addEventListener('click', redo);
    document.addEventListener('keydown', (event) => {
        if (!(event.ctrlKey || event.metaKey) || event.altKey) {
            return;
        }
        const key = event.key.toLowerCase();
        // The text box keeps its own undo while its text is being typed.
        if (event.target === ui.scene && ui.scene.value !== scene.text) {
            return;
        }
        if (key === 'z' && !event.shiftKey) {
            event.preventDefault();
            undo();
        } else if ((key === 'z' && event.shiftKey) || key === 'y') {
            event.preventDefault();
            redo();
        }
    });

    ui.examples.addEventListener('change', () => {
        const example = examples.find((e) => e.name === ui.examples.value);
        if (example) {
            takeText(example.scene, { width: example.width, height: example.height });
            setStatus(`${example.title}: ${example.width} × ${example.height}`);
        }
    });
    ui.open.addEventListener('change', () => openFile(ui.open.files[0]).finally(() => { ui.open.value = ''; }));
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', (event) => {
        event.preventDefault();
        openFile(event.dataTransfer.files[0]);
    });
    ui.save.addEventListener('click', () => download(new Blob([scene.text], { type: 'text/plain' }), 'gradient.scene'));
    ui.copyC.addEventListener('click', showCFunction);
    ui.download.addEventListener('click', downloadPng);
    // A change still waiting to be written is written as the page goes.
    window.addEventListener('pagehide', () => {
        if (addressTimer) {
            writeAddress();
        }
    });
    window.addEventListener('hashchange', () => {
        if (location.hash !== writtenHash) {
            const saved = savedScene(MAX_LIVE_SIDE);
            if (saved) {
                takeText(saved.text, saved.size ?? {});
            }
        }
    });
}

// The number of render workers: ?workers=N in the address (for measuring
// what they bring), else one a core.
function workerCount() {
    const asked = Number(new URLSearchParams(location.search).get('workers'));
    return Number.isInteger(asked) && asked > 0 ? asked : 0;
}

// The first picture comes from this page's own engine while the workers
// start (a new worker takes a while on a busy machine), when the picture is
// small enough not to hold the page up; the workers then take over.
const MOST_FIRST_WORK = 2e7;  // pixels times sources

function firstPictureHere() {
    const visible = scene.sources.filter((s, i) => !scene.hidden[i]);
    if (renderer.idle || document.documentElement.dataset.firstPicture ||
        scene.width * scene.height * Math.max(1, visible.length) > MOST_FIRST_WORK) {
        return;
    }
    const image = engine.render(visible, { width: scene.width, height: scene.height });
    drawPatch({ width: scene.width, height: scene.height, buffer: image.data.buffer,
                patch: { left: 0, top: 0, width: scene.width, height: scene.height } });
    pictureDone(scene.width, scene.height, null);
}

async function start() {
    document.body.dataset.idle = 'false';
    // The workers load their modules while this page loads its own (imported
    // here, not above, so that the loads overlap).
    renderer = new Renderer('render_worker.js', {
        onReady: (path) => setStatus(`Engine ready (${path})`),
        onPatch: drawPatch,
        onPicture: pictureDone,
        onError: setStatus,
        onBusy: showBusy,
    }, workerCount());
    const examplesLoading = loadExamples().then((list) => {
        examples = list;
        return list;
    });
    engine = await import('./engine/index.js').then((module) => module.load());
    wire();
    const saved = savedScene(MAX_LIVE_SIDE);
    const first = saved ? null : (await examplesLoading).find((e) => e.name === 'first_example') ?? examples[0];
    const size = saved?.size ?? (saved ? {} : { width: first?.width ?? 640, height: first?.height ?? 480 });
    if (!takeText(saved ? saved.text : first?.scene ?? '', size)) {
        // Whatever was kept does not parse: show it with its error over an
        // empty scene.
        const text = ui.scene.value;
        showState({ sources: [], hidden: [], width: size.width ?? 640, height: size.height ?? 480, text: '' });
        commit();
        ui.scene.value = text;
        takeText(text, { record: false });
    }
    firstPictureHere();
}

start().catch((error) => setStatus(`The editor could not start: ${error.message}`));
