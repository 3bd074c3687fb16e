import { Injectable, inject, signal } from '@angular/core';

import { SettingsStore } from '../preferences/settings.store';
import { EditorStore } from './editor.store';
import {
  baseName,
  documentKind,
  findDirNode,
  hasEditableExtension,
  parentDirWithin,
  uniqueCopyName,
  validEntryName,
} from './path-kinds';
import { isUnderPath, remapPathPrefix } from './path-remap';
import { SystemClipboard } from './system-clipboard';
import { ViewerStore } from './viewer.store';
import { WorkspaceCoordinatorCore } from './workspace-coordinator-core';
import { WorkspaceCoordinatorLoading } from './workspace-coordinator-loading';
import { WorkspaceCoordinatorSaving } from './workspace-coordinator-saving';
import { WorkspaceFs } from './workspace-fs';
import { FileNode } from './workspace-types';
import { WorkspaceStore } from './workspace.store';

/** The move-to-Trash confirmation on screen. */
export interface DeletePrompt {
  readonly path: string;
  readonly isDir: boolean;
  readonly name: string;
}

/** Where the sidebar's create row creates: the selected folder, else the root. */
export interface CreateTarget {
  readonly dir: string;
  readonly isRoot: boolean;
}

/** A file name without a document extension gets ".md"; folders keep the name as given. */
export function effectiveEntryName(name: string, isDir: boolean): string {
  return isDir || hasEditableExtension(name) ? name : `${name}.md`;
}

export function childPath(dir: string, name: string): string {
  return dir.endsWith('/') ? `${dir}${name}` : `${dir}/${name}`;
}

/** The lower-cased names of a folder's entries as the tree last listed them. */
export function siblingNamesLower(tree: readonly FileNode[], root: string, dir: string): ReadonlySet<string> {
  const entries = dir === root ? tree : (findDirNode(tree, dir)?.children ?? []);
  return new Set(entries.map((entry) => entry.name.toLowerCase()));
}

/** Creating, renaming, copying, moving and deleting entries of the open folder. */
@Injectable({ providedIn: 'root' })
export class WorkspaceCoordinatorTree {
  private readonly core = inject(WorkspaceCoordinatorCore);
  private readonly loading = inject(WorkspaceCoordinatorLoading);
  private readonly saving = inject(WorkspaceCoordinatorSaving);
  private readonly fs = inject(WorkspaceFs);
  private readonly workspace = inject(WorkspaceStore);
  private readonly editor = inject(EditorStore);
  private readonly viewer = inject(ViewerStore);
  private readonly settings = inject(SettingsStore);
  private readonly systemClipboard = inject(SystemClipboard);

  private readonly deletePromptState = signal<DeletePrompt | null>(null);

  /** The delete confirmation to show, or null. */
  readonly deletePrompt = this.deletePromptState.asReadonly();

  async setShowHiddenFiles(flag: boolean): Promise<void> {
    this.settings.setShowHiddenFiles(flag);
    await this.refreshTree();
  }

  /** Lists the tree again and reports a failure. */
  refreshTree(): Promise<void> {
    return this.core.reloadTree(true);
  }

  createTarget(): CreateTarget | null {
    const root = this.workspace.rootPath();
    const dir = this.workspace.createTargetDir();
    if (root === null || dir === null) return null;
    return { dir, isRoot: dir === root };
  }

  private reportInvalidEntry(name: string | null): name is string {
    if (name !== null) return true;
    this.core.showErrorKey('errors.invalidName');
    return false;
  }

  private async revealCreated(target: CreateTarget): Promise<void> {
    await this.core.reloadTree();
    if (!target.isRoot) this.workspace.expandDir(target.dir);
  }

  createFile(name: string): Promise<boolean> {
    return this.core.runExclusive(async () => {
      const target = this.createTarget();
      if (target === null) return false;
      const valid = validEntryName(name);
      if (!this.reportInvalidEntry(valid)) return false;
      if (!(await this.saving.canLeaveUntitled())) return false;
      let created: string;
      try {
        created = await this.fs.createFile(childPath(target.dir, effectiveEntryName(valid, false)));
      } catch (failure) {
        this.core.showError(failure);
        return false;
      }
      await this.revealCreated(target);
      this.loading.stashActiveTab();
      this.workspace.openTab(created);
      this.viewer.reset();
      this.editor.loadDocument('');
      // The user goes on by typing the new document's text.
      this.editor.requestEditorFocus();
      this.settings.addRecentFile(created);
      return true;
    }, false);
  }

  createFolder(name: string): Promise<boolean> {
    return this.core.runExclusive(async () => {
      const target = this.createTarget();
      if (target === null) return false;
      const valid = validEntryName(name);
      if (!this.reportInvalidEntry(valid)) return false;
      try {
        await this.fs.createDir(childPath(target.dir, valid));
      } catch (failure) {
        this.core.showError(failure);
        return false;
      }
      await this.revealCreated(target);
      return true;
    }, false);
  }

  renameEntry(path: string, isDir: boolean, name: string): Promise<boolean> {
    return this.core.runExclusive(async () => {
      const root = this.workspace.rootPath();
      if (root === null) return false;
      const valid = validEntryName(name);
      if (!this.reportInvalidEntry(valid)) return false;
      const target = childPath(parentDirWithin(path, root), effectiveEntryName(valid, isDir));
      if (target === path) return true;
      const viewerTabs = this.workspace
        .openTabs()
        .filter((tab) => isUnderPath(tab, path) && documentKind(tab) !== 'text');
      let moved: string;
      try {
        moved = await this.fs.moveEntry(path, target);
      } catch (failure) {
        this.core.showError(failure);
        return false;
      }
      this.remapAfterMove(path, moved);
      this.invalidateClipboard(path);
      await this.closeTabsThatBecameText(viewerTabs.map((tab) => remapPathPrefix(tab, path, moved)));
      await this.core.reloadTree();
      return true;
    }, false);
  }

  /**
   * An image or PDF whose new name has a document extension would show as an empty text tab whose
   * save overwrites the file's bytes: such tabs close, the active one last so that its successor is
   * never one of them.
   */
  private async closeTabsThatBecameText(renamed: readonly string[]): Promise<void> {
    const active = this.workspace.activePath();
    const closing = renamed.filter((tab) => documentKind(tab) === 'text');
    closing.sort((a, b) => Number(a === active) - Number(b === active));
    for (const tab of closing) await this.loading.finishCloseTab(tab);
  }

  private remapAfterMove(oldPath: string, newPath: string): void {
    this.workspace.renameTabPaths(oldPath, newPath);
    this.editor.renameBufferPaths(oldPath, newPath);
    const selected = this.workspace.selectedDir();
    if (selected !== null && isUnderPath(selected, oldPath)) {
      this.workspace.setSelectedDir(remapPathPrefix(selected, oldPath, newPath));
    }
  }

  private invalidateClipboard(path: string): void {
    const entry = this.workspace.clipboard();
    if (entry !== null && isUnderPath(entry.path, path)) this.workspace.setClipboard(null);
  }

  copyEntry(path: string, isDir: boolean): void {
    this.workspace.setClipboard({ path, isDir, mode: 'copy' });
  }

  cutEntry(path: string, isDir: boolean): void {
    this.workspace.setClipboard({ path, isDir, mode: 'cut' });
  }

  pasteInto(folder: string): Promise<boolean> {
    return this.core.runExclusive(async () => {
      const root = this.workspace.rootPath();
      const entry = this.workspace.clipboard();
      if (root === null || entry === null) return false;
      if (entry.isDir && isUnderPath(folder, entry.path)) {
        this.core.showErrorKey('errors.invalidTarget');
        return false;
      }
      if (entry.mode === 'cut' && parentDirWithin(entry.path, root) === folder) {
        this.workspace.setClipboard(null);
        return true;
      }
      const name = uniqueCopyName(baseName(entry.path), siblingNamesLower(this.workspace.tree(), root, folder));
      const target = childPath(folder, name);
      try {
        if (entry.mode === 'cut') {
          const moved = await this.fs.moveEntry(entry.path, target);
          this.remapAfterMove(entry.path, moved);
          this.workspace.setClipboard(null);
        } else {
          await this.fs.copyEntry(entry.path, target);
        }
      } catch (failure) {
        this.core.showError(failure);
        return false;
      }
      await this.core.reloadTree();
      if (folder !== root) this.workspace.expandDir(folder);
      return true;
    }, false);
  }

  async copyAbsolutePath(path: string): Promise<void> {
    try {
      await this.systemClipboard.writeText(path);
    } catch (failure) {
      this.core.showError(failure);
    }
  }

  requestDelete(path: string, isDir: boolean): void {
    this.deletePromptState.set({ path, isDir, name: baseName(path) });
  }

  cancelDelete(): void {
    this.deletePromptState.set(null);
  }

  async confirmDelete(): Promise<void> {
    const prompt = this.deletePromptState();
    this.deletePromptState.set(null);
    if (prompt === null) return;
    await this.core.runExclusive(async () => {
      const affected = this.workspace.openTabs().filter((tab) => isUnderPath(tab, prompt.path));
      if (!(await this.saving.canCloseTabs(affected))) return;
      try {
        await this.fs.deleteEntry(prompt.path);
      } catch (failure) {
        this.core.showError(failure);
        return;
      }
      const active = this.workspace.activePath();
      const activeAffected = active !== null && affected.includes(active);
      this.loading.discardTabs(affected);
      if (activeAffected) {
        this.core.bumpOpenToken();
        const left = this.workspace.openTabs();
        if (left.length > 0) {
          await this.loading.openWorkspaceTab(left[left.length - 1]);
        } else {
          this.editor.resetActive();
          this.viewer.reset();
        }
      }
      const selected = this.workspace.selectedDir();
      if (selected !== null && isUnderPath(selected, prompt.path)) this.workspace.setSelectedDir(null);
      this.invalidateClipboard(prompt.path);
      if (!prompt.isDir) this.settings.removeRecentFile(prompt.path);
      await this.core.reloadTree();
    }, undefined);
  }
}
