import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { LucideAngularModule, TriangleAlert } from 'lucide-angular';

import { DesktopBridge } from '../../shell/desktop-bridge';
import { ModalFocusDirective } from '../../shell/modal-focus';
import { WorkspaceCoordinator } from '../workspace-coordinator';

/** Save, Discard or Cancel before unsaved text is dropped; it closes only through its buttons. */
@Component({
  selector: 'app-unsaved-dialog',
  imports: [LucideAngularModule, ModalFocusDirective, TranslocoPipe],
  template: `
    @if (coordinator.unsavedPrompt(); as prompt) {
      <div class="tw:modal tw:modal-open" role="dialog" appModalFocus aria-modal="true" aria-labelledby="unsaved-title">
        <div class="tw:modal-box tw:max-w-md tw:border tw:border-ruvo-border tw:bg-ruvo-surface-raised">
          <h2 id="unsaved-title" class="tw:flex tw:items-center tw:gap-2 tw:text-base tw:font-semibold">
            <lucide-icon [img]="warningIcon" class="tw:size-5 tw:text-warning" aria-hidden="true" />
            {{ 'unsaved.title' | transloco }}
          </h2>
          <p class="tw:py-3 tw:text-sm">{{ 'unsaved.message' | transloco: { fileName: prompt.fileName } }}</p>
          <div class="tw:modal-action">
            <button type="button" class="tw:btn tw:btn-sm" data-choice="cancel" autofocus (click)="choose('cancel')">
              {{ 'unsaved.cancel' | transloco }}
            </button>
            <button type="button" class="tw:btn tw:btn-sm tw:btn-outline tw:btn-error" data-choice="discard" (click)="choose('discard')">
              {{ 'unsaved.discard' | transloco }}
            </button>
            <button type="button" class="tw:btn tw:btn-sm tw:btn-primary" data-choice="save" [disabled]="!desktop.isDesktop" (click)="choose('save')">
              {{ 'unsaved.save' | transloco }}
            </button>
          </div>
        </div>
      </div>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class UnsavedDialogComponent {
  protected readonly coordinator = inject(WorkspaceCoordinator);
  protected readonly warningIcon = TriangleAlert;
  /** A browser has nowhere to save to: "Save" shows disabled there. */
  protected readonly desktop = inject(DesktopBridge);

  protected choose(choice: 'save' | 'discard' | 'cancel'): void {
    this.coordinator.resolveUnsavedPrompt(choice);
  }
}
