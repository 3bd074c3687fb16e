import { TestBed } from '@angular/core/testing';

import { Harness, setUpCoordinator, tick } from '../workspace/testing/coordinator-harness';
import { searchKey } from '../workspace/path-kinds';
import { SearchCoordinator } from './search-coordinator';

interface Setup {
  readonly h: Harness;
  readonly search: SearchCoordinator;
}

/** A folder /w with the files given, open in the harness; the tabs opened and edited as listed. */
async function workspaceWith(files: Record<string, string>, edits: Record<string, string> = {}): Promise<Setup> {
  const h = setUpCoordinator();
  h.fs.addDir('/w');
  for (const [path, content] of Object.entries(files)) h.fs.addFile(path, content);
  await h.openFolder('/w');
  for (const [path, text] of Object.entries(edits)) {
    await h.openTabs(path);
    h.editor.setContent(text);
  }
  const search = TestBed.inject(SearchCoordinator);
  await search.open();
  return { h, search };
}

async function runQuery(setup: Setup, query: string, options: Partial<{ wholeWord: boolean; isRegex: boolean; caseSensitive: boolean }> = {}): Promise<void> {
  const { h, search } = setup;
  h.search.setQuery(query);
  if (options.wholeWord === true && !h.search.wholeWord()) h.search.toggleWholeWord();
  if (options.isRegex === true && !h.search.isRegex()) h.search.toggleRegex();
  if (options.caseSensitive === true && !h.search.caseSensitive()) h.search.toggleCaseSensitive();
  await search.run();
}

const paths = (h: Harness): string[] => h.search.files().map((file) => file.path);

describe('SearchCoordinator', () => {
  it('opens the search tab, focusing the query box or showing the replace box', async () => {
    const setup = await workspaceWith({ '/w/a.md': 'x' });
    expect(setup.h.workspace.activePath()).toBe(searchKey);
    expect(setup.h.search.focusRequest()).toBe(1);
    await setup.search.openReplace();
    expect(setup.h.search.replaceVisible()).toBe(true);
    await setup.search.close();
    expect(setup.h.workspace.openTabs()).not.toContain(searchKey);
  });

  it('does nothing for an empty query, and leaves the last results', async () => {
    const setup = await workspaceWith({ '/w/a.md': 'cat' });
    await runQuery(setup, 'cat');
    await runQuery(setup, '');
    expect(setup.h.fs.callsOf('search_in_folder')).toHaveLength(1);
    expect(setup.h.search.searching()).toBe(false);
    expect(paths(setup.h)).toEqual(['/w/a.md']);
  });

  it('drops the answer and the failure of a run that a newer run overtook', async () => {
    const setup = await workspaceWith({ '/w/a.md': 'cat', '/w/b.md': 'dog' });
    const first = setup.h.fs.hold('search_in_folder');
    setup.h.search.setQuery('cat');
    const older = setup.search.run();
    await runQuery(setup, 'dog');
    first.release();
    await older;
    expect(paths(setup.h)).toEqual(['/w/b.md']);
    expect(setup.h.search.submittedQuery()).toBe('dog');

    const second = setup.h.fs.hold('search_in_folder');
    const failing = setup.search.run();
    await runQuery(setup, 'cat');
    setup.h.fs.failOnce('search_in_folder', 'noWorkspace');
    second.release();
    await failing;
    expect(setup.h.search.error()).toBeNull();
  });

  it('lays unsaved documents over the answer: their text wins, and one found only in memory comes last', async () => {
    const setup = await workspaceWith(
      { '/w/a.md': 'cat', '/w/b.md': 'cat here', '/w/c.md': 'no', '/w/.hidden/d.md': 'x', '/w/e.json': 'x' },
      { '/w/b.md': 'a dog now', '/w/c.md': 'cat in memory', '/w/.hidden/d.md': 'cat', '/w/e.json': 'cat' },
    );
    setup.h.search.setExcludeText('*.json');
    await runQuery(setup, 'cat');
    expect(setup.h.search.files()).toEqual([
      { path: '/w/a.md', lines: [{ line: 1, text: 'cat', ranges: [[0, 3]] }] },
      { path: '/w/c.md', lines: [{ line: 1, text: 'cat in memory', ranges: [[0, 3]] }] },
    ]);
  });

  it('finds a whole CJK word in an unsaved document by the backend rules', async () => {
    const setup = await workspaceWith({ '/w/a.md': '' }, { '/w/a.md': '東京 と 東京都' });
    await runQuery(setup, '東京', { wholeWord: true });
    expect(setup.h.search.files()).toEqual([{ path: '/w/a.md', lines: [{ line: 1, text: '東京 と 東京都', ranges: [[0, 2]] }] }]);
  });

  it('leaves out an unsaved document whose expression the page cannot run and names it', async () => {
    const setup = await workspaceWith({ '/w/a.md': 'abc', '/w/b.md': 'abc' }, { '/w/b.md': 'abc abc' });
    const line = { line: 1, text: 'abc', ranges: [[0, 3]] as [number, number][] };
    setup.h.fs.searchResponse = { files: [{ path: '/w/a.md', lines: [line] }, { path: '/w/b.md', lines: [line] }], matchCount: 2, truncated: false };
    await runQuery(setup, '(?>a)bc', { isRegex: true });
    expect(paths(setup.h)).toEqual(['/w/a.md']);
    expect(setup.h.search.unsearched()).toEqual({ paths: ['/w/b.md'], construct: '(?>' });
  });

  it('replaces the third match of a file on disk and keeps the position selected', async () => {
    const setup = await workspaceWith({ '/w/a.md': 'x\ncat cat\ncat', '/w/b.md': 'cat' });
    await runQuery(setup, 'cat');
    setup.h.search.setReplaceText('dog');
    setup.h.search.setActiveMatch(2);
    await setup.search.replaceNext();
    expect(setup.h.fs.callsOf('replace_in_file')[0].args[3]).toEqual([3]);
    expect(setup.h.fs.content('/w/a.md')).toBe('x\ncat cat\ndog');
    expect(setup.h.search.activeMatchIndex()).toBe(2);
    expect(setup.h.search.activeMatch()?.path).toBe('/w/b.md');
    expect(setup.h.search.replacing()).toBe(false);
  });

  it('replaces the third match of an open tab in memory, leaving the file on disk alone', async () => {
    const setup = await workspaceWith({ '/w/a.md': 'x\ncat cat\ncat' }, { '/w/a.md': 'x\ncat cat\ncat' });
    await runQuery(setup, 'cat');
    setup.h.search.setReplaceText('dog');
    setup.h.search.setActiveMatch(2);
    await setup.search.replaceNext();
    expect(setup.h.fs.callsOf('replace_in_file')).toHaveLength(0);
    expect(setup.h.editor.buffers().get('/w/a.md')?.content).toBe('x\ncat cat\ndog');
    expect(setup.h.fs.content('/w/a.md')).toBe('x\ncat cat\ncat');
    expect(setup.h.search.totalMatches()).toBe(2);
    expect(setup.h.search.activeMatchIndex()).toBe(1);
  });

  it('replaces with the run on screen even when the query was edited since', async () => {
    const setup = await workspaceWith({ '/w/a.md': 'cat cow', '/w/b.md': 'cow' });
    await runQuery(setup, 'cat');
    setup.h.search.setQuery('cow');
    setup.h.search.setReplaceText('dog');
    setup.search.requestReplaceAll();
    await setup.search.confirmReplaceAll();
    expect(setup.h.fs.content('/w/a.md')).toBe('dog cow');
    expect(setup.h.fs.content('/w/b.md')).toBe('cow');
    expect(setup.h.fs.callsOf('replace_in_file').map((call) => (call.args[1] as { query: string }).query)).toEqual(['cat']);
    expect(setup.h.search.submittedQuery()).toBe('cat');
  });

  it('replaces all over tabs and files, sends the kept ordinals of a dismissed file, and shows the first failure after the rerun', async () => {
    const setup = await workspaceWith(
      { '/w/a.md': 'cat cat\ncat', '/w/b.md': 'cat', '/w/c.md': 'cat', '/w/d.md': 'old' },
      { '/w/d.md': 'cat and cat' },
    );
    await runQuery(setup, 'cat');
    setup.h.search.dismissLine('/w/a.md', 2);
    setup.h.search.setReplaceText('dog');
    setup.h.fs.fail('replace_in_file', 'notUtf8', '/w/b.md');
    setup.search.requestReplaceAll();
    expect(setup.search.replaceAllPrompt()).toEqual({ files: 4, matches: 6 });
    await setup.search.confirmReplaceAll();
    expect(setup.h.fs.callsOf('replace_in_file').map((call) => [call.args[0], call.args[3]])).toEqual([
      ['/w/a.md', [1, 2]],
      ['/w/b.md', [1]],
      ['/w/c.md', [1]],
    ]);
    expect(setup.h.fs.content('/w/a.md')).toBe('dog dog\ncat');
    expect(setup.h.fs.content('/w/c.md')).toBe('dog');
    expect(setup.h.editor.buffers().get('/w/d.md')?.content).toBe('dog and dog');
    expect(setup.h.fs.callsOf('search_in_folder')).toHaveLength(2);
    expect(setup.h.search.error()).toBe('The file is not valid UTF-8 text');
    expect(setup.search.replaceAllPrompt()).toBeNull();
  });

  it('replaces with the query, replacement and ordinals fixed when asked, and runs a search typed meanwhile after it', async () => {
    const workflows = [
      { name: 'replace all', start: (setup: Setup) => (setup.search.requestReplaceAll(), setup.search.confirmReplaceAll()), replaced: ['/w/a.md', '/w/b.md', '/w/c.md'] },
      { name: 'replace next', start: (setup: Setup) => setup.search.replaceNext(), replaced: ['/w/a.md'] },
    ];
    for (const workflow of workflows) {
      const setup = await workspaceWith({ '/w/a.md': 'cat cow', '/w/b.md': 'cat cow', '/w/c.md': 'cat cow' });
      await runQuery(setup, 'cat');
      setup.h.search.setReplaceText('dog');
      const gate = setup.h.fs.hold('replace_in_file');
      const replacing = workflow.start(setup);
      await tick();
      setup.h.search.setQuery('cow');
      const typed = setup.search.run();
      setup.h.search.setReplaceText('bird');
      gate.release();
      await replacing;
      await typed;
      const calls = setup.h.fs.callsOf('replace_in_file').map((call) => [call.args[0], (call.args[1] as { query: string }).query, call.args[2], call.args[3]]);
      expect([workflow.name, calls]).toEqual([workflow.name, workflow.replaced.map((path) => [path, 'cat', 'dog', [1]])]);
      for (const path of workflow.replaced) expect(setup.h.fs.content(path)).toBe('dog cow');
      const queries = setup.h.fs.callsOf('search_in_folder').map((call) => (call.args[0] as { query: string }).query);
      expect([workflow.name, queries]).toEqual([workflow.name, ['cat', 'cat', 'cow']]);
      expect([setup.h.search.submittedQuery(), setup.h.search.resultOptions()?.query, setup.h.search.totalMatches()]).toEqual(['cow', 'cow', 3]);
      TestBed.resetTestingModule();
    }
  });

  it('neither replaces nor counts a clean open tab whose expression the page cannot run, and names it', async () => {
    const setup = await workspaceWith({ '/w/a.md': 'Ab', '/w/b.md': 'Ab' }, { '/w/b.md': 'Ab' });
    // The backend's answer: the page's own engine, behind the fake, cannot run the expression.
    const line = { line: 1, text: 'Ab', ranges: [[0, 1]] as [number, number][] };
    setup.h.fs.searchResponse = { files: [{ path: '/w/a.md', lines: [line] }, { path: '/w/b.md', lines: [line] }], matchCount: 2, truncated: false };
    await runQuery(setup, '\\p{Lu}', { isRegex: true });
    expect(setup.h.search.totalMatches()).toBe(2);
    expect(setup.search.unreplaceable()).toEqual({ paths: ['/w/b.md'], construct: '\\p{Lu}' });
    setup.h.search.setReplaceText('x');
    setup.search.requestReplaceAll();
    expect(setup.search.replaceAllPrompt()).toEqual({ files: 1, matches: 1 });
    await setup.search.confirmReplaceAll();
    expect(setup.h.fs.callsOf('replace_in_file').map((call) => call.args[0])).toEqual(['/w/a.md']);
    expect(setup.h.editor.buffers().get('/w/b.md')?.content).toBe('Ab');
  });

  it('replaces all exactly the matches the results show, on disk and in an open tab', async () => {
    const cases = [
      { name: 'white space never joins lines', query: '\\s+', text: 'foo  \nbar baz', result: 'foo-\nbar-baz' },
      { name: 'empty matches are not replaced', query: 'x*', text: 'axb', result: 'a-b' },
      { name: '"^" at every line start', query: '^#', text: '#a\n#b\n', result: '-a\n-b\n' },
      { name: '"$" at every line end', query: 'b$', text: 'ab\nab\n', result: 'a-\na-\n' },
    ];
    for (const open of [false, true]) {
      for (const c of cases) {
        const setup = await workspaceWith({ '/w/a.md': c.text }, open ? { '/w/a.md': c.text } : {});
        await runQuery(setup, c.query, { isRegex: true });
        setup.h.search.setReplaceText('-');
        setup.search.requestReplaceAll();
        await setup.search.confirmReplaceAll();
        const text = open ? setup.h.editor.buffers().get('/w/a.md')?.content : setup.h.fs.content('/w/a.md');
        expect([c.name, open, text]).toEqual([c.name, open, c.result]);
        TestBed.resetTestingModule();
      }
    }
  });

  it('replaces all no further than the match cap of the results', async () => {
    const setup = await workspaceWith({ '/w/a.md': 'x '.repeat(6000), '/w/b.md': 'x '.repeat(6000) });
    await runQuery(setup, 'x');
    setup.h.search.setReplaceText('y');
    setup.search.requestReplaceAll();
    await setup.search.confirmReplaceAll();
    const count = (path: string, letter: string): number => (setup.h.fs.content(path) ?? '').split(letter).length - 1;
    expect([count('/w/a.md', 'y'), count('/w/b.md', 'y'), count('/w/b.md', 'x')]).toEqual([6000, 4000, 2000]);
  });

  it('forgets an open replace-all prompt when another folder is opened or the folder is closed', async () => {
    for (const leave of [(h: Harness) => h.openFolder('/v'), (h: Harness) => h.coordinator.closeFolder()]) {
      const setup = await workspaceWith({ '/w/a.md': 'cat', '/v/b.md': 'cat' });
      setup.h.fs.addDir('/v');
      await runQuery(setup, 'cat');
      setup.search.requestReplaceAll();
      expect(setup.search.replaceAllPrompt()).not.toBeNull();
      await leave(setup.h);
      expect(setup.search.replaceAllPrompt()).toBeNull();
      await setup.search.confirmReplaceAll();
      expect(setup.h.fs.callsOf('replace_in_file')).toHaveLength(0);
      TestBed.resetTestingModule();
    }
  });

  it('passes the truncation of the answer on to the panel', async () => {
    const setup = await workspaceWith({ '/w/a.md': 'x '.repeat(6000), '/w/b.md': 'x '.repeat(6000) });
    await runQuery(setup, 'x');
    expect(setup.h.search.truncated()).toBe(true);
    expect(setup.h.search.totalMatches()).toBe(10000);
  });

  it('expands context from the newest text, up and down', async () => {
    const text = ['1', '2', '3', '4', 'cat', '6', '7', '8', '9'].join('\n');
    const setup = await workspaceWith({ '/w/a.md': text });
    await runQuery(setup, 'cat');
    const file = () => setup.h.search.files()[0];
    await setup.search.expandContext(file(), file().lines, 'up');
    await setup.search.expandContext(file(), file().lines, 'down');
    expect(file().lines.map((line) => line.line)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9]);
    expect(setup.h.search.fileLineCounts().get('/w/a.md')).toBe(9);
  });

  it('opens a match at its line and UTF-16 column, and a context line at column 1', async () => {
    const setup = await workspaceWith({ '/w/a.md': 'x\né😀cat' });
    await runQuery(setup, 'cat');
    await setup.search.jumpTo(setup.h.search.flatMatches()[0], 0);
    expect(setup.h.workspace.activePath()).toBe('/w/a.md');
    expect(setup.h.editor.pendingCursor()).toEqual({ line: 2, column: 4 });
    await setup.search.open();
    await setup.search.openFile({ path: '/w/a.md', lines: [{ line: 1, text: 'x', ranges: [] }] });
    expect(setup.h.editor.pendingCursor()).toEqual({ line: 1, column: 1 });
    await tick();
  });
});
