import { ChangeDetectionStrategy, Component, ElementRef, effect, inject, output, viewChild } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { LucideAngularModule, ReplaceAll } from 'lucide-angular';

import { SearchCoordinator } from './search-coordinator';

/**
 * The confirmation before every shown match is replaced. Focus moves onto Cancel when it opens,
 * Tab stays inside it, and focus goes back where it was when it closes.
 */
@Component({
  selector: 'app-replace-all-dialog',
  imports: [LucideAngularModule, TranslocoPipe],
  template: `
    @if (coordinator.replaceAllPrompt(); as prompt) {
      <div class="tw:modal tw:modal-open" role="dialog" aria-modal="true" aria-labelledby="replace-all-title" (keydown)="onKeydown($event)" #dialog>
        <div class="tw:modal-box tw:max-w-md tw:border tw:border-ruvo-border tw:bg-ruvo-surface-raised">
          <h2 id="replace-all-title" class="tw:flex tw:items-center tw:gap-2 tw:text-base tw:font-semibold">
            <lucide-icon [img]="replaceAllIcon" class="tw:size-5 tw:text-ruvo-accent" aria-hidden="true" />
            {{ 'search.replaceConfirmTitle' | transloco }}
          </h2>
          <p class="tw:py-3 tw:text-sm">{{ 'search.replaceConfirmMessage' | transloco: { matches: prompt.matches, files: prompt.files } }}</p>
          <div class="tw:modal-action">
            <button type="button" class="tw:btn tw:btn-sm" data-choice="cancel" (click)="coordinator.cancelReplaceAll()" #cancel>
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

  private readonly dialog = viewChild<ElementRef<HTMLElement>>('dialog');
  private readonly cancel = viewChild<ElementRef<HTMLButtonElement>>('cancel');
  private returnFocus: HTMLElement | null = null;

  constructor() {
    effect(() => {
      const open = this.coordinator.replaceAllPrompt() !== null;
      const cancel = this.cancel()?.nativeElement;
      if (open && cancel !== undefined) {
        if (this.returnFocus === null) this.returnFocus = document.activeElement as HTMLElement | null;
        cancel.focus();
      } else if (!open && this.returnFocus !== null) {
        const target = this.returnFocus;
        this.returnFocus = null;
        if (target.isConnected) target.focus();
      }
    });
  }

  /** Tab and Shift+Tab go round the dialog's buttons. */
  protected onKeydown(event: KeyboardEvent): void {
    if (event.key !== 'Tab') return;
    const buttons = [...(this.dialog()?.nativeElement.querySelectorAll<HTMLElement>('button') ?? [])];
    if (buttons.length === 0) return;
    const index = buttons.indexOf(document.activeElement as HTMLElement);
    const next = (index + (event.shiftKey ? -1 : 1) + buttons.length) % buttons.length;
    event.preventDefault();
    buttons[next].focus();
  }
}
