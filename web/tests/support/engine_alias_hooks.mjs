// The resolve hook of engine_alias.mjs: editor/engine/index.js is the built
// package's index.js.
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

let engineIndex = null;

export function initialize({ engineDir }) {
    engineIndex = engineDir ? pathToFileURL(join(engineDir, 'index.js')).href : null;
}

export async function resolve(specifier, context, next) {
    if (engineIndex && specifier.endsWith('/engine/index.js') && context.parentURL?.includes('/editor/shared/')) {
        return { url: engineIndex, shortCircuit: true };
    }
    return next(specifier, context);
}
