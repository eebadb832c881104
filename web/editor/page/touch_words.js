// Words for the pointer in hand: where it is a finger, a click is a tap and
// a double-click a double-tap, in the help the page shows (the empty panel's
// too) and in what the page says.
export const coarse = () => matchMedia('(pointer: coarse)').matches;

export function touchWords(text) {
    return coarse() ? text.replace(/ouble-click/g, 'ouble-tap').replace(/\bClick\b/g, 'Tap').replace(/\bclick\b/g, 'tap') : text;
}

export function touchHelp(root) {
    if (!coarse()) {
        return;
    }
    for (const node of root.querySelectorAll('#source-panel .help')) {
        node.textContent = touchWords(node.textContent);
    }
}
