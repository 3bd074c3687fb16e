import { Injectable, inject } from '@angular/core';

import { SettingsStore } from '../preferences/settings.store';
import { SearchStore } from '../search/search.store';
import { DesktopBridge } from '../shell/desktop-bridge';
import { EditorStore } from './editor.store';
import { documentKind, mimeTypeOf, parentDirWithin, searchKey } from './path-kinds';
import { ViewerStore } from './viewer.store';
import { WorkspaceCoordinatorCore } from './workspace-coordinator-core';
import { errorText } from './workspace-errors';
import { WorkspaceFs } from './workspace-fs';
import { CursorPosition } from './workspace-types';
import { WorkspaceStore } from './workspace.store';

/** The tab that takes over when `key` closes: the one to its right, else the one to its left. */
export function successorTab(tabs: readonly string[], key: string): string | null {
  const index = tabs.indexOf(key);
  if (index < 0) return null;
  return tabs[index + 1] ?? tabs[index - 1] ?? null;
}

/**
 * Loads folders, single files and tabs into the stores. Every load takes a token and lands only when
 * no newer load began meanwhile; nothing here asks about unsaved text (the callers did).
 */
@Injectable({ providedIn: 'root' })
export class WorkspaceCoordinatorLoading {
  private readonly core = inject(WorkspaceCoordinatorCore);
  private readonly fs = inject(WorkspaceFs);
  private readonly desktop = inject(DesktopBridge);
  private readonly workspace = inject(WorkspaceStore);
  private readonly editor = inject(EditorStore);
  private readonly viewer = inject(ViewerStore);
  private readonly search = inject(SearchStore);
  private readonly settings = inject(SettingsStore);

  /** Answers null when the folder opened (or the answer came too late) and the error text when it failed. */
  async loadFolder(path: string): Promise<string | null> {
    const token = this.core.bumpOpenToken();
    try {
      const opened = await this.fs.setRootDir(path, this.core.showHidden());
      if (!this.core.isCurrent(token)) return null;
      this.workspace.openFolderWorkspace(opened.root, opened.tree);
      this.editor.reset();
      this.viewer.reset();
      this.search.reset();
      this.settings.addRecentFolder(opened.root);
      return null;
    } catch (failure) {
      if (this.core.isCurrent(token)) this.core.showError(failure);
      return errorText(failure);
    }
  }

  /** Opens one file alone; answers like `loadFolder`. */
  async loadSingleFile(path: string, cursor: CursorPosition | null = null): Promise<string | null> {
    const token = this.core.bumpOpenToken();
    if (documentKind(path) !== 'text') return this.loadSingleViewerFile(path, token);
    try {
      const opened = await this.fs.openFile(path);
      if (!this.core.isCurrent(token)) return null;
      this.workspace.openSingleFile(opened.path);
      this.editor.reset();
      this.viewer.reset();
      this.search.reset();
      this.editor.loadDocument(opened.content, cursor);
      this.settings.addRecentFile(opened.path);
      return null;
    } catch (failure) {
      if (this.core.isCurrent(token)) this.core.showError(failure);
      return errorText(failure);
    }
  }

  private async loadSingleViewerFile(path: string, token: number): Promise<string | null> {
    let canonical: string;
    try {
      canonical = await this.fs.openFileBinary(path);
    } catch (failure) {
      if (this.core.isCurrent(token)) this.core.showError(failure);
      return errorText(failure);
    }
    // The backend now holds this file alone; the interface still shows what was open before.
    let url: string;
    try {
      url = await this.readViewerUrl(canonical);
    } catch (failure) {
      if (this.core.isCurrent(token)) {
        await this.restoreBackendWorkspace();
        this.core.showError(failure);
      }
      return errorText(failure);
    }
    if (!this.core.isCurrent(token)) {
      URL.revokeObjectURL(url);
      return null;
    }
    this.workspace.openSingleFile(canonical);
    this.editor.reset();
    this.viewer.show(url);
    this.search.reset();
    this.settings.addRecentFile(canonical);
    return null;
  }

  /**
   * Puts the backend back into the workspace that the interface shows, after an open that changed the
   * backend failed half-way. A restore that fails is left unreported: the caller shows the first failure.
   */
  private async restoreBackendWorkspace(): Promise<void> {
    const root = this.workspace.rootPath();
    const singleFile = root === null ? (this.workspace.openTabs()[0] ?? null) : null;
    try {
      if (root !== null) {
        this.workspace.setTree((await this.fs.setRootDir(root, this.core.showHidden())).tree);
      } else if (singleFile !== null && documentKind(singleFile) !== 'text') {
        await this.fs.openFileBinary(singleFile);
      } else if (singleFile !== null) {
        await this.fs.openFile(singleFile);
      } else {
        await this.fs.closeFile();
      }
    } catch {
      // Reported through the original failure.
    }
  }

  /** The file's bytes as a new object URL of the file's media type. */
  async readViewerUrl(path: string): Promise<string> {
    const bytes = await this.fs.readFileBinary(path);
    return URL.createObjectURL(new Blob([bytes], { type: mimeTypeOf(path) }));
  }

  async showViewerDocument(path: string): Promise<void> {
    const url = await this.readViewerUrl(path);
    this.editor.resetActive();
    this.viewer.show(url);
  }

  /** Keeps the active text tab's document as its buffer; other kinds and the untitled document keep nothing. */
  stashActiveTab(): void {
    const active = this.workspace.activePath();
    if (active !== null && documentKind(active) === 'text') this.editor.stashBuffer(active);
  }

  /** Shows a document of the open folder (or the single file) as the active tab. */
  async openWorkspaceTab(key: string): Promise<void> {
    const token = this.core.bumpOpenToken();
    const kind = documentKind(key);
    try {
      if (key === searchKey) {
        this.stashActiveTab();
        this.workspace.openTab(key);
        this.viewer.reset();
        this.editor.resetActive();
        return;
      }
      if (kind === 'text' && this.editor.hasBuffer(key)) {
        this.stashActiveTab();
        this.workspace.openTab(key);
        this.viewer.reset();
        this.editor.activateBuffer(key);
      } else if (kind === 'text') {
        const text = await this.fs.readFile(key);
        if (!this.core.isCurrent(token)) return;
        this.stashActiveTab();
        this.workspace.openTab(key);
        this.viewer.reset();
        this.editor.loadDocument(text);
      } else {
        const url = await this.readViewerUrl(key);
        if (!this.core.isCurrent(token)) {
          URL.revokeObjectURL(url);
          return;
        }
        this.stashActiveTab();
        this.workspace.openTab(key);
        this.editor.resetActive();
        this.viewer.show(url);
      }
      const root = this.workspace.rootPath();
      if (root !== null) this.workspace.setSelectedDir(parentDirWithin(key, root));
    } catch (failure) {
      if (this.core.isCurrent(token)) this.core.showError(failure);
    }
  }

  /**
   * Takes the tabs away together with their buffers, so that no unsaved text of a closed tab comes back
   * when its path is opened again. An active one leaves no document active; the callers pick the next.
   */
  discardTabs(keys: readonly string[]): void {
    for (const key of keys) {
      this.workspace.removeTab(key);
      this.editor.dropBuffer(key);
    }
  }

  /** Removes a tab whose text may go; the active one hands over to its successor. */
  async finishCloseTab(key: string): Promise<void> {
    const wasActive = this.workspace.activePath() === key;
    const successor = wasActive ? successorTab(this.workspace.openTabs(), key) : null;
    this.discardTabs([key]);
    if (!wasActive) return;
    this.core.bumpOpenToken();
    if (successor !== null) await this.openWorkspaceTab(successor);
    else await this.clearAllDocuments();
  }

  /** Leaves the untitled document for the last tab, or for no document. */
  async dropUntitled(): Promise<void> {
    this.workspace.endUntitled();
    this.core.bumpOpenToken();
    const tabs = this.workspace.openTabs();
    if (tabs.length > 0) await this.openWorkspaceTab(tabs[tabs.length - 1]);
    else await this.clearAllDocuments();
  }

  /** No document: a folder stays open with its tree; a single file is forgotten by the backend too. */
  async clearAllDocuments(): Promise<void> {
    this.core.bumpOpenToken();
    if (this.workspace.isFolderOpen()) {
      this.workspace.clearDocument();
    } else {
      if (this.desktop.isDesktop) {
        try {
          await this.fs.closeFile();
        } catch {
          // The interface returns to the welcome page all the same.
        }
      }
      this.workspace.clearWorkspace();
    }
    this.editor.reset();
    this.viewer.reset();
  }
}
