import { Injectable } from '@angular/core';

/** The window's close guard and the final quit; the real guard is built on its own branch. */
@Injectable({ providedIn: 'root' })
export class WindowService {
  async installCloseGuard(_decide: () => Promise<boolean>): Promise<() => void> {
    return () => undefined;
  }
  async quitApp(): Promise<void> {}
}
