// A user works in a folder of 5,000 entries in the real application under Xvfb: only the rows in view
// exist, and scrolling, the keyboard, and the inline create and rename rows work as in a small folder.
// Keys are real X key events sent to the app's window.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { PageActions, pressKeysInWindow } from './support/page-actions.mjs';
import { appBinary, scratchHome, startWithAnswers } from './support/webdriver.mjs';

const skip = existsSync(appBinary) ? false : `no application at ${appBinary}: build it first`;
const entries = 5000;
const name = (index) => `entry-${String(index).padStart(4, '0')}.md`;

describe('a folder of 5,000 entries in the desktop application', { skip }, () => {
  let home;
  let project;
  let app;
  let s;

  before(async () => {
    home = scratchHome();
    project = join(home.env.HOME, 'large');
    mkdirSync(join(project, 'aaa-sub'), { recursive: true });
    for (let index = 0; index < 100; index++) writeFileSync(join(project, 'aaa-sub', name(index)), '');
    for (let index = 0; index < entries; index++) writeFileSync(join(project, name(index)), `${index}\n`);
    app = await startWithAnswers(home, [project]);
    s = new PageActions(app);
    await app.waitFor('document.querySelector("app-welcome") !== null');
    await s.click('app-welcome [data-action="openFolder"]');
    await s.waitFor(() => document.querySelectorAll('app-file-tree [data-path]').length > 0, 'the tree');
  });

  after(async () => {
    await app?.close();
    await home?.remove();
  });

  const scrollTreeTo = (fraction) =>
    s.run((f) => {
      const box = document.querySelector('app-file-tree').parentElement;
      box.scrollTop = f * (box.scrollHeight - box.clientHeight);
    }, fraction);
  /** Whether the element is drawn inside the tree's scrolling box. */
  const inView = (selector) =>
    s.run((sel) => {
      const element = document.querySelector(sel);
      if (!element) return false;
      const box = document.querySelector('app-file-tree').parentElement.getBoundingClientRect();
      const rect = element.getBoundingClientRect();
      return rect.top >= box.top - 1 && rect.bottom <= box.bottom + 1;
    }, selector);
  const focusedPath = () => s.run(() => document.activeElement?.getAttribute('data-path') ?? null);

  it('creates only the rows in view and shows the last entry once scrolled to the end', async () => {
    const count = await s.run(() => document.querySelectorAll('app-file-tree [data-path]').length);
    assert.ok(count > 10 && count < 100, `${count} rows exist`);
    assert.equal(await s.exists(`[data-path="${join(project, name(entries - 1))}"]`), false);
    await scrollTreeTo(1);
    const last = `[data-path="${join(project, name(entries - 1))}"]`;
    const lastInView = () => s.waitFor(
      (sel) => {
        // To the end as it stands now: the tree's height may still settle after the first scroll.
        const scroller = document.querySelector('app-file-tree').parentElement;
        scroller.scrollTop = scroller.scrollHeight;
        const element = document.querySelector(sel);
        if (!element) return false;
        const box = scroller.getBoundingClientRect();
        const rect = element.getBoundingClientRect();
        return rect.top >= box.top - 1 && rect.bottom <= box.bottom + 1;
      },
      'the last row in view',
      last,
    );
    await lastInView();
    await s.click(last, lastInView);
    await s.waitFor(
      (p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p,
      'its tab',
      join(project, name(entries - 1)),
    );
  });

  it('Tab walks the rows past the ones that existed, keeping the focused row in view', async () => {
    await scrollTreeTo(0);
    const sub = `[data-path="${join(project, 'aaa-sub')}"]`;
    await s.click(sub);
    await s.waitFor((sel) => document.querySelector(sel)?.getAttribute('aria-expanded') === 'true', 'the folder open', sub);
    assert.equal(await focusedPath(), join(project, 'aaa-sub'));
    await pressKeysInWindow(app, ...Array(60).fill('Tab'));
    const expected = join(project, 'aaa-sub', name(59));
    await s.waitFor((p) => document.activeElement?.getAttribute('data-path') === p, `focus on ${name(59)}`, expected);
    assert.equal(await inView(`[data-path="${expected}"]`), true);
    await pressKeysInWindow(app, 'shift+Tab', 'shift+Tab');
    await s.waitFor(
      (p) => document.activeElement?.getAttribute('data-path') === p,
      'focus two rows back',
      join(project, 'aaa-sub', name(57)),
    );
    await pressKeysInWindow(app, 'Return');
    await s.waitFor(
      (p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p,
      'Enter opens the focused row',
      join(project, 'aaa-sub', name(57)),
    );
  });

  it('New file in the selected folder brings its create row into view, far from where the tree was scrolled', async () => {
    // aaa-sub is the selected folder; the view goes to the end of the tree.
    await scrollTreeTo(1);
    await s.click('[data-action="newFile"]');
    await s.waitFor(() => document.activeElement?.getAttribute('data-row') === 'create', 'the create field focused');
    assert.equal(await inView('[data-row="create"]'), true);
    await pressKeysInWindow(app, { type: 'fresh-note' });
    await pressKeysInWindow(app, 'Return');
    await s.waitFor(
      (p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p,
      'the new file open',
      join(project, 'aaa-sub', 'fresh-note.md'),
    );
    assert.equal(existsSync(join(project, 'aaa-sub', 'fresh-note.md')), true);
  });

  it('renames an entry far down through its menu', async () => {
    await scrollTreeTo(1);
    const target = join(project, name(entries - 2));
    await s.waitFor((sel) => document.querySelector(sel) !== null, 'the row', `[data-path="${target}"]`);
    await s.contextClick(`app-file-tree [data-path="${target}"]`);
    await s.click('[data-menu="node"] [data-item="rename"]');
    await s.waitFor(() => document.activeElement?.getAttribute('data-row') === 'rename', 'the rename field focused');
    assert.equal(await inView('[data-row="rename"]'), true);
    await pressKeysInWindow(app, { type: 'renamed-far.md' });
    await pressKeysInWindow(app, 'Return');
    await s.waitFor(() => document.querySelector('[data-row="rename"]') === null, 'the rename row to close');
    const renamed = Date.now() + 30000;
    while (!existsSync(join(project, 'renamed-far.md')) && Date.now() < renamed) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal(existsSync(join(project, 'renamed-far.md')), true);
    assert.equal(existsSync(target), false);
  });
});
