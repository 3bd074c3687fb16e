import { DOCUMENT } from '@angular/common';
import { Injectable, inject } from '@angular/core';

import { LanguageSetting } from '../preferences/languages';
import { SettingsStore } from '../preferences/settings.store';
import { SearchStore } from '../search/search.store';
import { DesktopBridge } from '../shell/desktop-bridge';
import { WindowService } from '../shell/window.service';
import { EditorStore } from './editor.store';
import { SessionService } from './session.service';
import { ViewerStore } from './viewer.store';
import { WorkspaceCoordinatorCore } from './workspace-coordinator-core';
import { WorkspaceCoordinatorSaving } from './workspace-coordinator-saving';
import { WorkspaceFs } from './workspace-fs';
import { WorkspaceStore } from './workspace.store';

/** Ending a workspace, the page or the whole application once unsaved text is resolved. */
@Injectable({ providedIn: 'root' })
export class WorkspaceCoordinatorLeaving {
  private readonly core = inject(WorkspaceCoordinatorCore);
  private readonly saving = inject(WorkspaceCoordinatorSaving);
  private readonly fs = inject(WorkspaceFs);
  private readonly desktop = inject(DesktopBridge);
  private readonly window = inject(WindowService);
  private readonly session = inject(SessionService);
  private readonly workspace = inject(WorkspaceStore);
  private readonly editor = inject(EditorStore);
  private readonly viewer = inject(ViewerStore);
  private readonly search = inject(SearchStore);
  private readonly settings = inject(SettingsStore);
  private readonly document = inject(DOCUMENT);

  /** Tells the backend to forget the folder or file; a failure changes nothing for the interface. */
  private async clearBackend(): Promise<void> {
    if (!this.desktop.isDesktop) return;
    try {
      await this.fs.clearWorkspace();
    } catch {
      // The interface leaves the workspace all the same.
    }
  }

  closeFolder(): Promise<void> {
    return this.core.runExclusive(async () => {
      if (!(await this.saving.canReplaceWorkspace())) return;
      await this.clearBackend();
      this.core.bumpOpenToken();
      this.workspace.clearWorkspace();
      this.editor.reset();
      this.viewer.reset();
      this.search.reset();
    }, undefined);
  }

  quitApplication(): Promise<void> {
    return this.core.runExclusive(async () => {
      if (!(await this.saving.canReplaceWorkspace())) return;
      await this.session.flush();
      await this.window.quitApp();
    }, undefined);
  }

  /** The close guard's decision: true once every unsaved document is resolved and the session is written. */
  handleWindowCloseRequest(): Promise<boolean> {
    return this.core.runExclusive(async () => {
      if (!(await this.saving.canReplaceWorkspace())) return false;
      await this.session.flush();
      return true;
    }, false);
  }

  changeLanguage(language: LanguageSetting): Promise<void> {
    return this.core.runExclusive(async () => {
      if (language === this.settings.language()) return;
      if (!(await this.saving.canReplaceWorkspace())) return;
      await this.clearBackend();
      await this.settings.setLanguage(language);
      await this.session.flush();
      this.document.location.reload();
    }, undefined);
  }
}
