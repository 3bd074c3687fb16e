import { ChangeDetectionStrategy, Component, effect, inject } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { NavigationEnd, Router, RouterOutlet } from '@angular/router';
import { filter } from 'rxjs';

import { WorkspaceStore } from '../workspace/workspace.store';
import { targetPageOf } from './page-selection';

@Component({
  selector: 'app-root',
  imports: [RouterOutlet],
  templateUrl: './root.component.html',
  host: { class: 'tw:flex tw:h-dvh tw:flex-col tw:bg-ruvo-canvas tw:text-ruvo-text' },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RootComponent {
  protected readonly workspace = inject(WorkspaceStore);
  private readonly router = inject(Router);
  private readonly navigated = toSignal(this.router.events.pipe(filter((event) => event instanceof NavigationEnd)));

  constructor() {
    // Page selection: re-run on every workspace change and after every navigation, so an address the
    // state does not allow (typed, or reached through the history) is corrected.
    effect(() => {
      this.navigated();
      const target = targetPageOf(this.workspace.hasWorkspace(), this.workspace.hasDocument());
      if (this.router.url !== target) void this.router.navigateByUrl(target);
    });
  }
}
