import { ChangeDetectionStrategy, Component, input } from '@angular/core';

/** Shows an image scaled down to fit the pane (never enlarged), with the file name as its alternative text. */
@Component({
  selector: 'app-image-viewer',
  template: `
    @if (src(); as url) {
      <img class="tw:max-h-full tw:max-w-full tw:object-contain" [src]="url" [alt]="name() ?? ''" />
    }
  `,
  host: {
    class:
      'tw:flex tw:min-h-0 tw:min-w-0 tw:flex-1 tw:items-center tw:justify-center tw:overflow-hidden tw:bg-ruvo-surface tw:p-4',
  },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ImageViewerComponent {
  readonly src = input<string | null>(null);
  readonly name = input<string | null>(null);
}
