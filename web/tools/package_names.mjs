// Writes the package's names.js and names.d.ts, and its limits.js and
// limits.d.ts, from the built module: the kinds, the modes and the fields of
// a record as scene/ states them, and the limits and defaults of
// scene/picture_size.h (the core's among them), asked of the module, so that
// the package restates none of them.
// Usage: node package_names.mjs PACKAGE_DIR
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const dir = process.argv[2];
const { default: createGradientModule } = await import(pathToFileURL(join(dir, 'gradient_engine_wasm.js')));
const m = await createGradientModule({ wasmBinary: readFileSync(join(dir, 'gradient_engine.wasm')) });

const listed = (count, name, value) => Array.from({ length: m[count]() }, (_, i) => [m.UTF8ToString(m[name](i)), m[value](i)]);
const kinds = listed('_engine_kind_count', '_engine_kind_name', '_engine_kind_value');
const modes = listed('_engine_mode_count', '_engine_mode_name', '_engine_mode_value');
const fields = listed('_engine_field_count', '_engine_field_name', '_engine_field_is_real');
const limits = listed('_engine_limit_count', '_engine_limit_name', '_engine_limit_value');

const banner = '// The names of the scene syntax as scene/ states them, asked of the module\n' +
               '// by the build (web/tools/package_names.mjs): not to be edited.\n';
const table = (pairs) => `{ ${pairs.map(([name, value]) => `${name}: ${value}`).join(', ')} }`;
const quoted = (names) => names.map((name) => `'${name}'`).join(', ');
const named = [...kinds, ...modes];

writeFileSync(join(dir, 'names.js'), `${banner}
${named.map(([name, value]) => `export const ${name} = ${value};`).join('\n')}

// Every kind and every mode by its name.
export const KINDS = Object.freeze(${table(kinds)});
export const MODES = Object.freeze(${table(modes)});

// A source's fields in the order of source_list_add's arguments, and those
// of them that are floats (the others are int32).
export const SOURCE_FIELDS = Object.freeze([${quoted(fields.map(([name]) => name))}]);
export const REAL_FIELDS = new Set([${quoted(fields.filter(([, real]) => real).map(([name]) => name))}]);
`);

writeFileSync(join(dir, 'names.d.ts'), `${banner}
${named.map(([name, value]) => `export declare const ${name}: ${value};`).join('\n')}
/** Every kind of source by its name. */
export declare const KINDS: Readonly<${table(kinds)}>;
/** Every blending mode by its name. */
export declare const MODES: Readonly<${table(modes)}>;
/** A source's fields in the order of source_list_add's arguments. */
export declare const SOURCE_FIELDS: readonly [${quoted(fields.map(([name]) => name))}];
`);

// What each limit is, for the types' readers; a limit the module names that
// is not described here stops the build.
const meanings = {
    DEFAULT_WIDTH: 'The width of a picture when none is given.',
    DEFAULT_HEIGHT: 'The height of a picture when none is given.',
    MAX_SIDE: 'The largest side of a PNG picture that gradient_render writes and the editor saves; the package\n' +
              ' * takes larger pictures (as the core does, within the module\'s memory).',
    THREADS_MAX: 'The most threads of the core\'s workers (GRADIENT_THREADS_MAX).',
    LEVEL_MAX: 'A constant source\'s levels run from 0 to this (GRADIENT_LEVEL_MAX).',
    PIXELS_WIDTH_MAX: 'The widest picture of pixels the core renders (GRADIENT_PIXELS_WIDTH_MAX).',
    SUMS_WIDTH_MAX: 'The widest kept picture, of channel sums (GRADIENT_SUMS_WIDTH_MAX).',
    KEPT_MEMORY_DEFAULT: 'The most bytes the core keeps for later renderings until told otherwise.',
};
for (const [name] of limits) {
    if (meanings[name] === undefined) {
        throw new Error(`package_names.mjs: the module names the limit ${name}, which it does not describe`);
    }
}
const limitsBanner = '// The limits and defaults as scene/picture_size.h states them, asked of the\n' +
                     '// module by the build (web/tools/package_names.mjs): not to be edited.\n';

writeFileSync(join(dir, 'limits.js'), `${limitsBanner}
${limits.map(([name, value]) => `export const ${name} = ${value};`).join('\n')}
`);

writeFileSync(join(dir, 'limits.d.ts'), `${limitsBanner}
${limits.map(([name, value]) => `/** ${meanings[name]} */\nexport declare const ${name}: ${value};`).join('\n')}
`);
