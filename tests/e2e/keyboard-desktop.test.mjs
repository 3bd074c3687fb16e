// A user who works with the keyboard in the real application under Xvfb: every key press is a real X key
// event through GTK's key handling and input method (xdotool), into tabs, the code editor, the tree's
// inline rows and the prompts; and the page never grows wider than the window.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { PageActions, closeWindowByManager, pressKeysInWindow } from './support/page-actions.mjs';
import { appBinary, scratchHome, startWithAnswers } from './support/webdriver.mjs';

const skip = existsSync(appBinary) ? false : `no application at ${appBinary}: build it first`;

const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

function makeProject(home) {
  const root = join(home, 'proj');
  mkdirSync(join(root, 'd', 'e'), { recursive: true });
  for (const name of ['a', 'b', 'c']) writeFileSync(join(root, `${name}.md`), `${name} text\n`);
  writeFileSync(join(root, 'd', 'e', 'f.md'), 'f text\n');
  writeFileSync(join(root, 'pic.png'), png);
  return root;
}

describe('the keyboard in the desktop application', { skip }, () => {
  let home;
  let project;
  let app;
  let s;
  const path = (...names) => join(project, ...names);

  before(async () => {
    home = scratchHome();
    project = makeProject(home.env.HOME);
    app = await startWithAnswers(home, [project]);
    s = new PageActions(app);
    await s.click('app-welcome [data-action="openFolder"]');
    await s.find('app-file-tree [data-path]');
  });

  after(async () => {
    await app?.close();
    await home?.remove();
  });

  const keys = (...names) => pressKeysInWindow(app, ...names);
  const tabPaths = () =>
    s.run(() => [...document.querySelectorAll('app-tab-bar [role="tab"][data-path]')].map((tab) => tab.getAttribute('data-path')));
  const activeTab = () => s.run(() => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') ?? null);
  const waitForActive = (wanted) =>
    s.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, `${wanted} active`, wanted);
  const waitForTabs = async (wanted) => {
    await s.waitFor(
      (w) => JSON.stringify([...document.querySelectorAll('app-tab-bar [role="tab"][data-path]')].map((t) => t.getAttribute('data-path'))) === w,
      `the tabs ${wanted.join(', ')}`,
      JSON.stringify(wanted),
    ).catch(async (error) => {
      throw new Error(`${error.message}; tabs: ${(await tabPaths()).join(', ')}; active: ${await activeTab()}`);
    });
  };
  const openRow = async (file) => {
    await s.click(`app-file-tree [data-path="${file}"]`);
    await waitForActive(file);
  };
  const focusCloseButton = (file) => s.run((p) => document.querySelector(`app-tab-bar [data-path="${p}"] button`).focus(), file);
  const focused = () =>
    s.run(() => {
      const element = document.activeElement;
      if (element?.closest('.monaco-editor')) return 'editor';
      return element?.getAttribute('data-choice') ?? element?.getAttribute('data-row') ?? element?.tagName;
    });
  const editorText = () => s.run(() => document.querySelector('.monaco-editor .view-lines')?.textContent?.replace(/\u00a0/g, ' '));

  it('presses Enter and Space on a close button to close that tab alone, an image tab too', async () => {
    for (const name of ['a.md', 'b.md', 'c.md']) await openRow(path(name));
    await focusCloseButton(path('a.md'));
    await keys('Return');
    await waitForTabs([path('b.md'), path('c.md')]);
    assert.equal(await activeTab(), path('c.md'));

    await focusCloseButton(path('b.md'));
    await keys('space');
    await waitForTabs([path('c.md')]);
    assert.equal(await activeTab(), path('c.md'));

    await openRow(path('pic.png'));
    await openRow(path('a.md'));
    await focusCloseButton(path('pic.png'));
    await keys('Return');
    await waitForTabs([path('c.md'), path('a.md')]);
    assert.equal(await activeTab(), path('a.md'));
  });

  /** Presses each chord and waits for the tab that many steps away, wrapping at the ends. */
  const cycleTabs = async (steps) => {
    for (const [chord, delta] of steps) {
      const tabs = await tabPaths();
      const wanted = tabs[(tabs.indexOf(await activeTab()) + delta + tabs.length) % tabs.length];
      await keys(chord);
      await waitForActive(wanted).catch(async (error) => {
        throw new Error(`${chord}: ${error.message}; active: ${await activeTab()}`);
      });
    }
  };
  const focusEditor = async () => {
    await s.click('.monaco-editor .view-lines');
    await s.waitFor(() => document.activeElement?.closest('.monaco-editor') !== null, 'the focus in the editor');
  };

  it('switches tabs with Ctrl+Shift+] and Ctrl+Shift+[ while the code editor has the focus', async () => {
    for (const name of ['a.md', 'b.md', 'c.md']) await openRow(path(name));
    await focusEditor();
    await cycleTabs([
      ['ctrl+shift+bracketright', 1],
      ['ctrl+shift+bracketright', 1],
      ['ctrl+shift+bracketleft', -1],
    ]);
  });

  it('switches tabs with Ctrl+Tab and Ctrl+Shift+Tab', async () => {
    for (const name of ['a.md', 'b.md', 'c.md']) await openRow(path(name));
    await focusEditor();
    await cycleTabs([
      ['ctrl+shift+Tab', -1],
      ['ctrl+Tab', 1],
      ['ctrl+Tab', 1],
    ]);
  });

  it('keeps the keyboard inside the unsaved-changes prompt and gives it back to the editor', async () => {
    await openRow(path('b.md'));
    await s.click('.monaco-editor .view-lines');
    await keys('ctrl+End', { type: 'xyz' });
    await s.waitFor(() => document.querySelector('.monaco-editor .view-lines')?.textContent?.replace(/\u00a0/g, ' ') === 'b textxyz', 'the typed text');
    await s.waitFor(() => document.querySelector('[data-status="save"]')?.textContent?.includes('Unsaved'), 'the unsaved mark');
    const before = await editorText();
    await closeWindowByManager(app);
    await s.waitFor(() => document.querySelector('app-unsaved-dialog [role="dialog"]') !== null, 'the prompt');
    await s.waitFor(() => document.activeElement?.getAttribute('data-choice') === 'cancel', 'the focus on Cancel').catch(async (error) => {
      throw new Error(`${error.message}; focus: ${await focused()}`);
    });

    // Someone still typing changes nothing: the keys go to Cancel, not to the text behind the prompt.
    await keys({ type: 'qw' });
    const cycle = [
      ['Tab', 'discard'],
      ['Tab', 'save'],
      ['Tab', 'cancel'],
      ['shift+Tab', 'save'],
      ['shift+Tab', 'discard'],
      ['shift+Tab', 'cancel'],
    ];
    for (const [key, choice] of cycle) {
      await keys(key);
      await s.waitFor((c) => document.activeElement?.getAttribute('data-choice') === c, `${key} onto ${choice}`, choice);
    }
    assert.equal(await editorText(), before);

    await keys('Return');
    await s.waitFor(() => document.querySelector('app-unsaved-dialog [role="dialog"]') === null, 'the prompt to close');
    assert.equal(await app.exitStatus(300), null);
    assert.equal(await focused(), 'editor');
    await keys({ type: 'k' });
    await s.waitFor((t) => document.querySelector('.monaco-editor .view-lines')?.textContent?.replace(/\u00a0/g, ' ') === t, 'the typed key in the editor', `${before}k`).catch(async (error) => {
      throw new Error(`${error.message}; before: ${JSON.stringify(before)}; now: ${JSON.stringify(await editorText())}; focus: ${await focused()}`);
    });
  });

  it('keeps the keyboard inside the delete prompt, whose Cancel takes Space', async () => {
    await s.contextClick(`app-file-tree [data-path="${path('c.md')}"]`);
    await s.click('[data-menu="node"] [data-item="delete"]');
    await s.waitFor(() => document.activeElement?.getAttribute('data-choice') === 'cancel', 'the focus on Cancel');
    await keys('Tab');
    await s.waitFor(() => document.activeElement?.getAttribute('data-choice') === 'confirm', 'Tab onto Move to Trash');
    await keys('Tab', 'space');
    await s.waitFor(() => document.querySelector('app-delete-dialog [role="dialog"]') === null, 'the prompt to close');
    assert.equal(existsSync(path('c.md')), true);
  });

  it('shows one popup menu at a time', async () => {
    await openRow(path('a.md'));
    const openMenus = () => s.run(() => [...document.querySelectorAll('[role="menu"]')].filter((menu) => menu.matches(':popover-open')).length);
    await s.contextClick(`app-tab-bar [data-path="${path('a.md')}"]`);
    await s.waitFor(() => document.querySelector('app-tab-bar [role="menu"]') !== null, 'the tab menu');
    await s.contextClick(`app-file-tree [data-path="${path('b.md')}"]`);
    await s.waitFor(() => document.querySelector('[data-menu="node"]') !== null, 'the entry menu');
    assert.equal(await s.exists('app-tab-bar [role="menu"]'), false);
    assert.equal(await openMenus(), 1);
    await s.contextClick(`app-tab-bar [data-path="${path('a.md')}"]`);
    await s.waitFor(() => document.querySelector('app-tab-bar [role="menu"]') !== null, 'the tab menu again');
    assert.equal(await s.exists('[data-menu="node"]'), false);
    await keys('Escape');
    await s.waitFor(() => document.querySelector('[role="menu"]') === null, 'no menu');
  });

  it('shows the New file row, focused, inside a folder whose parent is collapsed', async () => {
    await openRow(path('a.md'));
    await s.click(`app-file-tree [data-path="${path('d')}"]`);
    await s.click(`app-file-tree [data-path="${path('d', 'e')}"]`);
    await openRow(path('d', 'e', 'f.md'));
    // Collapsing d selects it; going back to the tab of f.md from another selects d/e again, inside the
    // collapsed d.
    await s.click(`app-file-tree [data-path="${path('d')}"]`);
    await s.click(`app-tab-bar [data-path="${path('a.md')}"]`);
    await waitForActive(path('a.md'));
    await s.click(`app-tab-bar [data-path="${path('d', 'e', 'f.md')}"]`);
    await waitForActive(path('d', 'e', 'f.md'));
    assert.equal(await s.exists(`app-file-tree [data-path="${path('d', 'e')}"]`), false);
    await s.click('app-sidebar [data-action="newFile"]');
    await s.waitFor(() => document.activeElement?.getAttribute('data-row') === 'create', 'the focused create row').catch(async (error) => {
      throw new Error(`${error.message}; focus: ${await focused()}`);
    });
    await keys({ type: 'g' }, 'Return');
    await s.waitFor((p) => document.querySelector(`app-file-tree [data-path="${p}"]`) !== null, 'g.md in the tree', path('d', 'e', 'g.md'));
    assert.equal(readFileSync(path('d', 'e', 'g.md'), 'utf8'), '');
  });

  it('creates a file whose name was composed with the input method only once the name is whole', async () => {
    await s.click('app-sidebar [data-action="newFile"]');
    await s.waitFor(() => document.activeElement?.getAttribute('data-row') === 'create', 'the create row');
    // GTK's input method: Ctrl+Shift+U, a code point, and Return to confirm the composition.
    await keys({ type: 'memo' }, 'ctrl+shift+u', { type: '3042' }, 'Return');
    await s.waitFor(() => document.activeElement?.value === 'memoあ', 'the composed name');
    assert.equal(await s.run(() => document.activeElement?.getAttribute('data-row')), 'create');
    await keys({ type: 'x' }, 'Return');
    await s.waitFor(() => [...document.querySelectorAll('app-file-tree [data-path]')].some((row) => row.getAttribute('data-path').endsWith('/memoあx.md')), 'the new file');
  });

  it('never makes the page wider than the window, tooltips at its edge included', async () => {
    await openRow(path('a.md'));
    const widths = () =>
      s.run(() => {
        const root = document.querySelector('app-root');
        const clipped = [document.documentElement.scrollWidth, innerWidth];
        root.style.overflow = 'visible';
        const unclipped = document.documentElement.scrollWidth;
        root.style.overflow = '';
        window.scrollBy(40, 0);
        return { clipped, unclipped, scrolled: window.scrollX };
      });
    const shown = await widths();
    assert.deepEqual(shown, { clipped: [shown.clipped[1], shown.clipped[1]], unclipped: shown.clipped[1], scrolled: 0 });
  });
});
