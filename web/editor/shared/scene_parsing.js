// Reading a scene as gradient_render reads it, from a text or a file's bytes,
// with the reader's refusal as a plain record: the page reads small inputs
// so, the parse worker large ones.

// { sources }, { error: { line, column, index, reason } } or, for a scene
// larger than the module can read, { failure } for a text or a file's bytes,
// as the engine's reader takes them.
export function parseScene(engine, input) {
    try {
        return { sources: engine.parse(input) };
    } catch (error) {
        if (error instanceof RangeError) {
            return { failure: error.message };
        }
        if (error.name !== 'SceneError') {
            throw error;
        }
        const { line, column, index, reason } = error;
        return { error: { line, column, index, reason } };
    }
}
