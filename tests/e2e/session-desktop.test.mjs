// A user closes the real application under Xvfb and starts it again: the folder, the tabs, the active
// tab and the cursor come back; a file deleted meanwhile stays away without an error.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import en from '../../ui/public/i18n/en.json' with { type: 'json' };
import { PageActions, closeWindowByManager, pressKeysInWindow } from './support/page-actions.mjs';
import { appBinary, scratchHome, startWithAnswers } from './support/webdriver.mjs';

const skip = existsSync(appBinary) ? false : `no application at ${appBinary}: build it first`;

function makeProject(home) {
  const root = join(home.env.HOME, 'proj');
  mkdirSync(root, { recursive: true });
  writeFileSync(join(root, 'a.md'), 'alpha one\nalpha two\n');
  writeFileSync(join(root, 'b.md'), 'bravo one\nbravo two\nbravo three\n');
  writeFileSync(join(root, 'c.md'), 'charlie\n');
  return root;
}

/** The JSON text with the keys of every object in ascending order and a two-space indent. */
function sortedJson(value) {
  const sorted = (v) =>
    Array.isArray(v)
      ? v.map(sorted)
      : v !== null && typeof v === 'object'
        ? Object.fromEntries(Object.keys(v).sort().map((key) => [key, sorted(v[key])]))
        : v;
  return JSON.stringify(sorted(value), null, 2);
}

async function start(home, answers = []) {
  const app = await startWithAnswers(home, answers);
  return { app, page: new PageActions(app) };
}

const tabPaths = (s) => s.run(() => [...document.querySelectorAll('app-tab-bar [role="tab"][data-path]')].map((tab) => tab.getAttribute('data-path')));
const activeTab = (s) => s.run(() => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') ?? null);
const cursorText = (line, column) => en.status.cursor.replace('{{line}}', line).replace('{{column}}', column);

async function waitForTabs(s, paths) {
  await s.waitFor((expected) => {
    const shown = [...document.querySelectorAll('app-tab-bar [role="tab"][data-path]')].map((tab) => tab.getAttribute('data-path'));
    return JSON.stringify(shown) === JSON.stringify(expected);
  }, `the tabs ${paths.join(', ')}`, paths);
}

/** Waits until the code editor shows the text (it draws spaces as no-break spaces). */
async function editorShows(s, text) {
  await s.waitFor(
    (t) => document.querySelector('.monaco-editor .view-lines')?.textContent?.replace(/\u00a0/g, ' ').includes(t),
    `"${text}" in the editor`,
    text,
  );
}

async function activate(s, path) {
  await s.click(`app-tab-bar [data-path="${path}"]`);
  await s.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, `${path} active`, path);
}

/** Closes the window with the window manager and waits for the app to end. */
async function closeWindow(app) {
  await closeWindowByManager(app);
  assert.equal(await app.exitStatus(), 0);
  await app.close();
}

describe('the session in the desktop application', { skip }, () => {
  let home;
  let project;
  let app;
  let s;

  before(() => {
    home = scratchHome();
    project = makeProject(home);
  });

  after(async () => {
    await app?.close();
    await home?.remove();
  });

  it('comes back after the window was closed: the folder, the tabs, the active tab and the cursor', async () => {
    ({ app, page: s } = await start(home, [project]));
    await s.click('app-welcome [data-action="openFolder"]');
    await s.find('app-file-tree [data-path]');
    const [a, b, c] = ['a.md', 'b.md', 'c.md'].map((name) => join(project, name));
    for (const path of [a, b, c]) {
      await s.click(`app-file-tree [data-path="${path}"]`);
      await s.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, path, path);
    }
    await activate(s, b);
    await editorShows(s, 'bravo three');
    await s.click('.monaco-editor .view-lines');
    await pressKeysInWindow(app, 'ctrl+Home', 'Down', 'Down', 'End');
    await s.waitFor((t) => document.querySelector('[data-status="cursor"]')?.textContent?.trim() === t, 'the cursor at the end of line 3', cursorText(3, 12));
    await closeWindow(app);

    const cursor = (line, column) => ({ column, line });
    assert.equal(
      readFileSync(home.dataFile('session.json'), 'utf8'),
      sortedJson({
        'ruvo-session': {
          activeIndex: 1,
          rootPath: project,
          tabs: [
            { cursor: cursor(1, 1), path: a },
            { cursor: cursor(3, 12), path: b },
            { cursor: cursor(1, 1), path: c },
          ],
        },
      }),
    );

    ({ app, page: s } = await start(home));
    await waitForTabs(s, [a, b, c]);
    assert.equal(await activeTab(s), b);
    assert.equal(await s.text('[data-part="folderName"]'), 'proj');
    await s.waitFor(
      () => {
        const position = window.monaco?.editor.getEditors()[0]?.getPosition();
        return position?.lineNumber === 3 && position?.column === 12;
      },
      'the editor cursor at line 3, column 12',
    );
    assert.equal(await s.text('[data-status="cursor"]'), cursorText(3, 12));
    assert.equal(await s.exists('[data-part="errorToast"]'), false);
  });

  it('comes back without a file deleted outside the app, and shows no error', async () => {
    const [a, b, c] = ['a.md', 'b.md', 'c.md'].map((name) => join(project, name));
    await closeWindow(app);
    rmSync(b);
    ({ app, page: s } = await start(home));
    await waitForTabs(s, [a, c]);
    assert.equal(await activeTab(s), c);
    await editorShows(s, 'charlie');
    assert.equal(await s.exists('[data-part="errorToast"]'), false);
    assert.deepEqual(await tabPaths(s), [a, c]);
  });
});
