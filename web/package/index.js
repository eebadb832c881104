// gradient-engine: the gradient engine compiled to WebAssembly, for Node
// programs, bundlers, pages and workers. The module is gradient_engine.wasm
// beside this script, compiled once for every engine of a page or worker;
// a worker can be handed a page's compiled module so that it is fetched once.
import { Engine } from './engine.js';
import { checkedOptions } from './values.js';
import { compile, instantiate } from './wasm_module.js';

export { SceneError } from './engine.js';
export { BLEND_ADD, BLEND_SUBTRACT, KINDS, MODES, SOURCE_CONSTANT, SOURCE_FIELDS, SOURCE_HORIZONTAL, SOURCE_POINT,
         SOURCE_VERTICAL } from './names.js';
export { DEFAULT_HEIGHT, DEFAULT_WIDTH, KEPT_MEMORY_DEFAULT, LEVEL_MAX, MAX_SIDE, PIXELS_WIDTH_MAX, SUMS_WIDTH_MAX,
         THREADS_MAX } from './limits.js';
export { compile };

// An engine with a module instance of its own, from options.module when
// given (what compile takes: a compiled module, as a worker receives it
// from a page, an address or the bytes), else the file beside this script.
export async function load(options) {
    const { module } = checkedOptions(options, 'load', ['module']);
    return new Engine(await instantiate(await compile(module)));
}
