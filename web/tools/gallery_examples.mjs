// Reads the gallery's page and writes its scenes as the editor's menu of
// examples: [{ name, title, width, height, scene }], in the page's order.
// Each entry is a "## title" heading, an image named gallery/NAME.png, a
// "Made at W × H by:" line and one code block holding the scene.
import { readFileSync, writeFileSync } from 'node:fs';

const [page, output] = process.argv.slice(2);
const text = readFileSync(page, 'utf8');
const entries = [];
for (const section of text.split(/^## /m).slice(1)) {
    const title = section.slice(0, section.indexOf('\n')).trim();
    const name = /\]\((?:gallery|\.\.\/tests\/golden)\/([\w-]+)\.png\)/.exec(section);
    const size = /Made at (\d+) × (\d+) by:/.exec(section);
    const code = /```c\n([\s\S]*?)```/.exec(section);
    if (!name || !size || !code) {
        console.error(`${page}: the section "${title}" lacks its picture, its size or its code block`);
        process.exit(1);
    }
    entries.push({ name: name[1], title, width: Number(size[1]), height: Number(size[2]), scene: code[1] });
}
if (entries.length === 0) {
    console.error(`${page}: no scenes found`);
    process.exit(1);
}
writeFileSync(output, JSON.stringify(entries, null, 1) + '\n');
