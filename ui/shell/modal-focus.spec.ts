import { ChangeDetectionStrategy, Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';

import { ModalFocusDirective } from './modal-focus';

@Component({
  imports: [ModalFocusDirective],
  template: `
    <textarea data-id="behind"></textarea>
    @if (shown()) {
      <div role="dialog" appModalFocus data-id="modal">
        <p>Question</p>
        <button data-id="cancel" autofocus>Cancel</button>
        <button data-id="hidden" style="display: none">Hidden</button>
        <button data-id="discard" disabled>Discard</button>
        <button data-id="save">Save</button>
        @if (inner()) {
          <div appModalFocus data-id="inner"><button data-id="ok">OK</button><button data-id="no">No</button></div>
        }
      </div>
    }
    <div [appModalFocus]="flagOpen()" [hidden]="!flagOpen()" data-id="flagged">
      <input data-id="field" />
      <button data-id="apply">Apply</button>
    </div>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class ModalHost {
  readonly shown = signal(false);
  readonly inner = signal(false);
  readonly flagOpen = signal(false);
}

function mount() {
  const fixture = TestBed.createComponent(ModalHost);
  document.body.appendChild(fixture.nativeElement);
  fixture.detectChanges();
  const root = fixture.nativeElement as HTMLElement;
  const byId = (id: string) => root.querySelector<HTMLElement>(`[data-id="${id}"]`);
  const focusedId = () => (document.activeElement as HTMLElement | null)?.getAttribute('data-id') ?? null;
  const press = (init: KeyboardEventInit) => {
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    document.activeElement!.dispatchEvent(event);
    return event;
  };
  const settle = async () => {
    fixture.detectChanges();
    await fixture.whenStable();
    await new Promise((resolve) => setTimeout(resolve));
  };
  return { host: fixture.componentInstance, byId, focusedId, press, settle, fixture };
}

describe('the modal focus helper', () => {
  it('moves focus onto the marked choice, keeps it inside and gives it back on closing', async () => {
    const m = mount();
    m.byId('behind')!.focus();
    m.host.shown.set(true);
    await m.settle();
    expect(m.focusedId()).toBe('cancel');

    // Tab skips hidden and disabled controls and wraps at both ends.
    const steps: [KeyboardEventInit, string][] = [
      [{ key: 'Tab' }, 'save'],
      [{ key: 'Tab' }, 'cancel'],
      [{ key: 'Tab', shiftKey: true }, 'save'],
      [{ key: 'Unidentified', code: 'Tab', shiftKey: true }, 'cancel'],
    ];
    for (const [init, expected] of steps) {
      expect(m.press(init).defaultPrevented).toBe(true);
      expect(m.focusedId()).toBe(expected);
    }
    expect(m.press({ key: 'a' }).defaultPrevented).toBe(false);

    m.byId('behind')!.focus();
    expect(m.focusedId()).toBe('cancel');
    (document.activeElement as HTMLElement).blur();
    await m.settle();
    expect(m.focusedId()).toBe('cancel');

    m.host.shown.set(false);
    await m.settle();
    expect(m.focusedId()).toBe('behind');
    m.fixture.destroy();
  });

  it('an inner modal holds the focus until it closes, then the outer one has it again', async () => {
    const m = mount();
    m.byId('behind')!.focus();
    m.host.shown.set(true);
    await m.settle();
    m.press({ key: 'Tab' });
    expect(m.focusedId()).toBe('save');
    m.host.inner.set(true);
    await m.settle();
    expect(m.focusedId()).toBe('ok');
    m.press({ key: 'Tab' });
    expect(m.focusedId()).toBe('no');
    m.byId('cancel')!.focus();
    expect(m.focusedId()).toBe('no');
    m.host.inner.set(false);
    await m.settle();
    expect(m.focusedId()).toBe('save');
    m.host.shown.set(false);
    await m.settle();
    expect(m.focusedId()).toBe('behind');
    m.fixture.destroy();
  });

  it('a modal shown by a flag takes the focus while the flag is on', async () => {
    const m = mount();
    m.byId('behind')!.focus();
    m.host.flagOpen.set(true);
    await m.settle();
    expect(m.focusedId()).toBe('field');
    m.press({ key: 'Tab', shiftKey: true });
    expect(m.focusedId()).toBe('apply');
    m.host.flagOpen.set(false);
    await m.settle();
    expect(m.focusedId()).toBe('behind');
    m.byId('behind')!.blur();
    m.byId('behind')!.focus();
    expect(m.focusedId()).toBe('behind');
    m.fixture.destroy();
  });
});
