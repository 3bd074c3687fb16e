import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { LucideAngularModule, Trash2 } from 'lucide-angular';

import { ModalFocusDirective } from '../../shell/modal-focus';
import { WorkspaceCoordinator } from '../workspace-coordinator';

/** Confirmation before an entry goes to the Trash; it closes only through its buttons. */
@Component({
  selector: 'app-delete-dialog',
  imports: [LucideAngularModule, ModalFocusDirective, TranslocoPipe],
  template: `
    @if (coordinator.deletePrompt(); as prompt) {
      <div class="tw:modal tw:modal-open" role="dialog" appModalFocus aria-modal="true" aria-labelledby="delete-title">
        <div class="tw:modal-box tw:max-w-md tw:border tw:border-ruvo-border tw:bg-ruvo-surface-raised">
          <h2 id="delete-title" class="tw:flex tw:items-center tw:gap-2 tw:text-base tw:font-semibold">
            <lucide-icon [img]="trashIcon" class="tw:size-5 tw:text-error" aria-hidden="true" />
            {{ 'sidebar.deleteTitle' | transloco }}
          </h2>
          <p class="tw:py-3 tw:text-sm">{{ 'sidebar.deleteMessage' | transloco: { name: prompt.name } }}</p>
          <div class="tw:modal-action">
            <button type="button" class="tw:btn tw:btn-sm" data-choice="cancel" autofocus (click)="coordinator.cancelDelete()">
              {{ 'sidebar.deleteCancel' | transloco }}
            </button>
            <button type="button" class="tw:btn tw:btn-sm tw:btn-error" data-choice="confirm" (click)="coordinator.confirmDelete()">
              {{ 'sidebar.deleteConfirm' | transloco }}
            </button>
          </div>
        </div>
      </div>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DeleteDialogComponent {
  protected readonly coordinator = inject(WorkspaceCoordinator);
  protected readonly trashIcon = Trash2;
}
