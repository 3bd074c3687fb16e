import { ChangeDetectionStrategy, Component } from '@angular/core';

/** Stands in for the editor page until the code editor and the viewers are in place. */
@Component({
  selector: 'app-editor-page',
  template: ``,
  host: { class: 'tw:flex tw:flex-1' },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EditorPageComponent {}
