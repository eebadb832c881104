// The store's changes to the views: the picture asked for at once, the
// text box, the list, the panel, the summary and the handles once a frame
// within a gesture (at once otherwise), the address once a gesture ends;
// and the first picture, drawn by the page's own engine while the workers
// start.
import { BY_ADDRESS, BY_STORAGE, BY_TEXT } from './store.js';
import { MOST_WORK_HERE } from './renderer.js';
import { showSummary } from './status_line.js';
import { shownSource } from './several.js';

// The first picture drawn, marked for the tests and web/bench/run; a change
// by hand timed from its event to the frame that shows its picture.
export function pictureShown(extras) {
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
export function firstPictureHere(editor) {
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

// The sources with handles on show: those of the list's page, and the
// selected one.
export function handleIndices({ store, list }) {
    const count = store.document.sources.length;
    const indices = list.indices().filter((i) => i < count);
    const selected = store.view.selected;
    if (selected >= 0 && selected < count && !indices.includes(selected)) {
        indices.push(selected);
    }
    return indices;
}

export function showHandles(editor) {
    const { ui, store, picture } = editor;
    if (!ui.showHandles.checked) {
        ui.handles.replaceChildren();
        return;
    }
    picture.drawHandles(store.document.sources, store.document.hidden, handleIndices(editor), store.view.selection,
                        (i) => ringed(editor, i));
}

// The rings on show: the selected sources' and the hovered one's, or all.
export function ringed({ ui, store, handling }, i) {
    return ui.allRings.checked || store.view.selection.includes(i) || handling.hovered === i;
}

// The store's changes to the views. The picture is asked for at once, with
// the sources that changed. Within a gesture (a drag, a slider's drag) the
// text box, the list, the panel and the handles follow once a frame, with
// the state of that frame (the text box shows the scene of the picture as
// the drag goes), and the address and local storage wait for its end; any
// other change shows in them at once.
export function viewsOfTheStore(editor) {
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
        editor.rest.show();
    };
    editor.rest.add(() => frame !== 0);
    return ({ document, view }, before, how, change) => {
        const was = before.document;
        if (how !== 'record') {
            ui.stage.style.setProperty('--aspect', `${document.width} / ${document.height}`);
            editor.files.follow(document.width, document.height);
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
            editor.rest.show();
        }
    };
}
