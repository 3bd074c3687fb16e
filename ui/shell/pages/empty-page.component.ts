import { ChangeDetectionStrategy, Component } from '@angular/core';

/** Editor area without a document; its start actions come with the empty page itself. */
@Component({
  selector: 'app-empty-page',
  template: ``,
  host: { class: 'tw:flex tw:flex-1' },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EmptyPageComponent {}
