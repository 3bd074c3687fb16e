import { Injectable, effect, inject, signal, untracked } from '@angular/core';

import { SettingsStore } from '../preferences/settings.store';
import { DesktopBridge } from '../shell/desktop-bridge';
import { DocumentBuffer, EditorStore } from './editor.store';
import { documentKind, parentDirWithin } from './path-kinds';
import { SessionRecord, SessionTab } from './session-record';
import { SessionService } from './session.service';
import { WorkspaceCoordinatorCore } from './workspace-coordinator-core';
import { WorkspaceCoordinatorLoading } from './workspace-coordinator-loading';
import { WorkspaceFs } from './workspace-fs';
import { CursorPosition } from './workspace-types';
import { WorkspaceStore } from './workspace.store';

/** What the session records of the workspace; document text is never part of it. */
export interface TrackedWorkspace {
  readonly rootPath: string | null;
  readonly openTabs: readonly string[];
  readonly activePath: string | null;
  readonly buffers: ReadonlyMap<string, DocumentBuffer>;
  readonly activeCursor: CursorPosition;
}

/**
 * The session record of the workspace: the tabs in order without the search tab, each at its cursor
 * (the active one at the editor's, the others at their buffer's), and null when nothing is open.
 */
export function sessionRecordOf(state: TrackedWorkspace): SessionRecord | null {
  const paths = state.openTabs.filter((key) => documentKind(key) !== 'search');
  if (state.rootPath === null && paths.length === 0) return null;
  const tabs: SessionTab[] = paths.map((path) => ({
    path,
    cursor:
      path === state.activePath
        ? { line: state.activeCursor.line, column: state.activeCursor.column }
        : (state.buffers.get(path)?.cursor ?? { line: 1, column: 1 }),
  }));
  const activeIndex = state.activePath === null ? -1 : paths.indexOf(state.activePath);
  return { rootPath: state.rootPath, tabs, activeIndex: Math.max(activeIndex, 0) };
}

/**
 * Connects the workspace to the stored session: records every change of the folder, the tabs, the
 * active tab and the cursors once tracking is on, and reopens the recorded workspace at start-up.
 */
@Injectable({ providedIn: 'root' })
export class WorkspaceCoordinatorSession {
  private readonly core = inject(WorkspaceCoordinatorCore);
  private readonly loading = inject(WorkspaceCoordinatorLoading);
  private readonly fs = inject(WorkspaceFs);
  private readonly desktop = inject(DesktopBridge);
  private readonly session = inject(SessionService);
  private readonly workspace = inject(WorkspaceStore);
  private readonly editor = inject(EditorStore);
  private readonly settings = inject(SettingsStore);

  private readonly trackingState = signal(false);

  /** Session changes are recorded; switched on once, when the start-up restore ends. */
  readonly sessionTracking = this.trackingState.asReadonly();

  constructor() {
    // Reads the buffers and the cursor but never the active text: typing alone schedules no write.
    effect(() => {
      if (!this.trackingState()) return;
      const record = sessionRecordOf({
        rootPath: this.workspace.rootPath(),
        openTabs: this.workspace.openTabs(),
        activePath: this.workspace.activePath(),
        buffers: this.editor.buffers(),
        activeCursor: { line: this.editor.cursorLine(), column: this.editor.cursorColumn() },
      });
      untracked(() => this.session.persistDebounced(record));
    });
  }

  /**
   * Reopens the recorded folder and tabs, or the recorded single file, when the setting asks for it.
   * Every failure is swallowed and the toast cleared; tracking comes on afterwards in every case.
   */
  async restoreSessionOnStartup(): Promise<void> {
    try {
      if (!this.desktop.isDesktop || !this.settings.restoreSession()) return;
      const record = await this.session.load();
      if (record === null) return;
      await this.core.runExclusive(() => this.restoreRecord(record), undefined);
    } catch (failure) {
      console.warn('ruvo: failed to restore the session', failure);
    } finally {
      this.trackingState.set(true);
    }
  }

  private async restoreRecord(record: SessionRecord): Promise<void> {
    try {
      if (record.rootPath !== null) {
        const failure = await this.loading.loadFolder(record.rootPath);
        if (failure === null && record.tabs.length > 0) await this.restoreFolderTabs(record.tabs, record.activeIndex);
      } else if (record.tabs.length > 0) {
        const tab = record.tabs[Math.min(record.activeIndex, record.tabs.length - 1)];
        await this.loading.loadSingleFile(tab.path, tab.cursor);
      }
    } finally {
      this.workspace.setError(null);
    }
  }

  /**
   * Reads the recorded text tabs again and opens the ones that could be read, with images and PDF files,
   * in their recorded order; the recorded active tab, or the last kept one, becomes active.
   */
  async restoreFolderTabs(tabs: readonly SessionTab[], activeIndex: number): Promise<void> {
    const kept: string[] = [];
    for (const tab of tabs) {
      if (documentKind(tab.path) === 'text') {
        try {
          this.editor.setRestoredBuffer(tab.path, await this.fs.readFile(tab.path), tab.cursor);
        } catch {
          continue; // Gone, too large or no longer inside the folder: dropped without a message.
        }
      }
      kept.push(tab.path);
    }
    if (kept.length === 0) return;
    const wanted = tabs[Math.min(Math.max(activeIndex, 0), tabs.length - 1)].path;
    const active = kept.includes(wanted) ? wanted : kept[kept.length - 1];
    this.workspace.restoreTabs(kept, active);
    if (documentKind(active) === 'text') {
      this.editor.activateBuffer(active);
    } else {
      try {
        await this.loading.showViewerDocument(active);
      } catch {
        this.workspace.removeTab(active);
        return;
      }
    }
    const root = this.workspace.rootPath();
    if (root !== null) this.workspace.setSelectedDir(parentDirWithin(active, root));
  }
}
