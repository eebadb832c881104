// Writes the package's names.js and names.d.ts from the built module: the
// kinds, the modes and the fields of a record as scene/ states them, asked
// of the module, so that the package restates none of them.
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
