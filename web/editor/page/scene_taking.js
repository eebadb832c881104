// How a text becomes the scene: read (on the page, or in a worker when
// large, in the order asked), then taken as the scene when it parses, or
// kept in the text box with its error when it does not.
import { parseHidden } from './address.js';
import { keptHidden } from './hidden_flags.js';
import { BY_TEXT } from './store.js';

// Takes a text (typed, opened, from the address or an example) at a size:
// one that parses becomes the scene, one that does not stays with its error.
// Hidden sources come as the address writes them, else each source matched
// with one of the scene before keeps its flag.
export function takeText(editor, text, how, { hidden: hiddenGiven, ...size } = {}) {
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
    // A newer text of the same kind (typed, from the address, chosen)
    // supersedes this one; any other read waits for it.
    reader.read(text, { purpose: how }).then((result) => {
        apply(result);
        if (result && !result.failure) {
            status.say('');
        }
    });
}

// A scene saved in the address or this browser, with its size's problem said.
export function takeSaved(editor, saved, how) {
    editor.ui.sizeMessage.textContent = saved.problem ?? '';
    takeText(editor, saved.text, how, { width: saved.width, height: saved.height, hidden: saved.hidden });
}
