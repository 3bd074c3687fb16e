import { ChangeDetectionStrategy, Component, DOCUMENT, DestroyRef, OnDestroy, OnInit, effect, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { NavigationEnd, Router, RouterOutlet } from '@angular/router';
import { TranslocoPipe } from '@jsverse/transloco';
import { filter } from 'rxjs';

import { LanguageService } from '../preferences/language.service';
import { LicensesDialogComponent } from '../preferences/licenses-dialog/licenses-dialog.component';
import { LicensesStore } from '../preferences/licenses-dialog/licenses.store';
import { SettingsDialogComponent } from '../preferences/settings-dialog/settings-dialog.component';
import { SettingsStore } from '../preferences/settings.store';
import { UpdateDialogComponent } from '../preferences/update-dialog.component';
import { UpdateStore } from '../preferences/update.store';
import { SearchCoordinator } from '../search/search-coordinator';
import { DeleteDialogComponent } from '../workspace/prompts/delete-dialog.component';
import { OverwriteDialogComponent } from '../workspace/prompts/overwrite-dialog.component';
import { UnsavedDialogComponent } from '../workspace/prompts/unsaved-dialog.component';
import { WorkspaceCoordinator } from '../workspace/workspace-coordinator';
import { WorkspaceStore } from '../workspace/workspace.store';
import { MenuHandlers } from './app-menu-layout';
import { AppMenuService } from './app-menu.service';
import { DesktopBridge } from './desktop-bridge';
import { ImeState, imeCheck, imeCompositionEnded, imeCompositionStarted, imeIdle } from './ime-guard';
import { targetPageOf } from './page-selection';
import { shortcutOf } from './shortcut-keys';
import { StartUpState } from './start-up-state';
import { SystemOpenService } from './system-open.service';
import { WindowService } from './window.service';
import { OverlayMarker } from './overlay-marker';

@Component({
  selector: 'app-root',
  imports: [
    DeleteDialogComponent,
    LicensesDialogComponent,
    OverwriteDialogComponent,
    RouterOutlet,
    SettingsDialogComponent,
    TranslocoPipe,
    UnsavedDialogComponent,
    UpdateDialogComponent,
  ],
  templateUrl: './root.component.html',
  host: {
    // Clipped: nothing in the page, a tooltip at the window's edge included, may widen it.
    class: 'tw:flex tw:h-dvh tw:flex-col tw:overflow-clip tw:bg-ruvo-canvas tw:text-ruvo-text',
    '(document:compositionstart)': 'onCompositionStart()',
    '(document:compositionend)': 'onCompositionEnd()',
    '(document:contextmenu)': 'onContextMenu($event)',
  },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RootComponent implements OnInit, OnDestroy {
  protected readonly workspace = inject(WorkspaceStore);
  protected readonly settings = inject(SettingsStore);
  protected readonly coordinator = inject(WorkspaceCoordinator);
  protected readonly licenses = inject(LicensesStore);
  protected readonly updates = inject(UpdateStore);
  protected readonly searchCoordinator = inject(SearchCoordinator);
  private readonly router = inject(Router);
  private readonly desktop = inject(DesktopBridge);
  private readonly windowService = inject(WindowService);
  private readonly language = inject(LanguageService);
  private readonly menu = inject(AppMenuService);
  private readonly systemOpen = inject(SystemOpenService);
  /** Ends the start-up inside the shell: begun with the page, so that the first navigation already waits. */
  private readonly endStartUp = this.desktop.isDesktop ? inject(StartUpState).begin() : () => undefined;
  private readonly navigated = toSignal(this.router.events.pipe(filter((event) => event instanceof NavigationEnd)));

  private unlistenClose: (() => void) | null = null;
  private unlistenSystemOpen: (() => void) | null = null;
  private destroyed = false;
  readonly ime = signal<ImeState>(imeIdle);

  constructor() {
    // Made with the page, so that the root is marked from the first menu on.
    inject(OverlayMarker);
    // Page selection: re-run on every workspace change and after every navigation, so an address the
    // state does not allow (typed, or reached through the history) is corrected.
    effect(() => {
      this.navigated();
      const target = targetPageOf(this.workspace.hasWorkspace(), this.workspace.hasDocument());
      if (this.router.url !== target) void this.router.navigateByUrl(target);
    });
    // Menu build: once the settings are loaded, again on every change of a recent list or the language.
    effect(() => {
      if (!this.desktop.isDesktop || !this.settings.initialized()) return;
      const recent = { recentFiles: this.settings.recentFiles(), recentFolders: this.settings.recentFolders() };
      const language = this.language.activeLanguage();
      void this.language
        .loadCatalogue(language)
        .then(() => this.menu.install(this.menuHandlers(), recent, language))
        .catch((failure: unknown) => console.error('ruvo: menu build failed:', failure));
    });
    // Enabled-state sync with the workspace.
    effect(() => {
      if (!this.desktop.isDesktop) return;
      const hasDocument = this.workspace.hasDocument();
      this.menu.syncEnabled({
        hasDocument,
        hasFolder: this.workspace.isFolderOpen(),
        canSave: hasDocument && this.workspace.activeKind() === 'text',
      });
    });
    // In the capture phase, so that the shortcuts come before the key handling of the focused element
    // (the code editor takes the bracket keys for folding and stops them).
    const document = inject(DOCUMENT);
    const onKeydown = (event: KeyboardEvent) => this.onKeydown(event);
    document.addEventListener('keydown', onKeydown, true);
    inject(DestroyRef).onDestroy(() => document.removeEventListener('keydown', onKeydown, true));
  }

  /** What each menu item starts; none is waited for. */
  menuHandlers(): MenuHandlers {
    const c = this.coordinator;
    return {
      newDocument: () => void c.newDocument(),
      openFile: () => void c.openFile(),
      openFolder: () => void c.openFolder(),
      openRecentFile: (path) => void c.openRecentFile(path),
      openRecentFolder: (path) => void c.openRecentFolder(path),
      save: () => void c.save(),
      saveAs: () => void c.saveAs(),
      saveAll: () => void c.saveAll(),
      closeFile: () => void c.closeActiveTab(),
      closeFolder: () => void c.closeFolder(),
      searchInFiles: () => void this.searchCoordinator.open(),
      replaceInFiles: () => void this.searchCoordinator.openReplace(),
      checkForUpdates: () => void this.updates.checkInteractive(),
      showThirdPartyLicenses: () => void this.licenses.show(),
      quit: () => void c.quitApplication(),
    };
  }

  ngOnInit(): void {
    if (!this.desktop.isDesktop) return;
    this.startUp()
      .catch((failure: unknown) => console.error('ruvo: start-up stopped:', failure))
      .finally(() => this.endStartUp());
  }

  ngOnDestroy(): void {
    this.destroyed = true;
    this.endStartUp();
    this.unlistenClose?.();
    this.unlistenClose = null;
    this.unlistenSystemOpen?.();
    this.unlistenSystemOpen = null;
    this.menu.dispose();
  }

  /**
   * Inside the shell, each step after the previous one: the close guard, the session restore, the files
   * handed over by the system (one of them opens in place of the restored session), the update check; the
   * start-up ends once the file handed over has opened.
   */
  private async startUp(): Promise<void> {
    const unlisten = await this.windowService.installCloseGuard(() => this.coordinator.handleWindowCloseRequest());
    if (this.destroyed) return unlisten();
    this.unlistenClose = unlisten;
    await this.coordinator.restoreSessionOnStartup();
    if (this.destroyed) return;
    let opening: Promise<void> = Promise.resolve();
    const unlistenOpen = await this.systemOpen.install((path) => {
      opening = this.coordinator.openRecentFile(path);
    });
    if (this.destroyed) return unlistenOpen();
    this.unlistenSystemOpen = unlistenOpen;
    if (this.settings.checkUpdatesEnabled()) void this.updates.checkOnStartup();
    // A file handed over opens in place of the page the start-up would show first.
    await opening;
  }

  onCompositionStart(): void {
    this.ime.set(imeCompositionStarted());
  }

  onCompositionEnd(): void {
    this.ime.set(imeCompositionEnded(this.ime()));
  }

  shouldIgnoreForIme(event: KeyboardEvent): boolean {
    const { ignore, next } = imeCheck(this.ime(), event);
    this.ime.set(next);
    return ignore;
  }

  onKeydown(event: KeyboardEvent): void {
    if (this.shouldIgnoreForIme(event)) return;
    // Taken like the menu bar takes it: the focused element never sees it.
    if (this.desktop.isDesktop && this.menu.runKey(event, () => this.menuHandlers())) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    const action = shortcutOf(event, this.desktop.isDesktop);
    if (action === null) return;
    event.preventDefault();
    if (action.kind === 'adjacentTab') {
      event.stopPropagation();
      void this.coordinator.activateAdjacentTab(action.delta);
      return;
    }
    if (action.kind === 'search') {
      void this.searchCoordinator[action.command]();
      return;
    }
    void this.coordinator[action.command]();
  }

  onContextMenu(event: MouseEvent): void {
    if (this.desktop.isDesktop) event.preventDefault();
  }
}
