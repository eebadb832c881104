// The scene kept where a person finds it again: in the page's address, as
// '#' + new URLSearchParams({ size: 'WIDTHxHEIGHT', scene: text }), which
// can be shared, and in local storage, which a reload without a scene in the
// address falls back to.
const STORAGE_KEY = 'gradient-editor-scene';

// { width, height } from 'WIDTHxHEIGHT' with each side from 1 to largest,
// or null.
function parseSize(text, largest) {
    const match = /^(\d+)x(\d+)$/.exec(text ?? '');
    if (!match) {
        return null;
    }
    const [width, height] = [Number(match[1]), Number(match[2])];
    return width >= 1 && width <= largest && height >= 1 && height <= largest ? { width, height } : null;
}

// The scene that the address holds, else the one kept from the last visit:
// { text, size } (size null when missing or out of range), or null.
export function savedScene(largest) {
    const params = new URLSearchParams(location.hash.slice(1));
    if (params.has('scene')) {
        return { text: params.get('scene'), size: parseSize(params.get('size'), largest) };
    }
    try {
        const kept = JSON.parse(localStorage.getItem(STORAGE_KEY) ?? 'null');
        if (kept && typeof kept.scene === 'string') {
            return { text: kept.scene, size: parseSize(kept.size, largest) };
        }
    } catch {
        // Nothing usable kept.
    }
    return null;
}

// Writes the scene into the address (without a new entry in the browser's
// history) and into local storage; returns the address's fragment.
export function keepScene(width, height, text) {
    const size = `${width}x${height}`;
    const hash = '#' + new URLSearchParams({ size, scene: text });
    window.history.replaceState(null, '', hash);
    try {
        localStorage.setItem(STORAGE_KEY, JSON.stringify({ size, scene: text }));
    } catch {
        // A full or forbidden storage only loses the copy kept for a reload.
    }
    return hash;
}
