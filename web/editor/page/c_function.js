// The scene as a complete C function: the calls the engine writes, each
// with its failure checked, inside a function that builds the list.

const CALL = 'source_list_add(&list, ';

// The C function named name of a written scene text (one
// "source_list_add(&list, ...);" a line, as the engine writes it).
export function cFunction(written, name = 'build_scene') {
    const calls = written.split('\n').filter((line) => line.startsWith(CALL));
    return [
        '#include <gradient/core.h>',
        '',
        '// Builds the scene into list; returns 0, or -1 when a source cannot be',
        '// allocated (the list then holds the sources added before it).',
        `int32_t ${name}(GradientSourceList* list) {`,
        '    source_list_init(list);',
        ...calls.map((call) => `    if (source_list_add(list, ${call.slice(CALL.length, -2)}) != 0) {\n        return -1;\n    }`),
        '    return 0;',
        '}',
        '',
    ].join('\n');
}
