import { ChangeDetectionStrategy, Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

/** Start page when nothing is open; its actions and recent lists come with the welcome page itself. */
@Component({
  selector: 'app-welcome',
  imports: [TranslocoPipe],
  template: `
    <main class="tw:flex tw:flex-1 tw:flex-col tw:items-center tw:justify-center tw:gap-2">
      <img src="logo/logo-icon.svg" alt="" class="tw:size-16" />
      <h1 class="tw:text-2xl tw:font-semibold">Ruvo</h1>
      <p class="tw:text-ruvo-muted">{{ 'app.tagline' | transloco }}</p>
      <p class="tw:text-sm tw:text-ruvo-muted">{{ 'welcome.getStarted' | transloco }}</p>
    </main>
  `,
  host: { class: 'tw:flex tw:flex-1' },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class WelcomePageComponent {}
