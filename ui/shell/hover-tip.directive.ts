import { Directive, ElementRef, OnDestroy, inject, input } from '@angular/core';

import { HoverTip } from './hover-tip.service';

/**
 * Gives an element a tooltip the page controls instead of a native one (`title`): shown while the pointer
 * rests on it, gone as soon as a menu or dialog opens. The text is also the element's accessible
 * description, as a `title` was.
 */
@Directive({
  selector: '[appHoverTip]',
  host: {
    '[attr.aria-description]': "text() === '' ? null : text()",
    '(mouseenter)': 'onPointer($event)',
    '(mousemove)': 'onPointer($event)',
    '(mouseleave)': 'tip.hide(this)',
  },
})
export class HoverTipDirective implements OnDestroy {
  readonly text = input.required<string>({ alias: 'appHoverTip' });

  protected readonly tip = inject(HoverTip);
  private readonly host: HTMLElement = inject(ElementRef).nativeElement;

  protected onPointer(event: MouseEvent): void {
    this.tip.schedule(this, this.host, this.text(), event.clientX);
  }

  ngOnDestroy(): void {
    this.tip.hide(this);
  }
}
