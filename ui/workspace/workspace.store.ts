import { computed } from '@angular/core';
import { patchState, signalStore, withComputed, withMethods, withState } from '@ngrx/signals';

import {
  baseName,
  breadcrumbsOf,
  documentKind,
  editorLanguageOf,
  parentName,
  supportsPreviewOf,
  typeLabelOf,
  untitledName,
} from './path-kinds';
import { remapPathPrefix } from './path-remap';
import { ClipboardEntry, DocumentKind, FileNode } from './workspace-types';

export interface WorkspaceState {
  rootPath: string | null;
  tree: readonly FileNode[];
  openTabs: readonly string[];
  activePath: string | null;
  isUntitled: boolean;
  selectedDir: string | null;
  clipboard: ClipboardEntry | null;
  expandedDirs: ReadonlySet<string>;
  error: string | null;
}

export interface TabItem {
  readonly path: string;
  readonly name: string;
  /** The holding folder's name, given only when another open tab has the same name. */
  readonly dirName: string | null;
  readonly kind: DocumentKind;
}

function initialWorkspaceState(): WorkspaceState {
  return {
    rootPath: null,
    tree: [],
    openTabs: [],
    activePath: null,
    isUntitled: false,
    selectedDir: null,
    clipboard: null,
    expandedDirs: new Set<string>(),
    error: null,
  };
}

export function tabItemsOf(openTabs: readonly string[]): TabItem[] {
  const counts = new Map<string, number>();
  for (const path of openTabs) {
    const name = baseName(path);
    counts.set(name, (counts.get(name) ?? 0) + 1);
  }
  return openTabs.map((path) => {
    const name = baseName(path);
    return {
      path,
      name,
      dirName: (counts.get(name) ?? 0) > 1 ? parentName(path) : null,
      kind: documentKind(path),
    };
  });
}

/** Which folder or file is open, the tree, the tabs, the tree's selection and clipboard, the error toast. */
export const WorkspaceStore = signalStore(
  { providedIn: 'root' },
  withState(initialWorkspaceState()),
  withComputed((store) => ({
    createTargetDir: computed(() => store.selectedDir() ?? store.rootPath()),
    isFolderOpen: computed(() => store.rootPath() !== null),
    hasDocument: computed(() => store.activePath() !== null || store.isUntitled()),
    hasWorkspace: computed(() => store.rootPath() !== null || store.activePath() !== null || store.isUntitled()),
    activeKind: computed(() => documentKind(store.activePath())),
    activeLanguage: computed(() => editorLanguageOf(store.activePath())),
    supportsPreview: computed(
      () => documentKind(store.activePath()) === 'text' && supportsPreviewOf(store.activePath()),
    ),
    activeTypeLabel: computed(() => typeLabelOf(store.activePath())),
    activeFileName: computed(() => {
      const active = store.activePath();
      if (active !== null) return baseName(active);
      return store.isUntitled() ? untitledName : null;
    }),
    folderName: computed(() => {
      const root = store.rootPath();
      return root === null ? null : baseName(root);
    }),
    breadcrumbs: computed(() => breadcrumbsOf(store.rootPath(), store.activePath(), store.isUntitled())),
    tabItems: computed(() => tabItemsOf(store.openTabs())),
  })),
  withMethods((store) => ({
    openFolderWorkspace(root: string, tree: readonly FileNode[]): void {
      patchState(store, {
        rootPath: root,
        tree,
        openTabs: [],
        activePath: null,
        isUntitled: false,
        selectedDir: null,
        clipboard: null,
        expandedDirs: new Set<string>(),
        error: null,
      });
    },
    setTree(tree: readonly FileNode[]): void {
      patchState(store, { tree });
    },
    openSingleFile(path: string): void {
      patchState(store, {
        rootPath: null,
        tree: [],
        openTabs: [path],
        activePath: path,
        isUntitled: false,
        selectedDir: null,
        clipboard: null,
        expandedDirs: new Set<string>(),
        error: null,
      });
    },
    openTab(key: string): void {
      const tabs = store.openTabs();
      patchState(store, {
        openTabs: tabs.includes(key) ? tabs : [...tabs, key],
        activePath: key,
        isUntitled: false,
        error: null,
      });
    },
    removeTab(key: string): void {
      patchState(store, {
        openTabs: store.openTabs().filter((tab) => tab !== key),
        activePath: store.activePath() === key ? null : store.activePath(),
      });
    },
    moveTab(from: number, to: number): void {
      const tabs = store.openTabs();
      if (from === to || from < 0 || to < 0 || from >= tabs.length || to >= tabs.length) return;
      const moved = [...tabs];
      const [tab] = moved.splice(from, 1);
      moved.splice(to, 0, tab);
      patchState(store, { openTabs: moved });
    },
    renameTabPaths(oldPath: string, newPath: string): void {
      const active = store.activePath();
      patchState(store, {
        openTabs: store.openTabs().map((tab) => remapPathPrefix(tab, oldPath, newPath)),
        activePath: active === null ? null : remapPathPrefix(active, oldPath, newPath),
      });
    },
    restoreTabs(keys: readonly string[], active: string | null): void {
      patchState(store, { openTabs: [...keys], activePath: active, isUntitled: false });
    },
    startUntitled(): void {
      patchState(store, { activePath: null, isUntitled: true, error: null });
    },
    endUntitled(): void {
      patchState(store, { isUntitled: false });
    },
    clearDocument(): void {
      patchState(store, { openTabs: [], activePath: null, isUntitled: false });
    },
    clearWorkspace(): void {
      patchState(store, initialWorkspaceState());
    },
    collapseAllDirs(): void {
      patchState(store, { expandedDirs: new Set<string>(), selectedDir: null });
    },
    setSelectedDir(dir: string | null): void {
      patchState(store, { selectedDir: dir === store.rootPath() ? null : dir });
    },
    setClipboard(entry: ClipboardEntry | null): void {
      patchState(store, { clipboard: entry });
    },
    expandDir(dir: string): void {
      if (store.expandedDirs().has(dir)) return;
      patchState(store, { expandedDirs: new Set([...store.expandedDirs(), dir]) });
    },
    toggleDir(dir: string): void {
      const next = new Set(store.expandedDirs());
      if (!next.delete(dir)) next.add(dir);
      patchState(store, { expandedDirs: next });
    },
    setError(text: string | null): void {
      patchState(store, { error: text });
    },
  })),
);

export type WorkspaceStore = InstanceType<typeof WorkspaceStore>;
