import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';

import { CoordinatorMethod, FakeCoordinator, provideEnglish, provideFakeCoordinator, settle, textOf } from '../workspace/testing/view-testing';
import { SearchCoordinator } from '../search/search-coordinator';
import { WorkspaceStore } from '../workspace/workspace.store';
import { DesktopBridge } from './desktop-bridge';
import { RootComponent } from './root.component';
import { WindowService } from './window.service';

async function mount(isDesktop: boolean) {
  const fake = new FakeCoordinator();
  const guard = { decide: null as null | (() => Promise<boolean>), removed: 0 };
  const searches: string[] = [];
  TestBed.configureTestingModule({
    providers: [
      {
        provide: SearchCoordinator,
        useValue: { open: async () => void searches.push('open'), openReplace: async () => void searches.push('openReplace') },
      },
      provideEnglish(),
      provideRouter([{ path: '**', children: [] }]),
      provideFakeCoordinator(fake),
      { provide: DesktopBridge, useValue: { isDesktop } },
      {
        provide: WindowService,
        useValue: {
          installCloseGuard: async (decide: () => Promise<boolean>) => {
            guard.decide = decide;
            return () => guard.removed++;
          },
        },
      },
    ],
  });
  (fake as unknown as Record<string, unknown>)['handleWindowCloseRequest'] = async () => true;
  const fixture = TestBed.createComponent(RootComponent);
  await settle(fixture);
  return { fake, fixture, guard, searches, root: fixture.nativeElement as HTMLElement };
}

function keydown(init: KeyboardEventInit): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  document.body.dispatchEvent(event);
  return event;
}

describe('RootComponent', () => {
  afterEach(() => TestBed.resetTestingModule());

  const keyCases: { name: string; desktop: boolean; init: KeyboardEventInit; method: CoordinatorMethod | null; args?: unknown[] }[] = [
    { name: 'inside the shell Ctrl+S is left to the menu', desktop: true, init: { key: 's', code: 'KeyS', ctrlKey: true }, method: null },
    { name: 'in a browser Ctrl+S saves', desktop: false, init: { key: 's', code: 'KeyS', ctrlKey: true }, method: 'save', args: [] },
    { name: 'Ctrl+Shift+Tab activates the previous tab', desktop: true, init: { key: 'Tab', code: 'Tab', ctrlKey: true, shiftKey: true }, method: 'activateAdjacentTab', args: [-1] },
    { name: 'a press with the legacy code 229 does nothing', desktop: false, init: { key: 's', code: 'KeyS', ctrlKey: true, keyCode: 229 } as KeyboardEventInit, method: null },
  ];
  for (const { name, desktop, init, method, args } of keyCases) {
    it(name, async () => {
      const { fake } = await mount(desktop);
      const event = keydown(init);
      expect(fake.calls.map((call) => [call.method, call.args])).toEqual(method === null ? [] : [[method, args]]);
      expect(event.defaultPrevented).toBe(method !== null);
    });
  }

  it('in a browser Ctrl+Shift+F and Ctrl+Shift+H open the project search and replace; inside the shell they are the menu\'s', async () => {
    const browser = await mount(false);
    keydown({ key: 'F', code: 'KeyF', ctrlKey: true, shiftKey: true });
    keydown({ key: 'H', code: 'KeyH', metaKey: true, shiftKey: true });
    expect(browser.searches).toEqual(['open', 'openReplace']);
    TestBed.resetTestingModule();
    const desktop = await mount(true);
    keydown({ key: 'F', code: 'KeyF', ctrlKey: true, shiftKey: true });
    expect(desktop.searches).toEqual([]);
  });

  it('swallows the first press after a composition that ended without Enter', async () => {
    const { fake } = await mount(false);
    document.body.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true }));
    document.body.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true }));
    keydown({ key: 's', code: 'KeyS', ctrlKey: true });
    keydown({ key: 's', code: 'KeyS', ctrlKey: true });
    expect(fake.callsOf('save')).toEqual([[]]);
  });

  const menuCases = [
    { name: 'inside the shell the web view menu is suppressed', desktop: true, prevented: true },
    { name: 'in a browser the browser menu is left alone', desktop: false, prevented: false },
  ];
  for (const { name, desktop, prevented } of menuCases) {
    it(name, async () => {
      await mount(desktop);
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.body.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(prevented);
    });
  }

  it('shows the error toast until it is dismissed and the newest text replaces the older', async () => {
    const { fixture, fake, root } = await mount(false);
    const workspace = TestBed.inject(WorkspaceStore);
    expect(root.querySelector('[data-part="errorToast"]')).toBeNull();
    workspace.setError('The file was not found');
    await settle(fixture);
    workspace.setError('The file is too large (3 bytes)');
    await settle(fixture);
    const toast = root.querySelector('[data-part="errorToast"]')!;
    expect(textOf(toast.querySelector('span'))).toBe('The file is too large (3 bytes)');
    toast.querySelector<HTMLButtonElement>('button')!.click();
    expect(fake.callsOf('dismissError')).toEqual([[]]);
  });

  it('installs the close guard with the coordinator decision only inside the shell, and removes it on destroy', async () => {
    const desktop = await mount(true);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(await desktop.guard.decide?.()).toBe(true);
    desktop.fixture.destroy();
    expect(desktop.guard.removed).toBe(1);
    TestBed.resetTestingModule();
    const browser = await mount(false);
    expect(browser.guard.decide).toBeNull();
  });
});
