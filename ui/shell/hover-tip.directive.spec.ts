import { ChangeDetectionStrategy, Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { HoverTipDirective } from './hover-tip.directive';
import { hoverTipDelayMs } from './hover-tip.service';

@Component({
  imports: [HoverTipDirective],
  template: `
    @if (shown()) {
      <button type="button" data-id="row" style="position: fixed; left: 10px; top: 20px; width: 200px; height: 24px" [appHoverTip]="text()">
        row
      </button>
    }
    <button type="button" data-id="other" [appHoverTip]="''">other</button>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class TipHost {
  readonly shown = signal(true);
  readonly text = signal('/home/user/proj/notes.md');
}

function mount() {
  const fixture = TestBed.createComponent(TipHost);
  document.body.appendChild(fixture.nativeElement);
  fixture.detectChanges();
  const row = () => (fixture.nativeElement as HTMLElement).querySelector<HTMLElement>('[data-id="row"]')!;
  const tip = () => document.querySelector<HTMLElement>('[data-part="hoverTip"]');
  const tipShown = () => tip() !== null && !tip()!.hidden;
  const hover = (target: HTMLElement, x = 30) => {
    target.dispatchEvent(new MouseEvent('mouseenter', { clientX: x, clientY: 30 }));
    target.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: x, clientY: 30 }));
  };
  return { fixture, row, tip, tipShown, hover };
}

describe('HoverTipDirective', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    document.querySelector('[data-part="hoverTip"]')?.remove();
    TestBed.resetTestingModule();
  });

  it('shows the text below the element once the pointer rested on it, and names it as its description', () => {
    const { row, tip, tipShown, hover } = mount();
    expect(row().hasAttribute('title')).toBe(false);
    expect(row().getAttribute('aria-description')).toBe('/home/user/proj/notes.md');
    hover(row());
    vi.advanceTimersByTime(hoverTipDelayMs - 1);
    expect(tipShown()).toBe(false);
    vi.advanceTimersByTime(1);
    expect(tipShown()).toBe(true);
    expect(tip()!.textContent).toBe('/home/user/proj/notes.md');
    expect(tip()!.getAttribute('role')).toBe('tooltip');
    const box = tip()!.getBoundingClientRect();
    expect(box.top).toBeGreaterThanOrEqual(row().getBoundingClientRect().bottom);
    expect(box.left).toBe(30);
    expect(box.right).toBeLessThanOrEqual(document.documentElement.clientWidth);
  });

  it('starts the wait over while the pointer moves, and shows nothing for an empty text', () => {
    const { fixture, row, tipShown, hover } = mount();
    hover(row());
    vi.advanceTimersByTime(hoverTipDelayMs - 100);
    hover(row(), 40);
    vi.advanceTimersByTime(hoverTipDelayMs - 100);
    expect(tipShown()).toBe(false);
    vi.advanceTimersByTime(100);
    expect(tipShown()).toBe(true);
    hover((fixture.nativeElement as HTMLElement).querySelector<HTMLElement>('[data-id="other"]')!);
    vi.advanceTimersByTime(hoverTipDelayMs);
    expect(tipShown()).toBe(false);
  });

  const hiders: { name: string; act: (row: HTMLElement, host: TipHost) => void }[] = [
    { name: 'the pointer leaving', act: (row) => row.dispatchEvent(new MouseEvent('mouseleave')) },
    { name: 'a button pressed (a right-click opening a menu)', act: (row) => row.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 2 })) },
    { name: 'a key pressed anywhere', act: () => document.body.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, key: 'F10' })) },
    { name: 'the wheel', act: (row) => row.dispatchEvent(new WheelEvent('wheel', { bubbles: true, deltaY: 10 })) },
    { name: 'the element removed', act: (_row, host) => host.shown.set(false) },
  ];
  for (const { name, act } of hiders) {
    it(`hides the shown tip, and a pending one, on ${name}`, () => {
      const { fixture, row, tipShown, hover } = mount();
      hover(row());
      vi.advanceTimersByTime(hoverTipDelayMs);
      expect(tipShown()).toBe(true);
      act(row(), fixture.componentInstance);
      fixture.detectChanges();
      expect(tipShown()).toBe(false);

      fixture.componentInstance.shown.set(true);
      fixture.detectChanges();
      hover(row());
      act(row(), fixture.componentInstance);
      fixture.detectChanges();
      vi.advanceTimersByTime(hoverTipDelayMs);
      expect(tipShown()).toBe(false);
    });
  }
});
