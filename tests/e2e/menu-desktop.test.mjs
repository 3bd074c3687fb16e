// The native menu bar of the real application under Xvfb: its accelerators pressed as real X key
// events (xdotool), its labels and enabled states read and its items chosen through the accessibility
// tree (AT-SPI), and files handed over at launch.
import assert from 'node:assert/strict';
import { execFile, execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { PageActions, appWindow, pressKeysInWindow, pressKeysUntil } from './support/page-actions.mjs';
import { AppSession, appBinary, repoRoot, scratchHome, startWithAnswers, stateTimeoutMs } from './support/webdriver.mjs';

const skip = existsSync(appBinary) ? false : `no application at ${appBinary}: build it first`;
const probe = join(dirname(fileURLToPath(import.meta.url)), 'support', 'atspi-menu.py');
const run = promisify(execFile);

const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

/** A session bus of the test's own, so the app's accessibility tree can be read. */
async function privateBus() {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const address = await new Promise((resolve) => daemon.stdout.once('data', (d) => resolve(d.toString().trim())));
  return { address, stop: () => daemon.kill() };
}

/** Starts the app with `args` and the accessibility bridge on. */
async function launch(home, bus, args = []) {
  const env = { DBUS_SESSION_BUS_ADDRESS: bus.address, NO_AT_BRIDGE: '0', GTK_A11Y: 'atk' };
  const app = await AppSession.start(home, { args, env });
  return { app, page: new PageActions(app) };
}

async function menuTree(bus) {
  const { stdout } = await run('/usr/bin/python3', [probe], { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address } });
  return JSON.parse(stdout);
}

async function choose(bus, ...labels) {
  await run('/usr/bin/python3', [probe, 'click', ...labels], { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address } });
}

const submenu = (tree, name) => tree.find((entry) => entry.name === name)?.items ?? [];
const enabledOf = (items, name) => items.find((entry) => entry.name === name)?.enabled;
const labels = (items) => items.map((entry) => (entry.separator ? '|' : entry.name));

/** Real key presses to the focused window. */
const press = (keys) => execFileSync('xdotool', ['key', '--clearmodifiers', keys]);
const type = (text) => execFileSync('xdotool', ['type', '--delay', '30', text]);

async function settledMenu(bus, test, what) {
  const deadline = Date.now() + stateTimeoutMs;
  for (;;) {
    // The bar is built again when the recent lists change: a read that meets an item going fails, and is
    // made again.
    const tree = await menuTree(bus).catch((error) => ({ error: error.message }));
    if (Array.isArray(tree) && test(tree)) return tree;
    if (Date.now() > deadline) assert.fail(`${what}: ${JSON.stringify(tree)}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

const activeTab = (page, path) =>
  page.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, path, path);

describe('files handed over at launch and the menu that follows the workspace', { skip }, () => {
  let home;
  let bus;
  before(async () => {
    home = scratchHome();
    bus = await privateBus();
  });
  after(async () => {
    bus?.stop();
    await home?.remove();
  });

  it('opens the first of two files as a single file; the other is gone and the queue is empty', async () => {
    const a = join(home.env.HOME, 'a_note.md');
    const b = join(home.env.HOME, 'b.md');
    writeFileSync(a, '# A\n');
    writeFileSync(b, '# B\n');
    const { app, page } = await launch(home, bus, [a, b]);
    try {
      await activeTab(page, a);
      assert.deepEqual((await app.invoke('take_pending_open_paths')).ok, []);
      assert.deepEqual(await page.attributes('app-tab-bar [role="tab"]', 'data-path'), [a]);
      const tree = await settledMenu(bus, (t) => enabledOf(submenu(t, 'File'), 'Save') === true, 'Save enabled');
      assert.deepEqual(labels(tree), ['Ruvo', 'File', 'Edit', 'Window']);
      // Left out on Linux: Hide, Hide Others, Show All, Bring All to Front, and the separators they doubled.
      assert.deepEqual(labels(submenu(tree, 'Ruvo')), ['About Ruvo', 'Third-Party Licenses', '|', 'Check for Updates…', '|', 'Quit Ruvo']);
      assert.deepEqual(labels(submenu(tree, 'Window')), ['Minimize', 'Full Screen']);
      // The underscore of the file name stays visible: labels carry no mnemonics.
      assert.deepEqual(labels(submenu(submenu(tree, 'File'), 'Open Recent')), ['a_note.md']);
      const file = submenu(tree, 'File');
      assert.deepEqual([enabledOf(file, 'Close File'), enabledOf(file, 'Close Folder')], [true, false]);
      assert.equal(enabledOf(submenu(tree, 'Edit'), 'Search in Files'), false);
    } finally {
      await app.close();
    }
  });

  it('with only an image open, disables the save items and keeps Close File', async () => {
    const picture = join(home.env.HOME, 'pic.png');
    writeFileSync(picture, png);
    const { app, page } = await launch(home, bus, [picture]);
    try {
      await activeTab(page, picture);
      const tree = await settledMenu(bus, (t) => enabledOf(submenu(t, 'File'), 'Save') === false && enabledOf(submenu(t, 'File'), 'Close File') === true, 'image state');
      const file = submenu(tree, 'File');
      assert.deepEqual(['Save', 'Save As…', 'Save All', 'Close File', 'Close Folder'].map((n) => enabledOf(file, n)), [false, false, false, true, false]);
      // The recent files were rebuilt in the new order: the image first.
      assert.deepEqual(labels(submenu(file, 'Open Recent')), ['pic.png', 'a_note.md']);
    } finally {
      await app.close();
    }
  });
});

describe('keyboard commands and editing items in the code editor', { skip }, () => {
  let home;
  let bus;
  let app;
  let page;
  let doc;
  before(async () => {
    home = scratchHome();
    bus = await privateBus();
    doc = join(home.env.HOME, 'doc.md');
    writeFileSync(doc, 'hello\n');
    ({ app, page } = await launch(home, bus, [doc]));
    await activeTab(page, doc);
    await page.click('.monaco-editor .view-lines');
    await page.waitFor(() => document.activeElement?.closest('.monaco-editor') !== null, 'focus in the code editor');
  });
  after(async () => {
    await app?.close();
    bus?.stop();
    await home?.remove();
  });

  it('saves with Ctrl+S while the code editor has focus', async () => {
    press('ctrl+End');
    type('X');
    await page.waitFor(() => document.querySelector('.monaco-editor .view-lines').innerText.includes('X'), 'the typed text');
    await pressKeysUntil(app, 'ctrl+s', () => readFileSync(doc, 'utf8').includes('X'), 'saved');
    assert.equal(readFileSync(doc, 'utf8'), 'hello\nX');
  });

  it('runs the editor\'s own undo and select-all from the Edit menu', async () => {
    type('Y');
    await page.waitFor(() => document.querySelector('.monaco-editor .view-lines').innerText.includes('XY'), 'the typed text');
    await choose(bus, 'Edit', 'Undo');
    await page.waitFor(() => !document.querySelector('.monaco-editor .view-lines').innerText.includes('Y'), 'the undone text');
    await choose(bus, 'Edit', 'Select All');
    await page.waitFor(() => document.querySelector('.monaco-editor .selected-text') !== null, 'a selection');
    assert.equal(readFileSync(doc, 'utf8'), 'hello\nX');
  });

  it('asks about unsaved changes before Ctrl+Q quits', async () => {
    await page.click('.monaco-editor .view-lines');
    press('ctrl+End');
    type('Z');
    await page.waitFor(() => document.querySelector('.monaco-editor .view-lines').innerText.includes('Z'), 'the typed text');
    press('ctrl+q');
    await page.find('app-unsaved-dialog [data-choice="cancel"]');
    await page.click('app-unsaved-dialog [data-choice="cancel"]');
    assert.equal((await app.invoke('plugin:window|is_visible')).ok, true);
  });

  it('closes the active tab with Ctrl+W, not the window', async () => {
    await page.click('.monaco-editor .view-lines');
    await pressKeysUntil(app, 'ctrl+s', () => readFileSync(doc, 'utf8').includes('Z'), 'saved');
    press('ctrl+w');
    await page.waitFor(() => document.querySelector('app-tab-bar [role="tab"]') === null, 'no tab left');
    assert.equal((await app.invoke('plugin:window|is_visible')).ok, true);
  });
});

// Each open changes a recent list, and the menu bar is built again while the user goes on: a key pressed
// at once must reach its command at the first press.
describe('keys pressed at once after an open, while the menu is built again', { skip }, () => {
  let home;
  let app;
  let page;
  /** Starts the app with `answer` for its open dialog, its window holding the keyboard focus. */
  const start = async (answer) => {
    home = scratchHome();
    const target = answer(home.env.HOME);
    app = await startWithAnswers(home, [target]);
    page = new PageActions(app);
    await page.find('app-welcome');
    await pressKeysInWindow(app);
    await page.waitFor(() => document.hasFocus(), 'the window focused');
    return target;
  };
  const stop = async () => {
    await app?.close();
    await home?.remove();
    app = null;
  };

  it('saves with Ctrl+S pressed right after typing into a file just opened', async () => {
    try {
      const doc = await start((folder) => {
        writeFileSync(join(folder, 'fresh.md'), 'hello\n');
        return join(folder, 'fresh.md');
      });
      await page.click('app-welcome [data-action="openFile"]');
      await activeTab(page, doc);
      await page.click('.monaco-editor .view-lines');
      await page.waitFor(() => document.activeElement?.closest('.monaco-editor') !== null, 'focus in the code editor');
      await pressKeysInWindow(app, 'ctrl+End', { type: 'abc' });
      await page.waitFor(() => document.querySelector('.monaco-editor .view-lines')?.textContent?.endsWith('abc'), 'the typed text');
      await pressKeysInWindow(app, 'ctrl+s');
      await page
        .waitFor(() => document.querySelector('[data-status="save"]')?.textContent?.includes('Saved'), 'the saved state')
        .catch((error) => assert.fail(`${error.message}; the file holds ${JSON.stringify(readFileSync(doc, 'utf8'))}`));
      assert.equal(readFileSync(doc, 'utf8'), 'hello\nabc');
    } finally {
      await stop();
    }
  });

  // `file`: a file of the folder opened from the tree before the key.
  const searchStories = [
    { name: 'opens the search panel with Ctrl+Shift+F pressed right after a folder opened', file: false },
    { name: 'opens the search panel with Ctrl+Shift+F pressed right after a folder and a file opened', file: true },
  ];
  for (const story of searchStories) {
    it(story.name, async () => {
      try {
        const project = await start((folder) => {
          mkdirSync(join(folder, 'proj'));
          writeFileSync(join(folder, 'proj', 'a.md'), 'a text\n');
          return join(folder, 'proj');
        });
        const file = join(project, 'a.md');
        await page.click('app-welcome [data-action="openFolder"]');
        if (story.file) {
          await page.click(`app-file-tree [data-path="${file}"]`);
          await activeTab(page, file);
        } else {
          await page.find(`app-file-tree [data-path="${file}"]`);
        }
        await pressKeysInWindow(app, 'ctrl+shift+f');
        await page
          .waitFor(() => document.querySelector('app-project-search') !== null, 'the search panel at the first press')
          .catch(async (error) => {
            const tabs = await page.attributes('app-tab-bar [role="tab"]', 'data-path');
            assert.fail(`${error.message}; tabs: ${tabs.join(', ')}`);
          });
      } finally {
        await stop();
      }
    });
  }
});

describe('the licence notices from the application menu', { skip }, () => {
  it('shows the generated notices in the licences dialog', async () => {
    const home = scratchHome();
    const bus = await privateBus();
    const { app, page } = await launch(home, bus);
    try {
      await page.waitFor(() => document.querySelector('app-welcome') !== null, 'the welcome page');
      await settledMenu(bus, (tree) => enabledOf(submenu(tree, 'Ruvo'), 'Third-Party Licenses') === true, 'the menu');
      await choose(bus, 'Ruvo', 'Third-Party Licenses');
      await page.waitFor(
        () => document.querySelector('app-licenses-dialog [data-part="licensesText"]')?.textContent?.includes('Package: @angular/core'),
        'the notices in the dialog',
      );
      const text = await page.text('app-licenses-dialog [data-part="licensesText"]');
      assert.match(text, /License: MIT/);
      assert.match(text, /libwebkit2gtk-4\.1-0/);
    } finally {
      await app.close();
      bus.stop();
      await home.remove();
    }
  });
});

describe('a second launch hands its file to the running instance', { skip }, () => {
  it('opens the file in the first instance, which puts it first in the recent files', async () => {
    const home = scratchHome();
    const bus = await privateBus();
    // Without --automation the application is unique on its session bus.
    const env = { ...process.env, ...home.env, DBUS_SESSION_BUS_ADDRESS: bus.address, NO_AT_BRIDGE: '0', GTK_A11Y: 'atk' };
    const first = spawn(appBinary, [], { env, stdio: 'ignore' });
    try {
      await settledMenu(bus, (t) => labels(t).includes('File'), 'the first instance is up');
      const note = join(home.env.HOME, 'forwarded.md');
      writeFileSync(note, '# Forwarded\n');
      await run(appBinary, [note], { env, cwd: home.env.HOME, timeout: 20000 });
      const settingsFile = home.dataFile('settings.json');
      const deadline = Date.now() + stateTimeoutMs;
      let recent = [];
      while (Date.now() < deadline) {
        try {
          recent = JSON.parse(readFileSync(settingsFile, 'utf8'))['ruvo-settings']?.recentFiles ?? [];
        } catch {
          recent = [];
        }
        if (recent[0] === note) break;
        await new Promise((r) => setTimeout(r, 200));
      }
      assert.equal(recent[0], note);
      assert.equal(first.exitCode, null);
    } finally {
      first.kill('SIGTERM');
      await new Promise((r) => (first.exitCode === null ? first.once('exit', r) : r()));
      bus.stop();
      await home.remove();
    }
  });
});

// The window as the desktop sees it.
describe('the window and its desktop entry', { skip }, () => {
  let home;
  let app;
  before(async () => {
    home = scratchHome();
    app = await AppSession.start(home);
    await new PageActions(app).waitFor(() => document.querySelector('app-welcome') !== null, 'the welcome page');
  });
  after(async () => {
    await app?.close();
    await home?.remove();
  });

  it('gives its window the class the desktop entry names, so a dock matches the two', async () => {
    const entry = readFileSync(join(repoRoot, 'data', 'local.ruvo.app.desktop.in'), 'utf8');
    const wanted = entry.match(/^StartupWMClass=(.*)$/m)[1];
    const property = execFileSync('xprop', ['-id', await appWindow(app), 'WM_CLASS']).toString();
    const [, instance, windowClass] = property.match(/= "(.*)", "(.*)"/);
    assert.equal(windowClass, wanted, property);
    assert.equal(instance, 'ruvo');
  });
});
