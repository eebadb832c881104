// The tools that speak a designer's language, made once the page's engine
// is loaded: the seen colour and the falloff above the selected source's
// panel, the list's swatches in seen colours, and the group keys. Each
// change goes through the store, by hand.
import { groupKeys } from './group_keys.js';
import { SeenPanel } from './seen_panel.js';
import { showSwatches } from './seen_swatches.js';

export function designerTools(editor) {
    const { ui, store, engine } = editor;
    const sourceAt = (source, x, y) => engine.sourceAt(source, x, y);
    const seen = new SeenPanel(document.getElementById('seen-panel'), {
        edit: (change, options) => {
            editor.readText();
            editor.edit(change, options);
        },
        state: () => ({ document: store.document, view: store.view }),
        engine,
    });
    groupKeys({ store, edit: editor.edit, readText: editor.readText, status: editor.status.say });
    return {
        show: () => {
            const state = { document: store.document, view: store.view };
            seen.show(state);
            showSwatches(ui.sources, state.document, sourceAt);
        },
    };
}
