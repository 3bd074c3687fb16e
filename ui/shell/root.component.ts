import { ChangeDetectionStrategy, Component, OnDestroy, OnInit, effect, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { NavigationEnd, Router, RouterOutlet } from '@angular/router';
import { TranslocoPipe } from '@jsverse/transloco';
import { filter } from 'rxjs';

import { SettingsStore } from '../preferences/settings.store';
import { SearchCoordinator } from '../search/search-coordinator';
import { DeleteDialogComponent } from '../workspace/prompts/delete-dialog.component';
import { UnsavedDialogComponent } from '../workspace/prompts/unsaved-dialog.component';
import { WorkspaceCoordinator } from '../workspace/workspace-coordinator';
import { WorkspaceStore } from '../workspace/workspace.store';
import { DesktopBridge } from './desktop-bridge';
import { ImeState, imeCheck, imeCompositionEnded, imeCompositionStarted, imeIdle } from './ime-guard';
import { targetPageOf } from './page-selection';
import { shortcutOf } from './shortcut-keys';
import { WindowService } from './window.service';

@Component({
  selector: 'app-root',
  imports: [DeleteDialogComponent, RouterOutlet, TranslocoPipe, UnsavedDialogComponent],
  templateUrl: './root.component.html',
  host: {
    class: 'tw:flex tw:h-dvh tw:flex-col tw:bg-ruvo-canvas tw:text-ruvo-text',
    '(document:compositionstart)': 'onCompositionStart()',
    '(document:compositionend)': 'onCompositionEnd()',
    '(document:contextmenu)': 'onContextMenu($event)',
    '(document:keydown)': 'onKeydown($event)',
  },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RootComponent implements OnInit, OnDestroy {
  protected readonly workspace = inject(WorkspaceStore);
  protected readonly settings = inject(SettingsStore);
  protected readonly coordinator = inject(WorkspaceCoordinator);
  protected readonly searchCoordinator = inject(SearchCoordinator);
  private readonly router = inject(Router);
  private readonly desktop = inject(DesktopBridge);
  private readonly windowService = inject(WindowService);
  private readonly navigated = toSignal(this.router.events.pipe(filter((event) => event instanceof NavigationEnd)));

  private unlistenClose: (() => void) | null = null;
  private destroyed = false;
  readonly ime = signal<ImeState>(imeIdle);

  constructor() {
    // Page selection: re-run on every workspace change and after every navigation, so an address the
    // state does not allow (typed, or reached through the history) is corrected.
    effect(() => {
      this.navigated();
      const target = targetPageOf(this.workspace.hasWorkspace(), this.workspace.hasDocument());
      if (this.router.url !== target) void this.router.navigateByUrl(target);
    });
  }

  ngOnInit(): void {
    if (!this.desktop.isDesktop) return;
    this.startUp().catch((failure: unknown) => console.error('start-up stopped:', failure));
  }

  ngOnDestroy(): void {
    this.destroyed = true;
    this.unlistenClose?.();
    this.unlistenClose = null;
  }

  /** Inside the shell, each step after the previous one; later issues add the steps after the guard. */
  private async startUp(): Promise<void> {
    const unlisten = await this.windowService.installCloseGuard(() => this.coordinator.handleWindowCloseRequest());
    if (this.destroyed) unlisten();
    else this.unlistenClose = unlisten;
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
    const action = shortcutOf(event, this.desktop.isDesktop);
    if (action === null) return;
    event.preventDefault();
    if (action.kind === 'adjacentTab') {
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
