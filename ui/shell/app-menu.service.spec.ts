import { TestBed } from '@angular/core/testing';
import { TranslocoService } from '@jsverse/transloco';

import { MenuHandlers } from './app-menu-layout';
import { AppMenuService } from './app-menu.service';
import { DesktopBridge } from './desktop-bridge';
import { ShellApi } from './shell-api';

/** The shell's menu calls; each enabled-state call waits until the test lets the calls go on. */
class FakeMenuShell {
  readonly enabledCalls: [string, boolean][] = [];
  private readonly ids = new Map<number, string>();
  private nextRid = 0;
  private held: (() => void)[] = [];

  readonly api = {
    menuItem: async (options: { id: string }) => this.made(options.id),
    menuPredefined: async () => this.made(''),
    menuSeparator: async () => this.made(''),
    menuSubmenu: async () => this.made(''),
    menu: async () => this.made(''),
    menuSetAsAppMenu: async () => undefined,
    closeResource: async () => undefined,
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

  private made(id: string): number {
    const rid = ++this.nextRid;
    this.ids.set(rid, id);
    return rid;
  }
}

describe('AppMenuService', () => {
  it('never sets an item back to an older state once a newer one was received', async () => {
    const shell = new FakeMenuShell();
    TestBed.resetTestingModule();
    TestBed.configureTestingModule({
      providers: [
        { provide: DesktopBridge, useValue: { isDesktop: true } },
        { provide: ShellApi, useValue: shell.api },
        { provide: TranslocoService, useValue: { translate: (key: string) => key } },
      ],
    });
    const menu = TestBed.inject(AppMenuService);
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
