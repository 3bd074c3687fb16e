import { TestBed } from '@angular/core/testing';

import { DesktopBridge } from '../shell/desktop-bridge';
import { SettingsRecord, defaultSettings, settingsKey } from './settings-record';
import { SettingsStore } from './settings.store';

/** A stand-in for the shell's key-value store plug-in, recording every command. */
class FakeStoreBridge {
  readonly isDesktop = true;
  readonly calls: { cmd: string; args: Record<string, unknown> }[] = [];
  readonly values = new Map<string, unknown>();
  failLoad = false;

  invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    this.calls.push({ cmd, args });
    switch (cmd) {
      case 'plugin:store|load':
        return this.failLoad ? Promise.reject('store unavailable') : Promise.resolve(7 as T);
      case 'plugin:store|get': {
        const key = args['key'] as string;
        return Promise.resolve([this.values.get(key) ?? null, this.values.has(key)] as T);
      }
      case 'plugin:store|set':
        this.values.set(args['key'] as string, args['value']);
        return Promise.resolve(null as T);
      default:
        return Promise.reject(`unexpected ${cmd}`);
    }
  }

  commands(): string[] {
    return this.calls.map((call) => call.cmd);
  }
}

function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

describe('SettingsStore in the desktop app', () => {
  let bridge: FakeStoreBridge;

  function createStore(): SettingsStore {
    TestBed.configureTestingModule({ providers: [{ provide: DesktopBridge, useValue: bridge }] });
    return TestBed.inject(SettingsStore);
  }

  beforeEach(() => {
    TestBed.resetTestingModule();
    bridge = new FakeStoreBridge();
  });

  it('starts from the defaults and writes nothing when nothing is stored', async () => {
    const store = createStore();
    await store.initialize();
    expect(store.initialized()).toBe(true);
    expect(store.theme()).toBe('light');
    expect(store.sidebarWidth()).toBe(240);
    expect(bridge.commands()).toEqual(['plugin:store|load', 'plugin:store|get']);
    expect(bridge.calls[0].args).toEqual({ path: 'settings.json', options: { autoSave: 100 } });
  });

  it('loads a stored record without its transient flags and repairs bad values', async () => {
    bridge.values.set(settingsKey, { theme: 'dark', sidebarWidth: 1000, dialogOpen: true, language: 'es' });
    const store = createStore();
    await store.initialize();
    expect(store.theme()).toBe('dark');
    expect(store.sidebarWidth()).toBe(480);
    expect(store.language()).toBe('es');
    expect(store.dialogOpen()).toBe(false);
  });

  it('loads once: a second initialize reads nothing', async () => {
    const store = createStore();
    await store.initialize();
    await store.initialize();
    expect(bridge.commands().filter((cmd) => cmd === 'plugin:store|get')).toHaveLength(1);
  });

  it('writes the whole record in its key order after a change, opening the file once', async () => {
    const store = createStore();
    await store.initialize();
    store.setTheme('dark');
    store.addRecentFile('/w/a.md');
    await settle();
    const sets = bridge.calls.filter((call) => call.cmd === 'plugin:store|set');
    expect(sets).toHaveLength(2);
    const written = sets[1].args['value'] as SettingsRecord;
    expect(Object.keys(written)).toEqual(Object.keys(defaultSettings));
    expect(written).toEqual({ ...defaultSettings, theme: 'dark', recentFiles: ['/w/a.md'] });
    expect(bridge.commands().filter((cmd) => cmd === 'plugin:store|load')).toHaveLength(1);
  });

  it('keeps the dragged width in memory until the drag ends', async () => {
    const store = createStore();
    await store.initialize();
    store.setSidebarWidth(333.3);
    store.setSidebarWidth(Number.NaN);
    store.setSidebarWidth(400);
    await settle();
    expect(bridge.commands()).not.toContain('plugin:store|set');
    store.persistSidebarWidth();
    await settle();
    expect((bridge.values.get(settingsKey) as SettingsRecord).sidebarWidth).toBe(400);
  });

  it('writes even when removing a path that is not in the list', async () => {
    const store = createStore();
    await store.initialize();
    store.removeRecentFile('/nowhere');
    await settle();
    expect(bridge.commands()).toContain('plugin:store|set');
  });

  it('falls back to the defaults with a warning when the store cannot be opened', async () => {
    bridge.failLoad = true;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const store = createStore();
    await store.initialize();
    expect(store.initialized()).toBe(true);
    expect(store.theme()).toBe('light');
    expect(warn).toHaveBeenCalledWith('ruvo: failed to load settings, using defaults', 'store unavailable');
    await store.setLanguage('ja');
    expect(warn).toHaveBeenCalledWith('ruvo: failed to persist settings', 'store unavailable');
    expect(store.language()).toBe('ja');
    warn.mockRestore();
  });
});

describe('SettingsStore in a browser', () => {
  const browserBridge = { isDesktop: false, invoke: () => Promise.reject('no backend in a browser') };

  function createStore(): SettingsStore {
    TestBed.resetTestingModule();
    TestBed.configureTestingModule({ providers: [{ provide: DesktopBridge, useValue: browserBridge }] });
    return TestBed.inject(SettingsStore);
  }

  afterEach(() => localStorage.removeItem(settingsKey));

  const loads: { name: string; item: string | null; theme: string; warns: boolean }[] = [
    { name: 'a missing item gives the defaults', item: null, theme: 'light', warns: false },
    { name: 'an empty item gives the defaults', item: '', theme: 'light', warns: false },
    { name: 'a stored null gives the defaults quietly', item: 'null', theme: 'light', warns: false },
    { name: 'text that is not JSON warns and gives the defaults', item: '{theme', theme: 'light', warns: true },
    { name: 'a stored record is read', item: '{"theme":"dark"}', theme: 'dark', warns: false },
  ];
  for (const c of loads) {
    it(c.name, async () => {
      if (c.item !== null) localStorage.setItem(settingsKey, c.item);
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
      const store = createStore();
      await store.initialize();
      expect(store.theme()).toBe(c.theme);
      expect(warn).toHaveBeenCalledTimes(c.warns ? 1 : 0);
      warn.mockRestore();
    });
  }

  it('writes the record as compact JSON under the same key', async () => {
    localStorage.setItem(settingsKey, 'not json');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const store = createStore();
    await store.initialize();
    await store.setLanguage('zh');
    warn.mockRestore();
    expect(localStorage.getItem(settingsKey)).toBe(JSON.stringify({ ...defaultSettings, language: 'zh' }));
  });
});
