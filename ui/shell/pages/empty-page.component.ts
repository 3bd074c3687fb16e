import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

import { WorkspaceCoordinator } from '../../workspace/workspace-coordinator';
import { shortcutHints } from '../shortcut-hints';

/** The document area while a workspace is open and no document is active. */
@Component({
  selector: 'app-empty-page',
  imports: [TranslocoPipe],
  template: `
    <img src="logo/logo-icon.svg" alt="" class="tw:size-16 tw:opacity-25 tw:grayscale" />
    <ul class="tw:flex tw:w-60 tw:flex-col tw:gap-1">
      @for (action of actions; track action.id) {
        <li>
          <button
            type="button"
            class="tw:flex tw:w-full tw:items-center tw:justify-between tw:gap-2 tw:py-1 tw:text-sm tw:hover:text-ruvo-text"
            [attr.data-action]="action.id"
            (click)="run(action.id)"
          >
            <span>{{ action.key | transloco }}</span>
            <span class="tw:flex tw:gap-1">
              @for (cap of shortcuts[action.id]; track $index) {
                <kbd class="tw:kbd tw:kbd-xs">{{ cap }}</kbd>
              }
            </span>
          </button>
        </li>
      }
    </ul>
  `,
  host: {
    class: 'tw:flex tw:flex-1 tw:flex-col tw:items-center tw:justify-center tw:gap-8 tw:text-ruvo-muted',
  },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EmptyPageComponent {
  private readonly coordinator = inject(WorkspaceCoordinator);

  readonly shortcuts = shortcutHints(globalThis.navigator?.platform ?? '');
  protected readonly actions = [
    { id: 'newFile', key: 'welcome.newFile' },
    { id: 'openFile', key: 'welcome.openFile' },
    { id: 'openFolder', key: 'welcome.openFolder' },
  ] as const;

  protected run(id: 'newFile' | 'openFile' | 'openFolder'): void {
    if (id === 'newFile') void this.coordinator.newDocument();
    else if (id === 'openFile') void this.coordinator.openFile();
    else void this.coordinator.openFolder();
  }
}
