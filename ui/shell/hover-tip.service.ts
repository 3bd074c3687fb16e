import { DOCUMENT, Injectable, inject } from '@angular/core';

/** How long the pointer rests on an element before its tip shows, as long as a native tooltip waits. */
export const hoverTipDelayMs = 500;
/** Space between the element and its tip, in pixels. */
const gap = 4;

/**
 * The window's one tooltip of the page's own, for long texts such as the full paths of tree rows and
 * tabs. A native tooltip stays where it is until the pointer moves, over a menu or dialog that opened
 * meanwhile; this one goes with any button, key or scroll, and is hidden while a menu or dialog is open
 * (styles.css).
 */
@Injectable({ providedIn: 'root' })
export class HoverTip {
  private readonly document = inject(DOCUMENT);
  private element: HTMLElement | null = null;
  private owner: object | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor() {
    const hideAll = () => this.hide();
    for (const type of ['mousedown', 'keydown', 'wheel', 'scroll']) {
      this.document.addEventListener(type, hideAll, { capture: true, passive: true });
    }
  }

  /**
   * Shows `text` for `owner` once the pointer has rested on `anchor` for the delay: below the anchor (above
   * it at the window's bottom), from the pointer's x, inside the window. Called again, the wait starts over,
   * unless the owner's tip already shows.
   */
  schedule(owner: object, anchor: HTMLElement, text: string, x: number): void {
    if (owner === this.owner && this.timer === undefined) return;
    this.hide();
    if (text === '') return;
    this.owner = owner;
    this.timer = setTimeout(() => this.show(anchor, text, x), hoverTipDelayMs);
  }

  /** Hides the tip, or only the tip of `owner` when one is given. */
  hide(owner?: object): void {
    if (owner !== undefined && owner !== this.owner) return;
    clearTimeout(this.timer);
    this.timer = undefined;
    this.owner = null;
    if (this.element !== null) this.element.hidden = true;
  }

  private show(anchor: HTMLElement, text: string, x: number): void {
    this.timer = undefined;
    if (!anchor.isConnected) {
      this.owner = null;
      return;
    }
    const tip = this.tipElement();
    tip.textContent = text;
    tip.hidden = false;
    const box = anchor.getBoundingClientRect();
    const view = this.document.documentElement;
    const below = box.bottom + gap;
    const top = below + tip.offsetHeight <= view.clientHeight ? below : Math.max(0, box.top - gap - tip.offsetHeight);
    tip.style.left = `${Math.max(0, Math.min(x, view.clientWidth - tip.offsetWidth))}px`;
    tip.style.top = `${top}px`;
  }

  private tipElement(): HTMLElement {
    if (this.element === null) {
      const tip = this.document.createElement('div');
      tip.setAttribute('role', 'tooltip');
      tip.dataset['part'] = 'hoverTip';
      tip.className =
        'ruvo-hover-tip tw:pointer-events-none tw:fixed tw:z-[1000] tw:max-w-[calc(100vw-8px)] tw:truncate tw:whitespace-pre tw:rounded-field tw:bg-neutral tw:px-2 tw:py-1 tw:text-sm tw:text-neutral-content tw:shadow';
      tip.hidden = true;
      this.document.body.append(tip);
      this.element = tip;
    }
    return this.element;
  }
}
