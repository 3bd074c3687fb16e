import { Injectable, inject } from '@angular/core';
import { TranslocoService } from '@jsverse/transloco';

import {
  ChangeableItem,
  KeyedItem,
  MenuEnabledState,
  MenuEntry,
  MenuHandlers,
  RecentLists,
  appMenuLayout,
  changeableItemOf,
  changeableItems,
  enabledItems,
  keyedItems,
} from './app-menu-layout';
import { DesktopBridge } from './desktop-bridge';
import { ShellApi } from './shell-api';
import { ShortcutPress, isAcceleratorOf } from './shortcut-keys';

const allOff: MenuEnabledState = { hasDocument: false, hasFolder: false, canSave: false };

/** Builds the native application menu and keeps its seven changeable items in step with the workspace. */
@Injectable({ providedIn: 'root' })
export class AppMenuService {
  private readonly desktop = inject(DesktopBridge);
  private readonly shell = inject(ShellApi);
  private readonly transloco = inject(TranslocoService);

  private installVersion = 0;
  private appliedMenu: number | null = null;
  private itemRefs = new Map<ChangeableItem, number>();
  private lastEnabledState: MenuEnabledState = allOff;
  /** Raised by every `syncEnabled`: a pass started before the last one stops, so it never sends an older state. */
  private syncCount = 0;
  /** The items that carry a key; their keys do not depend on the recent lists or the language. */
  private keyed: readonly KeyedItem[] | null = null;

  /**
   * Builds the whole menu in `language` and installs it. A newer build or `dispose` stops it before its next
   * part: the parts it made and no menu holds yet are released (at start an open changes the recent lists
   * while the first build is under way, and two builds sent their parts to the shell side by side).
   */
  async install(handlers: MenuHandlers, recent: RecentLists, language: string): Promise<void> {
    if (!this.desktop.isDesktop) return;
    const version = ++this.installVersion;
    const t = (key: string): string => this.transloco.translate(key, {}, language);
    const refs = new Map<ChangeableItem, number>();
    /** The parts made so far that no submenu holds. */
    const loose: number[] = [];
    const made = (rid: number): number => {
      loose.push(rid);
      return rid;
    };
    const held = (items: readonly number[]): void => {
      for (const item of items) loose.splice(loose.lastIndexOf(item), 1);
    };
    const create = async (entry: MenuEntry): Promise<number | null> => {
      if (this.installVersion !== version) return null;
      switch (entry.kind) {
        case 'separator':
          return made(await this.shell.menuSeparator());
        case 'predefined':
          return made(await this.shell.menuPredefined(entry.item, entry.text, entry.aboutName));
        case 'submenu': {
          const items: number[] = [];
          for (const child of entry.items) {
            const rid = await create(child);
            if (rid === null) return null;
            items.push(rid);
          }
          if (this.installVersion !== version) return null;
          const rid = await this.shell.menuSubmenu(entry.text, items);
          held(items);
          return made(rid);
        }
        case 'item': {
          const run = entry.run;
          const options = {
            id: entry.id,
            text: entry.text,
            ...(entry.accelerator === undefined ? {} : { accelerator: entry.accelerator }),
            ...(entry.enabled === undefined ? {} : { enabled: entry.enabled }),
          };
          const rid = made(await this.shell.menuItem(options, () => run?.(handlers)));
          const name = changeableItemOf(entry.id);
          if (name !== undefined) refs.set(name, rid);
          return rid;
        }
      }
    };
    const top: number[] = [];
    for (const submenu of appMenuLayout(recent, t)) {
      const rid = await create(submenu);
      if (rid === null) break;
      top.push(rid);
    }
    if (this.installVersion !== version) {
      for (const rid of loose) await this.release(rid);
      return;
    }
    const menu = await this.shell.menu(top);
    if (this.installVersion !== version) {
      await this.release(menu);
      return;
    }
    await this.shell.menuSetAsAppMenu(menu);
    this.itemRefs = refs;
    const previous = this.appliedMenu;
    this.appliedMenu = menu;
    if (previous !== null) await this.release(previous);
    await this.applyEnabledState(this.lastEnabledState, this.syncCount);
  }

  /** Remembers the state and, inside the shell, applies it. */
  syncEnabled(state: MenuEnabledState): void {
    this.lastEnabledState = state;
    const sync = ++this.syncCount;
    if (this.desktop.isDesktop) void this.applyEnabledState(state, sync);
  }

  /**
   * Sets the seven items one after the other; the first failure stops and is logged. A pass for the
   * state of sync number `sync` stops once a later state has been received: the later pass sets every
   * item, and an item set back to the older state in between would refuse its key or offer itself.
   */
  async applyEnabledState(state: MenuEnabledState, sync = this.syncCount): Promise<void> {
    const enabled = enabledItems(state);
    try {
      for (const name of Object.keys(changeableItems) as ChangeableItem[]) {
        if (sync !== this.syncCount) return;
        const rid = this.itemRefs.get(name);
        if (rid !== undefined) await this.shell.menuSetEnabled(rid, enabled[name]);
      }
    } catch (error: unknown) {
      console.warn('ruvo: failed to sync menu enabled state', error);
    }
  }

  /**
   * Runs the item whose key `press` is, as choosing it does, when the last state received enables the
   * item; answers whether it ran. Inside the shell the menu bar takes its items' keys, so a key reaches
   * the page only when the bar could not take it: no bar is installed yet (the first build still under
   * way, or dropped for a newer one), or the item is still shown disabled while the state enabling it
   * is on its way to the shell.
   */
  runKey(press: ShortcutPress, handlers: () => MenuHandlers): boolean {
    this.keyed ??= keyedItems(appMenuLayout({ recentFiles: [], recentFolders: [] }, (key) => key));
    const item = this.keyed.find((candidate) => isAcceleratorOf(candidate.accelerator, press));
    if (item === undefined) return false;
    const name = changeableItemOf(item.id);
    if (name !== undefined && !enabledItems(this.lastEnabledState)[name]) return false;
    item.run(handlers());
    return true;
  }

  /** Removes the installed menu and drops any build under way. */
  dispose(): void {
    this.installVersion++;
    const menu = this.appliedMenu;
    this.appliedMenu = null;
    this.itemRefs = new Map();
    if (menu !== null) void this.release(menu);
  }

  private async release(rid: number): Promise<void> {
    try {
      await this.shell.closeResource(rid);
    } catch {
      // Releasing never reports failure.
    }
  }
}
