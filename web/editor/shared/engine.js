// The engine's package, as every part of the editor imports it. There is no
// engine/ folder beside the editor's source: the editor's server
// (web/server/serve.mjs) maps /engine/ to the build's web/package/, so this
// path holds only as the page is served.
export * from '../engine/index.js';
