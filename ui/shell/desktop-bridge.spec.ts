import { TestBed } from '@angular/core/testing';

import { DesktopBridge, RuvoBridge } from './desktop-bridge';
import { KeyValueStoreFile } from './key-value-store';
import { ShellApi } from './shell-api';

/** Installs a fake of the shell's bridge script for the next DesktopBridge. */
function installBridge(answer: (cmd: string, args: object) => Promise<unknown>) {
  const calls: { cmd: string; args: object }[] = [];
  const callbacks = new Map<number, (message: unknown) => void>();
  let lastId = 0;
  const bridge: RuvoBridge = {
    invoke: (cmd, args) => {
      calls.push({ cmd, args });
      return answer(cmd, args);
    },
    transformCallback: (callback) => {
      const id = ++lastId;
      callbacks.set(id, callback);
      return id;
    },
    channel: (onmessage) => `__CHANNEL__:${bridge.transformCallback(onmessage)}`,
    unregisterCallback: (id) => callbacks.delete(typeof id === 'string' ? Number(id.split(':')[1]) : id),
  };
  window.__RUVO_BRIDGE__ = bridge;
  TestBed.resetTestingModule();
  return { calls, callbacks };
}

describe('DesktopBridge', () => {
  afterEach(() => delete window.__RUVO_BRIDGE__);

  const modes: { name: string; install: () => void; desktop: boolean }[] = [
    { name: 'no bridge object is browser mode', install: () => TestBed.resetTestingModule(), desktop: false },
    { name: 'the shell bridge object is desktop mode', install: () => installBridge(() => Promise.resolve(null)), desktop: true },
  ];
  for (const c of modes) {
    it(c.name, () => {
      c.install();
      expect(TestBed.inject(DesktopBridge).isDesktop).toBe(c.desktop);
    });
  }

  it('hands a rejection on as the bare error string', async () => {
    installBridge(() => Promise.reject('outside'));
    await expect(TestBed.inject(DesktopBridge).invoke('read_file', { path: '/x' })).rejects.toBe('outside');
  });

  it('sends app_info and greet with their arguments', async () => {
    const { calls } = installBridge(() => Promise.resolve('answer'));
    const desktop = TestBed.inject(DesktopBridge);
    await desktop.appInfo();
    await desktop.greet('Ada');
    expect(calls).toEqual([
      { cmd: 'app_info', args: {} },
      { cmd: 'greet', args: { name: 'Ada' } },
    ]);
  });
});

describe('ShellApi', () => {
  afterEach(() => delete window.__RUVO_BRIDGE__);

  it('listens through a registered callback and stops listening by event id', async () => {
    const { calls, callbacks } = installBridge((cmd) => Promise.resolve(cmd === 'plugin:event|listen' ? 12 : null));
    const events: unknown[] = [];
    const unlisten = await TestBed.inject(ShellApi).listen('ruvo://open-request', (event) => events.push(event.payload));
    callbacks.get(1)?.({ event: 'ruvo://open-request', id: 12, payload: null });
    await unlisten();
    expect(events).toEqual([null]);
    expect([...callbacks.keys()]).toEqual([]);
    expect(calls).toEqual([
      { cmd: 'plugin:event|listen', args: { event: 'ruvo://open-request', handler: 1 } },
      { cmd: 'plugin:event|unlisten', args: { event: 'ruvo://open-request', eventId: 12 } },
    ]);
  });

  it('frees the callbacks of a menu\'s items when the menu is released, not before', async () => {
    let nextRid = 0;
    const { callbacks } = installBridge((cmd) => Promise.resolve(cmd === 'plugin:menu|new' ? [++nextRid, 'id'] : null));
    const shell = TestBed.inject(ShellApi);
    const build = async () => {
      const save = await shell.menuItem({ id: 'file-save', text: 'Save' }, () => undefined);
      const quit = await shell.menuItem({ id: 'app-quit', text: 'Quit' }, () => undefined);
      const file = await shell.menuSubmenu('File', [save, await shell.menuSeparator()]);
      return shell.menu([file, await shell.menuSubmenu('App', [quit])]);
    };
    const first = await build();
    expect(callbacks.size).toBe(2);
    const second = await build();
    await shell.closeResource(first);
    expect(callbacks.size).toBe(2);
    await shell.closeResource(second);
    expect(callbacks.size).toBe(0);
  });

  it('frees a menu item\'s callback when the item cannot be made', async () => {
    const { callbacks } = installBridge(() => Promise.reject('invalid args'));
    await expect(TestBed.inject(ShellApi).menuItem({ id: 'x', text: 'X' }, () => undefined)).rejects.toBe('invalid args');
    expect(callbacks.size).toBe(0);
  });

  it('opens a store file once and answers a failed opening to every later call', async () => {
    const { calls } = installBridge((cmd) => (cmd === 'plugin:store|load' ? Promise.reject('no data folder') : Promise.resolve(null)));
    const file = new KeyValueStoreFile(TestBed.inject(ShellApi), 'settings.json', { autoSave: 100 });
    await expect(file.get('k')).rejects.toBe('no data folder');
    await expect(file.set('k', 1)).rejects.toBe('no data folder');
    expect(calls.map((call) => call.cmd)).toEqual(['plugin:store|load']);
  });

  it('reads a missing key as undefined and a stored one as its value', async () => {
    const stored = new Map<string, unknown>([['there', { a: 1 }]]);
    installBridge((cmd, args) => {
      if (cmd === 'plugin:store|load') return Promise.resolve(4);
      const key = (args as { key: string }).key;
      return Promise.resolve([stored.get(key) ?? null, stored.has(key)]);
    });
    const file = new KeyValueStoreFile(TestBed.inject(ShellApi), 'session.json', { autoSave: 100 });
    expect(await file.get('missing')).toBeUndefined();
    expect(await file.get('there')).toEqual({ a: 1 });
  });
});
