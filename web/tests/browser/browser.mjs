// The editor served on 127.0.0.1 and opened in Debian's Chromium, headless,
// with a fresh profile; every request and console message is recorded so
// that the tests can check that nothing left the machine and nothing failed.
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { serve } from '../../server/serve.mjs';

const EDITOR_DIR = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'editor');
export const WAIT_MS = 20000;

const CHROMIUM = '/usr/bin/chromium';

// cpus: the processors the browser is held to (taskset's list, as '0,1'),
// or null for all.
export async function startEditor(buildDir, { viewport = { width: 1400, height: 1000 }, cpus = null } = {}) {
    const server = await serve({ editorDir: EDITOR_DIR, buildDir, port: 0 });
    const origin = `http://127.0.0.1:${server.address().port}`;
    const profile = mkdtempSync(join(tmpdir(), 'gradient-chromium-'));
    const downloads = mkdtempSync(join(tmpdir(), 'gradient-downloads-'));
    // Every process and thread of a browser started by taskset stays on its processors.
    let executablePath = CHROMIUM;
    if (cpus !== null) {
        executablePath = join(profile, 'held-chromium');
        writeFileSync(executablePath, `#!/bin/sh\nexec taskset -c ${cpus} ${CHROMIUM} "$@"\n`);
        chmodSync(executablePath, 0o755);
    }
    let context;
    try {
        context = await chromium.launchPersistentContext(join(profile, 'profile'), {
            executablePath,
            headless: true,
            viewport,
            acceptDownloads: true,
            downloadsPath: downloads,
            timeout: WAIT_MS,
            args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
                   '--disable-component-update', '--disable-sync', '--no-first-run'],
        });
    } catch (error) {
        server.close();
        rmSync(profile, { recursive: true, force: true });
        throw error;
    }
    const record = { requests: [], problems: [] };
    const watch = (page) => {
        page.on('request', (request) => record.requests.push(request.url()));
        page.on('console', (message) => {
            if (message.type() === 'error' || message.type() === 'warning') {
                record.problems.push(`console ${message.type()}: ${message.text()}`);
            }
        });
        page.on('pageerror', (error) => record.problems.push(`page error: ${error.message}`));
    };
    context.on('page', watch);
    context.pages().forEach(watch);
    // Workers' requests and errors, too.
    context.on('request', (request) => record.requests.push(request.url()));
    return {
        origin,
        context,
        record,
        async close() {
            await context.close();
            await new Promise((resolve) => {
                server.closeAllConnections();
                server.close(resolve);
            });
            rmSync(profile, { recursive: true, force: true });
            rmSync(downloads, { recursive: true, force: true });
        },
    };
}

// Waits until the page has drawn the picture of its scene and nothing is
// left to render.
export async function settled(page) {
    await page.waitForFunction(() => document.body.dataset.idle === 'true' && document.documentElement.dataset.firstPicture,
                               null, { timeout: WAIT_MS });
}

// The canvas's RGBA bytes.
export async function canvasPicture(page) {
    const { width, height, base64 } = await page.evaluate(() => {
        const canvas = document.getElementById('picture');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let binary = '';
        for (let i = 0; i < data.length; i += 0x8000) {
            binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        }
        return { width: canvas.width, height: canvas.height, base64: btoa(binary) };
    });
    return { width, height, data: new Uint8ClampedArray(Buffer.from(base64, 'base64')) };
}

// The page's address for a scene at a size, as the editor writes it.
export function addressOf(origin, text, width, height) {
    return `${origin}/#${new URLSearchParams({ size: `${width}x${height}`, scene: text })}`;
}

// Where picture pixel (x, y) is on the page.
export async function pagePoint(page, x, y) {
    const box = await page.locator('#picture').boundingBox();
    const size = await page.evaluate(() => [document.getElementById('picture').width, document.getElementById('picture').height]);
    return { x: box.x + ((x + 0.5) * box.width) / size[0], y: box.y + ((y + 0.5) * box.height) / size[1] };
}
