import { ComponentFixture, TestBed } from '@angular/core/testing';

import { SearchStore } from '../../search/search.store';
import { EditorStore } from '../editor.store';
import { searchKey } from '../path-kinds';
import { FakeCoordinator, keepsSpaces, provideEnglish, provideFakeCoordinator, settle, textOf } from '../testing/view-testing';
import { WorkspaceStore } from '../workspace.store';
import { TabBarComponent } from './tab-bar.component';

interface Mounted {
  fixture: ComponentFixture<TabBarComponent>;
  fake: FakeCoordinator;
  store: WorkspaceStore;
  editor: EditorStore;
}

async function mount(tabs: string[], active: string | null): Promise<Mounted> {
  const fake = new FakeCoordinator();
  TestBed.configureTestingModule({ providers: [provideEnglish(), provideFakeCoordinator(fake)] });
  const store = TestBed.inject(WorkspaceStore);
  store.openFolderWorkspace('/p', []);
  store.restoreTabs(tabs, active);
  const fixture = TestBed.createComponent(TabBarComponent);
  document.body.appendChild(fixture.nativeElement);
  await settle(fixture);
  return { fixture, fake, store, editor: TestBed.inject(EditorStore) };
}

function tab(fixture: ComponentFixture<unknown>, path: string): HTMLElement {
  return (fixture.nativeElement as HTMLElement).querySelector(`[role="tab"][data-path="${path}"]`)!;
}

/** Each tab's texts, its name and folder name apart. */
function labels(fixture: ComponentFixture<unknown>): string[] {
  return [...(fixture.nativeElement as HTMLElement).querySelectorAll('[role="tab"]')].map((element) =>
    [...element.querySelectorAll('span.tw\\:truncate')].map((span) => textOf(span)).join(' | '),
  );
}

describe('TabBarComponent', () => {
  afterEach(() => document.querySelectorAll('app-tab-bar').forEach((element) => element.remove()));

  it('keeps an empty bar of a tab\'s height while a folder is open, and shows nothing without one', async () => {
    const { fixture, store } = await mount([], null);
    const list = () => (fixture.nativeElement as HTMLElement).querySelector<HTMLElement>('[role="tablist"]');
    expect([list()?.querySelectorAll('[role="tab"]').length, list()?.getBoundingClientRect().height]).toEqual([0, 33]);
    store.clearWorkspace();
    await settle(fixture);
    expect(list()).toBeNull();
  });

  it('names same-named files by their folders until one closes', async () => {
    const { fixture, store } = await mount(['/p/a/notes.md', '/p/b/notes.md', '/p/c.md'], '/p/c.md');
    expect(labels(fixture)).toEqual(['notes.md | a', 'notes.md | b', 'c.md']);
    store.removeTab('/p/a/notes.md');
    await settle(fixture);
    expect(labels(fixture)).toEqual(['notes.md', 'c.md']);
  });

  it('shows names and folder names with runs of spaces as they are', async () => {
    const { fixture } = await mount(['/p/my  dir/a  b.md', '/p/x/a  b.md'], null);
    const spans = [...tab(fixture, '/p/my  dir/a  b.md').querySelectorAll('span')];
    expect(spans.map((span) => span.textContent)).toEqual(['a  b.md', 'my  dir']);
    expect(spans.map(keepsSpaces)).toEqual([true, true]);
  });

  it('marks the active tab and gives every tab its path as tooltip', async () => {
    const { fixture } = await mount(['/p/a.md', '/p/b.md'], '/p/b.md');
    expect(tab(fixture, '/p/b.md').getAttribute('aria-selected')).toBe('true');
    expect(tab(fixture, '/p/a.md').getAttribute('aria-selected')).toBe('false');
    expect(tab(fixture, '/p/a.md').getAttribute('aria-description')).toBe('/p/a.md');
  });

  it('shows the dirty dot on the active dirty tab and on a dirty stashed buffer', async () => {
    const { fixture, editor } = await mount(['/p/a.md', '/p/b.md'], '/p/b.md');
    editor.setRestoredBuffer('/p/a.md', 'saved', { line: 1, column: 1 });
    editor.updateBufferContent('/p/a.md', 'changed');
    editor.loadDocument('x');
    editor.setContent('y');
    await settle(fixture);
    const dirty = (path: string) => tab(fixture, path).querySelector('button')!.hasAttribute('data-dirty');
    expect([dirty('/p/a.md'), dirty('/p/b.md')]).toEqual([true, true]);
    editor.markSaved('y');
    await settle(fixture);
    expect(dirty('/p/b.md')).toBe(false);
  });

  it('labels the search tab with the last submitted query, or the panel title before a search', async () => {
    const { fixture } = await mount([searchKey], searchKey);
    expect(labels(fixture)).toEqual(['Project Search']);
    TestBed.inject(SearchStore).startSearch('needle');
    await settle(fixture);
    expect(labels(fixture)).toEqual(['needle']);
  });

  it('shows only the Untitled tab, drawn active, with the untitled document alone', async () => {
    const { fixture, fake, store } = await mount([], null);
    store.startUntitled();
    await settle(fixture);
    expect(labels(fixture)).toEqual(['Untitled']);
    const untitled = (fixture.nativeElement as HTMLElement).querySelector('[data-untitled]')!;
    expect(untitled.getAttribute('aria-selected')).toBe('true');
    (untitled.querySelector('button') as HTMLElement).click();
    expect(fake.callsOf('closeActiveTab')).toEqual([[]]);
  });

  const clickCases = [
    { name: 'a click activates', act: (t: HTMLElement) => t.click(), calls: { activateTab: [['/p/a.md']] } },
    {
      name: 'Enter activates',
      act: (t: HTMLElement) => t.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' })),
      calls: { activateTab: [['/p/a.md']] },
    },
    {
      name: 'Space activates',
      act: (t: HTMLElement) => t.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', cancelable: true })),
      calls: { activateTab: [['/p/a.md']] },
    },
    {
      name: 'Enter and Space on the close button leave the tab alone',
      act: (t: HTMLElement) => {
        for (const key of ['Enter', ' ']) {
          t.querySelector('button')!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
        }
      },
      calls: {},
    },
    {
      name: 'the close button closes without activating',
      act: (t: HTMLElement) => t.querySelector('button')!.click(),
      calls: { closeTab: [['/p/a.md']] },
    },
    {
      name: 'a middle-button click closes without activating',
      act: (t: HTMLElement) => t.dispatchEvent(new MouseEvent('auxclick', { button: 1, bubbles: true, cancelable: true })),
      calls: { closeTab: [['/p/a.md']] },
    },
  ];
  for (const { name, act, calls } of clickCases) {
    it(name, async () => {
      const { fixture, fake } = await mount(['/p/a.md', '/p/b.md'], '/p/b.md');
      act(tab(fixture, '/p/a.md'));
      const seen: Record<string, unknown[][]> = {};
      for (const call of fake.calls) (seen[call.method] ??= []).push(call.args);
      expect(seen).toEqual(calls);
    });
  }

  const menuCases = [
    { item: 0, method: 'closeTab', args: ['/p/a.md'] },
    { item: 1, method: 'closeOtherTabs', args: ['/p/a.md'] },
    { item: 2, method: 'closeAllTabs', args: [] },
  ] as const;
  for (const { item, method, args } of menuCases) {
    it(`menu item ${item + 1} calls ${method} and closes the menu`, async () => {
      const { fixture, fake } = await mount(['/p/a.md', '/p/b.md'], '/p/b.md');
      tab(fixture, '/p/a.md').dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 5, clientY: 5 }));
      await settle(fixture);
      const items = (fixture.nativeElement as HTMLElement).querySelectorAll<HTMLElement>('[role="menuitem"]');
      expect(items.length).toBe(3);
      items[item].click();
      await settle(fixture);
      expect(fake.callsOf(method)).toEqual([args]);
      expect(fixture.componentInstance.tabMenu()).toBeNull();
    });
  }

  const dragCases = [
    { name: 'the first onto the third', from: 0, to: 2, moves: [[0, 2]] },
    { name: 'the fourth onto the second', from: 3, to: 1, moves: [[3, 1]] },
    { name: 'a tab onto itself', from: 1, to: 1, moves: [] },
  ];
  for (const { name, from, to, moves } of dragCases) {
    it(`drags ${name}`, async () => {
      const tabs = ['/p/a.md', '/p/b.md', '/p/c.md', '/p/d.md'];
      const { fixture, fake } = await mount(tabs, '/p/a.md');
      const data = new DataTransfer();
      tab(fixture, tabs[from]).dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: data }));
      const over = new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data });
      tab(fixture, tabs[to]).dispatchEvent(over);
      expect(over.defaultPrevented).toBe(true);
      tab(fixture, tabs[to]).dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
      expect(fake.callsOf('moveTab')).toEqual(moves);
      expect(fixture.componentInstance.dragIndex()).toBeNull();
    });
  }

  it('refuses drags that did not start in the tab bar', async () => {
    const { fixture } = await mount(['/p/a.md', '/p/b.md'], '/p/a.md');
    const over = new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() });
    tab(fixture, '/p/b.md').dispatchEvent(over);
    expect(over.defaultPrevented).toBe(false);
  });
});
