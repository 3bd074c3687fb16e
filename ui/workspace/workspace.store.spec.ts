import { TestBed } from '@angular/core/testing';

import { searchKey } from './path-kinds';
import { WorkspaceStore } from './workspace.store';

describe('WorkspaceStore', () => {
  let store: WorkspaceStore;

  beforeEach(() => {
    TestBed.resetTestingModule();
    store = TestBed.inject(WorkspaceStore);
  });

  function withTabs(tabs: string[], active: string | null = null): void {
    store.openFolderWorkspace('/w', []);
    store.restoreTabs(tabs, active);
  }

  it('openTab of an open key keeps the order, activates it and clears the error', () => {
    withTabs(['/w/a', '/w/b']);
    store.setError('boom');
    store.openTab('/w/a');
    expect(store.openTabs()).toEqual(['/w/a', '/w/b']);
    expect(store.activePath()).toBe('/w/a');
    expect(store.error()).toBeNull();
  });

  const removals: { name: string; active: string; removed: string; expectedActive: string | null }[] = [
    { name: 'an inactive tab keeps the active one', active: '/w/a', removed: '/w/b', expectedActive: '/w/a' },
    { name: 'the active tab leaves none active', active: '/w/a', removed: '/w/a', expectedActive: null },
  ];
  for (const c of removals) {
    it(`removeTab of ${c.name}`, () => {
      withTabs(['/w/a', '/w/b'], c.active);
      store.removeTab(c.removed);
      expect(store.activePath()).toBe(c.expectedActive);
      expect(store.openTabs()).not.toContain(c.removed);
    });
  }

  const moves: { name: string; from: number; to: number; expected: string[] }[] = [
    { name: 'the last tab to the front', from: 2, to: 0, expected: ['c', 'a', 'b'] },
    { name: 'the first tab to the end', from: 0, to: 2, expected: ['b', 'c', 'a'] },
    { name: 'a target outside the list changes nothing', from: 0, to: 5, expected: ['a', 'b', 'c'] },
    { name: 'a negative source changes nothing', from: -1, to: 1, expected: ['a', 'b', 'c'] },
    { name: 'equal indices change nothing', from: 1, to: 1, expected: ['a', 'b', 'c'] },
  ];
  for (const c of moves) {
    it(`moveTab moves ${c.name}`, () => {
      withTabs(['a', 'b', 'c']);
      store.moveTab(c.from, c.to);
      expect(store.openTabs()).toEqual(c.expected);
    });
  }

  it('renameTabPaths carries a folder move along, not a folder sharing its prefix', () => {
    withTabs(['/w/docs/a.md', '/w/docs2/b.md', '/w/docs'], '/w/docs/a.md');
    store.renameTabPaths('/w/docs', '/w/notes');
    expect(store.openTabs()).toEqual(['/w/notes/a.md', '/w/docs2/b.md', '/w/notes']);
    expect(store.activePath()).toBe('/w/notes/a.md');
  });

  it('setSelectedDir never stores the root', () => {
    store.openFolderWorkspace('/w', []);
    store.setSelectedDir('/w/docs');
    expect(store.createTargetDir()).toBe('/w/docs');
    store.setSelectedDir('/w');
    expect(store.selectedDir()).toBeNull();
    expect(store.createTargetDir()).toBe('/w');
  });

  it('expandDir leaves the set object alone when the folder is expanded; toggleDir twice restores it', () => {
    store.expandDir('/w/a');
    const expanded = store.expandedDirs();
    store.expandDir('/w/a');
    expect(store.expandedDirs()).toBe(expanded);
    store.toggleDir('/w/b');
    store.toggleDir('/w/b');
    expect([...store.expandedDirs()]).toEqual(['/w/a']);
  });

  it('clearWorkspace also clears the error and the clipboard', () => {
    store.openFolderWorkspace('/w', []);
    store.setClipboard({ path: '/w/a', isDir: false, mode: 'cut' });
    store.setError('boom');
    store.clearWorkspace();
    expect(store.clipboard()).toBeNull();
    expect(store.error()).toBeNull();
    expect(store.hasWorkspace()).toBe(false);
  });

  const shapes: {
    name: string;
    arrange: (s: WorkspaceStore) => void;
    hasWorkspace: boolean;
    hasDocument: boolean;
    fileName: string | null;
    crumbs: string[];
  }[] = [
    { name: 'nothing open', arrange: () => undefined, hasWorkspace: false, hasDocument: false, fileName: null, crumbs: [] },
    {
      name: 'a folder without a document',
      arrange: (s) => s.openFolderWorkspace('/w', []),
      hasWorkspace: true,
      hasDocument: false,
      fileName: null,
      crumbs: ['w'],
    },
    {
      name: 'a folder with an active tab',
      arrange: (s) => {
        s.openFolderWorkspace('/w', []);
        s.openTab('/w/docs/a.md');
      },
      hasWorkspace: true,
      hasDocument: true,
      fileName: 'a.md',
      crumbs: ['w', 'docs', 'a.md'],
    },
    {
      name: 'a single file',
      arrange: (s) => s.openSingleFile('/x/b.md'),
      hasWorkspace: true,
      hasDocument: true,
      fileName: 'b.md',
      crumbs: ['b.md'],
    },
    {
      name: 'the untitled document',
      arrange: (s) => s.startUntitled(),
      hasWorkspace: true,
      hasDocument: true,
      fileName: 'Untitled',
      crumbs: ['Untitled'],
    },
  ];
  for (const c of shapes) {
    it(`derives the flags of ${c.name}`, () => {
      c.arrange(store);
      expect(store.hasWorkspace()).toBe(c.hasWorkspace);
      expect(store.hasDocument()).toBe(c.hasDocument);
      expect(store.activeFileName()).toBe(c.fileName);
      expect(store.breadcrumbs()).toEqual(c.crumbs);
    });
  }

  it('labels tabs of equal names with their folders only', () => {
    withTabs(['/w/a/readme.md', '/w/b/readme.md', '/w/c.md', searchKey]);
    expect(store.tabItems().map((tab) => [tab.name, tab.dirName, tab.kind])).toEqual([
      ['readme.md', 'a', 'text'],
      ['readme.md', 'b', 'text'],
      ['c.md', null, 'text'],
      ['search', null, 'search'],
    ]);
  });

  const active: { name: string; path: string; kind: string; preview: boolean; label: string }[] = [
    { name: 'an image', path: '/w/p.png', kind: 'image', preview: false, label: 'Image' },
    { name: 'a text file', path: '/w/n.txt', kind: 'text', preview: true, label: 'Plain Text' },
    { name: 'a data file', path: '/w/c.json', kind: 'text', preview: false, label: 'JSON' },
  ];
  for (const c of active) {
    it(`describes the active document: ${c.name}`, () => {
      store.openSingleFile(c.path);
      expect(store.activeKind()).toBe(c.kind);
      expect(store.supportsPreview()).toBe(c.preview);
      expect(store.activeTypeLabel()).toBe(c.label);
    });
  }
});
