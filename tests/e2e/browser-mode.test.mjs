// A user opens the built interface in an ordinary browser: no desktop bridge, settings in local storage.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { chromiumLaunchOptions } from '../../scripts/chromium.mjs';
import { serve } from './static-server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'dist', 'ruvo', 'browser');

describe('browser mode', () => {
  let server;
  let browser;
  const requests = [];

  before(async () => {
    assert.ok(existsSync(join(root, 'index.html')), 'build the interface first: npm run build');
    server = await serve(root, { requests });
    browser = await chromium.launch(chromiumLaunchOptions);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  async function openWithSettings(settings, address = '') {
    const context = await browser.newContext({ colorScheme: 'light' });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(server.base);
    await page.evaluate((value) => {
      if (value === null) localStorage.removeItem('ruvo-settings');
      else localStorage.setItem('ruvo-settings', JSON.stringify(value));
    }, settings);
    requests.length = 0;
    await page.goto(server.base + address);
    await page.waitForFunction(() => !document.getElementById('ruvo-splash') && location.hash === '#/welcome');
    return { page, context, errors };
  }

  it('boots past the splash into the welcome page with the saved language and theme', async () => {
    const { page, context, errors } = await openWithSettings({ theme: 'dark', language: 'ja' });
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'ruvo-dark');
    await page.getByText('Markdown エディタ').waitFor();
    const canvas = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(canvas, 'rgb(11, 20, 34)');
    assert.deepEqual(errors, []);
    if (process.env.RUVO_E2E_SCREENSHOTS) await page.screenshot({ path: join(process.env.RUVO_E2E_SCREENSHOTS, 'welcome-ja-dark.png') });
    await context.close();
  });

  it('sends no backend command while starting', async () => {
    const { context } = await openWithSettings(null);
    const backend = requests.filter((request) => request.path.includes('__ipc') || request.method !== 'GET');
    assert.deepEqual(backend, []);
    assert.ok(requests.some((request) => request.path === '/i18n/en.json'));
    await context.close();
  });

  it('lands on the welcome page from an address that needs a workspace', async () => {
    const { page, context } = await openWithSettings(null, '#/editor');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'ruvo-light');
    assert.equal(await page.evaluate(() => location.hash), '#/welcome');
    await context.close();
  });
});
