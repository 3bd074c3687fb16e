import { TestBed } from '@angular/core/testing';

import en from '../public/i18n/en.json';
import { Harness, setUpCoordinator, tick } from './testing/coordinator-harness';
import { searchKey, untitledKey } from './path-kinds';
import { WorkspaceCoordinatorLoading } from './workspace-coordinator-loading';

function withFolder(): Harness {
  const h = setUpCoordinator();
  h.fs
    .addFile('/w/a.md', 'alpha')
    .addFile('/w/b.md', 'bravo')
    .addFile('/w/c.md', 'charlie')
    .addFile('/w/docs/d.md', 'delta')
    .addFile('/w/pic.png', 'PNG')
    .addFile('/w/big.md', 'x'.repeat(2097153));
  return h;
}

describe('WorkspaceCoordinator: opening', () => {
  it('opens a folder with its tree, no tab, and puts the root first in the recent folders', async () => {
    const h = withFolder();
    await h.openFolder('/w');
    expect(h.workspace.rootPath()).toBe('/w');
    expect(h.workspace.tree().map((node) => node.name)).toEqual(['docs', 'a.md', 'b.md', 'big.md', 'c.md', 'pic.png']);
    expect(h.workspace.openTabs()).toEqual([]);
    expect(h.settings.recentFolders()).toEqual(['/w']);
  });

  it('opens a text file alone at its canonical path and records it as recent', async () => {
    const h = withFolder();
    h.fs.links.set('/link/a.md', '/w/a.md');
    h.dialog.files.push('/link/a.md');
    await h.coordinator.openFile();
    expect(h.workspace.rootPath()).toBeNull();
    expect(h.workspace.openTabs()).toEqual(['/w/a.md']);
    expect(h.editor.content()).toBe('alpha');
    expect(h.settings.recentFiles()).toEqual(['/w/a.md']);
  });

  it('opens an image alone in the viewer', async () => {
    const h = withFolder();
    await h.coordinator.openRecentFile('/w/pic.png');
    expect(h.workspace.activePath()).toBe('/w/pic.png');
    expect(h.viewer.objectUrl()).toMatch(/^blob:/);
    expect(await (await fetch(h.viewer.objectUrl()!)).text()).toBe('PNG');
  });

  const recentCases: { name: string; path: string; error: string | null; kept: boolean; shown: string }[] = [
    {
      name: 'a recent file that is gone is removed',
      path: '/w/gone.md',
      error: null,
      kept: false,
      shown: en.errors.notFound,
    },
    {
      name: 'a recent file that cannot be resolved is removed',
      path: '/w/a.md',
      error: 'resolveFailed: No such file or directory (os error 2)',
      kept: false,
      shown: 'The path could not be resolved: No such file or directory (os error 2)',
    },
    {
      name: 'a recent file that is too large is kept',
      path: '/w/big.md',
      error: null,
      kept: true,
      shown: 'The file is too large (2097153 > 2097152 bytes)',
    },
  ];
  for (const { name, path, error, kept, shown } of recentCases) {
    it(name, async () => {
      const h = withFolder();
      h.settings.addRecentFile(path);
      if (error !== null) h.fs.fail('open_file', error);
      await h.coordinator.openRecentFile(path);
      expect(h.settings.recentFiles().includes(path)).toBe(kept);
      expect(h.workspace.error()).toBe(shown);
      expect(h.workspace.hasWorkspace()).toBe(false);
    });
  }

  it('removes a recent folder that is gone', async () => {
    const h = withFolder();
    h.settings.addRecentFolder('/gone');
    await h.coordinator.openRecentFolder('/gone');
    expect(h.settings.recentFolders()).toEqual([]);
  });

  it('drops a request made while another open is still loading', async () => {
    const h = withFolder();
    const gate = h.fs.hold('open_file');
    const first = h.coordinator.openRecentFile('/w/a.md');
    await tick();
    await h.coordinator.openRecentFile('/w/b.md');
    gate.release();
    await first;
    expect(h.fs.callsOf('open_file').map((call) => call.args[0])).toEqual(['/w/a.md']);
    expect(h.workspace.activePath()).toBe('/w/a.md');
  });

  it('discards a tab load that lands after a newer one, revoking its object URL', async () => {
    const h = withFolder();
    await h.openFolder('/w');
    const loading = TestBed.inject(WorkspaceCoordinatorLoading);
    const revoked: string[] = [];
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation((url) => void revoked.push(url));
    const gate = h.fs.hold('read_file_binary');
    const late = loading.openWorkspaceTab('/w/pic.png');
    await tick();
    await loading.openWorkspaceTab('/w/a.md');
    gate.release();
    await late;
    expect(h.workspace.openTabs()).toEqual(['/w/a.md']);
    expect(h.workspace.activePath()).toBe('/w/a.md');
    expect(h.viewer.objectUrl()).toBeNull();
    expect(revoked).toHaveLength(1);
    expect(revoked[0]).toMatch(/^blob:/);
    revoke.mockRestore();
  });

  it('leaves the active document as it was when a tab cannot be read', async () => {
    const h = withFolder();
    await h.openFolder('/w');
    await h.openTabs('/w/a.md');
    h.type('!');
    await h.coordinator.selectTreeFile('/w/big.md');
    expect(h.workspace.activePath()).toBe('/w/a.md');
    expect(h.editor.content()).toBe('alpha!');
    expect(h.workspace.error()).toBe('The file is too large (2097153 > 2097152 bytes)');
  });

  it('keeps the discarded text when the open-file picker is then cancelled', async () => {
    const h = withFolder();
    await h.openFolder('/w');
    await h.openTabs('/w/a.md');
    h.type('!');
    const { asked } = await h.answering(() => h.coordinator.openFile(), ['discard']);
    expect(asked).toEqual(['a.md']);
    expect(h.workspace.rootPath()).toBe('/w');
    expect(h.editor.content()).toBe('alpha!');
    expect(h.coordinator.isTabDirty('/w/a.md')).toBe(true);
  });

  it('asks about the untitled document and every dirty tab before replacing the workspace', async () => {
    const h = withFolder();
    await h.openFolder('/w');
    await h.openTabs('/w/a.md', '/w/b.md', '/w/c.md');
    h.type('!');
    await h.coordinator.selectTreeFile('/w/a.md');
    h.type('?');
    await h.coordinator.newDocument();
    h.type('draft');
    h.dialog.folders.push('/w/docs');
    const { asked } = await h.answering(() => h.coordinator.openFolder(), ['discard', 'discard', 'discard']);
    expect(asked).toEqual(['Untitled', 'a.md', 'c.md']);
    expect(h.workspace.rootPath()).toBe('/w/docs');
    expect(h.editor.buffers().size).toBe(0);
  });
});

describe('WorkspaceCoordinator: a failed image read after the backend left the open workspace', () => {
  const cases: { name: string; arrange: (h: Harness) => Promise<void>; restore: string[]; tabs: string[] }[] = [
    {
      name: 'a folder is opened again and its tree taken, the tabs stay',
      arrange: async (h) => {
        await h.openFolder('/w');
        await h.openTabs('/w/a.md');
        h.fs.addFile('/w/new.md');
      },
      restore: ['set_root_dir'],
      tabs: ['/w/a.md'],
    },
    {
      name: 'a single text file is opened again',
      arrange: (h) => h.coordinator.openRecentFile('/w/a.md'),
      restore: ['open_file'],
      tabs: ['/w/a.md'],
    },
    {
      name: 'a single image is opened again',
      arrange: (h) => h.coordinator.openRecentFile('/w/pic.png'),
      restore: ['open_file_binary'],
      tabs: ['/w/pic.png'],
    },
    {
      name: 'with nothing open the backend closes the file',
      arrange: async () => undefined,
      restore: ['close_file'],
      tabs: [],
    },
  ];
  for (const { name, arrange, restore, tabs } of cases) {
    it(name, async () => {
      const h = withFolder();
      h.fs.addFile('/x/other.png', 'IMG');
      await arrange(h);
      const rootBefore = h.fs.backendRoot;
      const fileBefore = h.fs.backendFile;
      h.fs.failOnce('read_file_binary', 'readFailed: Permission denied (os error 13)', '/x/other.png');
      const before = h.fs.calls.length;
      await h.coordinator.openRecentFile('/x/other.png');
      expect(h.fs.commands().slice(before)).toEqual(['open_file_binary', 'read_file_binary', ...restore]);
      expect(h.fs.backendRoot).toBe(rootBefore);
      expect(h.fs.backendFile).toBe(fileBefore);
      expect(h.workspace.openTabs()).toEqual(tabs);
      expect(h.workspace.error()).toBe('Failed to read the file: Permission denied (os error 13)');
      if (restore[0] === 'set_root_dir') expect(h.workspace.tree().some((node) => node.name === 'new.md')).toBe(true);
    });
  }

  it('shows the original error when the restore fails too', async () => {
    const h = withFolder();
    h.fs.addFile('/x/other.png', 'IMG');
    await h.openFolder('/w');
    h.fs.failOnce('read_file_binary', 'readFailed: Permission denied (os error 13)');
    h.fs.failOnce('set_root_dir', 'folderReadFailed: gone');
    await h.coordinator.openRecentFile('/x/other.png');
    expect(h.workspace.error()).toBe('Failed to read the file: Permission denied (os error 13)');
    expect(h.workspace.rootPath()).toBe('/w');
  });
});

describe('WorkspaceCoordinator: tabs', () => {
  async function threeTabs(active: string): Promise<Harness> {
    const h = withFolder();
    await h.openFolder('/w');
    await h.openTabs('/w/a.md', '/w/b.md', '/w/c.md');
    await h.coordinator.activateTab(active);
    return h;
  }

  const closeCases: { name: string; active: string; close: string; tabs: string[]; nowActive: string }[] = [
    {
      name: 'closing the active middle tab activates the one to its right',
      active: '/w/b.md',
      close: '/w/b.md',
      tabs: ['/w/a.md', '/w/c.md'],
      nowActive: '/w/c.md',
    },
    {
      name: 'closing the active last tab activates the one to its left',
      active: '/w/c.md',
      close: '/w/c.md',
      tabs: ['/w/a.md', '/w/b.md'],
      nowActive: '/w/b.md',
    },
    {
      name: 'closing an inactive tab changes nothing else',
      active: '/w/b.md',
      close: '/w/a.md',
      tabs: ['/w/b.md', '/w/c.md'],
      nowActive: '/w/b.md',
    },
  ];
  for (const { name, active, close, tabs, nowActive } of closeCases) {
    it(name, async () => {
      const h = await threeTabs(active);
      await h.coordinator.closeTab(close);
      expect(h.workspace.openTabs()).toEqual(tabs);
      expect(h.workspace.activePath()).toBe(nowActive);
      expect(h.editor.content()).toBe(h.fs.content(nowActive));
    });
  }

  it('closing the untitled document activates the last tab, not the one active before', async () => {
    const h = await threeTabs('/w/b.md');
    await h.coordinator.newDocument();
    expect(h.workspace.activePath()).toBeNull();
    await h.coordinator.closeActiveTab();
    expect(h.workspace.isUntitled()).toBe(false);
    expect(h.workspace.activePath()).toBe('/w/c.md');
  });

  it('closing the only tab of a folder leaves the folder open with no document', async () => {
    const h = withFolder();
    await h.openFolder('/w');
    await h.openTabs('/w/a.md');
    await h.coordinator.closeActiveTab();
    expect(h.workspace.rootPath()).toBe('/w');
    expect(h.workspace.hasDocument()).toBe(false);
    expect(h.fs.commands()).not.toContain('close_file');
  });

  it('closing a single file returns to the welcome page and the backend forgets the file', async () => {
    const h = withFolder();
    await h.coordinator.openRecentFile('/w/a.md');
    h.fs.failOnce('close_file', 'lockPoisoned');
    await h.coordinator.closeActiveTab();
    expect(h.workspace.hasWorkspace()).toBe(false);
    expect(h.fs.commands()).toContain('close_file');
  });

  const adjacentCases: { name: string; active: string; delta: number; nowActive: string }[] = [
    { name: '+1 on the last tab wraps to the first', active: '/w/c.md', delta: 1, nowActive: '/w/a.md' },
    { name: '-1 on the first tab wraps to the last', active: '/w/a.md', delta: -1, nowActive: '/w/c.md' },
    { name: '+1 in the middle goes right', active: '/w/b.md', delta: 1, nowActive: '/w/c.md' },
  ];
  for (const { name, active, delta, nowActive } of adjacentCases) {
    it(name, async () => {
      const h = await threeTabs(active);
      await h.coordinator.activateAdjacentTab(delta);
      expect(h.workspace.activePath()).toBe(nowActive);
    });
  }

  it('does not cycle while the untitled document is shown', async () => {
    const h = await threeTabs('/w/a.md');
    await h.coordinator.newDocument();
    await h.coordinator.activateAdjacentTab(1);
    expect(h.workspace.isUntitled()).toBe(true);
  });

  it('brings back unsaved edits and the cursor when switching back to a tab', async () => {
    const h = withFolder();
    await h.openFolder('/w');
    await h.openTabs('/w/a.md');
    h.type(' edited');
    h.editor.setCursor(1, 8);
    await h.coordinator.selectTreeFile('/w/b.md');
    expect(h.coordinator.isTabDirty('/w/a.md')).toBe(true);
    expect(h.editor.content()).toBe('bravo');
    await h.coordinator.activateTab('/w/a.md');
    expect(h.editor.content()).toBe('alpha edited');
    expect([h.editor.cursorLine(), h.editor.cursorColumn()]).toEqual([1, 8]);
    expect(h.fs.callsOf('read_file')).toHaveLength(2);
  });

  it('reads an image again each time its tab is activated', async () => {
    const h = withFolder();
    await h.openFolder('/w');
    await h.openTabs('/w/pic.png', '/w/a.md', '/w/pic.png');
    expect(h.fs.callsOf('read_file_binary')).toHaveLength(2);
    expect(h.workspace.selectedDir()).toBeNull();
  });

  it('selects the folder that holds an opened tab', async () => {
    const h = withFolder();
    await h.openFolder('/w');
    await h.openTabs('/w/docs/d.md');
    expect(h.workspace.selectedDir()).toBe('/w/docs');
  });

  it('moves only the cursor when jumping into the active file, and places none in an image', async () => {
    const h = withFolder();
    await h.openFolder('/w');
    await h.openTabs('/w/a.md');
    const reads = h.fs.calls.length;
    await h.coordinator.openFileAtPosition('/w/a.md', { line: 3, column: 2 });
    expect(h.fs.calls.length).toBe(reads);
    expect(h.editor.pendingCursor()).toEqual({ line: 3, column: 2 });
    await h.coordinator.openFileAtPosition('/w/pic.png', { line: 3, column: 2 });
    expect(h.workspace.activePath()).toBe('/w/pic.png');
    expect(h.editor.pendingCursor()).toBeNull();
  });

  it('closes every other tab and the untitled document, asking about the dirty ones', async () => {
    const h = await threeTabs('/w/a.md');
    h.type('!');
    await h.coordinator.activateTab('/w/b.md');
    await h.coordinator.newDocument();
    h.type('draft');
    const { asked } = await h.answering(() => h.coordinator.closeOtherTabs('/w/b.md'), ['discard', 'discard']);
    expect(asked).toEqual(['Untitled', 'a.md']);
    expect(h.workspace.openTabs()).toEqual(['/w/b.md']);
    expect(h.workspace.activePath()).toBe('/w/b.md');
    expect(h.editor.content()).toBe('bravo');
    expect(h.editor.buffers().size).toBe(0);
  });

  it('keeps every tab when closing all tabs is cancelled', async () => {
    const h = await threeTabs('/w/c.md');
    h.type('!');
    const { asked } = await h.answering(() => h.coordinator.closeAllTabs(), ['cancel']);
    expect(asked).toEqual(['c.md']);
    expect(h.workspace.openTabs()).toHaveLength(3);
    expect(h.editor.content()).toBe('charlie!');
  });

  it('opens the search tab in folder mode only and keeps no text for it', async () => {
    const h = withFolder();
    await h.coordinator.openProjectSearchTab();
    expect(h.workspace.openTabs()).toEqual([]);
    await h.openFolder('/w');
    await h.openTabs('/w/a.md');
    h.type('!');
    await h.coordinator.openProjectSearchTab();
    expect(h.workspace.activePath()).toBe(searchKey);
    expect(h.editor.content()).toBe('');
    expect(h.coordinator.isTabDirty(searchKey)).toBe(false);
    expect(h.coordinator.isTabDirty('/w/a.md')).toBe(true);
  });

  it('hands the code editor the keys of the open text tabs and of the untitled document', async () => {
    const h = withFolder();
    await h.openFolder('/w');
    await h.openTabs('/w/a.md', '/w/pic.png');
    await h.coordinator.newDocument();
    TestBed.tick();
    expect(h.modelSyncs.at(-1)).toEqual(['/w/a.md', untitledKey]);
  });
});

describe('WorkspaceCoordinator: every workflow that would drop text asks first', () => {
  type Workflow = { name: string; run: (h: Harness) => Promise<unknown> };
  const leavingUntitled: Workflow[] = [
    { name: 'a new document', run: (h) => h.coordinator.newDocument() },
    { name: 'selecting a tree file', run: (h) => h.coordinator.selectTreeFile('/w/c.md') },
    { name: 'activating a tab', run: (h) => h.coordinator.activateTab('/w/b.md') },
    { name: 'the search tab', run: (h) => h.coordinator.openProjectSearchTab() },
    { name: 'jumping to a position', run: (h) => h.coordinator.openFileAtPosition('/w/c.md', { line: 1, column: 1 }) },
    { name: 'creating a file', run: (h) => h.coordinator.createFile('new') },
    { name: 'closing the document', run: (h) => h.coordinator.closeActiveTab() },
    { name: 'closing other tabs', run: (h) => h.coordinator.closeOtherTabs('/w/b.md') },
    { name: 'closing all tabs', run: (h) => h.coordinator.closeAllTabs() },
    { name: 'opening a file', run: (h) => h.coordinator.openFile() },
    { name: 'opening a recent file', run: (h) => h.coordinator.openRecentFile('/w/c.md') },
    { name: 'opening a folder', run: (h) => h.coordinator.openFolder() },
    { name: 'opening a recent folder', run: (h) => h.coordinator.openRecentFolder('/w/docs') },
    { name: 'closing the folder', run: (h) => h.coordinator.closeFolder() },
    { name: 'quitting', run: (h) => h.coordinator.quitApplication() },
    { name: 'closing the window', run: (h) => h.coordinator.handleWindowCloseRequest() },
    { name: 'changing the language', run: (h) => h.coordinator.changeLanguage('es') },
  ];
  for (const { name, run } of leavingUntitled) {
    it(`cancelling the untitled document's prompt stops ${name}`, async () => {
      const h = withFolder();
      await h.openFolder('/w');
      await h.openTabs('/w/a.md', '/w/b.md');
      await h.coordinator.newDocument();
      h.type('draft');
      h.dialog.files.push('/w/c.md');
      h.dialog.folders.push('/w/docs');
      const sent = h.fs.calls.length;
      const { asked } = await h.answering(() => run(h), ['cancel']);
      expect(asked).toEqual(['Untitled']);
      expect(h.fs.calls.length).toBe(sent);
      expect(h.workspace.isUntitled()).toBe(true);
      expect(h.workspace.openTabs()).toEqual(['/w/a.md', '/w/b.md']);
      expect(h.editor.content()).toBe('draft');
      expect(h.exits).toEqual([]);
      expect(h.dialog.files).toHaveLength(1);
    });
  }

  const closingTabs: Workflow[] = [
    { name: 'closing the tab', run: (h) => h.coordinator.closeTab('/w/a.md') },
    { name: 'closing other tabs', run: (h) => h.coordinator.closeOtherTabs('/w/b.md') },
    { name: 'closing all tabs', run: (h) => h.coordinator.closeAllTabs() },
    { name: 'opening a recent file', run: (h) => h.coordinator.openRecentFile('/w/c.md') },
    { name: 'opening a folder', run: (h) => h.coordinator.openFolder() },
    { name: 'closing the folder', run: (h) => h.coordinator.closeFolder() },
    {
      name: 'deleting the file',
      run: async (h) => (h.coordinator.requestDelete('/w/a.md', false), h.coordinator.confirmDelete()),
    },
    { name: 'quitting', run: (h) => h.coordinator.quitApplication() },
    { name: 'changing the language', run: (h) => h.coordinator.changeLanguage('es') },
  ];
  for (const { name, run } of closingTabs) {
    it(`cancelling a dirty tab's prompt stops ${name}`, async () => {
      const h = withFolder();
      await h.openFolder('/w');
      await h.openTabs('/w/b.md', '/w/a.md');
      h.type('!');
      h.dialog.folders.push('/w/docs');
      const sent = h.fs.calls.length;
      const { asked } = await h.answering(() => run(h), ['cancel']);
      expect(asked).toEqual(['a.md']);
      expect(h.fs.calls.length).toBe(sent);
      expect(h.workspace.openTabs()).toEqual(['/w/b.md', '/w/a.md']);
      expect(h.workspace.activePath()).toBe('/w/a.md');
      expect(h.editor.content()).toBe('alpha!');
      expect(h.exits).toEqual([]);
    });
  }
});
