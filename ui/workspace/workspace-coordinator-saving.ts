import { Injectable, inject, signal } from '@angular/core';

import { SettingsStore } from '../preferences/settings.store';
import { DialogService } from './dialog.service';
import { EditorStore } from './editor.store';
import { baseName, documentKind, hasEditableExtension, untitledName } from './path-kinds';
import { WorkspaceCoordinatorCore } from './workspace-coordinator-core';
import { WorkspaceCoordinatorLoading } from './workspace-coordinator-loading';
import { WorkspaceFs } from './workspace-fs';
import { WorkspaceStore } from './workspace.store';

/** The unsaved-changes prompt on screen. */
export interface UnsavedPrompt {
  readonly fileName: string;
}

export type UnsavedChoice = 'save' | 'discard' | 'cancel';

/** The question before a save overwrites a file that another program changed. */
export interface OverwritePrompt {
  readonly fileName: string;
}

/** A chosen save target whose base name has no dot gets ".md". */
export function ensureMdExtension(path: string): string {
  return baseName(path).includes('.') ? path : `${path}.md`;
}

/** The path the save dialog offers for the active document. */
export function defaultSavePath(activePath: string | null, rootPath: string | null): string {
  if (activePath !== null) return activePath;
  return rootPath !== null ? `${rootPath}/${untitledName}.md` : `${untitledName}.md`;
}

/**
 * Protects unsaved text and writes documents: the prompt that every workflow which would drop text
 * runs first, and Save, Save As and Save All.
 */
@Injectable({ providedIn: 'root' })
export class WorkspaceCoordinatorSaving {
  private readonly core = inject(WorkspaceCoordinatorCore);
  private readonly loading = inject(WorkspaceCoordinatorLoading);
  private readonly fs = inject(WorkspaceFs);
  private readonly dialog = inject(DialogService);
  private readonly workspace = inject(WorkspaceStore);
  private readonly editor = inject(EditorStore);
  private readonly settings = inject(SettingsStore);

  private readonly unsavedPromptState = signal<UnsavedPrompt | null>(null);
  private promptResolver: ((choice: UnsavedChoice) => void) | null = null;

  /** The prompt to show, or null. */
  readonly unsavedPrompt = this.unsavedPromptState.asReadonly();

  private readonly overwritePromptState = signal<OverwritePrompt | null>(null);
  private overwriteResolver: ((overwrite: boolean) => void) | null = null;

  /** The changed-on-disk question to show, or null. */
  readonly overwritePrompt = this.overwritePromptState.asReadonly();

  /** Asks about one document; always inside a transition, so there is never a second prompt. */
  private promptUnsaved(fileName: string): Promise<UnsavedChoice> {
    return new Promise<UnsavedChoice>((resolve) => {
      this.promptResolver = resolve;
      this.unsavedPromptState.set({ fileName });
    });
  }

  resolveUnsavedPrompt(choice: UnsavedChoice): void {
    const resolve = this.promptResolver;
    this.promptResolver = null;
    this.unsavedPromptState.set(null);
    resolve?.(choice);
  }

  resolveOverwritePrompt(overwrite: boolean): void {
    const resolve = this.overwriteResolver;
    this.overwriteResolver = null;
    this.overwritePromptState.set(null);
    resolve?.(overwrite);
  }

  /**
   * Whether a save may replace the file at `path`: yes when it still holds `known`, the text last read
   * from it or written to it, or cannot be read back (gone, say, so writing loses nothing); otherwise
   * the user decides. A file grown past the size a document may have has changed too.
   */
  private async mayOverwrite(path: string, known: string): Promise<boolean> {
    let current: string;
    try {
      current = await this.fs.readFile(path);
    } catch (failure) {
      if (!String(failure).startsWith('tooLarge')) return true;
      current = '';
    }
    if (current === known) return true;
    return new Promise<boolean>((resolve) => {
      this.overwriteResolver = resolve;
      this.overwritePromptState.set({ fileName: baseName(path) });
    });
  }

  private untitledHasChanges(): boolean {
    return this.workspace.isUntitled() && this.editor.isDirty();
  }

  async canLeaveUntitled(): Promise<boolean> {
    if (!this.untitledHasChanges()) return true;
    const choice = await this.promptUnsaved(untitledName);
    if (choice === 'cancel') return false;
    if (choice === 'discard') return true;
    return this.saveInternal();
  }

  /** Asks about each dirty tab in the order given; a cancel or a failed save stops at once. */
  async canCloseTabs(keys: readonly string[]): Promise<boolean> {
    for (const key of keys) {
      if (!this.isTabDirty(key)) continue;
      const choice = await this.promptUnsaved(baseName(key));
      if (choice === 'cancel') return false;
      if (choice === 'save' && !(await this.saveTab(key))) return false;
    }
    return true;
  }

  async canReplaceWorkspace(): Promise<boolean> {
    return (await this.canLeaveUntitled()) && this.canCloseTabs(this.workspace.openTabs());
  }

  isTabDirty(key: string): boolean {
    if (documentKind(key) !== 'text') return false;
    if (key === this.workspace.activePath()) return this.editor.isDirty();
    return this.editor.dirtyBufferPaths().has(key);
  }

  async saveTab(key: string): Promise<boolean> {
    if (key === this.workspace.activePath()) return this.saveInternal();
    const buffer = this.editor.buffers().get(key);
    if (buffer === undefined) return true;
    const text = buffer.content;
    try {
      if (!(await this.mayOverwrite(key, buffer.savedContent))) return false;
      await this.fs.writeFile(key, text);
      this.editor.markBufferSaved(key, text);
      return true;
    } catch (failure) {
      this.core.showError(failure);
      return false;
    }
  }

  private activeIsText(): boolean {
    return this.workspace.hasDocument() && this.workspace.activeKind() === 'text';
  }

  async saveInternal(): Promise<boolean> {
    if (!this.activeIsText()) return false;
    const active = this.workspace.activePath();
    if (active === null) return this.saveAsInternal();
    const text = this.editor.content();
    if (!(await this.mayOverwrite(active, this.editor.savedContent()))) return false;
    this.editor.setSaving(true);
    try {
      await this.fs.writeFile(active, text);
      this.editor.markSaved(text);
      return true;
    } catch (failure) {
      this.core.showError(failure);
      return false;
    } finally {
      this.editor.setSaving(false);
    }
  }

  async saveAsInternal(): Promise<boolean> {
    if (!this.activeIsText()) return false;
    const active = this.workspace.activePath();
    const chosen = await this.dialog.pickSaveTarget(defaultSavePath(active, this.workspace.rootPath()));
    if (chosen === null) return false;
    const target = ensureMdExtension(chosen);
    if (!hasEditableExtension(target)) {
      this.core.showErrorKey('errors.unsupportedSaveExt');
      return false;
    }
    // Another open tab of the target with unsaved text is asked about before it is overwritten.
    if (target !== active && this.workspace.openTabs().includes(target) && !(await this.canCloseTabs([target]))) {
      return false;
    }
    const text = this.editor.content();
    this.editor.setSaving(true);
    let written: string;
    try {
      written = await this.fs.saveFileAs(target, text);
    } catch (failure) {
      this.core.showError(failure);
      return false;
    } finally {
      this.editor.setSaving(false);
    }
    this.editor.markSaved(text);
    const other = written !== active && this.workspace.openTabs().includes(written) ? written : null;
    if (other !== null && other !== target && this.isTabDirty(other)) {
      await this.giveWayToUnaskedTab(active, other);
    } else {
      if (other !== null) this.loading.discardTabs([other]);
      if (active !== null) {
        this.workspace.renameTabPaths(active, written);
        this.editor.renameBufferPaths(active, written);
      } else {
        this.workspace.openTab(written);
      }
    }
    this.settings.addRecentFile(written);
    await this.core.reloadTree();
    return true;
  }

  /**
   * The file just written is open in another tab whose unsaved text nobody was asked about (the chosen
   * path led there through a link): that tab and its text stay, and the document just saved, whose
   * text is now in the file, closes in its favour.
   */
  private async giveWayToUnaskedTab(active: string | null, other: string): Promise<void> {
    if (active !== null) this.workspace.removeTab(active);
    else this.workspace.endUntitled();
    this.core.bumpOpenToken();
    await this.loading.openWorkspaceTab(other);
  }

  save(): Promise<boolean> {
    return this.core.runExclusive(() => this.saveInternal(), false);
  }

  saveAs(): Promise<boolean> {
    return this.core.runExclusive(() => this.saveAsInternal(), false);
  }

  /** Saves every dirty tab, going on past a failure, then the untitled document. */
  saveAll(): Promise<boolean> {
    return this.core.runExclusive(async () => {
      let allSaved = true;
      for (const key of this.workspace.openTabs()) {
        if (this.isTabDirty(key) && !(await this.saveTab(key))) allSaved = false;
      }
      if (this.untitledHasChanges() && !(await this.saveInternal())) allSaved = false;
      return allSaved;
    }, false);
  }
}
