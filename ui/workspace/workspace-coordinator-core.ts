import { Injectable, inject, signal } from '@angular/core';
import { TranslocoService } from '@jsverse/transloco';

import { SettingsStore } from '../preferences/settings.store';
import { describeErrorWith } from './workspace-errors';
import { WorkspaceFs } from './workspace-fs';
import { WorkspaceStore } from './workspace.store';

/**
 * What every workflow of the workspace coordinator shares: one transition at a time, the load
 * tokens that keep a late answer from landing, the error toast and the quiet tree reload.
 */
@Injectable({ providedIn: 'root' })
export class WorkspaceCoordinatorCore {
  private readonly fs = inject(WorkspaceFs);
  private readonly workspace = inject(WorkspaceStore);
  private readonly settings = inject(SettingsStore);
  private readonly transloco = inject(TranslocoService);

  private readonly transitioningState = signal(false);
  private readonly openTokenState = signal(0);

  /** A workspace transition is running. */
  readonly transitioning = this.transitioningState.asReadonly();
  /** The number of the latest load; answers of older loads are discarded. */
  readonly openToken = this.openTokenState.asReadonly();

  /**
   * Runs the work unless another transition is running; a request made meanwhile is dropped (answered
   * with the fallback), never queued.
   */
  async runExclusive<T>(work: () => Promise<T>, fallback: T): Promise<T> {
    if (this.transitioningState()) return fallback;
    this.transitioningState.set(true);
    try {
      return await work();
    } finally {
      this.transitioningState.set(false);
    }
  }

  bumpOpenToken(): number {
    const token = this.openTokenState() + 1;
    this.openTokenState.set(token);
    return token;
  }

  isCurrent(token: number): boolean {
    return token === this.openTokenState();
  }

  describeError(failure: unknown): string {
    return describeErrorWith((key, params) => this.transloco.translate(key, params), failure);
  }

  showError(failure: unknown): void {
    this.workspace.setError(this.describeError(failure));
  }

  /** Shows the translation of one of the interface's own error keys. */
  showErrorKey(key: string): void {
    this.workspace.setError(this.transloco.translate(key));
  }

  /** The setting that every tree listing sends. */
  showHidden(): boolean {
    return this.settings.showHiddenFiles();
  }

  /**
   * Lists the tree again. A failure leaves the tree as last listed; it is shown in the toast only when
   * `report` is set (the explicit reload), not after an operation that already succeeded.
   */
  async reloadTree(report = false): Promise<void> {
    if (!this.workspace.isFolderOpen()) return;
    try {
      this.workspace.setTree(await this.fs.listTree(this.showHidden()));
    } catch (failure) {
      if (report) this.showError(failure);
    }
  }
}
