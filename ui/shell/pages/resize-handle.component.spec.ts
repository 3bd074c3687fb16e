import { ComponentFixture, TestBed } from '@angular/core/testing';

import { ResizeHandleComponent, clampWidth } from './resize-handle.component';

interface Emitted {
  resized: number[];
  ended: number;
  reset: number;
  dragging: boolean[];
}

async function mount(value: number): Promise<{ fixture: ComponentFixture<ResizeHandleComponent>; emitted: Emitted; host: HTMLElement }> {
  const fixture = TestBed.createComponent(ResizeHandleComponent);
  for (const [key, input] of Object.entries({ label: 'Resize sidebar', value, min: 180, max: 480 })) {
    fixture.componentRef.setInput(key, input);
  }
  const emitted: Emitted = { resized: [], ended: 0, reset: 0, dragging: [] };
  const handle = fixture.componentInstance;
  handle.resized.subscribe((width) => emitted.resized.push(width));
  handle.resizeEnded.subscribe(() => emitted.ended++);
  handle.resetRequested.subscribe(() => emitted.reset++);
  handle.draggingChange.subscribe((dragging) => emitted.dragging.push(dragging));
  document.body.appendChild(fixture.nativeElement);
  fixture.detectChanges();
  await fixture.whenStable();
  return { fixture, emitted, host: fixture.nativeElement as HTMLElement };
}

function pointer(type: string, clientX: number, button = 0): PointerEvent {
  return new PointerEvent(type, { clientX, button, pointerId: 1, bubbles: true, cancelable: true });
}

describe('clampWidth', () => {
  const cases = [
    { width: 200.5, want: 201 },
    { width: 200.4, want: 200 },
    { width: 10, want: 180 },
    { width: 1000, want: 480 },
  ];
  for (const { width, want } of cases) it(`${width} gives ${want}`, () => expect(clampWidth(width, 180, 480)).toBe(want));
});

describe('ResizeHandleComponent', () => {
  const keyCases = [
    { name: 'ArrowRight from 470 stops at 480', value: 470, key: 'ArrowRight', resized: [480], ended: 1 },
    { name: 'ArrowRight at 480 emits 480 again', value: 480, key: 'ArrowRight', resized: [480], ended: 1 },
    { name: 'ArrowLeft from 190 stops at 180', value: 190, key: 'ArrowLeft', resized: [180], ended: 1 },
    { name: 'another key does nothing', value: 240, key: 'ArrowUp', resized: [], ended: 0 },
  ];
  for (const { name, value, key, resized, ended } of keyCases) {
    it(name, async () => {
      const { emitted, host } = await mount(value);
      host.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
      expect(emitted.resized).toEqual(resized);
      expect(emitted.ended).toBe(ended);
    });
  }

  const dragCases = [
    { name: 'a drag 1000 px to the right stops at 480', moves: [1100], resized: [480] },
    { name: 'a drag far to the left stops at 180', moves: [-900], resized: [180] },
    { name: 'each move follows from the start of the drag', moves: [130, 160, 100], resized: [270, 300, 240] },
  ];
  for (const { name, moves, resized } of dragCases) {
    it(name, async () => {
      const { fixture, emitted, host } = await mount(240);
      host.dispatchEvent(pointer('pointerdown', 100));
      fixture.detectChanges();
      expect(host.hasAttribute('data-dragging')).toBe(true);
      for (const x of moves) host.dispatchEvent(pointer('pointermove', x));
      host.dispatchEvent(pointer('pointerup', moves[moves.length - 1]));
      fixture.detectChanges();
      expect(emitted.resized).toEqual(resized);
      expect(emitted.dragging).toEqual([true, false]);
      expect(emitted.ended).toBe(1);
      expect(host.hasAttribute('data-dragging')).toBe(false);
    });
  }

  it('does not start a drag on a right-button press', async () => {
    const { emitted, host } = await mount(240);
    host.dispatchEvent(pointer('pointerdown', 100, 2));
    host.dispatchEvent(pointer('pointermove', 200));
    host.dispatchEvent(pointer('pointerup', 200));
    expect(emitted).toEqual({ resized: [], ended: 0, reset: 0, dragging: [] });
  });

  it('asks for the default width on a double click and carries its accessibility attributes', async () => {
    const { emitted, host } = await mount(300);
    host.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    expect(emitted.reset).toBe(1);
    expect(
      ['role', 'aria-orientation', 'tabindex', 'aria-label', 'aria-valuenow', 'aria-valuemin', 'aria-valuemax'].map((name) =>
        host.getAttribute(name),
      ),
    ).toEqual(['separator', 'vertical', '0', 'Resize sidebar', '300', '180', '480']);
  });
});
