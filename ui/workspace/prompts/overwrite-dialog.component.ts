import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { LucideAngularModule, TriangleAlert } from 'lucide-angular';

import { ModalFocusDirective } from '../../shell/modal-focus';
import { WorkspaceCoordinator } from '../workspace-coordinator';

/** Overwrite or Cancel before a save replaces a file that another program changed; only its buttons close it. */
@Component({
  selector: 'app-overwrite-dialog',
  imports: [LucideAngularModule, ModalFocusDirective, TranslocoPipe],
  template: `
    @if (coordinator.overwritePrompt(); as prompt) {
      <div class="tw:modal tw:modal-open" role="dialog" appModalFocus aria-modal="true" aria-labelledby="overwrite-title">
        <div class="tw:modal-box tw:max-w-md tw:border tw:border-ruvo-border tw:bg-ruvo-surface-raised">
          <h2 id="overwrite-title" class="tw:flex tw:items-center tw:gap-2 tw:text-base tw:font-semibold">
            <lucide-icon [img]="warningIcon" class="tw:size-5 tw:text-warning" aria-hidden="true" />
            {{ 'unsaved.changedTitle' | transloco }}
          </h2>
          <p class="tw:py-3 tw:text-sm">{{ 'unsaved.changedMessage' | transloco: { fileName: prompt.fileName } }}</p>
          <div class="tw:modal-action">
            <button type="button" class="tw:btn tw:btn-sm" data-choice="cancel" autofocus (click)="coordinator.resolveOverwritePrompt(false)">
              {{ 'unsaved.cancel' | transloco }}
            </button>
            <button type="button" class="tw:btn tw:btn-sm tw:btn-error" data-choice="overwrite" (click)="coordinator.resolveOverwritePrompt(true)">
              {{ 'unsaved.overwrite' | transloco }}
            </button>
          </div>
        </div>
      </div>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class OverwriteDialogComponent {
  protected readonly coordinator = inject(WorkspaceCoordinator);
  protected readonly warningIcon = TriangleAlert;
}
