import { Injectable, effect, inject } from '@angular/core';

import { ModelRegistry } from '../editor/model-registry';
import { LanguageSetting } from '../preferences/languages';
import { documentKind, untitledKey } from './path-kinds';
import { WorkspaceCoordinatorCore } from './workspace-coordinator-core';
import { WorkspaceCoordinatorDocuments } from './workspace-coordinator-documents';
import { WorkspaceCoordinatorLeaving } from './workspace-coordinator-leaving';
import { WorkspaceCoordinatorSaving, UnsavedChoice } from './workspace-coordinator-saving';
import { WorkspaceCoordinatorSession } from './workspace-coordinator-session';
import { CreateTarget, WorkspaceCoordinatorTree } from './workspace-coordinator-tree';
import { CursorPosition } from './workspace-types';
import { WorkspaceStore } from './workspace.store';

export type { OverwritePrompt, UnsavedChoice, UnsavedPrompt } from './workspace-coordinator-saving';
export type { CreateTarget, DeletePrompt } from './workspace-coordinator-tree';

/** The text models the code editor keeps: every open text tab, then the untitled document while shown. */
export function modelKeysOf(openTabs: readonly string[], isUntitled: boolean): string[] {
  const keys = openTabs.filter((key) => documentKind(key) === 'text');
  if (isUntitled) keys.push(untitledKey);
  return keys;
}

/**
 * Carries out every document workflow: opening, tabs, the untitled document, the unsaved-changes
 * prompt, saving, tree operations, session tracking and restore, closing the workspace, quitting,
 * changing the language and the window-close decision. Components and the menu call only these members.
 */
@Injectable({ providedIn: 'root' })
export class WorkspaceCoordinator {
  private readonly core = inject(WorkspaceCoordinatorCore);
  private readonly documents = inject(WorkspaceCoordinatorDocuments);
  private readonly saving = inject(WorkspaceCoordinatorSaving);
  private readonly tree = inject(WorkspaceCoordinatorTree);
  private readonly leaving = inject(WorkspaceCoordinatorLeaving);
  private readonly sessionPart = inject(WorkspaceCoordinatorSession);
  private readonly workspace = inject(WorkspaceStore);
  private readonly modelRegistry = inject(ModelRegistry);

  /** A workspace transition is running; requests made meanwhile are dropped. */
  readonly transitioning = this.core.transitioning;
  readonly openToken = this.core.openToken;
  /** The unsaved-changes prompt on screen, or null. */
  readonly unsavedPrompt = this.saving.unsavedPrompt;
  /** The question before a save overwrites a file changed by another program, or null. */
  readonly overwritePrompt = this.saving.overwritePrompt;
  /** The move-to-Trash confirmation on screen, or null. */
  readonly deletePrompt = this.tree.deletePrompt;
  /** Session changes are recorded (from the end of the start-up restore on). */
  readonly sessionTracking = this.sessionPart.sessionTracking;

  /** The window close guard's decision, handed over as a function value. */
  readonly handleWindowCloseRequest = (): Promise<boolean> => this.leaving.handleWindowCloseRequest();

  constructor() {
    effect(() => {
      this.modelRegistry.sync(modelKeysOf(this.workspace.openTabs(), this.workspace.isUntitled()));
    });
  }

  describeError(failure: unknown): string {
    return this.core.describeError(failure);
  }

  // Documents and tabs.
  newDocument(): Promise<void> {
    return this.documents.newDocument();
  }
  openFile(): Promise<void> {
    return this.documents.openFile();
  }
  openRecentFile(path: string): Promise<void> {
    return this.documents.openRecentFile(path);
  }
  openFolder(): Promise<void> {
    return this.documents.openFolder();
  }
  openRecentFolder(path: string): Promise<void> {
    return this.documents.openRecentFolder(path);
  }
  selectTreeFile(path: string): Promise<void> {
    return this.documents.selectTreeFile(path);
  }
  activateTab(key: string): Promise<void> {
    return this.documents.activateTab(key);
  }
  openProjectSearchTab(): Promise<void> {
    return this.documents.openProjectSearchTab();
  }
  openFileAtPosition(path: string, position: CursorPosition): Promise<void> {
    return this.documents.openFileAtPosition(path, position);
  }
  activateAdjacentTab(delta: number): Promise<void> {
    return this.documents.activateAdjacentTab(delta);
  }
  moveTab(from: number, to: number): void {
    this.documents.moveTab(from, to);
  }
  closeTab(key: string): Promise<void> {
    return this.documents.closeTab(key);
  }
  closeActiveTab(): Promise<void> {
    return this.documents.closeActiveTab();
  }
  /** Another name for `closeActiveTab`. */
  closeDocument(): Promise<void> {
    return this.documents.closeActiveTab();
  }
  closeOtherTabs(key: string): Promise<void> {
    return this.documents.closeOtherTabs(key);
  }
  closeAllTabs(): Promise<void> {
    return this.documents.closeAllTabs();
  }
  dismissError(): void {
    this.documents.dismissError();
  }

  // Unsaved changes and saving.
  save(): Promise<boolean> {
    return this.saving.save();
  }
  saveAs(): Promise<boolean> {
    return this.saving.saveAs();
  }
  saveAll(): Promise<boolean> {
    return this.saving.saveAll();
  }
  resolveUnsavedPrompt(choice: UnsavedChoice): void {
    this.saving.resolveUnsavedPrompt(choice);
  }
  resolveOverwritePrompt(overwrite: boolean): void {
    this.saving.resolveOverwritePrompt(overwrite);
  }
  canLeaveUntitled(): Promise<boolean> {
    return this.saving.canLeaveUntitled();
  }
  canCloseTabs(keys: readonly string[]): Promise<boolean> {
    return this.saving.canCloseTabs(keys);
  }
  canReplaceWorkspace(): Promise<boolean> {
    return this.saving.canReplaceWorkspace();
  }
  isTabDirty(key: string): boolean {
    return this.saving.isTabDirty(key);
  }
  saveTab(key: string): Promise<boolean> {
    return this.saving.saveTab(key);
  }

  // The folder tree.
  showHidden(): boolean {
    return this.core.showHidden();
  }
  setShowHiddenFiles(flag: boolean): Promise<void> {
    return this.tree.setShowHiddenFiles(flag);
  }
  refreshTree(): Promise<void> {
    return this.tree.refreshTree();
  }
  createTarget(): CreateTarget | null {
    return this.tree.createTarget();
  }
  createFile(name: string): Promise<boolean> {
    return this.tree.createFile(name);
  }
  createFolder(name: string): Promise<boolean> {
    return this.tree.createFolder(name);
  }
  renameEntry(path: string, isDir: boolean, name: string): Promise<boolean> {
    return this.tree.renameEntry(path, isDir, name);
  }
  copyEntry(path: string, isDir: boolean): void {
    this.tree.copyEntry(path, isDir);
  }
  cutEntry(path: string, isDir: boolean): void {
    this.tree.cutEntry(path, isDir);
  }
  pasteInto(folder: string): Promise<boolean> {
    return this.tree.pasteInto(folder);
  }
  copyAbsolutePath(path: string): Promise<void> {
    return this.tree.copyAbsolutePath(path);
  }
  requestDelete(path: string, isDir: boolean): void {
    this.tree.requestDelete(path, isDir);
  }
  cancelDelete(): void {
    this.tree.cancelDelete();
  }
  confirmDelete(): Promise<void> {
    return this.tree.confirmDelete();
  }

  // The session.
  /** Reopens the last session when the setting asks for it, then starts recording; never fails. */
  restoreSessionOnStartup(): Promise<void> {
    return this.sessionPart.restoreSessionOnStartup();
  }

  // Leaving.
  closeFolder(): Promise<void> {
    return this.leaving.closeFolder();
  }
  /** Another name for `closeFolder`. */
  returnToWelcome(): Promise<void> {
    return this.leaving.closeFolder();
  }
  quitApplication(): Promise<void> {
    return this.leaving.quitApplication();
  }
  /** Before a restart into an update, as before quitting: true once unsaved text is resolved and the session written. */
  prepareRestart(): Promise<boolean> {
    return this.leaving.handleWindowCloseRequest();
  }
  changeLanguage(language: LanguageSetting): Promise<void> {
    return this.leaving.changeLanguage(language);
  }
}
