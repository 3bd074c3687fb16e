import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { DomSanitizer, SafeResourceUrl } from '@angular/platform-browser';

/** Shows a PDF file in the web view's own viewer, embedded from the object URL of its bytes. */
@Component({
  selector: 'app-pdf-viewer',
  template: `
    @if (resourceUrl(); as url) {
      <embed class="tw:h-full tw:w-full" type="application/pdf" [src]="url" />
    }
  `,
  host: { class: 'tw:flex tw:min-h-0 tw:min-w-0 tw:flex-1' },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PdfViewerComponent {
  readonly src = input<string | null>(null);
  private readonly sanitizer = inject(DomSanitizer);

  // Only object URLs made by the workspace coordinator from the file's bytes reach this input.
  protected readonly resourceUrl = computed<SafeResourceUrl | null>(() => {
    const url = this.src();
    return url ? this.sanitizer.bypassSecurityTrustResourceUrl(url) : null;
  });
}
