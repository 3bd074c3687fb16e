import { Injectable, inject } from '@angular/core';

import { DesktopBridge } from '../shell/desktop-bridge';
import { ShellApi } from '../shell/shell-api';

/** Launch at login through the shell; outside the desktop app it is always off. Never fails. */
@Injectable({ providedIn: 'root' })
export class AutostartService {
  private readonly shell = inject(ShellApi);
  readonly available: boolean = inject(DesktopBridge).isDesktop;

  async readEnabled(): Promise<boolean> {
    if (!this.available) return false;
    try {
      return (await this.shell.autostartIsEnabled()) === true;
    } catch (error) {
      console.warn('ruvo: failed to read autostart state', error);
      return false;
    }
  }

  /** Switches launch at login and answers the state read back afterwards. */
  async setEnabled(enabled: boolean): Promise<boolean> {
    if (!this.available) return false;
    try {
      await (enabled ? this.shell.autostartEnable() : this.shell.autostartDisable());
    } catch (error) {
      console.warn('ruvo: failed to update autostart state', error);
    }
    return this.readEnabled();
  }
}
