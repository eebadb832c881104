// The browser's software canvas on the engine's radial scene: headless
// Chromium without a GPU draws the sources that `scale_report radial-list`
// prints (x y radius red green blue, one a line, on standard input) as
// radial gradients from the colour at the centre to nothing at the radius,
// added together ('lighter') over a black 3840 x 2160 canvas, and reads one
// pixel back so that the drawing is finished. Prints the median time in ms
// of alternating rounds.
// Usage: scale_report radial-list SEED | node bench/canvas.mjs
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// playwright-core as the web folder's lockfile installs it.
const { chromium } = createRequire(new URL('../web/package.json', import.meta.url))('playwright-core');

const sources = readFileSync(0, 'utf8').trim().split('\n').map((line) => line.split(' ').map(Number));
const profile = mkdtempSync(join(tmpdir(), 'gradient-canvas-'));
const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
});
try {
    const page = context.pages()[0] ?? await context.newPage();
    const ms = await page.evaluate((sources) => {
        const canvas = document.createElement('canvas');
        canvas.width = 3840;
        canvas.height = 2160;
        const g = canvas.getContext('2d', { willReadFrequently: true });
        const draw = () => {
            g.globalCompositeOperation = 'source-over';
            g.fillStyle = '#000';
            g.fillRect(0, 0, canvas.width, canvas.height);
            g.globalCompositeOperation = 'lighter';
            for (const [x, y, radius, red, green, blue] of sources) {
                const gradient = g.createRadialGradient(x, y, 0, x, y, radius);
                gradient.addColorStop(0, `rgb(${red}, ${green}, ${blue})`);
                gradient.addColorStop(1, 'rgb(0, 0, 0)');
                g.fillStyle = gradient;
                g.fillRect(0, 0, canvas.width, canvas.height);
            }
            g.getImageData(0, 0, 1, 1);
        };
        draw();
        const times = [];
        for (let round = 0; round < 5; ++round) {
            const start = performance.now();
            draw();
            times.push(performance.now() - start);
        }
        times.sort((a, b) => a - b);
        return times[2];
    }, sources);
    console.log(ms.toFixed(3));
} finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
}
