import { TestBed } from '@angular/core/testing';
import { TranslocoService } from '@jsverse/transloco';

import { MenuEnabledState, MenuHandlers } from './app-menu-layout';
import { AppMenuService } from './app-menu.service';
import { DesktopBridge } from './desktop-bridge';
import { ShellApi } from './shell-api';

/** The shell's menu calls; each enabled-state call waits until the test lets the calls go on. */
class FakeMenuShell {
  readonly enabledCalls: [string, boolean][] = [];
  /** Every part made, the parts each menu or submenu holds, the menus installed and the parts released. */
  readonly parts: number[] = [];
  readonly heldBy = new Map<number, readonly number[]>();
  readonly installed: number[] = [];
  readonly released: number[] = [];
  private readonly ids = new Map<number, string>();
  private nextRid = 0;
  private held: (() => void)[] = [];

  readonly api = {
    menuItem: async (options: { id: string }) => this.made(options.id),
    menuPredefined: async () => this.made(''),
    menuSeparator: async () => this.made(''),
    menuSubmenu: async (_text: string, items: readonly number[]) => this.holding(items),
    menu: async (items: readonly number[]) => this.holding(items),
    menuSetAsAppMenu: async (rid: number) => void this.installed.push(rid),
    closeResource: async (rid: number) => void this.released.push(rid),
    menuSetEnabled: (rid: number, enabled: boolean) =>
      new Promise<void>((resolve) =>
        this.held.push(() => {
          this.enabledCalls.push([this.ids.get(rid) ?? '?', enabled]);
          resolve();
        }),
      ),
  };

  /** Answers every held call, and the calls they lead to, until none is left. */
  async drain(): Promise<void> {
    for (let round = 0; round < 100; round++) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      const calls = this.held;
      this.held = [];
      for (const call of calls) call();
    }
  }

  /** Answers the held calls once, in the order they were made. */
  async step(): Promise<void> {
    await new Promise((resolve) => setTimeout(resolve, 0));
    const calls = this.held;
    this.held = [];
    for (const call of calls) call();
  }

  /** The parts a menu holds, with itself: what releasing it frees. */
  tree(rid: number): number[] {
    return [rid, ...(this.heldBy.get(rid) ?? []).flatMap((item) => this.tree(item))];
  }

  private holding(items: readonly number[]): number {
    const rid = this.made('');
    this.heldBy.set(rid, items);
    return rid;
  }

  private made(id: string): number {
    const rid = ++this.nextRid;
    this.ids.set(rid, id);
    this.parts.push(rid);
    return rid;
  }
}

function menuService(shell: FakeMenuShell): AppMenuService {
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({
    providers: [
      { provide: DesktopBridge, useValue: { isDesktop: true } },
      { provide: ShellApi, useValue: shell.api },
      { provide: TranslocoService, useValue: { translate: (key: string) => key } },
    ],
  });
  return TestBed.inject(AppMenuService);
}

describe('AppMenuService', () => {
  // Keys that reach the page inside the shell: the bar could not take them (none installed yet here).
  const folder: MenuEnabledState = { hasDocument: false, hasFolder: true, canSave: false };
  const text: MenuEnabledState = { hasDocument: true, hasFolder: false, canSave: true };
  const nothing: MenuEnabledState = { hasDocument: false, hasFolder: false, canSave: false };
  const press = (key: string, modifiers: { shiftKey?: boolean; altKey?: boolean } = {}) => ({
    key,
    code: '',
    ctrlKey: true,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    ...modifiers,
  });
  const keyCases = [
    { name: 'Ctrl+Shift+F opens the search once a folder is open', state: folder, press: press('F', { shiftKey: true }), ran: ['searchInFiles'] },
    { name: 'Ctrl+Shift+F does nothing without a folder', state: text, press: press('F', { shiftKey: true }), ran: [] },
    { name: 'Ctrl+S saves a text document', state: text, press: press('s'), ran: ['save'] },
    { name: 'Ctrl+S does nothing with no document', state: folder, press: press('s'), ran: [] },
    { name: 'Ctrl+Alt+S saves all', state: text, press: press('s', { altKey: true }), ran: ['saveAll'] },
    { name: 'Ctrl+Q quits whatever is open', state: nothing, press: press('q'), ran: ['quit'] },
    { name: 'Ctrl+F is no item\'s key', state: folder, press: press('f'), ran: [] },
  ];
  for (const { name, state, press: key, ran } of keyCases) {
    it(`runs the item of a key the bar did not take: ${name}`, () => {
      const menu = menuService(new FakeMenuShell());
      menu.syncEnabled(state);
      const calls: string[] = [];
      const handlers = new Proxy({} as MenuHandlers, { get: (_target, handler: string) => () => calls.push(handler) });
      expect(menu.runKey(key, () => handlers)).toBe(ran.length > 0);
      expect(calls).toEqual(ran);
    });
  }

  it('stops a build once a newer one has begun, and releases every part it made', async () => {
    const shell = new FakeMenuShell();
    const menu = menuService(shell);
    const lists = { recentFiles: [], recentFolders: [] };
    const alone = menu.install({} as MenuHandlers, lists, 'en');
    await shell.drain();
    await alone;
    const oneBuild = shell.parts.length;
    shell.parts.length = 0;
    // At start the first build is under way when a document's open changes the recent lists.
    const first = menu.install({} as MenuHandlers, lists, 'en');
    const second = menu.install({} as MenuHandlers, { recentFiles: ['/d/a.md'], recentFolders: [] }, 'en');
    await shell.drain();
    await Promise.all([first, second]);
    expect(shell.parts.length).toBeLessThan(oneBuild + oneBuild / 4);
    const kept = shell.tree(shell.installed[shell.installed.length - 1]);
    const freed = new Set(shell.released.flatMap((rid) => shell.tree(rid)));
    expect(shell.parts.filter((rid) => !kept.includes(rid) && !freed.has(rid))).toEqual([]);
    expect(kept.some((rid) => freed.has(rid))).toBe(false);
  });

  it('never sets an item back to an older state once a newer one was received', async () => {
    const shell = new FakeMenuShell();
    const menu = menuService(shell);
    // The build applies the state it holds (nothing open); a folder opens while it does.
    const installed = menu.install({} as MenuHandlers, { recentFiles: [], recentFolders: [] }, 'en');
    await shell.step();
    menu.syncEnabled({ hasDocument: false, hasFolder: true, canSave: false });
    await shell.drain();
    await installed;
    const last = new Map(shell.enabledCalls);
    expect(last.get('folder-close')).toBe(true);
    expect(last.get('edit-search-files')).toBe(true);
    // Once the folder's state had come, no item was set to the state before it.
    const stale = shell.enabledCalls.filter(([id, on]) => ['folder-close', 'edit-search-files', 'edit-replace-files'].includes(id) && !on);
    expect(stale).toEqual([]);
  });
});
