import { ChangeDetectionStrategy, Component, inject, output } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { LucideAngularModule, ReplaceAll } from 'lucide-angular';

import { ModalFocusDirective } from '../shell/modal-focus';
import { SearchCoordinator } from './search-coordinator';

/** The confirmation before every shown match is replaced; Cancel is its safe choice. */
@Component({
  selector: 'app-replace-all-dialog',
  imports: [LucideAngularModule, ModalFocusDirective, TranslocoPipe],
  template: `
    @if (coordinator.replaceAllPrompt(); as prompt) {
      <div class="tw:modal tw:modal-open" role="dialog" aria-modal="true" aria-labelledby="replace-all-title" appModalFocus>
        <div class="tw:modal-box tw:max-w-md tw:border tw:border-ruvo-border tw:bg-ruvo-surface-raised">
          <h2 id="replace-all-title" class="tw:flex tw:items-center tw:gap-2 tw:text-base tw:font-semibold">
            <lucide-icon [img]="replaceAllIcon" class="tw:size-5 tw:text-ruvo-accent" aria-hidden="true" />
            {{ 'search.replaceConfirmTitle' | transloco }}
          </h2>
          <p class="tw:py-3 tw:text-sm">{{ 'search.replaceConfirmMessage' | transloco: { matches: prompt.matches, files: prompt.files } }}</p>
          <div class="tw:modal-action">
            <button type="button" class="tw:btn tw:btn-sm" data-choice="cancel" (click)="coordinator.cancelReplaceAll()" autofocus>
              {{ 'search.replaceCancel' | transloco }}
            </button>
            <button type="button" class="tw:btn tw:btn-sm tw:btn-primary" data-choice="confirm" (click)="confirm.emit()">
              {{ 'search.replaceConfirm' | transloco }}
            </button>
          </div>
        </div>
      </div>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ReplaceAllDialogComponent {
  protected readonly coordinator = inject(SearchCoordinator);
  protected readonly replaceAllIcon = ReplaceAll;
  readonly confirm = output<void>();
}
