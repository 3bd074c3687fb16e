// A user without the desktop application: the welcome page, a new untitled document beside its preview,
// and the desktop-only actions switched off.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { chromiumLaunchOptions } from '../../scripts/chromium.mjs';
import { serve } from './static-server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'dist', 'ruvo', 'browser');
const shots = process.env.RUVO_E2E_SCREENSHOTS;

describe('workspace in browser mode', () => {
  let server;
  let browser;

  before(async () => {
    assert.ok(existsSync(join(root, 'index.html')), 'build the interface first: npm run build');
    server = await serve(root);
    browser = await chromium.launch(chromiumLaunchOptions);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  async function welcome() {
    const context = await browser.newContext({ colorScheme: 'light', viewport: { width: 1100, height: 720 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(server.base);
    await page.evaluate(() =>
      localStorage.setItem('ruvo-settings', JSON.stringify({ recentFiles: ['/home/ann/notes/a.md'], viewMode: 'split' })),
    );
    await page.goto(server.base);
    await page.waitForFunction(() => location.hash === '#/welcome');
    return { page, context, errors };
  }

  it('shows the welcome page with the start actions, the notice and the desktop actions disabled', async () => {
    const { page, context, errors } = await welcome();
    await page.getByRole('heading', { name: 'Ruvo' }).waitFor();
    const enabled = {};
    for (const action of ['newFile', 'openFile', 'openFolder']) {
      enabled[action] = await page.locator(`app-welcome [data-action="${action}"]`).isEnabled();
    }
    assert.deepEqual(enabled, { newFile: true, openFile: false, openFolder: false });
    assert.equal(await page.locator('[data-recent="/home/ann/notes/a.md"]').isEnabled(), false);
    assert.match(await page.locator('[data-recent="/home/ann/notes/a.md"]').innerText(), /a\.md\s+~\/notes/);
    assert.match(await page.locator('[data-part="browserNotice"]').innerText(), /^File access is disabled in the browser\. Launch with make run\.$/);
    assert.equal(await page.getByText('No history yet').count(), 1);
    if (shots) await page.screenshot({ path: join(shots, 'browser-welcome.png') });
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('starts an untitled document whose preview follows the text, and asks before dropping it', async () => {
    const { page, context, errors } = await welcome();
    await page.locator('app-welcome [data-action="newFile"]').click();
    await page.waitForFunction(() => location.hash === '#/editor');
    assert.equal(await page.locator('[role="tab"][data-untitled]').innerText(), 'Untitled');
    const editor = page.locator('.monaco-editor textarea').first();
    await editor.waitFor({ state: 'attached' });
    await page.locator('.monaco-editor').first().click();
    await page.keyboard.type('# Hello browser\n\nSome *text*.');
    await page.locator('app-markdown-preview h1', { hasText: 'Hello browser' }).waitFor();
    assert.equal(await page.locator('app-markdown-preview em').innerText(), 'text');
    assert.equal(await page.locator('[data-status="save"]').innerText(), 'Unsaved');
    assert.equal(await page.locator('[data-status="type"]').innerText(), 'Markdown');
    assert.equal(await page.locator('[data-action="toggleSidebar"]').count(), 0);
    if (shots) await page.screenshot({ path: join(shots, 'browser-untitled.png') });

    // Closing the changed document asks first; Discard leaves the untitled document behind.
    await page.locator('[data-untitled] button').click();
    await page.getByRole('dialog').waitFor();
    assert.match(await page.getByRole('dialog').innerText(), /"Untitled" has unsaved changes/);
    await page.keyboard.press('Escape');
    assert.equal(await page.getByRole('dialog').count(), 1);
    await page.getByRole('button', { name: 'Discard' }).click();
    await page.waitForFunction(() => location.hash === '#/welcome');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('never makes the page wider than the window, whose toolbar tooltips end inside it', async () => {
    const { page, context, errors } = await welcome();
    await page.setViewportSize({ width: 1280, height: 720 });
    const widths = () => page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
    assert.deepEqual(await widths(), [1280, 1280]);
    await page.locator('app-welcome [data-action="newFile"]').click();
    await page.waitForFunction(() => location.hash === '#/editor');
    await page.locator('app-header [data-action="settings"]').hover();
    assert.deepEqual(await widths(), [1280, 1280]);
    await page.mouse.wheel(200, 0);
    assert.equal(await page.evaluate(() => window.scrollX), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('runs Save As from its browser key, whose picker answers nothing, so the document stays unsaved', async () => {
    const { page, context, errors } = await welcome();
    await page.keyboard.press('Control+n');
    await page.waitForFunction(() => location.hash === '#/editor');
    await page.locator('.monaco-editor').first().click();
    await page.keyboard.type('draft');
    await page.keyboard.press('Control+Shift+s');
    await page.waitForTimeout(200);
    assert.equal(await page.locator('[data-status="save"]').innerText(), 'Unsaved');
    assert.equal(await page.locator('[data-part="errorToast"]').count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
