// A user works on a folder in the real application under Xvfb: dialogs answered by the shell's test
// double, HOME and the XDG folders in a scratch folder, the Trash inside it.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import en from '../../ui/public/i18n/en.json' with { type: 'json' };
import ja from '../../ui/public/i18n/ja.json' with { type: 'json' };
import { Keys, PageActions, clickAt, closeWindowByManager, dragAt, pointAt, pressKeysInWindow, pressKeysUntil, typeText } from './support/page-actions.mjs';
import { appBinary, dialogAnswersFile, scratchHome, startWithAnswers, stateTimeoutMs } from './support/webdriver.mjs';

const shots = process.env.RUVO_E2E_SCREENSHOTS;
const skip = existsSync(appBinary) ? false : `no application at ${appBinary}: build it first`;

/** The folder the stories work on, with names whose order tells case-blind sorting from byte order. */
function makeProject(home) {
  const root = join(home, 'proj');
  mkdirSync(join(root, 'b-dir'), { recursive: true });
  mkdirSync(join(root, 'A-dir'));
  writeFileSync(join(root, 'b-dir', 'inner.md'), 'inner\n');
  writeFileSync(join(root, 'z.md'), 'zed\n');
  writeFileSync(join(root, 'a.md'), 'alpha\n');
  writeFileSync(join(root, 'B.md'), 'bravo\n');
  writeFileSync(join(root, 'notes.txt'), 'notes\n');
  writeFileSync(join(root, 'big.md'), 'x'.repeat(2 * 1024 * 1024 + 1));
  return root;
}

const read = (path) => readFileSync(path, 'utf8');
const quoted = (value) => JSON.stringify(value);

/** The web view's page processes under the app, found through the process tree. */
function pageProcesses(app) {
  const found = [];
  const walk = (pid) => {
    let children = [];
    try {
      children = readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
    } catch {
      return;
    }
    for (const child of children) {
      if (readFileSync(`/proc/${child}/comm`, 'utf8').trim().startsWith('WebKitWebProces')) found.push(Number(child));
      walk(child);
    }
  };
  walk(readFileSync(`${app.exitFile}.pid`, 'utf8').trim());
  return found;
}

/** Starts the app for a scratch home whose native dialogs answer from `answers`, in order. */
async function launch(home, answers) {
  const app = await startWithAnswers(home, answers);
  await app.waitFor('document.querySelector("app-welcome") !== null');
  return { app, page: new PageActions(app), setAnswers: (list) => writeFileSync(dialogAnswersFile(home), JSON.stringify(list)) };
}

describe('a folder in the desktop application', { skip }, () => {
  let home;
  let project;
  let app;
  let s;
  let setAnswers;

  before(async () => {
    home = scratchHome();
    project = makeProject(home.env.HOME);
    ({ app, page: s, setAnswers } = await launch(home, [project]));
  });

  after(async () => {
    await app?.close();
    home?.remove();
  });

  const rowPaths = () => s.run(() => [...document.querySelectorAll('app-file-tree [data-path]')].map((row) => row.getAttribute('data-path')));
  const tabPaths = () => s.run(() => [...document.querySelectorAll('app-tab-bar [role="tab"][data-path]')].map((tab) => tab.getAttribute('data-path')));
  const activeTab = () => s.run(() => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') ?? null);
  const dialogShown = () => s.run(() => document.querySelector('[role="dialog"]') !== null);
  const openRow = async (path) => {
    await s.click(`app-file-tree [data-path="${path}"]`);
    await s.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, `tab ${path}`, path);
  };
  /** Types at the end of the active document in the code editor. */
  /**
   * Waits for the document's text in the editor, then enters text at its end. The text goes in through
   * the editor's own text field as input events: under load, keys that WebKitWebDriver synthesizes
   * sometimes reach the page as key presses without the input that types them.
   */
  const typeInEditor = async (shown, text) => {
    await s.waitFor((t) => document.querySelector('.monaco-editor .view-lines')?.textContent?.includes(t), `"${shown}" in the editor`, shown);
    await s.click('.monaco-editor .view-lines');
    await s.chord([Keys.control], Keys.end);
    await s.run((t) => {
      for (const character of t) document.execCommand('insertText', false, character);
    }, text);
    await s.waitFor(
      (t) => document.querySelector('.monaco-editor .view-lines')?.textContent?.replace(/\u00a0/g, ' ').includes(t),
      `"${text}" typed`,
      text,
    );
    await s.waitFor(() => document.querySelector('[data-status="save"]')?.textContent?.includes('Unsaved'), 'the unsaved mark');
  };
  const answerPrompt = async (choice) => {
    await s.waitFor(() => document.querySelector('[role="dialog"]') !== null, 'the prompt');
    await s.click(`[role="dialog"] [data-choice="${choice}"]`);
    await s.waitFor(() => document.querySelector('app-unsaved-dialog [role="dialog"]') === null, 'the prompt to close');
  };
  const menuItem = async (path, item) => {
    await s.contextClick(`app-file-tree [data-path="${path}"]`);
    await s.click(`[data-menu="node"] [data-item="${item}"]`);
  };

  it('opens the folder and shows folders first, then files, each by case-blind name', async () => {
    await s.click('app-welcome [data-action="openFolder"]');
    await s.waitFor(() => document.querySelectorAll('app-file-tree [data-path]').length > 0, 'the tree');
    assert.deepEqual(
      await rowPaths(),
      ['A-dir', 'b-dir', 'a.md', 'B.md', 'big.md', 'notes.txt', 'z.md'].map((name) => join(project, name)),
    );
    assert.equal(await s.text('[data-part="folderName"]'), 'proj');
  });

  it('opens two documents in tabs and switches between them without a prompt after an edit', async () => {
    await openRow(join(project, 'a.md'));
    await openRow(join(project, 'B.md'));
    assert.deepEqual(await tabPaths(), [join(project, 'a.md'), join(project, 'B.md')]);
    await typeInEditor('bravo', ' edited');
    await s.click(`app-tab-bar [data-path="${join(project, 'a.md')}"]`);
    await s.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, 'a.md active', join(project, 'a.md'));
    assert.equal(await dialogShown(), false);
    assert.equal(await s.run((p) => document.querySelector(`app-tab-bar [data-path="${p}"] button`).hasAttribute('data-dirty'), join(project, 'B.md')), true);
    if (shots) writeFileSync(join(shots, 'desktop-two-tabs.png'), await s.screenshot());
  });

  it('asks before closing the edited tab: Escape keeps the prompt, Cancel the tab, Discard the file', async () => {
    const b = join(project, 'B.md');
    await s.click(`app-tab-bar [data-path="${b}"] button`);
    await s.waitFor(() => document.querySelector('[role="dialog"]') !== null, 'the prompt');
    assert.match(await s.text('[role="dialog"]'), /"B\.md" has unsaved changes/);
    await s.keys(Keys.escape);
    assert.equal(await dialogShown(), true);
    await answerPrompt('cancel');
    assert.deepEqual(await tabPaths(), [join(project, 'a.md'), b]);
    await s.click(`app-tab-bar [data-path="${b}"] button`);
    await answerPrompt('discard');
    await s.waitFor((p) => !document.querySelector(`app-tab-bar [data-path="${p}"]`), 'the tab to close', b);
    assert.equal(read(b), 'bravo\n');
  });

  it('writes the text when the prompt is answered with Save', async () => {
    const b = join(project, 'B.md');
    await openRow(b);
    await typeInEditor('bravo', ' saved');
    await s.click(`app-tab-bar [data-path="${b}"] button`);
    await answerPrompt('save');
    await s.waitFor((p) => !document.querySelector(`app-tab-bar [data-path="${p}"]`), 'the tab to close', b);
    assert.equal(read(b), 'bravo\n saved');
  });

  it('creates, renames, copies and pastes, and deletes entries to the Trash', async () => {
    await s.click('app-sidebar [data-action="newFile"]');
    await s.waitFor(() => document.activeElement?.getAttribute('data-row') === 'create', 'the create row');
    await s.keys(...'fresh', Keys.enter);
    const fresh = join(project, 'fresh.md');
    await s.waitFor((p) => document.querySelector(`app-file-tree [data-path="${p}"]`) !== null, 'fresh.md', fresh);
    assert.equal(existsSync(fresh), true);
    // The new file opens in its tab.
    await s.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, 'the new tab', fresh);

    await menuItem(fresh, 'rename');
    await s.waitFor(() => document.activeElement?.getAttribute('data-row') === 'rename', 'the rename row');
    await s.keys(...'renamed.md');
    await s.waitFor(() => document.activeElement?.value === 'renamed.md', 'the typed name').catch(async (error) => {
      throw new Error(`${error.message}; focus: ${await s.run(() => document.activeElement?.outerHTML.slice(0, 160) + ' value=' + document.activeElement?.value)}`);
    });
    await s.keys(Keys.enter);
    const renamed = join(project, 'renamed.md');
    await s.waitFor((p) => document.querySelector(`app-file-tree [data-path="${p}"]`) !== null, 'renamed.md', renamed);
    assert.deepEqual([existsSync(fresh), existsSync(renamed)], [false, true]);

    await menuItem(renamed, 'copy');
    await menuItem(join(project, 'A-dir'), 'paste');
    await s.waitFor(() => true, 'the paste');
    const pasted = join(project, 'A-dir', 'renamed.md');
    await s.waitFor((p) => document.querySelector(`app-file-tree [data-path="${p}"]`) !== null, 'the pasted copy', pasted);
    assert.equal(existsSync(pasted), true);

    await menuItem(renamed, 'delete');
    await s.waitFor(() => document.querySelector('app-delete-dialog [role="dialog"]') !== null, 'the delete prompt');
    assert.equal(await s.text('app-delete-dialog p'), 'Move “renamed.md” to the Trash?');
    await s.click('app-delete-dialog [data-choice="confirm"]');
    await s.waitFor((p) => document.querySelector(`app-file-tree [data-path="${p}"]`) === null, 'the row to go', renamed);
    assert.equal(existsSync(renamed), false);
    assert.ok(readdirSync(join(home.env.XDG_DATA_HOME, 'Trash', 'files')).includes('renamed.md'), 'the deleted file is in the Trash');
  });

  it('saves a document under a new name', async () => {
    const target = join(project, 'copy-of-a.md');
    setAnswers([project, target]);
    await openRow(join(project, 'a.md'));
    await s.click('app-header [data-action="saveAs"]');
    await s.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, 'the renamed tab', target);
    // Saving ends once the tree lists the new file; a click before then is dropped, as during any other save.
    await s.waitFor((p) => document.querySelector(`app-file-tree [data-path="${p}"]`) !== null, 'the new file in the tree', target);
    assert.equal(read(target), 'alpha\n');
  });

  it('shows the translated error for a file over 2 MiB', async () => {
    await s.click(`app-file-tree [data-path="${join(project, 'big.md')}"]`);
    await s.waitFor(() => document.querySelector('[data-part="errorToast"]') !== null, 'the error toast');
    const expected = en.errors.tooLarge.replace('{{detail}}', '');
    const shown = await s.text('[data-part="errorToast"] span');
    assert.ok(shown.startsWith(expected.slice(0, expected.indexOf('('))), shown);
    assert.doesNotMatch(shown, /^tooLarge/);
    if (shots) writeFileSync(join(shots, 'desktop-too-large.png'), await s.screenshot());
    await s.click('[data-part="errorToast"] button');
    await s.waitFor(() => document.querySelector('[data-part="errorToast"]') === null, 'the toast to go');
  });

  it('changes the language only after the prompt: Cancel keeps everything, Discard comes back to the folder in Japanese', async () => {
    const a = join(project, 'a.md');
    await openRow(a);
    const tabs = await tabPaths();
    await typeInEditor('alpha', ' dirty');
    await s.click('app-header [data-action="language"]');
    await s.click('#language-selector-menu [data-language="ja"]');
    await answerPrompt('cancel');
    assert.equal(await activeTab(), a);
    assert.equal(await s.text('[data-status="save"]'), en.status.unsaved);
    await s.click('app-header [data-action="language"]');
    await s.click('#language-selector-menu [data-language="ja"]');
    await s.waitFor(() => document.querySelector('[role="dialog"]') !== null, 'the prompt');
    await s.click('[role="dialog"] [data-choice="discard"]');
    // The reloaded page reopens the folder and its tabs from disk: the discarded text is gone.
    await s.waitFor((saved) => document.querySelector('[data-status="save"]')?.textContent?.includes(saved), 'the Japanese status bar', ja.status.saved);
    assert.equal(await s.text('[data-part="folderName"]'), 'proj');
    assert.deepEqual(await tabPaths(), tabs);
    assert.equal(await activeTab(), a);
    await s.waitFor(() => document.querySelector('.monaco-editor .view-lines')?.textContent?.includes('alpha'), 'a.md in the editor');
    assert.doesNotMatch(await s.text('.monaco-editor .view-lines'), /dirty/);
    assert.equal(read(a), 'alpha\n');
  });
});

describe("a new user's first steps with the pointer and the keyboard", { skip }, () => {
  let home;
  let project;
  let app;
  let s;

  before(async () => {
    home = scratchHome();
    project = join(home.env.HOME, 'first');
    mkdirSync(project, { recursive: true });
    writeFileSync(join(project, 'README.md'), '# Read me\n\nThe first words.\n');
    for (let i = 0; i < 14; i++) writeFileSync(join(project, `chapter-number-${String(i).padStart(2, '0')}.md`), `# Chapter ${i}\n`);
    ({ app, page: s } = await launch(home, [project]));
    await s.click('app-welcome [data-action="openFolder"]');
    await s.find('app-file-tree [data-path]');
  });

  after(async () => {
    await app?.close();
    home?.remove();
  });

  const readme = () => join(project, 'README.md');
  const box = (selector) =>
    s.run((q) => {
      const r = document.querySelector(q)?.getBoundingClientRect();
      return r ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height } : null;
    }, selector);
  const activeTab = () => s.run(() => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') ?? null);
  const waitActive = (path) => s.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, `tab ${path}`, path);
  const editorText = () => s.run(() => document.querySelector('.monaco-editor .view-lines')?.textContent?.replace(/\u00a0/g, ' ') ?? '');
  const waitEditorText = (text) =>
    s.waitFor((t) => document.querySelector('.monaco-editor .view-lines')?.textContent?.replace(/\u00a0/g, ' ').includes(t), `"${text}" in the editor`, text);
  const rowSelector = (path) => `app-file-tree [data-path="${path}"]`;
  /**
   * Clicks the middle of an element with the real pointer until the tab of `path` is the active one, at
   * most three times: a click on the tree while the folder is still being opened is dropped, and
   * clicking a row or a tab again only shows the same document.
   */
  const pointAndClick = async (selector, path) => {
    for (let attempt = 1; ; attempt++) {
      const r = await box(selector);
      await clickAt(app, r.left + r.width / 2, r.top + r.height / 2);
      try {
        await waitActive(path);
        return;
      } catch (error) {
        if (attempt === 3) throw error;
      }
    }
  };

  it('keeps the tree where it is when the first document and then the search tab open', async () => {
    const firstRow = rowSelector(join(project, 'README.md'));
    const top = async () => (await box(firstRow)).top;
    const before = await top();
    await pointAndClick(firstRow, readme());
    const withDocument = await top();
    // A key pressed while the menu bar is being built again after the open can still be lost: pressed
    // until the search tab is there, as what this shows is where the tree stays.
    await pressKeysUntil(app, 'ctrl+shift+f', () => s.exists('app-project-search'), 'opened the search tab');
    const withSearch = await top();
    assert.deepEqual([withDocument, withSearch], [before, before]);
    await pointAndClick(`app-tab-bar [data-path="${readme()}"]`, readme());
  });

  it('moves the sidebar edge from every pixel near it, and a drag that misses selects and drops no text', async () => {
    const y = (await box('app-sidebar')).top + 300;
    // The handle lies over the sidebar's right border, a few pixels to each side of it.
    for (const offset of [-3, -1, 0, 2, 4]) {
      const sidebar = await box('app-sidebar');
      const x = sidebar.right - 1 + offset;
      await dragAt(app, { x, y }, { x: x + 24, y });
      await s.waitFor((w) => document.querySelector('app-sidebar').getBoundingClientRect().width === w, `the sidebar resized from ${offset} px`, sidebar.width + 24);
    }
    await waitEditorText('The first words.');
    const text = await editorText();
    // From the folder's name in the toolbar, over the tree, into the editor.
    const name = await box('[data-part="folderName"]');
    const editorBox = await box('[data-pane="editor"]');
    await dragAt(app, { x: name.left + name.width / 2, y: name.top + name.height / 2 }, { x: editorBox.left + 200, y: editorBox.top + 40 }, 12);
    assert.equal(await s.run(() => String(window.getSelection())), '');
    assert.equal(await editorText(), text);
    assert.equal(await s.text('[data-status="save"]'), en.status.saved);
  });

  it('takes a click anywhere on a tab of a long tab strip, and keeps the active tab in view', async () => {
    const chapters = Array.from({ length: 14 }, (_, i) => join(project, `chapter-number-${String(i).padStart(2, '0')}.md`));
    for (const chapter of chapters) await pointAndClick(rowSelector(chapter), chapter);
    const strip = await box('app-tab-bar [role="tablist"]');
    const last = await box(`app-tab-bar [data-path="${chapters.at(-1)}"]`);
    assert.ok(last.left >= strip.left && last.right <= strip.right + 0.5, `the newest tab in view: ${JSON.stringify({ strip, last })}`);
    // Three other tabs in view, clicked on their label line and near their bottom edge. Which ones are in
    // view is read, not assumed: under Xvfb, after the pointer stories before, the newest tab at times
    // lands at the strip's front, as if dropped there by a drag still under way.
    const others = await s.run((active) =>
      [...document.querySelectorAll('app-tab-bar [role="tablist"] [data-path]')]
        .map((tab) => ({ path: tab.getAttribute('data-path'), box: tab.getBoundingClientRect().toJSON() }))
        .filter(({ path }) => path !== active && path.includes('chapter-number-')), chapters.at(-1));
    const inView = others.filter(({ box: b }) => b.left >= strip.left && b.right <= strip.right);
    assert.ok(inView.length >= 3, `three other tabs in view: ${JSON.stringify({ strip, others })}`);
    for (const [{ path, box: tab }, fraction] of inView.slice(-3).map((tab, i) => [tab, [0.55, 0.85, 0.97][i]])) {
      await clickAt(app, tab.left + tab.width / 2, tab.top + tab.height * fraction);
      await waitActive(path);
    }
  });

  it('puts the caret in the editor of a file just created in the tree', async () => {
    await s.click('app-sidebar [data-action="newFile"]');
    await s.waitFor(() => document.activeElement?.getAttribute('data-row') === 'create', 'the create row');
    await typeText(app, 'fresh');
    await pressKeysInWindow(app, 'Return');
    const fresh = join(project, 'fresh.md');
    await waitActive(fresh);
    await s.waitFor(() => document.activeElement?.closest('.monaco-editor') != null, 'the focus in the editor');
    await typeText(app, 'Hello');
    await s.waitFor(() => document.querySelector('.monaco-editor .view-lines')?.textContent === 'Hello', 'the typed text');
    assert.equal(await s.text('[data-status="save"]'), en.status.unsaved);
  });

  it('asks before a save overwrites what another program added to the file, and saves its own changes without asking', async () => {
    await s.click(rowSelector(readme()));
    await waitActive(readme());
    await waitEditorText('The first words.');
    writeFileSync(readme(), '# Read me\n\nThe first words.\nA line from a shell.\n');
    await s.click('.monaco-editor .view-lines');
    await pressKeysInWindow(app, 'ctrl+End');
    await typeText(app, 'Mine.');
    // The first key marks the tab unsaved; under load the last ones can come after it.
    await waitEditorText('Mine.');
    await s.waitFor(() => document.querySelector('[data-status="save"]')?.textContent?.includes('Unsaved'), 'the unsaved mark');
    const prompt = 'app-overwrite-dialog [role="dialog"]';
    await pressKeysInWindow(app, 'ctrl+s');
    await s.waitFor((q) => document.querySelector(q) !== null, 'the changed-on-disk prompt', prompt);
    assert.match(await s.text(prompt), /"README\.md" was changed by another program/);
    // The focus is on Cancel, the safe choice.
    await pressKeysInWindow(app, 'Return');
    await s.waitFor((q) => document.querySelector(q) === null, 'the prompt to close', prompt);
    assert.equal(read(readme()), '# Read me\n\nThe first words.\nA line from a shell.\n');
    assert.equal(await s.text('[data-status="save"]'), en.status.unsaved);
    await pressKeysInWindow(app, 'ctrl+s');
    await s.waitFor((q) => document.querySelector(q) !== null, 'the prompt again', prompt);
    await s.click(`${prompt} [data-choice="overwrite"]`);
    await s.waitFor(() => document.querySelector('[data-status="save"]')?.textContent?.includes('Saved'), 'the saved mark');
    assert.equal(read(readme()), '# Read me\n\nThe first words.\nMine.');
    await typeText(app, '!');
    await waitEditorText('Mine.!');
    await s.waitFor(() => document.querySelector('[data-status="save"]')?.textContent?.includes('Unsaved'), 'the unsaved mark');
    await pressKeysInWindow(app, 'ctrl+s');
    await s.waitFor(() => document.querySelector('[data-status="save"]')?.textContent?.includes('Saved'), 'saved without a prompt');
    assert.equal(await s.exists(prompt), false);
    assert.equal(read(readme()), '# Read me\n\nThe first words.\nMine.!');
  });

  it('shows the path of a row and of a tab in a tip of the page that is gone while their menu is open', async () => {
    const shownTip = () =>
      s.run(() => {
        const tip = document.querySelector('[data-part="hoverTip"]');
        return tip !== null && !tip.hidden && getComputedStyle(tip).display !== 'none' ? tip.textContent : null;
      });
    const targets = [
      [rowSelector(readme()), '[data-menu="node"]'],
      [`app-tab-bar [data-path="${readme()}"]`, 'app-tab-bar [role="menu"]'],
    ];
    for (const [target, menu] of targets) {
      assert.equal(await s.run((q) => document.querySelector(q).hasAttribute('title'), target), false);
      const editor = await box('[data-pane="editor"]');
      await pointAt(app, editor.left + 200, editor.top + 200);
      const r = await box(target);
      await pointAt(app, r.left + r.width / 2, r.top + r.height / 2);
      await s.waitFor((p) => document.querySelector('[data-part="hoverTip"]:not([hidden])')?.textContent === p, `the tip over ${target}`, readme());
      // Opened with no press of the real pointer, as a menu or a prompt that opens while the pointer rests.
      await s.contextClick(target);
      await s.waitFor((m) => document.querySelector(m)?.matches(':popover-open'), `the menu of ${target}`, menu);
      assert.equal(await shownTip(), null);
      await pressKeysInWindow(app, 'Escape');
      await s.waitFor((m) => document.querySelector(m) === null, 'the menu closed', menu);
    }
    const editor = await box('[data-pane="editor"]');
    await pointAt(app, editor.left + 200, editor.top + 200);
  });
});

describe('leaving the desktop application', { skip }, () => {
  it('asks about a dirty tab when the window is closed, and Cancel keeps it running', async () => {
    const home = scratchHome();
    const project = makeProject(home.env.HOME);
    const { app, page: s } = await launch(home, [join(project, 'a.md')]);
    try {
      await s.click('app-welcome [data-action="openFile"]');
      await s.click('.monaco-editor .view-lines');
      await s.keys('x');
      await s.waitFor(() => document.querySelector('[data-status="save"]')?.textContent?.includes('Unsaved'), 'the unsaved mark');
      await closeWindowByManager(app);
      await s.waitFor(() => document.querySelector('app-unsaved-dialog [role="dialog"]') !== null, 'the prompt');
      assert.match(await s.text('[role="dialog"]'), /"a\.md" has unsaved changes/);
      await s.click('[role="dialog"] [data-choice="cancel"]');
      assert.equal(await app.exitStatus(500), null);
      assert.equal(await s.text('[data-status="save"]'), en.status.unsaved);
    } finally {
      await app.close();
      home.remove();
    }
  });

  it('loads the page again when its process crashes, and the window still closes', async () => {
    const home = scratchHome();
    const { app } = await launch(home, []);
    try {
      const before = pageProcesses(app);
      assert.equal(before.length, 1, 'one page process');
      process.kill(before[0], 'SIGKILL');
      const deadline = Date.now() + stateTimeoutMs;
      while (!pageProcesses(app).some((pid) => !before.includes(pid))) {
        assert.ok(Date.now() < deadline, 'a new page process');
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      await closeWindowByManager(app);
      assert.equal(await app.exitStatus(), 0);
    } finally {
      await app.close();
      home.remove();
    }
  });

  it('ends with exit status 0 on quit', async () => {
    const home = scratchHome();
    const { app } = await launch(home, []);
    try {
      assert.equal(await app.quit(), 0);
    } finally {
      await app.close();
      home.remove();
    }
  });
});
