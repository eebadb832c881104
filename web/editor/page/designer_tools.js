// The tools that speak a designer's language, made once the page's engine
// is loaded: the seen colour, the falloff and the eyedropper above the
// selected source's panel, align and distribute, the list's swatches in
// seen colours, snapping while dragging, a paste placed where it shows and
// the group keys. Each change goes through the store, by hand.
import { placedPaste } from './arrange.js';
import { ArrangePanel } from './arrange_panel.js';
import { Eyedropper } from './eyedropper.js';
import { ExportPanel } from './export_panel.js';
import { groupKeys } from './group_keys.js';
import { SeenPanel } from './seen_panel.js';
import { SeenSwatches } from './seen_swatches.js';
import { SnapGuides } from './snap_guides.js';
import { themeChoice } from './theme.js';
import { toolbarMenu } from './toolbar_menu.js';
import { touchHelp, touchWords } from './touch_words.js';
import { START_SCENES, startScene } from './start_scenes.js';

// How far a paste lands from the sources copied (right and down) when the
// pointer is not over the picture, in picture pixels.
const PASTE_OFFSET = 24;

// The status line's words stay true: words said for a scene are taken
// away once the scene changes and nothing new is said of it (after
// "A new, empty scene", adding a source does not leave them standing).
// A change shows in every view before the words said of it, so the words
// on show at a view's frame belong to the scene of the frame before.
function status(editor, store) {
    let owner = null;
    let words = null;
    let shown = null;
    editor.statusFollows = () => {
        const element = editor.ui.status;
        const now = element.textContent;
        if (now !== words) {
            owner = shown;
        }
        if (now !== '' && now !== 'Rendering…' && owner !== null && store.document.sources !== owner) {
            element.textContent = '';
        }
        words = element.textContent;
        shown = store.document.sources;
    };
}

export function designerTools(editor) {
    const { ui, store, engine, picture, handling } = editor;
    const sourceAt = (source, x, y) => engine.sourceAt(source, x, y);
    const state = () => ({ document: store.document, view: store.view });
    const edit = (change, options) => {
        editor.readText();
        editor.edit(change, options);
    };
    const say = (words) => editor.status.say(touchWords(words));
    themeChoice(document.querySelector('.tools [aria-label=View]'));
    toolbarMenu(document.querySelector('header.bar'));
    touchHelp(document);
    const seen = new SeenPanel(document.getElementById('seen-panel'), { edit, state, engine });
    const swatches = new SeenSwatches(ui.sources, sourceAt, () => store.document);
    const arrange = new ArrangePanel(document.getElementById('arrange-panel'), { edit, state, status: editor.status.say });
    new Eyedropper({ picture, button: seen.pickButton, pick: (colour) => seen.pick(colour), status: say,
                     selected: () => store.view.selected >= 0 });
    handling.snap = new SnapGuides({ store, picture });
    new ExportPanel({ files: editor.files, ui });
    groupKeys({ store, edit: editor.edit, readText: editor.readText, status: editor.status.say });

    // Start from…: a designer's scene, as a file opened.
    const start = document.getElementById('start-from');
    start.append(...START_SCENES.map(({ name, title, width, height }) =>
        Object.assign(document.createElement('option'), { value: name, textContent: `${title} (${width} × ${height})` })));
    start.addEventListener('change', () => {
        if (!start.value) {
            return;
        }
        const scene = startScene(start.value, { write: editor.write, termAt: editor.termAt, sourceAt });
        start.value = '';
        editor.ui.sizeMessage.textContent = '';
        editor.open(scene.text, { width: scene.width, height: scene.height });
        editor.status.say(`${scene.title}: ${scene.width} × ${scene.height}, to start from`);
    });
    status(editor, store);

    // The pointer's picture pixel while it is over the picture, for a paste.
    let pointer = null;
    picture.stage.addEventListener('pointermove', (event) => {
        const at = picture.toPicture(event.clientX, event.clientY);
        const x = Math.floor(at.x);
        const y = Math.floor(at.y);
        pointer = x >= 0 && y >= 0 && x < store.document.width && y < store.document.height ? { x, y } : null;
    });
    picture.stage.addEventListener('pointerleave', () => { pointer = null; });

    return {
        show: () => {
            editor.statusFollows();
            seen.show(state());
            arrange.show(state());
            swatches.show();
        },
        placePaste: (sources) => placedPaste(sources, pointer, PASTE_OFFSET),
    };
}
