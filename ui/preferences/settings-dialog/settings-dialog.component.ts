import { ChangeDetectionStrategy, Component, DestroyRef, inject, signal, viewChild } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { LucideAngularModule, Moon, RefreshCw, Settings2, Sun, X } from 'lucide-angular';

import { DesktopBridge } from '../../shell/desktop-bridge';
import { ModalFocusDirective, ModalFocusStack } from '../../shell/modal-focus';
import { WorkspaceCoordinator } from '../../workspace/workspace-coordinator';
import { LanguageSetting, isLanguageSetting, languageLabels, languages } from '../languages';
import { SettingsStore } from '../settings.store';

export type SettingsCategory = 'general' | 'updates';

/** The preferences and launch at login; every control acts at once and always shows the stored value. */
@Component({
  selector: 'app-settings-dialog',
  imports: [LucideAngularModule, ModalFocusDirective, TranslocoPipe],
  templateUrl: './settings-dialog.component.html',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SettingsDialogComponent {
  protected readonly settings = inject(SettingsStore);
  protected readonly desktop = inject(DesktopBridge);
  private readonly coordinator = inject(WorkspaceCoordinator);

  /** Kept between openings while the page lives. */
  readonly category = signal<SettingsCategory>('general');
  protected readonly languages = languages;
  protected readonly languageLabels = languageLabels;
  protected readonly icons = { close: X, general: Settings2, updates: RefreshCw, moon: Moon, sun: Sun };
  private readonly modal = viewChild(ModalFocusDirective);
  private readonly modals = inject(ModalFocusStack);

  constructor() {
    // Capture phase: the dialog takes Escape before anything behind it (the editor, a panel) sees it.
    const escape = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.isComposing) return;
      if (this.onEscape()) {
        event.preventDefault();
        event.stopPropagation();
      }
    };
    document.addEventListener('keydown', escape, true);
    inject(DestroyRef).onDestroy(() => document.removeEventListener('keydown', escape, true));
  }

  /** Closes the dialog when it is open and no prompt stands above it; answers whether it did. */
  onEscape(): boolean {
    if (!this.settings.dialogOpen()) return false;
    const modal = this.modal();
    if (modal !== undefined && !this.modals.isInnermost(modal)) return false;
    this.settings.closeDialog();
    return true;
  }

  protected async setLanguage(event: Event): Promise<void> {
    const select = event.target as HTMLSelectElement;
    if (isLanguageSetting(select.value)) await this.coordinator.changeLanguage(select.value as LanguageSetting);
    // A refused change (the same language, or Cancel in the unsaved prompt) leaves the stored one.
    select.value = this.settings.language();
  }

  protected toggleTheme(event: Event): void {
    this.settings.setTheme(this.settings.theme() === 'light' ? 'dark' : 'light');
    reshow(event, this.settings.theme() === 'light');
  }

  protected setRestoreSession(event: Event): void {
    this.settings.setRestoreSession(checkedOf(event));
    reshow(event, this.settings.restoreSession());
  }

  protected async setShowHiddenFiles(event: Event): Promise<void> {
    await this.coordinator.setShowHiddenFiles(checkedOf(event));
    reshow(event, this.settings.showHiddenFiles());
  }

  protected async setAutostart(event: Event): Promise<void> {
    await this.settings.setAutostart(checkedOf(event));
    reshow(event, this.settings.autostartEnabled());
  }

  protected setCheckUpdates(event: Event): void {
    this.settings.setCheckUpdatesEnabled(checkedOf(event));
    reshow(event, this.settings.checkUpdatesEnabled());
  }
}

function checkedOf(event: Event): boolean {
  return (event.target as HTMLInputElement).checked;
}

/** A toggle whose store value did not change would otherwise keep the user's click. */
function reshow(event: Event, checked: boolean): void {
  (event.target as HTMLInputElement).checked = checked;
}
