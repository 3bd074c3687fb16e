import { DestroyRef, signal } from '@angular/core';

/** The part of an element that is in view, in pixels from the element's own top. */
export interface ViewRange {
  readonly from: number;
  readonly to: number;
}

function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return parent;
  }
  return null;
}

/**
 * Follows which part of `host` its scrolling ancestor (or the window, when it has none) shows, updated at
 * most once a frame while scrolling and whenever either of them changes size.
 */
export class TreeViewport {
  private readonly shown = signal<ViewRange>({ from: 0, to: window.innerHeight });
  readonly range = this.shown.asReadonly();
  private container: HTMLElement | null = null;
  private frame = 0;

  constructor(
    readonly host: HTMLElement,
    destroyRef: DestroyRef,
  ) {
    const measure = () => {
      this.frame = 0;
      this.measure();
    };
    const schedule = () => {
      this.frame ||= requestAnimationFrame(measure);
    };
    // Either size changing is measured in the next frame, so rows created now resize nothing observed in this one.
    const resize = new ResizeObserver(schedule);
    // By the first frame the host is in the document, so its scrolling ancestor can be found.
    const start = requestAnimationFrame(() => {
      this.container ??= scrollParent(host);
      (this.container ?? window).addEventListener('scroll', schedule, { passive: true });
      resize.observe(host);
      if (this.container) resize.observe(this.container);
      this.measure();
    });
    window.addEventListener('resize', schedule, { passive: true });
    destroyRef.onDestroy(() => {
      resize.disconnect();
      cancelAnimationFrame(start);
      cancelAnimationFrame(this.frame);
      (this.container ?? window).removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
    });
  }

  /** Scrolls the least distance that brings [top, bottom) of the host into view. */
  reveal(top: number, bottom: number): void {
    this.measure();
    const { from, to } = this.shown();
    const delta = top < from ? top - from : bottom > to ? Math.min(bottom - to, top - from) : 0;
    if (delta === 0) return;
    if (this.container) this.container.scrollTop += delta;
    else window.scrollBy(0, delta);
    this.measure();
  }

  private measure(): void {
    if (!this.host.isConnected) return;
    this.container ??= scrollParent(this.host);
    const hostTop = this.host.getBoundingClientRect().top;
    const view = this.container?.getBoundingClientRect() ?? { top: 0, bottom: window.innerHeight };
    const from = Math.max(0, view.top - hostTop);
    const to = Math.max(from, view.bottom - hostTop);
    const current = this.shown();
    if (current.from !== from || current.to !== to) this.shown.set({ from, to });
  }
}
