import {
  DestroyRef,
  Directive,
  ElementRef,
  Injectable,
  Injector,
  afterNextRender,
  effect,
  inject,
  input,
  untracked,
} from '@angular/core';

import { OverlayMarker } from './overlay-marker';

const focusableSelector = [
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  'a[href]',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** The controls of a modal that Tab moves between, in document order; hidden ones are skipped. */
export function focusableWithin(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(focusableSelector)].filter(
    (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden',
  );
}

/** The open modals, innermost last: only the innermost one holds the focus. */
@Injectable({ providedIn: 'root' })
export class ModalFocusStack {
  private readonly open: ModalFocusDirective[] = [];
  private readonly overlays = inject(OverlayMarker);

  push(modal: ModalFocusDirective): void {
    this.open.push(modal);
    this.overlays.refresh();
  }

  remove(modal: ModalFocusDirective): void {
    const index = this.open.indexOf(modal);
    if (index >= 0) this.open.splice(index, 1);
    this.overlays.refresh();
  }

  isInnermost(modal: ModalFocusDirective): boolean {
    return this.open.at(-1) === modal;
  }
}

/**
 * Keeps the keyboard inside a modal while it is shown. On opening, focus moves onto the element
 * marked `autofocus` (a prompt's safe choice), or the first control; Tab and Shift+Tab cycle through
 * the modal's controls and focus cannot be moved out of it; on closing, focus goes back to where it
 * was before. Put it on the modal's outermost element: `<div appModalFocus>` for a modal that exists
 * only while shown, `[appModalFocus]="open()"` for one that stays in the page and is shown by a flag.
 */
@Directive({
  selector: '[appModalFocus]',
  host: {
    '(keydown)': 'onKeydown($event)',
    '(focusout)': 'onFocusOut($event)',
  },
})
export class ModalFocusDirective {
  /** Whether the modal is shown; the bare attribute means always while the element exists. */
  readonly active = input(true, {
    alias: 'appModalFocus',
    transform: (value: boolean | '' | null | undefined) => value !== false && value !== null && value !== undefined,
  });

  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  private readonly stack = inject(ModalFocusStack);
  private readonly injector = inject(Injector);
  private returnTo: HTMLElement | null = null;
  private lastInside: HTMLElement | null = null;
  private entered = false;
  private readonly onDocumentFocusIn = (event: FocusEvent) => this.keepFocusInside(event);

  constructor() {
    effect(() => {
      const active = this.active();
      untracked(() => (active ? this.enter() : this.leave()));
    });
    inject(DestroyRef).onDestroy(() => this.leave());
  }

  private enter(): void {
    if (this.entered) return;
    this.entered = true;
    const focused = document.activeElement;
    this.returnTo = focused instanceof HTMLElement && focused !== document.body ? focused : null;
    this.stack.push(this);
    document.addEventListener('focusin', this.onDocumentFocusIn, true);
    afterNextRender(() => this.focusInitial(), { injector: this.injector });
  }

  private leave(): void {
    if (!this.entered) return;
    this.entered = false;
    this.stack.remove(this);
    document.removeEventListener('focusin', this.onDocumentFocusIn, true);
    const focused = document.activeElement;
    const focusWasHere = focused === null || focused === document.body || this.host.contains(focused);
    const target = this.returnTo;
    this.returnTo = null;
    this.lastInside = null;
    if (focusWasHere && target?.isConnected) target.focus({ preventScroll: true });
  }

  private focusInitial(): void {
    if (!this.entered || this.host.contains(document.activeElement)) return;
    const controls = focusableWithin(this.host);
    const initial = controls.find((element) => element.hasAttribute('autofocus')) ?? controls[0] ?? null;
    (initial ?? this.host).focus({ preventScroll: true });
    this.lastInside = initial;
  }

  private keepFocusInside(event: FocusEvent): void {
    if (!this.stack.isInnermost(this)) return;
    const target = event.target;
    if (target instanceof Node && this.host.contains(target)) {
      if (target instanceof HTMLElement) this.lastInside = target;
      return;
    }
    this.focusBackInside();
  }

  private focusBackInside(): void {
    const back = this.lastInside?.isConnected ? this.lastInside : focusableWithin(this.host)[0];
    back?.focus({ preventScroll: true });
  }

  /** Tab and Shift+Tab; the physical key counts, as some platforms report Shift+Tab under another name. */
  protected onKeydown(event: KeyboardEvent): void {
    if (!this.entered || event.defaultPrevented || !this.stack.isInnermost(this)) return;
    if (event.key !== 'Tab' && event.code !== 'Tab') return;
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const controls = focusableWithin(this.host);
    event.preventDefault();
    if (controls.length === 0) return;
    const index = controls.indexOf(document.activeElement as HTMLElement);
    const step = event.shiftKey ? -1 : 1;
    const next = index < 0 ? (step > 0 ? 0 : controls.length - 1) : (index + step + controls.length) % controls.length;
    controls[next].focus();
  }

  /**
   * Focus that leaves for nowhere (a press on the backdrop or the text, a focused control removed)
   * comes back to the control that had it, unless the whole window lost the focus.
   */
  protected onFocusOut(event: FocusEvent): void {
    if (!this.entered || event.relatedTarget !== null) return;
    setTimeout(() => {
      if (!this.entered || !this.stack.isInnermost(this) || !document.hasFocus()) return;
      const focused = document.activeElement;
      if (focused !== null && focused !== document.body) return;
      this.focusBackInside();
    });
  }
}
