import { DOCUMENT, Injectable, inject } from '@angular/core';

/** The attribute the page's root carries while a dialog or a menu is open. */
export const overlayOpenAttribute = 'data-overlay-open';

/** What is open over the page: a modal dialog, or a menu shown as a popover. */
const overlaySelector = '.tw\\:modal-open, [popover]:popover-open';

/**
 * Marks the page's root while a dialog or a menu is open, for the styles that hide the tooltips then. A
 * selector on the root that looked through the page for them made the web view match every element of
 * the page again at each change of the page, every keystroke in the code editor among them; the mark is
 * set again only when a menu or a dialog comes or goes.
 */
@Injectable({ providedIn: 'root' })
export class OverlayMarker {
  private readonly document = inject(DOCUMENT);
  private pending = false;

  constructor() {
    // A popover's toggle event does not bubble, but it is seen on its way down; the menu has its new state by then.
    this.document.addEventListener('toggle', () => this.mark(), { capture: true });
  }

  /**
   * Sets the mark again from what the page shows once the current task is done (a dialog or a menu that
   * goes is still in the page while it is being taken out). Called when a dialog comes or goes and when a
   * menu is taken out of the page, which shows no event of its own then.
   */
  refresh(): void {
    if (this.pending) return;
    this.pending = true;
    setTimeout(() => {
      this.pending = false;
      this.mark();
    });
  }

  private mark(): void {
    const open = this.document.querySelector(overlaySelector) !== null;
    this.document.documentElement.toggleAttribute(overlayOpenAttribute, open);
  }
}
