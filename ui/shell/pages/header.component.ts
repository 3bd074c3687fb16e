import { ChangeDetectionStrategy, Component, ElementRef, computed, inject, viewChild } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import {
  Columns2,
  Eye,
  FilePlus,
  Languages,
  LucideAngularModule,
  Moon,
  PanelLeft,
  PencilLine,
  Save,
  Settings,
  Sun,
} from 'lucide-angular';

import { UiLanguage, languageLabels, languages } from '../../preferences/languages';
import { ViewMode } from '../../preferences/settings-record';
import { SettingsStore } from '../../preferences/settings.store';
import { EditorStore } from '../../workspace/editor.store';
import { WorkspaceCoordinator } from '../../workspace/workspace-coordinator';
import { WorkspaceStore } from '../../workspace/workspace.store';
import { DesktopBridge } from '../desktop-bridge';

/** The workspace toolbar: sidebar toggle, folder name, view modes, save, language, theme, settings. */
@Component({
  selector: 'app-header',
  imports: [LucideAngularModule, TranslocoPipe],
  templateUrl: './header.component.html',
  styles: `
    /* The current view mode takes no click, and looks chosen rather than unavailable. */
    [data-view][aria-pressed='true']:disabled {
      background-color: var(--ruvo-selection);
      color: var(--ruvo-text);
      border-color: transparent;
      opacity: 1;
      cursor: default;
    }
  `,
  host: {
    role: 'toolbar',
    class:
      'tw:flex tw:h-10 tw:shrink-0 tw:select-none tw:items-center tw:gap-2 tw:border-b tw:border-ruvo-border tw:bg-ruvo-surface tw:px-2',
  },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class HeaderComponent {
  protected readonly workspace = inject(WorkspaceStore);
  protected readonly editor = inject(EditorStore);
  protected readonly settings = inject(SettingsStore);
  private readonly coordinator = inject(WorkspaceCoordinator);
  private readonly desktop = inject(DesktopBridge);

  readonly languages = languages;
  readonly languageLabels = languageLabels;
  readonly languageSelectorMenu = viewChild<ElementRef<HTMLElement>>('languageSelectorMenu');

  protected readonly icons = {
    sidebar: PanelLeft,
    save: Save,
    saveAs: FilePlus,
    language: Languages,
    moon: Moon,
    sun: Sun,
    settings: Settings,
  };
  protected readonly viewModes: readonly { mode: ViewMode; key: string; icon: typeof Eye }[] = [
    { mode: 'editor', key: 'toolbar.viewEditor', icon: PencilLine },
    { mode: 'split', key: 'toolbar.viewSplit', icon: Columns2 },
    { mode: 'preview', key: 'toolbar.viewPreview', icon: Eye },
  ];

  protected readonly showViewModes = computed(() => this.workspace.hasDocument() && this.workspace.supportsPreview());
  protected readonly showSave = computed(() => this.workspace.hasDocument() && this.workspace.activeKind() === 'text');
  // A browser has nowhere to write to: Save shows disabled there, as Open does on the welcome page.
  protected readonly canSave = computed(
    () => this.desktop.isDesktop && this.workspace.hasDocument() && !this.editor.saving() && this.editor.isDirty(),
  );
  protected readonly canSaveAs = computed(() => this.workspace.hasDocument() && !this.editor.saving());

  save(): void {
    void this.coordinator.save();
  }

  saveAs(): void {
    void this.coordinator.saveAs();
  }

  setLanguage(language: UiLanguage): void {
    this.languageSelectorMenu()?.nativeElement.hidePopover();
    void this.coordinator.changeLanguage(language);
  }

  /** Opens the language list under its button, right edges aligned. */
  protected placeLanguageMenu(event: Event, button: HTMLElement): void {
    const menu = event.target as HTMLElement;
    if ((event as ToggleEvent).newState !== 'open') return;
    const anchor = button.getBoundingClientRect();
    menu.style.top = `${anchor.bottom + 4}px`;
    menu.style.right = `${Math.max(0, window.innerWidth - anchor.right)}px`;
  }

  toggleTheme(): void {
    this.settings.setTheme(this.settings.theme() === 'light' ? 'dark' : 'light');
  }
}
