import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { LucideAngularModule, ScrollText } from 'lucide-angular';

import { ModalFocusDirective } from '../../shell/modal-focus';
import { LicensesStore } from './licenses.store';

/** The third-party licence text; it closes only through its button. */
@Component({
  selector: 'app-licenses-dialog',
  imports: [LucideAngularModule, ModalFocusDirective, TranslocoPipe],
  template: `
    @if (licenses.open()) {
      <div class="tw:modal tw:modal-open tw:transition-none" role="dialog" appModalFocus aria-modal="true" aria-labelledby="licenses-title">
        <div
          class="tw:modal-box tw:flex tw:h-[80vh] tw:transition-none tw:max-w-3xl tw:flex-col tw:border tw:border-ruvo-border tw:bg-ruvo-surface-raised"
          data-part="licensesBox"
        >
          <div class="tw:shrink-0">
            <h2 id="licenses-title" class="tw:flex tw:items-center tw:gap-2 tw:text-base tw:font-semibold">
              <lucide-icon [img]="scrollIcon" class="tw:size-5 tw:text-primary" aria-hidden="true" />
              {{ 'licenses.title' | transloco }}
            </h2>
            <p class="tw:mt-1 tw:text-sm tw:text-ruvo-muted">{{ 'licenses.description' | transloco }}</p>
          </div>
          <div class="tw:my-3 tw:min-h-0 tw:flex-1 tw:overflow-y-auto tw:scroll-smooth" tabindex="0" aria-labelledby="licenses-title" data-part="licensesBody">
            @if (licenses.loading()) {
              <div class="tw:flex tw:items-center tw:gap-2 tw:text-sm" data-part="licensesLoading">
                <span class="tw:loading tw:loading-spinner tw:loading-sm"></span>
                {{ 'licenses.loading' | transloco }}
              </div>
            } @else if (licenses.error()) {
              <div role="alert" class="tw:alert tw:alert-error tw:text-sm" data-part="licensesError">
                {{ 'licenses.error' | transloco }}
              </div>
            } @else if (licenses.content(); as content) {
              <pre
                class="tw:rounded tw:border tw:border-ruvo-border tw:p-3 tw:text-xs tw:whitespace-pre-wrap tw:break-words tw:overflow-x-hidden"
                data-part="licensesText"
                >{{ content }}</pre
              >
            }
          </div>
          <div class="tw:flex tw:shrink-0 tw:justify-end">
            <button type="button" class="tw:btn tw:btn-sm tw:btn-ghost" data-action="closeLicenses" autofocus (click)="licenses.dismiss()">
              {{ 'licenses.close' | transloco }}
            </button>
          </div>
        </div>
      </div>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class LicensesDialogComponent {
  protected readonly licenses = inject(LicensesStore);
  protected readonly scrollIcon = ScrollText;
}
