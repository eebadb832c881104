// Writes the gallery's scenes as the editor's menu of examples: [{ name,
// title, width, height, scene }], in the table's order, from the gallery's
// own table (gallery/scenes.tsv), each scene's text as every face writes it
// (the built package's writer, scene/'s).
// Usage: node gallery_examples.mjs TABLE PACKAGE_DIR OUTPUT
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [table, packageDir, output] = process.argv.slice(2);
const { load } = await import(pathToFileURL(join(packageDir, 'index.js')));
const engine = await load();

const entries = [];
readFileSync(table, 'utf8').split('\n').forEach((line, i) => {
    if (line === '' || line.startsWith('#')) {
        return;
    }
    const [name, title, width, height, , , scene, ...rest] = line.split('\t');
    if (scene === undefined || rest.length > 0) {
        console.error(`${table}:${i + 1}: not NAME, TITLE, WIDTH, HEIGHT, PICTURE, CAPTION and SCENE`);
        process.exit(1);
    }
    entries.push({ name, title, width: Number(width), height: Number(height), scene: engine.write(engine.parse(scene)) });
});
if (entries.length === 0) {
    console.error(`${table}: no scenes found`);
    process.exit(1);
}
writeFileSync(output, JSON.stringify(entries, null, 1) + '\n');
