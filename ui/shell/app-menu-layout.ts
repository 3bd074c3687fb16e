import { baseName } from '../workspace/path-kinds';
import { PredefinedMenuItem } from './shell-api';

/** The callbacks the menu's items start. */
export interface MenuHandlers {
  newDocument(): void;
  openFile(): void;
  openFolder(): void;
  openRecentFile(path: string): void;
  openRecentFolder(path: string): void;
  save(): void;
  saveAs(): void;
  saveAll(): void;
  closeFile(): void;
  closeFolder(): void;
  searchInFiles(): void;
  replaceInFiles(): void;
  checkForUpdates(): void;
  showThirdPartyLicenses(): void;
  quit(): void;
}

/** The workspace facts the seven changeable items follow. */
export interface MenuEnabledState {
  readonly hasDocument: boolean;
  readonly hasFolder: boolean;
  readonly canSave: boolean;
}

export interface RecentLists {
  readonly recentFiles: readonly string[];
  readonly recentFolders: readonly string[];
}

/** The items whose enabled state changes, by the name `itemRefs` keeps them under. */
export const changeableItems = {
  save: 'file-save',
  saveAs: 'file-save-as',
  saveAll: 'file-save-all',
  closeFile: 'file-close',
  closeFolder: 'folder-close',
  searchInFiles: 'edit-search-files',
  replaceInFiles: 'edit-replace-files',
} as const;
export type ChangeableItem = keyof typeof changeableItems;

const changeableById = new Map<string, ChangeableItem>(
  Object.entries(changeableItems).map(([name, id]) => [id, name as ChangeableItem]),
);

/** The changeable item a menu id names, if it is one of the seven. */
export function changeableItemOf(id: string): ChangeableItem | undefined {
  return changeableById.get(id);
}

export type MenuEntry =
  | {
      readonly kind: 'item';
      readonly id: string;
      readonly text: string;
      readonly accelerator?: string;
      readonly enabled?: boolean;
      readonly run?: (handlers: MenuHandlers) => void;
    }
  | { readonly kind: 'predefined'; readonly item: PredefinedMenuItem; readonly text: string; readonly aboutName?: string }
  | { readonly kind: 'separator' }
  | { readonly kind: 'submenu'; readonly text: string; readonly items: readonly MenuEntry[] };

const separator: MenuEntry = { kind: 'separator' };

function item(id: string, text: string, run: (handlers: MenuHandlers) => void, accelerator?: string): MenuEntry {
  return accelerator === undefined ? { kind: 'item', id, text, run } : { kind: 'item', id, text, run, accelerator };
}

/** The Open Recent submenu's items: files, a separator when there are folders too, folders; or one disabled entry. */
export function openRecentItems(recent: RecentLists, t: (key: string) => string): MenuEntry[] {
  const files = recent.recentFiles.map((path, i) =>
    item(`recent-file-${i}`, baseName(path), (h) => h.openRecentFile(path)),
  );
  const folders = recent.recentFolders.map((path, i) =>
    item(`recent-folder-${i}`, baseName(path) + t('menu.file.folderSuffix'), (h) => h.openRecentFolder(path)),
  );
  if (files.length === 0 && folders.length === 0) {
    return [{ kind: 'item', id: 'recent-empty', text: t('menu.file.recentEmpty'), enabled: false }];
  }
  return files.length > 0 && folders.length > 0 ? [...files, separator, ...folders] : [...files, ...folders];
}

/** The four top-level submenus, texts already translated by `t`. */
export function appMenuLayout(recent: RecentLists, t: (key: string) => string): MenuEntry[] {
  return [
    {
      kind: 'submenu',
      text: 'Ruvo',
      items: [
        { kind: 'predefined', item: 'About', text: t('menu.app.about'), aboutName: 'Ruvo' },
        item('app-third-party-licenses', t('menu.app.thirdPartyLicenses'), (h) => h.showThirdPartyLicenses()),
        separator,
        item('app-check-updates', t('menu.app.checkUpdates'), (h) => h.checkForUpdates()),
        separator,
        { kind: 'predefined', item: 'Hide', text: t('menu.app.hide') },
        { kind: 'predefined', item: 'HideOthers', text: t('menu.app.hideOthers') },
        { kind: 'predefined', item: 'ShowAll', text: t('menu.app.showAll') },
        separator,
        item('app-quit', t('menu.app.quit'), (h) => h.quit(), 'CmdOrCtrl+Q'),
      ],
    },
    {
      kind: 'submenu',
      text: t('menu.file.title'),
      items: [
        item('file-new', t('menu.file.new'), (h) => h.newDocument(), 'CmdOrCtrl+N'),
        item('file-open', t('menu.file.open'), (h) => h.openFile(), 'CmdOrCtrl+O'),
        item('folder-open', t('menu.file.openFolder'), (h) => h.openFolder(), 'CmdOrCtrl+Shift+O'),
        { kind: 'submenu', text: t('menu.file.openRecent'), items: openRecentItems(recent, t) },
        separator,
        item('file-save', t('menu.file.save'), (h) => h.save(), 'CmdOrCtrl+S'),
        item('file-save-as', t('menu.file.saveAs'), (h) => h.saveAs(), 'CmdOrCtrl+Shift+S'),
        item('file-save-all', t('menu.file.saveAll'), (h) => h.saveAll(), 'CmdOrCtrl+Alt+S'),
        separator,
        item('file-close', t('menu.file.closeFile'), (h) => h.closeFile(), 'CmdOrCtrl+W'),
        item('folder-close', t('menu.file.closeFolder'), (h) => h.closeFolder()),
      ],
    },
    {
      kind: 'submenu',
      text: t('menu.edit.title'),
      items: [
        { kind: 'predefined', item: 'Undo', text: t('menu.edit.undo') },
        { kind: 'predefined', item: 'Redo', text: t('menu.edit.redo') },
        separator,
        { kind: 'predefined', item: 'Cut', text: t('menu.edit.cut') },
        { kind: 'predefined', item: 'Copy', text: t('menu.edit.copy') },
        { kind: 'predefined', item: 'Paste', text: t('menu.edit.paste') },
        { kind: 'predefined', item: 'SelectAll', text: t('menu.edit.selectAll') },
        separator,
        item('edit-search-files', t('menu.edit.searchInFiles'), (h) => h.searchInFiles(), 'CmdOrCtrl+Shift+F'),
        item('edit-replace-files', t('menu.edit.replaceInFiles'), (h) => h.replaceInFiles(), 'CmdOrCtrl+Shift+H'),
      ],
    },
    {
      kind: 'submenu',
      text: t('menu.window.title'),
      items: [
        { kind: 'predefined', item: 'Minimize', text: t('menu.window.minimize') },
        { kind: 'predefined', item: 'Fullscreen', text: t('menu.window.fullscreen') },
        separator,
        { kind: 'predefined', item: 'BringAllToFront', text: t('menu.window.bringAllToFront') },
      ],
    },
  ];
}

/** A menu item that carries a key. */
export interface KeyedItem {
  readonly id: string;
  readonly accelerator: string;
  readonly run: (handlers: MenuHandlers) => void;
}

/** The items of `layout` that carry a key, at every depth. */
export function keyedItems(layout: readonly MenuEntry[]): KeyedItem[] {
  return layout.flatMap((entry): KeyedItem[] => {
    if (entry.kind === 'submenu') return keyedItems(entry.items);
    if (entry.kind !== 'item' || entry.accelerator === undefined || entry.run === undefined) return [];
    return [{ id: entry.id, accelerator: entry.accelerator, run: entry.run }];
  });
}

/** Which of the seven items `state` enables. */
export function enabledItems(state: MenuEnabledState): Record<ChangeableItem, boolean> {
  return {
    save: state.canSave,
    saveAs: state.canSave,
    saveAll: state.canSave,
    closeFile: state.hasDocument,
    closeFolder: state.hasFolder,
    searchInFiles: state.hasFolder,
    replaceInFiles: state.hasFolder,
  };
}
