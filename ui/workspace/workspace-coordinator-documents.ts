import { Injectable, inject } from '@angular/core';

import { SettingsStore } from '../preferences/settings.store';
import { DialogService } from './dialog.service';
import { EditorStore } from './editor.store';
import { documentKind, searchKey } from './path-kinds';
import { ViewerStore } from './viewer.store';
import { WorkspaceCoordinatorCore } from './workspace-coordinator-core';
import { WorkspaceCoordinatorLoading } from './workspace-coordinator-loading';
import { WorkspaceCoordinatorSaving } from './workspace-coordinator-saving';
import { isMissingPathError } from './workspace-errors';
import { CursorPosition } from './workspace-types';
import { WorkspaceStore } from './workspace.store';

/** The tab `delta` places away from the active one, wrapping around; null when there is nothing to cycle. */
export function adjacentTab(tabs: readonly string[], active: string | null, delta: number): string | null {
  if (tabs.length < 2 || active === null) return null;
  const index = tabs.indexOf(active);
  if (index < 0) return null;
  const count = tabs.length;
  return tabs[(((index + delta) % count) + count) % count];
}

/** Opening folders and files, the untitled document, and activating and closing tabs. */
@Injectable({ providedIn: 'root' })
export class WorkspaceCoordinatorDocuments {
  private readonly core = inject(WorkspaceCoordinatorCore);
  private readonly loading = inject(WorkspaceCoordinatorLoading);
  private readonly saving = inject(WorkspaceCoordinatorSaving);
  private readonly dialog = inject(DialogService);
  private readonly workspace = inject(WorkspaceStore);
  private readonly editor = inject(EditorStore);
  private readonly viewer = inject(ViewerStore);
  private readonly settings = inject(SettingsStore);

  newDocument(): Promise<void> {
    return this.core.runExclusive(async () => {
      if (!(await this.saving.canLeaveUntitled())) return;
      this.loading.stashActiveTab();
      this.core.bumpOpenToken();
      this.workspace.startUntitled();
      this.viewer.reset();
      this.editor.loadDocument('');
    }, undefined);
  }

  openFile(): Promise<void> {
    return this.core.runExclusive(async () => {
      if (!(await this.saving.canReplaceWorkspace())) return;
      const path = await this.dialog.pickFile();
      if (path !== null) await this.loading.loadSingleFile(path);
    }, undefined);
  }

  openRecentFile(path: string): Promise<void> {
    return this.core.runExclusive(async () => {
      if (!(await this.saving.canReplaceWorkspace())) return;
      if (isMissingPathError(await this.loading.loadSingleFile(path))) this.settings.removeRecentFile(path);
    }, undefined);
  }

  openFolder(): Promise<void> {
    return this.core.runExclusive(async () => {
      if (!(await this.saving.canReplaceWorkspace())) return;
      const path = await this.dialog.pickFolder();
      if (path !== null) await this.loading.loadFolder(path);
    }, undefined);
  }

  openRecentFolder(path: string): Promise<void> {
    return this.core.runExclusive(async () => {
      if (!(await this.saving.canReplaceWorkspace())) return;
      if (isMissingPathError(await this.loading.loadFolder(path))) this.settings.removeRecentFolder(path);
    }, undefined);
  }

  async selectTreeFile(path: string): Promise<void> {
    if (path === this.workspace.activePath()) return;
    await this.core.runExclusive(async () => {
      if (!(await this.saving.canLeaveUntitled())) return;
      await this.loading.openWorkspaceTab(path);
    }, undefined);
  }

  async activateTab(key: string): Promise<void> {
    if (!this.workspace.openTabs().includes(key)) return;
    await this.selectTreeFile(key);
  }

  async openProjectSearchTab(): Promise<void> {
    if (!this.workspace.isFolderOpen() || this.workspace.activePath() === searchKey) return;
    await this.core.runExclusive(async () => {
      if (!(await this.saving.canLeaveUntitled())) return;
      this.core.bumpOpenToken();
      await this.loading.openWorkspaceTab(searchKey);
    }, undefined);
  }

  openFileAtPosition(path: string, position: CursorPosition): Promise<void> {
    return this.core.runExclusive(async () => {
      if (!(await this.saving.canLeaveUntitled())) return;
      if (path !== this.workspace.activePath()) {
        this.core.bumpOpenToken();
        await this.loading.openWorkspaceTab(path);
      }
      if (path === this.workspace.activePath() && documentKind(path) === 'text') this.editor.requestCursor(position);
    }, undefined);
  }

  async activateAdjacentTab(delta: number): Promise<void> {
    if (this.workspace.isUntitled()) return;
    const target = adjacentTab(this.workspace.openTabs(), this.workspace.activePath(), delta);
    if (target !== null) await this.activateTab(target);
  }

  moveTab(from: number, to: number): void {
    this.workspace.moveTab(from, to);
  }

  async closeTab(key: string): Promise<void> {
    if (!this.workspace.openTabs().includes(key)) return;
    await this.core.runExclusive(async () => {
      if (await this.saving.canCloseTabs([key])) await this.loading.finishCloseTab(key);
    }, undefined);
  }

  async closeActiveTab(): Promise<void> {
    if (this.workspace.isUntitled()) {
      await this.core.runExclusive(async () => {
        if (await this.saving.canLeaveUntitled()) await this.loading.dropUntitled();
      }, undefined);
      return;
    }
    const active = this.workspace.activePath();
    if (active !== null) await this.closeTab(active);
  }

  async closeOtherTabs(key: string): Promise<void> {
    const tabs = this.workspace.openTabs();
    if (!tabs.includes(key)) return;
    const others = tabs.filter((tab) => tab !== key);
    if (others.length === 0 && !this.workspace.isUntitled()) return;
    await this.core.runExclusive(async () => {
      if (!(await this.saving.canLeaveUntitled())) return;
      if (!(await this.saving.canCloseTabs(others))) return;
      this.loading.discardTabs(others);
      this.workspace.endUntitled();
      if (this.workspace.activePath() !== key) {
        this.core.bumpOpenToken();
        await this.loading.openWorkspaceTab(key);
      }
    }, undefined);
  }

  closeAllTabs(): Promise<void> {
    return this.core.runExclusive(async () => {
      if (!(await this.saving.canLeaveUntitled())) return;
      if (!(await this.saving.canCloseTabs(this.workspace.openTabs()))) return;
      await this.loading.clearAllDocuments();
    }, undefined);
  }

  dismissError(): void {
    this.workspace.setError(null);
  }
}
