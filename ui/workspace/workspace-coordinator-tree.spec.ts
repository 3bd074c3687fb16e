import en from '../public/i18n/en.json';
import { Harness, setUpCoordinator } from './testing/coordinator-harness';
import { FileNode } from './workspace-types';

async function folder(): Promise<Harness> {
  const h = setUpCoordinator();
  h.fs
    .addFile('/w/a.md', 'alpha')
    .addFile('/w/b.md', 'bravo')
    .addFile('/w/c.md', 'charlie')
    .addFile('/w/pic.png', 'PNG')
    .addFile('/w/doc.pdf', 'PDF')
    .addFile('/w/docs/d.md', 'delta')
    .addFile('/w/docs/e.png', 'IMG')
    .addFile('/w/docs/sub/f.md', 'foxtrot')
    .addFile('/w/.hidden.md', 'secret');
  await h.openFolder('/w');
  return h;
}

function names(nodes: readonly FileNode[]): string[] {
  return nodes.map((node) => node.name);
}

describe('WorkspaceCoordinator: creating', () => {
  const fileCases: { name: string; typed: string; selected: string | null; created: string | null; shown: string | null }[] = [
    {
      name: 'a name without an extension gets .md',
      typed: 'notes',
      selected: null,
      created: '/w/notes.md',
      shown: null,
    },
    { name: 'a data file keeps its name', typed: 'data.json', selected: null, created: '/w/data.json', shown: null },
    { name: 'the name is trimmed', typed: '  spaced.txt ', selected: null, created: '/w/spaced.txt', shown: null },
    {
      name: 'inside the selected folder',
      typed: 'inner',
      selected: '/w/docs',
      created: '/w/docs/inner.md',
      shown: null,
    },
    {
      name: 'a name with a slash is refused',
      typed: 'a/b',
      selected: null,
      created: null,
      shown: en.errors.invalidName,
    },
    {
      name: 'a name with a backslash is refused',
      typed: 'a\\b',
      selected: null,
      created: null,
      shown: en.errors.invalidName,
    },
    { name: 'a blank name is refused', typed: '   ', selected: null, created: null, shown: en.errors.invalidName },
    { name: 'a leading dot is refused', typed: '.secret', selected: null, created: null, shown: en.errors.invalidName },
    {
      name: 'a taken name is refused by the backend',
      typed: 'a',
      selected: null,
      created: null,
      shown: en.errors.alreadyExists,
    },
  ];
  for (const { name, typed, selected, created, shown } of fileCases) {
    it(`file: ${name}`, async () => {
      const h = await folder();
      await h.openTabs('/w/b.md');
      h.type('!');
      if (selected !== null) h.workspace.setSelectedDir(selected);
      expect(await h.coordinator.createFile(typed)).toBe(created !== null);
      expect(h.workspace.error()).toBe(shown);
      if (created === null) {
        expect(h.workspace.activePath()).toBe('/w/b.md');
        return;
      }
      expect(h.fs.content(created)).toBe('');
      expect(h.workspace.activePath()).toBe(created);
      expect(h.editor.content()).toBe('');
      expect(h.coordinator.isTabDirty('/w/b.md')).toBe(true);
      expect(h.settings.recentFiles()[0]).toBe(created);
      expect(h.workspace.expandedDirs().has('/w/docs')).toBe(selected !== null);
      expect(h.fs.callsOf('list_tree')).toHaveLength(1);
    });
  }

  it('creates nothing with no folder open', async () => {
    const h = setUpCoordinator();
    expect(await h.coordinator.createFile('notes')).toBe(false);
    expect(await h.coordinator.createFolder('notes')).toBe(false);
    expect(h.fs.calls).toEqual([]);
    expect(h.workspace.error()).toBeNull();
  });

  it('asks about the untitled document before showing the new file', async () => {
    const h = await folder();
    await h.coordinator.newDocument();
    h.type('draft');
    const { result, asked } = await h.answering(() => h.coordinator.createFile('notes'), ['cancel']);
    expect(result).toBe(false);
    expect(asked).toEqual(['Untitled']);
    expect(h.fs.content('/w/notes.md')).toBeUndefined();
  });

  const folderCases: { name: string; typed: string; created: string | null; shown: string | null }[] = [
    { name: 'keeps a name without an extension', typed: 'notes', created: '/w/docs/notes', shown: null },
    { name: 'refuses a name with a slash', typed: 'a/b', created: null, shown: en.errors.invalidName },
    { name: 'refuses ".."', typed: '..', created: null, shown: en.errors.invalidName },
    { name: 'refuses a leading dot', typed: '.config', created: null, shown: en.errors.invalidName },
  ];
  for (const { name, typed, created, shown } of folderCases) {
    it(`folder: ${name}`, async () => {
      const h = await folder();
      h.workspace.setSelectedDir('/w/docs');
      expect(await h.coordinator.createFolder(typed)).toBe(created !== null);
      expect(h.workspace.error()).toBe(shown);
      if (created !== null) {
        expect(h.fs.entries.get(created)?.isDir).toBe(true);
        expect(h.workspace.expandedDirs().has('/w/docs')).toBe(true);
        expect(h.workspace.expandedDirs().has(created)).toBe(false);
        expect(h.workspace.selectedDir()).toBe('/w/docs');
      } else {
        expect(h.fs.commands()).not.toContain('create_dir');
      }
    });
  }
});

describe('WorkspaceCoordinator: renaming', () => {
  const cases: { name: string; path: string; isDir: boolean; typed: string; renamed: string }[] = [
    { name: 'a file without an extension gets .md', path: '/w/a.md', isDir: false, typed: 'b2', renamed: '/w/b2.md' },
    { name: 'a folder keeps the name as typed', path: '/w/docs', isDir: true, typed: 'notes', renamed: '/w/notes' },
    { name: 'a dot-named file can lose its dot', path: '/w/.hidden.md', isDir: false, typed: 'shown', renamed: '/w/shown.md' },
    {
      name: 'a file inside a folder stays there',
      path: '/w/docs/d.md',
      isDir: false,
      typed: 'x.txt',
      renamed: '/w/docs/x.txt',
    },
  ];
  for (const { name, path, isDir, typed, renamed } of cases) {
    it(name, async () => {
      const h = await folder();
      expect(await h.coordinator.renameEntry(path, isDir, typed)).toBe(true);
      expect(h.fs.callsOf('move_entry').map((call) => call.args)).toEqual([[path, renamed]]);
      expect(h.fs.entries.has(renamed)).toBe(true);
    });
  }

  it('refuses a new name with a leading dot', async () => {
    const h = await folder();
    expect(await h.coordinator.renameEntry('/w/a.md', false, '.a.md')).toBe(false);
    expect(h.workspace.error()).toBe(en.errors.invalidName);
    expect(h.fs.commands()).not.toContain('move_entry');
  });

  it('renaming to the same effective name sends nothing and answers true', async () => {
    const h = await folder();
    expect(await h.coordinator.renameEntry('/w/a.md', false, 'a')).toBe(true);
    expect(h.fs.commands()).not.toContain('move_entry');
  });

  it('carries the open tabs under a folder, their unsaved text and the selection, and empties the clipboard', async () => {
    const h = await folder();
    await h.openTabs('/w/docs/d.md', '/w/docs/sub/f.md', '/w/a.md');
    await h.coordinator.activateTab('/w/docs/d.md');
    h.type('!');
    await h.coordinator.activateTab('/w/docs/sub/f.md');
    h.coordinator.copyEntry('/w/docs/d.md', false);
    expect(await h.coordinator.renameEntry('/w/docs', true, 'notes')).toBe(true);
    expect(h.workspace.openTabs()).toEqual(['/w/notes/d.md', '/w/notes/sub/f.md', '/w/a.md']);
    expect(h.workspace.activePath()).toBe('/w/notes/sub/f.md');
    expect(h.workspace.selectedDir()).toBe('/w/notes/sub');
    expect(h.workspace.clipboard()).toBeNull();
    expect(h.coordinator.isTabDirty('/w/notes/d.md')).toBe(true);
    await h.coordinator.activateTab('/w/notes/d.md');
    expect(h.editor.content()).toBe('delta!');
    expect(names(h.workspace.tree())).toContain('notes');
  });

  it('keeps a clipboard entry outside the renamed folder', async () => {
    const h = await folder();
    h.coordinator.cutEntry('/w/a.md', false);
    await h.coordinator.renameEntry('/w/docs', true, 'notes');
    expect(h.workspace.clipboard()).toEqual({ path: '/w/a.md', isDir: false, mode: 'cut' });
  });

  const viewerCases: { name: string; path: string; typed: string; active: string; tabs: string[]; nowActive: string | null }[] = [
    {
      name: 'an active image renamed to a document name closes, its right neighbour taking over',
      path: '/w/pic.png',
      typed: 'pic',
      active: '/w/pic.png',
      tabs: ['/w/a.md', '/w/b.md', '/w/doc.pdf'],
      nowActive: '/w/b.md',
    },
    {
      name: 'an image renamed to another image name gets .md and closes',
      path: '/w/pic.png',
      typed: 'photo.png',
      active: '/w/pic.png',
      tabs: ['/w/a.md', '/w/b.md', '/w/doc.pdf'],
      nowActive: '/w/b.md',
    },
    {
      name: 'an inactive PDF renamed to a text name closes and the active tab stays',
      path: '/w/doc.pdf',
      typed: 'doc.txt',
      active: '/w/a.md',
      tabs: ['/w/a.md', '/w/pic.png', '/w/b.md'],
      nowActive: '/w/a.md',
    },
  ];
  for (const { name, path, typed, active, tabs, nowActive } of viewerCases) {
    it(name, async () => {
      const h = await folder();
      await h.openTabs('/w/a.md', '/w/pic.png', '/w/b.md', '/w/doc.pdf');
      await h.coordinator.activateTab(active);
      expect(await h.coordinator.renameEntry(path, false, typed)).toBe(true);
      expect(h.workspace.openTabs()).toEqual(tabs);
      expect(h.workspace.activePath()).toBe(nowActive);
      expect(await h.coordinator.saveAll()).toBe(true);
      expect(h.fs.commands()).not.toContain('write_file');
    });
  }

  it('an image inside a renamed folder stays an image tab', async () => {
    const h = await folder();
    await h.openTabs('/w/docs/e.png');
    await h.coordinator.renameEntry('/w/docs', true, 'notes');
    expect(h.workspace.openTabs()).toEqual(['/w/notes/e.png']);
  });

  it('a refused move shows the error and changes nothing', async () => {
    const h = await folder();
    await h.openTabs('/w/a.md');
    expect(await h.coordinator.renameEntry('/w/a.md', false, 'b')).toBe(false);
    expect(h.workspace.error()).toBe(en.errors.alreadyExists);
    expect(h.workspace.openTabs()).toEqual(['/w/a.md']);
  });
});

describe('WorkspaceCoordinator: the tree clipboard', () => {
  it('copying a file into its own folder names the copies "a copy.md", then "a copy 2.md", and keeps the entry', async () => {
    const h = await folder();
    h.coordinator.copyEntry('/w/a.md', false);
    expect(await h.coordinator.pasteInto('/w')).toBe(true);
    expect(await h.coordinator.pasteInto('/w')).toBe(true);
    expect(h.fs.callsOf('copy_entry').map((call) => call.args[1])).toEqual(['/w/a copy.md', '/w/a copy 2.md']);
    expect(h.fs.content('/w/a copy 2.md')).toBe('alpha');
    expect(h.workspace.clipboard()?.path).toBe('/w/a.md');
    expect(h.workspace.expandedDirs().size).toBe(0);
  });

  const cases: {
    name: string;
    entry: { path: string; isDir: boolean; mode: 'copy' | 'cut' };
    into: string;
    answer: boolean;
    target: string | null;
    shown: string | null;
    clipboardKept: boolean;
    /** An entry added to the tree beforehand. */
    existing?: string;
  }[] = [
    {
      name: 'a cut file pasted into its own folder moves nothing',
      entry: { path: '/w/a.md', isDir: false, mode: 'cut' },
      into: '/w',
      answer: true,
      target: null,
      shown: null,
      clipboardKept: false,
    },
    {
      name: 'a cut folder cannot go into its own subfolder',
      entry: { path: '/w/docs', isDir: true, mode: 'cut' },
      into: '/w/docs/sub',
      answer: false,
      target: null,
      shown: en.errors.invalidTarget,
      clipboardKept: true,
    },
    {
      name: 'a copied folder cannot go into itself',
      entry: { path: '/w/docs', isDir: true, mode: 'copy' },
      into: '/w/docs',
      answer: false,
      target: null,
      shown: en.errors.invalidTarget,
      clipboardKept: true,
    },
    {
      name: 'a cut file moves to another folder under its own name',
      entry: { path: '/w/a.md', isDir: false, mode: 'cut' },
      into: '/w/docs',
      answer: true,
      target: '/w/docs/a.md',
      shown: null,
      clipboardKept: false,
    },
    {
      name: 'a cut file whose name is taken there is renamed like a copy',
      entry: { path: '/w/docs/sub/f.md', isDir: false, mode: 'cut' },
      into: '/w/docs',
      answer: true,
      target: '/w/docs/f copy.md',
      shown: null,
      clipboardKept: false,
      existing: '/w/docs/F.md',
    },
    {
      name: 'a copied folder goes into a sibling folder',
      entry: { path: '/w/docs/sub', isDir: true, mode: 'copy' },
      into: '/w',
      answer: true,
      target: '/w/sub',
      shown: null,
      clipboardKept: true,
    },
  ];
  for (const { name, entry, into, answer, target, shown, clipboardKept, existing } of cases) {
    it(name, async () => {
      const h = await folder();
      if (existing !== undefined) {
        h.fs.addFile(existing);
        await h.coordinator.refreshTree();
      }
      if (entry.mode === 'cut') h.coordinator.cutEntry(entry.path, entry.isDir);
      else h.coordinator.copyEntry(entry.path, entry.isDir);
      expect(await h.coordinator.pasteInto(into)).toBe(answer);
      expect(h.workspace.error()).toBe(shown);
      expect(h.workspace.clipboard() !== null).toBe(clipboardKept);
      const sent = [...h.fs.callsOf('move_entry'), ...h.fs.callsOf('copy_entry')].map((call) => call.args[1]);
      expect(sent).toEqual(target === null ? [] : [target]);
      if (target !== null) expect(h.fs.entries.has(target)).toBe(true);
    });
  }

  it('an open tab follows a cut file to its new folder, which is expanded', async () => {
    const h = await folder();
    await h.openTabs('/w/a.md');
    h.type('!');
    h.coordinator.cutEntry('/w/a.md', false);
    expect(await h.coordinator.pasteInto('/w/docs')).toBe(true);
    expect(h.workspace.activePath()).toBe('/w/docs/a.md');
    expect(h.editor.content()).toBe('alpha!');
    expect(h.workspace.expandedDirs().has('/w/docs')).toBe(true);
  });

  it('a failed paste shows the error and keeps the clipboard', async () => {
    const h = await folder();
    h.coordinator.cutEntry('/w/a.md', false);
    h.fs.fail('move_entry', 'moveFailed: Permission denied (os error 13)');
    expect(await h.coordinator.pasteInto('/w/docs')).toBe(false);
    expect(h.workspace.error()).toBe('Failed to move: Permission denied (os error 13)');
    expect(h.workspace.clipboard()?.mode).toBe('cut');
  });

  it('pastes nothing with an empty clipboard', async () => {
    const h = await folder();
    expect(await h.coordinator.pasteInto('/w')).toBe(false);
    expect(h.fs.commands()).toEqual(['set_root_dir']);
  });

  it('copies an absolute path to the system clipboard, and shows a failure', async () => {
    const h = await folder();
    await h.coordinator.copyAbsolutePath('/w/docs/d.md');
    expect(h.clipboardTexts).toEqual(['/w/docs/d.md']);
    const failing = setUpCoordinator({ clipboardError: new Error('clipboard unavailable') });
    await failing.coordinator.copyAbsolutePath('/w/a.md');
    expect(failing.workspace.error()).toBe('clipboard unavailable');
  });
});

describe('WorkspaceCoordinator: moving to the Trash', () => {
  it('deleting the active tab\'s file among [a, b, c] activates c and forgets the recent file', async () => {
    const h = await folder();
    await h.openTabs('/w/a.md', '/w/b.md', '/w/c.md');
    await h.coordinator.activateTab('/w/b.md');
    h.settings.addRecentFile('/w/b.md');
    h.coordinator.requestDelete('/w/b.md', false);
    expect(h.coordinator.deletePrompt()).toEqual({ path: '/w/b.md', isDir: false, name: 'b.md' });
    await h.coordinator.confirmDelete();
    expect(h.coordinator.deletePrompt()).toBeNull();
    expect(h.fs.trash).toEqual(['/w/b.md']);
    expect(h.workspace.openTabs()).toEqual(['/w/a.md', '/w/c.md']);
    expect(h.workspace.activePath()).toBe('/w/c.md');
    expect(h.settings.recentFiles()).toEqual([]);
    expect(names(h.workspace.tree())).not.toContain('b.md');
  });

  const promptCases: { name: string; choice: 'cancel' | 'save' | 'discard'; deleted: boolean }[] = [
    { name: 'cancel deletes nothing', choice: 'cancel', deleted: false },
    { name: 'save writes the tab before it goes to the Trash', choice: 'save', deleted: true },
    { name: 'discard deletes', choice: 'discard', deleted: true },
  ];
  for (const { name, choice, deleted } of promptCases) {
    it(`a folder holding a dirty open tab prompts first: ${name}`, async () => {
      const h = await folder();
      await h.openTabs('/w/docs/sub/f.md', '/w/a.md');
      await h.coordinator.activateTab('/w/docs/sub/f.md');
      h.type('!');
      h.coordinator.copyEntry('/w/docs/d.md', false);
      h.settings.addRecentFile('/w/docs/d.md');
      h.coordinator.requestDelete('/w/docs', true);
      const { asked } = await h.answering(() => h.coordinator.confirmDelete(), [choice]);
      expect(asked).toEqual(['f.md']);
      expect(h.fs.trash).toEqual(deleted ? ['/w/docs'] : []);
      expect(h.fs.callsOf('write_file')).toHaveLength(choice === 'save' ? 1 : 0);
      expect(h.workspace.openTabs()).toEqual(deleted ? ['/w/a.md'] : ['/w/docs/sub/f.md', '/w/a.md']);
      expect(h.workspace.selectedDir()).toBe(deleted ? null : '/w/docs/sub');
      expect(h.workspace.clipboard() === null).toBe(deleted);
      expect(h.settings.recentFiles()).toEqual(['/w/docs/d.md']);
    });
  }

  it('deleting the last open tab leaves the folder with no document', async () => {
    const h = await folder();
    await h.openTabs('/w/pic.png');
    h.coordinator.requestDelete('/w/pic.png', false);
    await h.coordinator.confirmDelete();
    expect(h.workspace.rootPath()).toBe('/w');
    expect(h.workspace.hasDocument()).toBe(false);
    expect(h.viewer.objectUrl()).toBeNull();
  });

  it('a failed delete keeps the tabs, the selection and the clipboard', async () => {
    const h = await folder();
    await h.openTabs('/w/docs/d.md');
    h.coordinator.cutEntry('/w/docs/d.md', false);
    h.fs.fail('delete_entry', 'deleteFailed: no Trash');
    h.coordinator.requestDelete('/w/docs', true);
    await h.coordinator.confirmDelete();
    expect(h.workspace.error()).toBe('Failed to delete: no Trash');
    expect(h.workspace.openTabs()).toEqual(['/w/docs/d.md']);
    expect(h.workspace.selectedDir()).toBe('/w/docs');
    expect(h.workspace.clipboard()?.path).toBe('/w/docs/d.md');
  });

  it('cancelling the confirmation deletes nothing', async () => {
    const h = await folder();
    h.coordinator.requestDelete('/w/a.md', false);
    h.coordinator.cancelDelete();
    await h.coordinator.confirmDelete();
    expect(h.fs.commands()).not.toContain('delete_entry');
  });
});

describe('WorkspaceCoordinator: hidden entries and reloading', () => {
  it('lists hidden entries once the setting is on', async () => {
    const h = await folder();
    expect(names(h.workspace.tree())).not.toContain('.hidden.md');
    await h.coordinator.setShowHiddenFiles(true);
    expect(h.settings.showHiddenFiles()).toBe(true);
    expect(names(h.workspace.tree())).toContain('.hidden.md');
    expect(h.fs.callsOf('list_tree').map((call) => call.args)).toEqual([[true]]);
  });

  it('an explicit reload shows its failure; a reload after an operation does not', async () => {
    const h = await folder();
    h.fs.fail('list_tree', 'folderReadFailed: Permission denied (os error 13)');
    expect(await h.coordinator.createFolder('x')).toBe(true);
    expect(h.workspace.error()).toBeNull();
    expect(names(h.workspace.tree())).not.toContain('x');
    await h.coordinator.refreshTree();
    expect(h.workspace.error()).toBe('Failed to read the folder: Permission denied (os error 13)');
  });
});
