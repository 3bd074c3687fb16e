import { ChangeDetectionStrategy, Component, input, output, signal } from '@angular/core';

/** A width rounded to a whole pixel (halves up) and held inside min..max. */
export function clampWidth(width: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, Math.floor(width + 0.5)));
}

/** The vertical separator that resizes the sidebar by pointer or arrow keys. */
@Component({
  selector: 'app-resize-handle',
  template: ``,
  host: {
    role: 'separator',
    'aria-orientation': 'vertical',
    tabindex: '0',
    class:
      'resize-handle tw:block tw:h-full tw:w-2.5 tw:cursor-col-resize tw:touch-none tw:select-none tw:bg-transparent tw:transition-colors',
    '[attr.aria-label]': 'label()',
    '[attr.aria-valuenow]': 'value()',
    '[attr.aria-valuemin]': 'min()',
    '[attr.aria-valuemax]': 'max()',
    '[attr.data-dragging]': "dragging() ? '' : null",
    '(pointerdown)': 'onPointerDown($event)',
    '(pointermove)': 'onPointerMove($event)',
    '(pointerup)': 'onPointerEnd($event)',
    '(pointercancel)': 'onPointerEnd($event)',
    '(keydown)': 'onKeydown($event)',
    '(dblclick)': 'resetRequested.emit()',
  },
  styles: `
    :host:hover,
    :host:focus-visible {
      background-color: color-mix(in srgb, var(--ruvo-link-focus) 30%, transparent);
    }
    :host[data-dragging] {
      background-color: color-mix(in srgb, var(--ruvo-link-focus) 50%, transparent);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ResizeHandleComponent {
  readonly label = input.required<string>();
  readonly value = input.required<number>();
  readonly min = input.required<number>();
  readonly max = input.required<number>();
  readonly step = input(16);

  readonly resized = output<number>();
  readonly resizeEnded = output<void>();
  readonly resetRequested = output<void>();
  readonly draggingChange = output<boolean>();

  readonly dragging = signal(false);
  private startX = 0;
  private startValue = 0;

  onPointerDown(event: PointerEvent): void {
    if (event.button !== 0) return;
    (event.currentTarget as HTMLElement).setPointerCapture?.(event.pointerId);
    this.startX = event.clientX;
    this.startValue = this.value();
    this.dragging.set(true);
    this.draggingChange.emit(true);
    event.preventDefault();
  }

  onPointerMove(event: PointerEvent): void {
    if (!this.dragging()) return;
    this.resized.emit(clampWidth(this.startValue + (event.clientX - this.startX), this.min(), this.max()));
  }

  onPointerEnd(event: PointerEvent): void {
    if (!this.dragging()) return;
    const handle = event.currentTarget as HTMLElement;
    if (handle.hasPointerCapture?.(event.pointerId)) handle.releasePointerCapture(event.pointerId);
    this.dragging.set(false);
    this.draggingChange.emit(false);
    this.resizeEnded.emit();
  }

  onKeydown(event: KeyboardEvent): void {
    const direction = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
    if (direction === 0) return;
    event.preventDefault();
    this.resized.emit(clampWidth(this.value() + direction * this.step(), this.min(), this.max()));
    this.resizeEnded.emit();
  }
}
