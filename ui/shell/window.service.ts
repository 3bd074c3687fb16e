import { Injectable, inject, signal } from '@angular/core';

import { DesktopBridge } from './desktop-bridge';
import { ShellApi } from './shell-api';

/** The event the shell sends instead of closing the window while the page listens for it. */
export const closeRequestedEvent = 'ruvo://close-requested';

/** The window's close guard and the final quit. */
@Injectable({ providedIn: 'root' })
export class WindowService {
  private readonly desktop = inject(DesktopBridge);
  private readonly shell = inject(ShellApi);

  private readonly allowCloseState = signal(false);

  /** Once set, close requests pass without a question; it is never reset. */
  readonly allowClose = this.allowCloseState.asReadonly();

  /**
   * Holds every close request of the window until `decide` answers; the window goes only on true.
   * Answers the function that removes the guard.
   */
  async installCloseGuard(decide: () => Promise<boolean>): Promise<() => void> {
    if (!this.desktop.isDesktop) return () => undefined;
    // While the page listens, the shell keeps the window and only reports the request.
    const unlisten = await this.shell.listen<null>(closeRequestedEvent, () => void this.onCloseRequested(decide));
    return () => void unlisten();
  }

  private async onCloseRequested(decide: () => Promise<boolean>): Promise<void> {
    if (this.allowCloseState() || (await decide())) {
      this.allowCloseState.set(true);
      await this.shell.destroyWindow();
    }
  }

  /** Ends the process with exit status 0. */
  async quitApp(): Promise<void> {
    if (!this.desktop.isDesktop) return;
    this.allowCloseState.set(true);
    await this.desktop.invoke<null>('quit_app', {});
  }
}
