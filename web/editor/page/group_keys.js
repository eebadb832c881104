// Ctrl+G groups the selected sources, Ctrl+Shift+G undoes their groups,
// wherever the page has the focus but in a field (whose keys are its own)
// or a dialog; each is one undo step.
import { grouped, ungrouped } from './shaping.js';

const typing = (target) => target?.closest?.('input:not([type=range]):not([type=checkbox]):not([type=color]), textarea, select');

export function groupKeys({ store, edit, readText, status }) {
    document.addEventListener('keydown', (event) => {
        if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== 'g' ||
            typing(event.target) || document.querySelector('dialog[open]')) {
            return;
        }
        event.preventDefault();
        readText();
        const { sources } = store.document;
        const { selection } = store.view;
        if (event.shiftKey) {
            const groupedOnes = selection.filter((i) => sources[i].group !== undefined);
            if (groupedOnes.length === 0) {
                status('No group is selected');
                return;
            }
            edit({ document: { sources: ungrouped(sources, selection) } }, { record: true });
            status(`Ungrouped ${groupedOnes.length} source${groupedOnes.length === 1 ? '' : 's'}`);
        } else {
            if (selection.length < 2) {
                status('Select two sources or more to group them (Shift+click)');
                return;
            }
            edit({ document: { sources: grouped(sources, selection) } }, { record: true });
            status(`Grouped ${selection.length} sources as one`);
        }
    });
}
