// A user searches a folder from the search tab, jumps to a match, widens the context, replaces in an
// open tab and in closed files, and finds a whole Japanese word in unsaved text; a replace changes only
// what the user confirmed, and an open tab where the backend showed the match; closing or quitting while
// a long search runs still asks about unsaved text, and otherwise ends the app at once. The real application
// under Xvfb, every key sent through the X server; the page's share of the search table runs in the
// application's own web view.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { after, before, describe, it } from 'node:test';

import { build } from 'esbuild';

import { PageActions, closeWindowByManager, pressKeys, pressKeysUntil, typeText } from './support/page-actions.mjs';
import { appBinary, repoRoot, scratchHome, startWithAnswers } from './support/webdriver.mjs';

const skip = existsSync(appBinary) ? false : `no application at ${appBinary}: build it first`;

const files = {
  'notes/a.md': '# A\n\nthe cat sat\n4\n5\n6\n7\n8\ncat again\n10\n11\n12\n',
  'b.md': 'first cat\nsecond cat\nthird cat\n',
  'c.txt': 'x\r\ncat\r\ny\r\n',
  'e.md': 'one cat\n',
  'tokyo.md': '東京 と 東京都\n',
};

function makeProject(home, tree = files) {
  const root = join(home.env.HOME, 'proj');
  for (const [name, text] of Object.entries(tree)) {
    mkdirSync(dirname(join(root, name)), { recursive: true });
    writeFileSync(join(root, name), text);
  }
  return root;
}

async function launch(home, project) {
  const settingsFile = home.dataFile('settings.json');
  mkdirSync(dirname(settingsFile), { recursive: true });
  writeFileSync(settingsFile, JSON.stringify({ 'ruvo-settings': { viewMode: 'editor' } }));
  const app = await startWithAnswers(home, [project]);
  const page = new PageActions(app);
  await page.click('app-welcome [data-action="openFolder"]');
  await page.find('app-file-tree [data-path]');
  return { app, page };
}

const activeTabOf = (s) => s.run(() => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path'));

/** The first time through the menu's key, later through the search tab in the tab bar. */
async function openSearchIn(app, s) {
  if (await s.exists('app-tab-bar [data-path="ruvo://search"]')) {
    await s.click('app-tab-bar [data-path="ruvo://search"]');
    await s.click('[data-field="query"]');
    await s.waitFor(() => document.activeElement?.getAttribute('data-field') === 'query', 'the focused query box');
    return;
  }
  const queryFocused = () => s.run(() => document.activeElement?.getAttribute('data-field') === 'query');
  await pressKeysUntil(app, 'ctrl+shift+f', queryFocused, 'focused the query box');
}

/** Sets the toggles (data-toggle ids to the wanted pressed state) by clicking the ones that differ. */
async function setToggles(s, toggles) {
  for (const [id, on] of Object.entries(toggles)) {
    const pressed = await s.run((t) => document.querySelector(`[data-toggle="${t}"]`).getAttribute('aria-pressed') === 'true', id);
    if (pressed !== on) await s.click(`[data-toggle="${id}"]`);
  }
}

/** Replaces the query box's text by typing, sets the toggles, presses Enter and waits for the results. */
async function searchIn(app, s, query, toggles) {
  await startSearchIn(app, s, query, toggles);
  await s.waitFor(() => {
    const shown = document.querySelector('[data-field="results"]').firstElementChild;
    return shown !== window.__shownBefore && shown?.getAttribute('data-field') !== 'spinner';
  }, 'the results');
}

/** Replaces the query box's text by typing, sets the toggles, and presses Enter. */
async function startSearchIn(app, s, query, { wholeWord = false, regex = false } = {}) {
  await openSearchIn(app, s);
  // Under load the last characters (remapped keys for the Japanese ones) can land after a Return sent
  // at once, and a character typed while the keyboard map is being changed for the next one can come
  // out as another: the text is typed again until the box holds it.
  await pressKeysUntil(
    app,
    ['ctrl+a', 'BackSpace', { type: query }],
    () => s.run((q) => document.querySelector('[data-field="query"]').value === q, query),
    'typed the query',
  );
  await setToggles(s, { word: wholeWord, regex });
  await s.click('[data-field="query"]');
  // A run replaces what the results area shows: first the spinner, then the new results.
  await s.run(() => (window.__shownBefore = document.querySelector('[data-field="results"]').firstElementChild));
  await pressKeys(app, 'Return');
}

async function openRowIn(s, path) {
  await s.click(`app-file-tree [data-path="${path}"]`);
  await s.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, path, path);
}

describe('project search and replace', { skip }, () => {
  let home;
  let project;
  let app;
  let s;

  const activeTab = () => activeTabOf(s);
  const openSearch = () => openSearchIn(app, s);
  const search = (query, toggles) => searchIn(app, s, query, toggles);
  const openRow = (path) => openRowIn(s, path);

  before(async () => {
    home = scratchHome();
    project = makeProject(home);
    ({ app, page: s } = await launch(home, project));
  });

  after(async () => {
    await app?.close();
    await home?.remove();
  });

  it('searches the folder and opens a match with the cursor at its line and UTF-16 column', async () => {
    await search('cat');
    assert.deepEqual(await s.attributes('[data-field="results"] [data-file-path]', 'data-file-path'), [
      join(project, 'notes/a.md'),
      join(project, 'b.md'),
      join(project, 'c.txt'),
      join(project, 'e.md'),
    ]);
    assert.equal(await s.text('[data-field="counter"]'), '1/7');
    await s.click(`[data-line-key="${join(project, 'b.md')}:2"]`);
    await s.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, 'b.md active', join(project, 'b.md'));
    await s.waitFor(() => document.querySelector('[data-status="cursor"]')?.textContent?.trim() === 'Ln 2, Col 8', 'the cursor at line 2, column 8');
  });

  it('shows more context above and below a block', async () => {
    await openSearch();
    const a = join(project, 'notes/a.md');
    const lineNumbers = () => s.run((p) => [...document.querySelectorAll(`[data-line-key^="${p}:"]`)].map((row) => Number(row.dataset.lineKey.split(':').pop())), a);
    assert.deepEqual(await lineNumbers(), [1, 2, 3, 4, 5, 7, 8, 9, 10, 11]);
    assert.equal(await s.exists(`[data-action="expand-up"][data-path="${a}"]`), true);
    await s.click(`[data-action="expand-up"][data-path="${a}"]`);
    await s.waitFor((p) => document.querySelector(`[data-line-key="${p}:6"]`) !== null, 'line 6', a);
    assert.equal(await s.exists(`[data-action="expand-up"][data-path="${a}"]`), false);
    await s.click(`[data-action="expand-down"][data-path="${a}"]`);
    await s.waitFor((p) => document.querySelector(`[data-line-key="${p}:12"]`) !== null, 'line 12', a);
    assert.deepEqual(await lineNumbers(), [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
    assert.equal(await s.exists(`[data-action="expand-down"][data-path="${a}"]`), false);
  });

  it('replaces the next match of an open tab in memory, which then shows as unsaved', async () => {
    const a = join(project, 'notes/a.md');
    await s.click(`app-file-tree [data-path="${join(project, 'notes')}"]`);
    await openRow(a);
    await search('cat');
    await s.click('[data-toggle="replace"]');
    await s.waitFor(() => document.activeElement?.getAttribute('data-field') === 'replace', 'the replace box');
    await typeText(app, 'dog');
    await pressKeys(app, 'Return');
    await s.waitFor((p) => document.querySelector(`app-tab-bar [data-path="${p}"] [data-dirty]`) !== null, 'the unsaved mark', a);
    await s.waitFor(() => document.querySelector('[data-field="counter"]')?.textContent === '1/6', 'one match fewer');
    assert.equal(await s.text(`[data-file-path="${a}"] [data-field="badge"]`), '1');
    assert.equal(await s.exists(`[data-line-key="${a}:3"]`), false);
    assert.equal(readFileSync(a, 'utf8'), files['notes/a.md']);
  });

  it('replaces all matches: the open tabs in memory, the closed files on disk byte for byte', async () => {
    await s.click('[data-action="replace-all"]');
    await s.waitFor(() => document.activeElement?.getAttribute('data-choice') === 'cancel', 'the prompt with Cancel focused');
    assert.match(await s.text('[role="dialog"] p'), /^Replace 6 matches across 4 files\?/);
    await pressKeys(app, 'Escape');
    await s.waitFor(() => document.querySelector('[role="dialog"]') === null, 'the prompt gone');
    assert.equal(await activeTab(), 'ruvo://search');
    await s.click('[data-action="replace-all"]');
    await s.click('[role="dialog"] [data-choice="confirm"]');
    await s.waitFor(() => document.querySelector('[data-field="no-results"]') !== null, 'no match left');
    assert.deepEqual(readFileSync(join(project, 'c.txt')), Buffer.from('x\r\ndog\r\ny\r\n'));
    assert.equal(readFileSync(join(project, 'e.md'), 'utf8'), 'one dog\n');
    // b.md has been open in a tab since the first jump: like a.md it changed in memory only.
    assert.equal(readFileSync(join(project, 'b.md'), 'utf8'), files['b.md']);
    assert.equal(readFileSync(join(project, 'notes/a.md'), 'utf8'), files['notes/a.md']);
    assert.equal(await s.exists(`app-tab-bar [data-path="${join(project, 'b.md')}"] [data-dirty]`), true);
    await s.click(`app-tab-bar [data-path="${join(project, 'notes/a.md')}"]`);
    await s.waitFor(() => {
      const text = (document.querySelector('[data-pane="editor"] .view-lines')?.textContent ?? '').replace(/\u00a0/g, ' ');
      return text.includes('the dog sat') && text.includes('dog again');
    }, 'the replaced text in the editor');
  });

  it('finds a whole Japanese word in the unsaved text of a tab', async () => {
    const tokyo = join(project, 'tokyo.md');
    await openRow(tokyo);
    await s.click('[data-pane="editor"] .monaco-editor .view-lines');
    await pressKeys(app, 'ctrl+Home');
    await typeText(app, 'abc ');
    await s.waitFor((p) => document.querySelector(`app-tab-bar [data-path="${p}"] [data-dirty]`) !== null, 'the unsaved mark', tokyo);
    await search('東京', { wholeWord: true });
    const marks = await s.run((p) => [...document.querySelectorAll(`[data-line-key="${p}:1"] mark`)].map((mark) => mark.textContent), tokyo);
    assert.deepEqual(marks, ['東京']);
    assert.equal(await s.text(`[data-line-key="${tokyo}:1"] [data-field="line-text"]`), 'abc 東京 と 東京都');
  });
});

describe('a replace changes only what the user confirmed, where the backend showed it', { skip }, () => {
  const tree = {
    'kana-closed.md': 'コーヒー・テスト\n',
    'kana.md': 'コーヒー・テスト\n',
    'upper-closed.md': 'Ab\n',
    'upper.md': 'Ab\n',
    'zoo.md': 'yak\n',
  };
  let home;
  let project;
  let app;
  let s;

  const at = (name) => join(project, name);
  const fileList = () => s.attributes('[data-field="results"] [data-file-path]', 'data-file-path');
  const isDirty = (path) => s.exists(`app-tab-bar [data-path="${path}"] [data-dirty]`);

  /** Types the replacement into the replace box, which is shown. */
  async function replaceWith(text) {
    await s.click('[data-field="replace"]');
    await pressKeys(app, 'ctrl+a', 'BackSpace');
    await typeText(app, text);
    await s.waitFor((t) => document.querySelector('[data-field="replace"]').value === t, 'the replacement typed', text);
  }

  /** Replace all, confirmed in the prompt, whose message is answered. */
  async function replaceAll() {
    await s.click('[data-action="replace-all"]');
    await s.waitFor(() => document.activeElement?.getAttribute('data-choice') === 'cancel', 'the prompt with Cancel focused');
    const message = await s.text('[role="dialog"] p');
    await s.click('[role="dialog"] [data-choice="confirm"]');
    await s.waitFor(() => document.querySelector('[role="dialog"]') === null, 'the prompt gone');
    return message;
  }

  before(async () => {
    home = scratchHome();
    project = makeProject(home, tree);
    ({ app, page: s } = await launch(home, project));
  });

  after(async () => {
    await app?.close();
    await home?.remove();
  });

  it('Search in Files puts the caret in the query box even after the replace row was shown, so Enter searches', async () => {
    await searchIn(app, s, 'yak');
    await setToggles(s, { replace: true });
    await s.waitFor(() => document.activeElement?.getAttribute('data-field') === 'replace', 'the replace box');
    await pressKeys(app, 'Escape');
    await s.waitFor(() => document.querySelector('app-tab-bar [data-path="ruvo://search"]') === null, 'the search tab closed');
    await pressKeys(app, 'ctrl+shift+f');
    await s.waitFor(() => ['query', 'replace'].includes(document.activeElement?.getAttribute('data-field')), 'a focused box of the panel');
    await typeText(app, 'gnu');
    await pressKeys(app, 'Return');
    await s.waitFor(() => document.querySelector('[data-field="no-results"]')?.textContent?.includes('gnu'), 'no results for the new query');
    assert.equal(await s.run(() => document.querySelector('[data-field="replace"]').value), '');
    assert.equal(readFileSync(at('zoo.md'), 'utf8'), 'yak\n');
  });

  it('replace all with \\p{Lu} and Match case off leaves an open tab alone, says so and does not count it', async () => {
    await openRowIn(s, at('upper.md'));
    await searchIn(app, s, '\\p{Lu}', { regex: true });
    assert.deepEqual(await fileList(), [at('upper-closed.md'), at('upper.md')]);
    await s.waitFor(() => document.querySelector('[data-field="unreplaced"]') !== null, 'the open tab named');
    assert.match(await s.text('[data-field="unreplaced"]'), /^upper\.md will not be replaced while open in a tab/);
    await setToggles(s, { replace: true });
    await replaceWith('x');
    assert.match(await replaceAll(), /^Replace 1 matches across 1 files\?/);
    await s.waitFor((p) => {
      const shown = [...document.querySelectorAll('[data-field="results"] [data-file-path]')].map((e) => e.getAttribute('data-file-path'));
      return document.querySelector('[data-field="spinner"]') === null && shown.length === 1 && shown[0] === p;
    }, 'only the open tab left in the results', at('upper.md'));
    assert.equal(readFileSync(at('upper-closed.md'), 'utf8'), 'xb\n');
    assert.equal(readFileSync(at('upper.md'), 'utf8'), 'Ab\n');
    assert.equal(await isDirty(at('upper.md')), false);
  });

  it('replace all with \\p{Katakana}+ replaces an open tab at the match the backend showed', async () => {
    await openRowIn(s, at('kana.md'));
    await searchIn(app, s, '\\p{Katakana}+', { regex: true });
    const marks = await s.run((p) => [...document.querySelectorAll(`[data-line-key="${p}:1"] mark`)].map((mark) => mark.textContent), at('kana.md'));
    assert.deepEqual(marks, ['コーヒー・テスト']);
    await setToggles(s, { replace: true });
    await replaceWith('x');
    assert.match(await replaceAll(), /^Replace 2 matches across 2 files\?/);
    await s.waitFor(() => document.querySelector('[data-field="no-results"]') !== null, 'no match left');
    assert.equal(readFileSync(at('kana-closed.md'), 'utf8'), 'x\n');
    assert.equal(readFileSync(at('kana.md'), 'utf8'), tree['kana.md']);
    assert.equal(await isDirty(at('kana.md')), true);
    await s.click(`app-tab-bar [data-path="${at('kana.md')}"]`);
    await s.waitFor(() => (document.querySelector('[data-pane="editor"] .view-lines')?.textContent ?? '') === 'x', 'the replaced text in the editor');
  });

  it("runs the shared table's page rows in the web view's own engine", async () => {
    const bundle = await build({
      entryPoints: [join(repoRoot, 'ui/search/testing/search-table.ts')],
      bundle: true,
      write: false,
      format: 'iife',
      globalName: 'searchTable',
      target: 'es2022',
    });
    const table = JSON.parse(readFileSync(join(repoRoot, 'tests/ruvo/search_cases.json'), 'utf8'));
    const outcomes = await app.run(`${bundle.outputFiles[0].text}; return searchTable.tableOutcomes(args[0]);`, table);
    assert.ok(outcomes.length > 100);
    const differing = outcomes.filter((o) => !isDeepStrictEqual(o.got, o.want));
    assert.deepEqual(differing, []);
  });
});

describe('closing the app while a long search runs', { skip }, () => {
  // On every line of these files `^(\s*\w+)+$` backtracks a long way and still ends within the per-line
  // bound, so that a search of them runs far longer than any story here waits.
  const slowQuery = '^(\\s*\\w+)+$';
  const slowText = `${Array(13).fill('ab').join(' ')}!\n`.repeat(20000);
  const slowFiles = Array.from({ length: 32 }, (_, i) => `slow/s${String(i).padStart(2, '0')}.md`);
  let files;
  let project;

  before(() => {
    files = scratchHome();
    project = makeProject(files, { 'note.md': 'a note\n', ...Object.fromEntries(slowFiles.map((name) => [name, slowText])) });
  });

  after(async () => {
    await files?.remove();
  });

  // The files' times are put in the past, so that the search's read of a file shows in its access time.
  function forgetReads() {
    const past = new Date(Date.now() - 3600 * 1000);
    for (const name of slowFiles) utimesSync(join(project, name), past, past);
  }
  const readFiles = () => slowFiles.filter((name) => {
    const status = statSync(join(project, name));
    return status.atimeMs > status.mtimeMs;
  });

  /** Runs the slow search from the panel and waits until it runs. */
  async function startSlowSearch(app, s) {
    await startSearchIn(app, s, slowQuery, { regex: true });
    await s.waitFor(() => document.querySelector('[data-field="results"] [data-field="spinner"]') !== null, 'the search running');
  }

  it('asks about an unsaved tab when the window is closed during the search', async () => {
    const home = scratchHome();
    let app;
    try {
      let s;
      ({ app, page: s } = await launch(home, project));
      const note = join(project, 'note.md');
      await openRowIn(s, note);
      await s.click('[data-pane="editor"] .monaco-editor .view-lines');
      await typeText(app, 'x');
      await s.waitFor((p) => document.querySelector(`app-tab-bar [data-path="${p}"] [data-dirty]`) !== null, 'the unsaved mark', note);
      await startSlowSearch(app, s);
      await closeWindowByManager(app);
      await s.waitFor(() => document.querySelector('app-unsaved-dialog [role="dialog"]') !== null, 'the unsaved-changes prompt');
      assert.match(await s.text('app-unsaved-dialog [role="dialog"]'), /"note\.md" has unsaved changes/);
      assert.equal(await s.exists('[data-field="results"] [data-field="spinner"]'), true, 'the search still runs');
    } finally {
      await app?.close();
      await home.remove();
    }
  });

  for (const { how, close } of [
    { how: "the window manager's close", close: (app) => closeWindowByManager(app) },
    { how: 'Ctrl+Q', close: (app) => pressKeys(app, 'ctrl+q') },
  ]) {
    it(`ends at ${how} with nothing unsaved, without waiting for the search to finish`, async () => {
      const home = scratchHome();
      let app;
      try {
        forgetReads();
        let s;
        ({ app, page: s } = await launch(home, project));
        await startSlowSearch(app, s);
        await close(app);
        // Generous: the search alone runs for far longer.
        assert.equal(await app.exitStatus(30000), 0, 'the app ended');
        const read = readFiles();
        assert.ok(read.length > 0, 'the search read files (their access times show it)');
        assert.ok(read.length < slowFiles.length, `the search stopped before reading every file (read ${read.length})`);
      } finally {
        await app?.close();
        await home.remove();
      }
    });
  }
});
