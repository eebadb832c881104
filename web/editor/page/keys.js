// The page's own keys: Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) for undo and
// redo outside a text being typed, ? for the keys' dialog, and on the
// picture + and - to zoom, 0 to fit and 1 for one pixel per pixel.
const typing = (target) => target.closest?.('input:not([type=range]):not([type=checkbox]):not([type=color]), textarea, select');

export function onKey(editor, event) {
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
