// Reads a large scene text, or a file's bytes, off the page's thread.
// Message in: { id, input } (a string or a Uint8Array); out: { id, sources }
// or { id, error: { line, column, index, reason } }.
import { load } from '../shared/engine.js';
import { parseScene } from '../shared/scene_parsing.js';

const loading = load();

self.onmessage = async (event) => {
    const { id, input } = event.data;
    try {
        self.postMessage({ id, ...parseScene(await loading, input) });
    } catch (error) {
        self.postMessage({ id, failure: String(error.message ?? error) });
    }
};
