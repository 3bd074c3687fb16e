import { describe, expect, it } from 'vitest';

import { MenuEntry, appMenuLayout, enabledItems, openRecentItems } from './app-menu-layout';

const english: Record<string, string> = { 'menu.file.folderSuffix': ' — Folder', 'menu.file.recentEmpty': 'No Recent Items' };
const t = (key: string): string => english[key] ?? key;
const shape = (items: MenuEntry[]): string[] =>
  items.map((entry) => (entry.kind === 'separator' ? '|' : entry.kind === 'item' ? `${entry.id}:${entry.text}` : entry.kind));

describe('the Open Recent submenu', () => {
  const cases: { name: string; files: string[]; folders: string[]; expected: string[] }[] = [
    { name: 'no recent items', files: [], folders: [], expected: ['recent-empty:No Recent Items'] },
    { name: 'two files, no folder', files: ['/a/x.md', '/b/y.md'], folders: [], expected: ['recent-file-0:x.md', 'recent-file-1:y.md'] },
    { name: 'one of each', files: ['/a/x.md'], folders: ['/w/proj'], expected: ['recent-file-0:x.md', '|', 'recent-folder-0:proj — Folder'] },
    { name: 'same base names', files: ['/a/n.md', '/b/n.md'], folders: [], expected: ['recent-file-0:n.md', 'recent-file-1:n.md'] },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(shape(openRecentItems({ recentFiles: c.files, recentFolders: c.folders }, t))).toEqual(c.expected);
    });
  }

  it('keeps "No Recent Items" disabled and opens each entry its own path', () => {
    expect(openRecentItems({ recentFiles: [], recentFolders: [] }, t)[0]).toMatchObject({ enabled: false });
    const opened: string[] = [];
    const handlers = { openRecentFile: (p: string) => opened.push(p), openRecentFolder: (p: string) => opened.push(`dir ${p}`) };
    for (const entry of openRecentItems({ recentFiles: ['/a/n.md', '/b/n.md'], recentFolders: ['/w'] }, t)) {
      if (entry.kind === 'item') entry.run?.(handlers as never);
    }
    expect(opened).toEqual(['/a/n.md', '/b/n.md', 'dir /w']);
  });
});

describe('the application menu', () => {
  it('has four submenus with the accelerators of the table', () => {
    const layout = appMenuLayout({ recentFiles: [], recentFolders: [] }, t);
    const accelerators: Record<string, string> = {};
    const walk = (items: readonly MenuEntry[]): void => {
      for (const entry of items) {
        if (entry.kind === 'submenu') walk(entry.items);
        if (entry.kind === 'item' && entry.accelerator) accelerators[entry.id] = entry.accelerator;
      }
    };
    walk(layout);
    expect(layout.map((entry) => (entry.kind === 'submenu' ? entry.text : ''))).toEqual(['Ruvo', 'menu.file.title', 'menu.edit.title', 'menu.window.title']);
    expect(accelerators).toEqual({
      'app-quit': 'CmdOrCtrl+Q',
      'file-new': 'CmdOrCtrl+N',
      'file-open': 'CmdOrCtrl+O',
      'folder-open': 'CmdOrCtrl+Shift+O',
      'file-save': 'CmdOrCtrl+S',
      'file-save-as': 'CmdOrCtrl+Shift+S',
      'file-save-all': 'CmdOrCtrl+Alt+S',
      'file-close': 'CmdOrCtrl+W',
      'edit-search-files': 'CmdOrCtrl+Shift+F',
      'edit-replace-files': 'CmdOrCtrl+Shift+H',
    });
  });

  it('enables the seven items from the workspace state', () => {
    expect(enabledItems({ hasDocument: true, hasFolder: false, canSave: false })).toEqual({
      save: false, saveAs: false, saveAll: false, closeFile: true, closeFolder: false, searchInFiles: false, replaceInFiles: false,
    });
    expect(enabledItems({ hasDocument: true, hasFolder: true, canSave: true })).toEqual({
      save: true, saveAs: true, saveAll: true, closeFile: true, closeFolder: true, searchInFiles: true, replaceInFiles: true,
    });
  });
});
