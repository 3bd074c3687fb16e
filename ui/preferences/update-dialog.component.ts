import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { LucideAngularModule, RefreshCw } from 'lucide-angular';

import { ModalFocusDirective } from '../shell/modal-focus';
import { SettingsStore } from './settings.store';
import { UpdateStore } from './update.store';

/** The software-update modal; it closes only through its buttons, so never during a download. */
@Component({
  selector: 'app-update-dialog',
  imports: [LucideAngularModule, ModalFocusDirective, TranslocoPipe],
  templateUrl: './update-dialog.component.html',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class UpdateDialogComponent {
  protected readonly updates = inject(UpdateStore);
  protected readonly settings = inject(SettingsStore);
  protected readonly refreshIcon = RefreshCw;

  protected toggleStartupCheck(event: Event): void {
    this.settings.setCheckUpdatesEnabled((event.target as HTMLInputElement).checked);
  }
}
