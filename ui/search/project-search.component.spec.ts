import { ComponentFixture, TestBed } from '@angular/core/testing';

import { Harness, setUpCoordinator, tick } from '../workspace/testing/coordinator-harness';
import { ProjectSearchComponent } from './project-search.component';
import { SearchCoordinator } from './search-coordinator';

interface Panel {
  readonly h: Harness;
  readonly search: SearchCoordinator;
  readonly fixture: ComponentFixture<ProjectSearchComponent>;
  readonly root: HTMLElement;
  settle(): Promise<void>;
  query(selector: string): HTMLElement | null;
  all(selector: string): HTMLElement[];
  press(target: Element, init: KeyboardEventInit): KeyboardEvent;
}

async function panelWith(files: Record<string, string>, edits: Record<string, string> = {}): Promise<Panel> {
  const h = setUpCoordinator({ realDocument: true });
  h.fs.addDir('/w');
  for (const [path, content] of Object.entries(files)) h.fs.addFile(path, content);
  await h.openFolder('/w');
  for (const [path, text] of Object.entries(edits)) {
    await h.openTabs(path);
    h.editor.setContent(text);
  }
  const search = TestBed.inject(SearchCoordinator);
  await search.open();
  return mount(h, search);
}

/** The panel made in the page, as the editor page makes it when the search tab is shown. */
async function mount(h: Harness, search: SearchCoordinator): Promise<Panel> {
  const fixture = TestBed.createComponent(ProjectSearchComponent);
  const root: HTMLElement = fixture.nativeElement;
  document.body.appendChild(root);
  root.style.height = '400px';
  root.style.display = 'flex';
  const settle = async (): Promise<void> => {
    for (let i = 0; i < 3; i++) {
      await tick();
      fixture.detectChanges();
      await fixture.whenStable();
    }
  };
  await settle();
  return {
    h,
    search,
    fixture,
    root,
    settle,
    query: (selector) => root.querySelector<HTMLElement>(selector),
    all: (selector) => [...root.querySelectorAll<HTMLElement>(selector)],
    press(target, init) {
      const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
      target.dispatchEvent(event);
      return event;
    },
  };
}

async function typeAndSearch(panel: Panel, text: string): Promise<void> {
  const box = panel.query('[data-field="query"]') as HTMLInputElement;
  box.value = text;
  box.dispatchEvent(new Event('input'));
  panel.press(box, { key: 'Enter' });
  await panel.settle();
}

describe('ProjectSearchComponent', () => {
  afterEach(() => document.querySelectorAll('app-project-search').forEach((element) => element.remove()));

  it('shows the empty state, then the no-results text with the query of that run', async () => {
    const panel = await panelWith({ '/w/a.md': 'text' });
    expect(panel.query('[data-field="empty"]')?.textContent).toContain('Search All Files');
    expect(panel.query('[data-field="empty"]')?.textContent).toContain('Hit enter to search.');
    await typeAndSearch(panel, 'zebra');
    panel.h.search.setQuery('edited');
    await panel.settle();
    expect(panel.query('[data-field="no-results"]')?.textContent?.trim()).toBe('No results found for “zebra”');
  });

  it('made again, focuses the box of the newest request: the query box after Search in Files, the replace box after Replace in Files', async () => {
    const cases = [
      { name: 'search after the replace row was shown', show: (p: Panel) => p.h.search.toggleReplaceVisible(), reopen: (p: Panel) => p.search.open(), focused: 'query' },
      { name: 'search after the filter row was shown', show: (p: Panel) => p.h.search.toggleFiltersVisible(), reopen: (p: Panel) => p.search.open(), focused: 'query' },
      { name: 'replace after the filter row was shown', show: (p: Panel) => p.h.search.toggleFiltersVisible(), reopen: (p: Panel) => p.search.openReplace(), focused: 'replace' },
    ];
    for (const c of cases) {
      const first = await panelWith({ '/w/a.md': 'cat' });
      await typeAndSearch(first, 'cat');
      c.show(first);
      await first.settle();
      await first.search.close();
      first.fixture.destroy();
      first.root.remove();
      await c.reopen(first);
      const panel = await mount(first.h, first.search);
      expect([c.name, document.activeElement?.getAttribute('data-field')]).toEqual([c.name, c.focused]);
      if (c.focused === 'query') {
        const box = document.activeElement as HTMLInputElement;
        box.value = 'bird';
        box.dispatchEvent(new Event('input'));
        panel.press(box, { key: 'Enter' });
        await panel.settle();
        expect(panel.h.fs.callsOf('search_in_folder').map((call) => (call.args[0] as { query: string }).query)).toEqual(['cat', 'bird']);
        expect(panel.h.fs.callsOf('replace_in_file')).toHaveLength(0);
      }
      panel.fixture.destroy();
      TestBed.resetTestingModule();
    }
  });

  it('ignores Enter while an input method composes', async () => {
    const panel = await panelWith({ '/w/a.md': 'cat' });
    const box = panel.query('[data-field="query"]') as HTMLInputElement;
    box.value = 'cat';
    box.dispatchEvent(new Event('input'));
    panel.press(box, { key: 'Enter', isComposing: true });
    panel.press(box, { key: 'Enter', keyCode: 229 });
    await panel.settle();
    expect(panel.h.fs.callsOf('search_in_folder')).toHaveLength(0);
  });

  it('draws a match as marks, the active one apart, and counts the position', async () => {
    const panel = await panelWith({ '/w/a.md': 'a cat, a cat' });
    await typeAndSearch(panel, 'cat');
    expect(panel.all('mark').map((mark) => [mark.textContent, mark.hasAttribute('data-active')])).toEqual([
      ['cat', true],
      ['cat', false],
    ]);
    expect(panel.query('[data-field="counter"]')?.textContent).toBe('1/2');
    (panel.query('[data-action="previous"]') as HTMLButtonElement).click();
    await panel.settle();
    expect(panel.query('[data-field="counter"]')?.textContent).toBe('2/2');
  });

  it('offers no expansion above line 1, and none below once the end of the file was reached', async () => {
    const panel = await panelWith({ '/w/a.md': 'cat\n2\n3\n4' });
    await typeAndSearch(panel, 'cat');
    expect(panel.query('[data-action="expand-up"]')).toBeNull();
    panel.query('[data-action="expand-down"]')!.click();
    await panel.settle();
    expect(panel.all('[data-line-key]').map((row) => row.dataset['lineKey'])).toEqual(['/w/a.md:1', '/w/a.md:2', '/w/a.md:3', '/w/a.md:4']);
    expect(panel.query('[data-action="expand-down"]')).toBeNull();
  });

  it('dismisses a line without opening the file, and drops the file when nothing is left', async () => {
    const panel = await panelWith({ '/w/a.md': 'cat\ncat', '/w/b.md': 'cat' });
    await typeAndSearch(panel, 'cat');
    const badge = (): string | undefined => panel.query('[data-file-path="/w/a.md"] [data-field="badge"]')?.textContent?.trim();
    expect(badge()).toBe('2');
    panel.query('[data-line-key="/w/a.md:1"] [data-action="dismiss-line"]')!.click();
    await panel.settle();
    expect(badge()).toBe('1');
    expect(panel.query('[data-line-key="/w/a.md:1"] mark')).toBeNull();
    expect(panel.h.workspace.activePath()).toBe('ruvo://search');
    panel.query('[data-line-key="/w/a.md:2"] [data-action="dismiss-line"]')!.click();
    await panel.settle();
    expect(panel.query('[data-file-path="/w/a.md"]')).toBeNull();
  });

  it('opens a context line at column 1 and shows no active position', async () => {
    const panel = await panelWith({ '/w/a.md': 'intro\ncat' });
    await typeAndSearch(panel, 'cat');
    panel.query('[data-line-key="/w/a.md:1"]')!.click();
    await panel.settle();
    expect(panel.h.workspace.activePath()).toBe('/w/a.md');
    expect(panel.h.editor.pendingCursor()).toEqual({ line: 1, column: 1 });
    expect(panel.h.search.activeMatchIndex()).toBe(-1);
  });

  it('keeps the replace buttons off during a search, during a replace and without matches', async () => {
    const panel = await panelWith({ '/w/a.md': 'cat' });
    panel.h.search.showReplace();
    await panel.settle();
    const disabled = (): boolean[] =>
      ['replace-next', 'replace-all'].map((action) => (panel.query(`[data-action="${action}"]`) as HTMLButtonElement).disabled);
    expect(disabled()).toEqual([true, true]);
    await typeAndSearch(panel, 'cat');
    expect(disabled()).toEqual([false, false]);
    panel.h.search.setReplacing(true);
    await panel.settle();
    expect(disabled()).toEqual([true, true]);
    panel.h.search.setReplacing(false);
    panel.h.search.startSearch('cat');
    await panel.settle();
    expect(disabled()).toEqual([true, true]);
  });

  it('cancels the replace-all prompt with Escape and closes the tab only with the next one', async () => {
    const panel = await panelWith({ '/w/a.md': 'cat' });
    await typeAndSearch(panel, 'cat');
    panel.search.requestReplaceAll();
    await panel.settle();
    const dialog = panel.query('[role="dialog"]')!;
    expect(dialog.getAttribute('aria-labelledby')).toBe('replace-all-title');
    expect(document.activeElement?.getAttribute('data-choice')).toBe('cancel');
    panel.press(dialog, { key: 'Escape' });
    await panel.settle();
    expect(panel.query('[role="dialog"]')).toBeNull();
    expect(panel.h.workspace.openTabs()).toContain('ruvo://search');
    panel.press(panel.query('[data-field="query"]')!, { key: 'Escape' });
    await panel.settle();
    expect(panel.h.workspace.openTabs()).not.toContain('ruvo://search');
  });

  it('takes the replace-all prompt with it when the panel goes', async () => {
    const panel = await panelWith({ '/w/a.md': 'cat' });
    await typeAndSearch(panel, 'cat');
    panel.search.requestReplaceAll();
    await panel.settle();
    expect(panel.query('[role="dialog"]')).not.toBeNull();
    panel.fixture.destroy();
    expect(panel.search.replaceAllPrompt()).toBeNull();
  });

  it('toggles the filter row with Ctrl+Shift+J by physical key', async () => {
    const panel = await panelWith({ '/w/a.md': 'cat' });
    const event = panel.press(document.body, { key: 'Й', code: 'KeyJ', ctrlKey: true, shiftKey: true });
    await panel.settle();
    expect(event.defaultPrevented).toBe(true);
    expect(panel.query('[data-row="filters"]')).not.toBeNull();
    expect(document.activeElement?.getAttribute('data-field')).toBe('include');
  });

  it('shows the truncation notice and draws only the rows in view of 10000 results', async () => {
    const files: Record<string, string> = {};
    for (let i = 0; i < 100; i++) files[`/w/f${String(i).padStart(3, '0')}.md`] = Array.from({ length: 100 }, () => 'cat').join('\n');
    const panel = await panelWith(files);
    await typeAndSearch(panel, 'cat');
    expect(panel.query('[data-field="truncated"]')?.textContent?.trim()).toBe('Results are limited to 10000 matches. Refine your search.');
    expect(panel.h.search.totalMatches()).toBe(10000);
    expect(panel.all('[data-line-key]').length).toBeLessThan(200);
    panel.h.search.setActiveMatch(9999);
    await panel.settle();
    expect(panel.query('[data-line-key="/w/f099.md:100"] mark[data-active]')).not.toBeNull();
  });

  it('says when lines were left out, and marks where a long line was sent cut', async () => {
    const panel = await panelWith({ '/w/a.md': 'cat' });
    const text = `${'x'.repeat(10)}cat${'y'.repeat(10)}`;
    const line = { line: 1, text, ranges: [[5010, 5013], [9000, 9003]] as const, textStart: 5000 };
    panel.h.fs.searchResponse = { files: [{ path: '/w/a.md', lines: [line] }], matchCount: 2, truncated: false, incomplete: true };
    await typeAndSearch(panel, 'cat');
    expect(panel.query('[data-field="incomplete"]')?.textContent?.trim()).toBe(
      'Some lines or files were left out: the expression took too long on them. Simplify it to see every match.',
    );
    expect(panel.query('[data-line-key="/w/a.md:1"] [data-field="line-text"]')?.textContent).toBe(`…${text}…`);
    expect(panel.all('[data-line-key="/w/a.md:1"] mark').map((mark) => mark.textContent)).toEqual(['cat']);
    panel.h.fs.searchResponse = { files: [{ path: '/w/a.md', lines: [{ line: 1, text: 'cat', ranges: [[0, 3]] }] }], matchCount: 1, truncated: false, incomplete: false };
    await typeAndSearch(panel, 'cat');
    expect(panel.query('[data-field="incomplete"]')).toBeNull();
    expect(panel.query('[data-line-key="/w/a.md:1"] [data-field="line-cut"]')).toBeNull();
  });

  it('places the rows of wrapped lines edge to edge, and scrolling through them never moves the end', async () => {
    const files: Record<string, string> = {};
    for (let f = 0; f < 20; f++) {
      files[`/w/f${String(f).padStart(2, '0')}.md`] = Array.from({ length: 30 }, (_, l) => `cat ${'x'.repeat((l * 37 + f * 11) % 400)}`).join('\n');
    }
    const panel = await panelWith(files);
    await typeAndSearch(panel, 'cat');
    const list = panel.query('[data-field="results"]')!;
    const spacer = list.querySelector<HTMLElement>(':scope > div[style*="height"]')!;
    const total = spacer.style.height;
    const rowsInView = (): { top: number; bottom: number }[] =>
      [...spacer.querySelectorAll<HTMLElement>('[data-row-index]')]
        .sort((a, b) => Number(a.dataset['rowIndex']) - Number(b.dataset['rowIndex']))
        .map((row) => ({ top: row.offsetTop, bottom: row.offsetTop + row.offsetHeight }));
    for (let step = 0; list.scrollTop + list.clientHeight < list.scrollHeight - 1 && step < 200; step++) {
      list.scrollTop += list.clientHeight;
      list.dispatchEvent(new Event('scroll'));
      await panel.settle();
      const rows = rowsInView();
      expect(rows.length).toBeGreaterThan(0);
      rows.slice(1).forEach((row, i) => expect(row.top).toBe(rows[i].bottom));
      expect(spacer.style.height).toBe(total);
    }
    expect(panel.query('[data-line-key="/w/f19.md:30"]')).not.toBeNull();
  });

  it('names the unsaved documents that the page could not search', async () => {
    const panel = await panelWith({ '/w/a.md': 'abc', '/w/notes/b.md': 'abc' }, { '/w/notes/b.md': 'abc!' });
    panel.h.fs.searchResponse = { files: [{ path: '/w/a.md', lines: [{ line: 1, text: 'abc', ranges: [[0, 3]] }] }], matchCount: 1, truncated: false };
    panel.h.search.toggleRegex();
    await typeAndSearch(panel, '(?>a)bc');
    expect(panel.query('[data-field="unsearched"]')?.textContent).toContain('notes/b.md');
    expect(panel.query('[data-field="unsearched"]')?.textContent).toContain('(?>');
  });

  it('names the open tabs that a replace leaves alone because the page cannot run the expression', async () => {
    const panel = await panelWith({ '/w/a.md': 'Ab', '/w/notes/b.md': 'Ab' }, { '/w/notes/b.md': 'Ab' });
    const line = { line: 1, text: 'Ab', ranges: [[0, 1]] as [number, number][] };
    panel.h.fs.searchResponse = { files: [{ path: '/w/a.md', lines: [line] }, { path: '/w/notes/b.md', lines: [line] }], matchCount: 2, truncated: false };
    panel.h.search.toggleRegex();
    await typeAndSearch(panel, '\\p{Lu}');
    expect(panel.query('[data-field="unreplaced"]')?.textContent?.trim()).toBe(
      'notes/b.md will not be replaced while open in a tab: the expression uses “\\p{Lu}”, which works only on files without an open tab.',
    );
  });
});
