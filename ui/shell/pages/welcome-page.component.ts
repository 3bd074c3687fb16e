import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { FileText, Folder, FolderOpen, LucideAngularModule, Plus, Settings } from 'lucide-angular';

import { SettingsStore } from '../../preferences/settings.store';
import { baseName } from '../../workspace/path-kinds';
import { WorkspaceCoordinator } from '../../workspace/workspace-coordinator';
import { DesktopBridge } from '../desktop-bridge';
import { ShortcutHints, shortcutHints } from '../shortcut-hints';
import { recentDir } from './recent-entry';

/** The hints as one string each: caps joined without a separator on Apple platforms, with "+" elsewhere. */
export function joinedHints(platform: string): Record<keyof ShortcutHints, string> {
  const hints = shortcutHints(platform);
  const separator = hints.newFile[0] === '⌘' ? '' : '+';
  return {
    newFile: hints.newFile.join(separator),
    openFile: hints.openFile.join(separator),
    openFolder: hints.openFolder.join(separator),
  };
}

/** The start page while nothing is open: start actions, recent files and folders, settings. */
@Component({
  selector: 'app-welcome',
  imports: [LucideAngularModule, NgTemplateOutlet, TranslocoPipe],
  templateUrl: './welcome-page.component.html',
  styles: `
    .welcome-row {
      display: flex;
      width: 100%;
      align-items: center;
      gap: 0.5rem;
      border-radius: 0.375rem;
      padding: 0.375rem 0.75rem;
      font-size: 0.875rem;
      cursor: pointer;
    }
    .welcome-row:hover:not(:disabled) {
      background-color: var(--ruvo-surface-muted);
    }
    .welcome-row:disabled {
      opacity: 0.4;
      cursor: default;
    }
  `,
  host: { class: 'tw:relative tw:flex tw:flex-1 tw:overflow-y-auto' },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class WelcomePageComponent {
  protected readonly coordinator = inject(WorkspaceCoordinator);
  protected readonly settings = inject(SettingsStore);
  protected readonly desktop = inject(DesktopBridge);

  readonly keys = joinedHints(globalThis.navigator?.platform ?? '');
  protected readonly base = baseName;
  protected readonly dir = recentDir;
  protected readonly icons = { plus: Plus, file: FileText, folder: Folder, folderOpen: FolderOpen, settings: Settings };

  openSettings(): void {
    void this.settings.openDialog();
  }
}
