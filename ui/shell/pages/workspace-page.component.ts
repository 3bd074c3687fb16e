import { ChangeDetectionStrategy, Component } from '@angular/core';
import { RouterOutlet } from '@angular/router';

/** Frame of an open workspace; the toolbar, sidebar and status bar come with the workspace page itself. */
@Component({
  selector: 'app-workspace-page',
  imports: [RouterOutlet],
  template: `<router-outlet />`,
  host: { class: 'tw:flex tw:flex-1 tw:flex-col' },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class WorkspacePageComponent {}
