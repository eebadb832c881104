// The editor's screenshots for the README, made in headless Chromium: the
// light and the dark theme at 1400 x 1000, a 3840 x 2160 picture zoomed in,
// and a phone's width. Run: node web/bench/screenshots.mjs BUILD/web DOCS
// (web/bench/run builds what it needs).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { addressOf, pagePoint, settled, startEditor } from '../tests/browser/browser.mjs';
import { bigScene, doubled } from './scenes.mjs';

const [buildDir, docs] = process.argv.slice(2);
const examples = JSON.parse(readFileSync(join(buildDir, 'examples.json'), 'utf8'));
const second = examples.find((e) => e.name === 'second_example');

const editor = await startEditor(buildDir);
try {
    const page = editor.context.pages()[0] ?? await editor.context.newPage();
    const shoot = async (name, text, width, height, { scheme = 'light', viewport = { width: 1400, height: 1000 }, then } = {}) => {
        await page.setViewportSize(viewport);
        await page.emulateMedia({ colorScheme: scheme });
        await page.goto('about:blank');
        await page.goto(addressOf(editor.origin, text, width, height));
        await settled(page);
        await then?.();
        await settled(page);
        await page.screenshot({ path: join(docs, name) });
    };
    const chooseLast = async () => {
        await page.locator('#sources li').last().locator('.choose').click();
        const at = await pagePoint(page, 200, 120);
        await page.mouse.move(at.x, at.y);
    };
    await shoot('editor.png', second.scene, 640, 480, { then: chooseLast });
    await shoot('editor_dark.png', second.scene, 640, 480, { scheme: 'dark', then: chooseLast });
    await shoot('editor_4k_zoomed.png', doubled(bigScene), 3840, 2160, {
        then: async () => {
            await page.locator('#sources li').last().locator('.choose').click();
            // About one picture pixel per screen pixel, about the last source.
            const at = await pagePoint(page, 3320, 1600);
            await page.mouse.move(at.x, at.y);
            await page.keyboard.down('Control');
            for (let i = 0; i < 2; ++i) {
                await page.mouse.wheel(0, -200);
            }
            await page.keyboard.up('Control');
            const near = await pagePoint(page, 3200, 1500);
            await page.mouse.move(near.x, near.y);
        },
    });
    await shoot('editor_phone.png', second.scene, 640, 480, { viewport: { width: 390, height: 844 } });
} finally {
    await editor.close();
}
