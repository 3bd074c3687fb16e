import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';

import { copyOfDefaultSettings } from '../preferences/settings-record';
import { SettingsStorage } from '../preferences/settings-storage';
import { SettingsStore } from '../preferences/settings.store';
import { UpdateStore } from '../preferences/update.store';
import { CoordinatorMethod, FakeCoordinator, provideEnglish, provideFakeCoordinator, settle, textOf } from '../workspace/testing/view-testing';
import { SearchCoordinator } from '../search/search-coordinator';
import { WorkspaceStore } from '../workspace/workspace.store';
import { DesktopBridge } from './desktop-bridge';
import { AppMenuService } from './app-menu.service';
import { RootComponent } from './root.component';
import { StartUpState } from './start-up-state';
import { startApplication } from './start-application';
import { SystemOpenService } from './system-open.service';
import { WindowService } from './window.service';

async function mount(isDesktop: boolean, checkUpdatesEnabled = false, guardFailure: Error | null = null) {
  const fake = new FakeCoordinator();
  const updates = { open: () => false, startupChecks: 0, checkOnStartup: async () => void updates.startupChecks++ };
  const guard = { decide: null as null | (() => Promise<boolean>), removed: 0, restoresBefore: -1 };
  const opening = { onPath: null as null | ((path: string) => void), removed: 0, disposed: 0, synced: [] as unknown[] };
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
      { provide: UpdateStore, useValue: updates },
      { provide: SettingsStorage, useValue: { load: async () => copyOfDefaultSettings(), persist: async () => undefined } },
      {
        provide: SystemOpenService,
        useValue: {
          install: async (onPath: (path: string) => void) => {
            opening.onPath = onPath;
            return () => opening.removed++;
          },
        },
      },
      {
        provide: AppMenuService,
        useValue: {
          install: async () => undefined,
          syncEnabled: (state: unknown) => opening.synced.push(state),
          dispose: () => opening.disposed++,
          // Inside the shell the menu runs Ctrl+Shift+O here, as it does when its bar could not take the key.
          runKey: (press: KeyboardEvent) => press.ctrlKey && press.shiftKey && press.key === 'O',
        },
      },
      {
        provide: WindowService,
        useValue: {
          installCloseGuard: async (decide: () => Promise<boolean>) => {
            if (guardFailure !== null) throw guardFailure;
            guard.decide = decide;
            guard.restoresBefore = fake.callsOf('restoreSessionOnStartup').length;
            return () => guard.removed++;
          },
        },
      },
    ],
  });
  (fake as unknown as Record<string, unknown>)['handleWindowCloseRequest'] = async () => true;
  TestBed.inject(SettingsStore).setCheckUpdatesEnabled(checkUpdatesEnabled);
  const fixture = TestBed.createComponent(RootComponent);
  await settle(fixture);
  return { fake, fixture, guard, updates, opening, searches, root: fixture.nativeElement as HTMLElement };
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
      const handled = fake.calls.filter((call) => call.method !== 'restoreSessionOnStartup');
      expect(handled.map((call) => [call.method, call.args])).toEqual(method === null ? [] : [[method, args]]);
      expect(event.defaultPrevented).toBe(method !== null);
    });
  }

  it('cycles tabs before the focused element sees the keys, even one that stops them', async () => {
    const { fake } = await mount(true);
    const editor = document.body.appendChild(document.createElement('textarea'));
    const seen: string[] = [];
    editor.addEventListener('keydown', (event) => {
      seen.push(event.code);
      event.stopPropagation();
    });
    for (const code of ['BracketRight', 'BracketLeft', 'KeyA']) {
      editor.dispatchEvent(new KeyboardEvent('keydown', { code, ctrlKey: true, shiftKey: true, bubbles: true, cancelable: true }));
    }
    editor.remove();
    expect(fake.callsOf('activateAdjacentTab')).toEqual([[1], [-1]]);
    expect(seen).toEqual(['KeyA']);
  });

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

  it('inside the shell a key the menu runs reaches neither the browser nor the focused element', async () => {
    await mount(true);
    const editor = document.body.appendChild(document.createElement('textarea'));
    const seen: string[] = [];
    editor.addEventListener('keydown', (event) => seen.push(event.key));
    const runs = new KeyboardEvent('keydown', { key: 'O', code: 'KeyO', ctrlKey: true, shiftKey: true, bubbles: true, cancelable: true });
    const left = new KeyboardEvent('keydown', { key: 'F', code: 'KeyF', ctrlKey: true, shiftKey: true, bubbles: true, cancelable: true });
    editor.dispatchEvent(runs);
    editor.dispatchEvent(left);
    editor.remove();
    expect([runs.defaultPrevented, left.defaultPrevented]).toEqual([true, false]);
    expect(seen).toEqual(['F']);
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

  it('writes a failed start of the application or of its start-up steps to the console under its name', async () => {
    const written = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const failure = new Error('no window');
    await startApplication(() => Promise.reject(failure));
    await mount(true, false, failure);
    await new Promise((resolve) => setTimeout(resolve, 0));
    const texts = written.mock.calls.map((call) => call[0] as string);
    written.mockRestore();
    expect(texts).toHaveLength(2);
    for (const text of texts) expect(text).toMatch(/^ruvo: /);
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

  it('ends the start-up inside the shell after its steps, also when one of them failed', async () => {
    const ended = async () => {
      const settled = TestBed.inject(StartUpState).settled.then(() => true);
      return Promise.race([settled, new Promise((resolve) => setTimeout(() => resolve(false), 500))]);
    };
    await mount(true);
    expect(await ended()).toBe(true);
    TestBed.resetTestingModule();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await mount(true, false, new Error('no guard'));
    expect(await ended()).toBe(true);
  });

  it('restores the session inside the shell once the close guard is installed, and not in a browser', async () => {
    const desktop = await mount(true);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(desktop.guard.restoresBefore).toBe(0);
    expect(desktop.fake.callsOf('restoreSessionOnStartup')).toEqual([[]]);
    TestBed.resetTestingModule();
    const browser = await mount(false);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(browser.fake.callsOf('restoreSessionOnStartup')).toEqual([]);
  });
  const startupChecks: { name: string; isDesktop: boolean; enabled: boolean; checks: number }[] = [
    { name: 'checks for updates after the close guard when the setting is on', isDesktop: true, enabled: true, checks: 1 },
    { name: 'runs no update check with the setting off', isDesktop: true, enabled: false, checks: 0 },
    { name: 'runs no update check in browser mode', isDesktop: false, enabled: true, checks: 0 },
  ];
  for (const { name, isDesktop, enabled, checks } of startupChecks) {
    it(name, async () => {
      const { updates, guard } = await mount(isDesktop, enabled);
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(updates.startupChecks).toBe(checks);
      if (checks > 0) expect(guard.decide).not.toBeNull();
    });
  }
  it('after the close guard takes handed-over files into openRecentFile, and undoes it all on destroy', async () => {
    const { fake, fixture, opening } = await mount(true);
    await new Promise((resolve) => setTimeout(resolve, 0));
    opening.onPath?.('/home/u/a.md');
    expect(fake.callsOf('openRecentFile')).toEqual([['/home/u/a.md']]);
    expect(opening.synced.at(-1)).toEqual({ hasDocument: false, hasFolder: false, canSave: false });
    fixture.destroy();
    expect([opening.removed, opening.disposed]).toEqual([1, 1]);
  });
});
