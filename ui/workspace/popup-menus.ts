import { Injectable } from '@angular/core';

/** At most one popup menu is open in the window: opening one closes the one that was open before. */
@Injectable({ providedIn: 'root' })
export class PopupMenus {
  private closeOpen: (() => void) | null = null;

  /** Called by a menu as it opens, with the way to close it. */
  opened(close: () => void): void {
    const previous = this.closeOpen;
    this.closeOpen = close;
    if (previous !== null && previous !== close) previous();
  }
}
