import { Injectable, inject } from '@angular/core';

import { DesktopBridge } from './desktop-bridge';

/** A file-type filter of the native dialogs. */
export interface DialogFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

export interface OpenDialogOptions {
  readonly directory?: boolean;
  readonly multiple?: boolean;
  readonly filters?: readonly DialogFilter[];
}

export interface SaveDialogOptions {
  readonly defaultPath?: string;
  readonly filters?: readonly DialogFilter[];
}

/** What an event listener receives. */
export interface ShellEvent<T> {
  readonly event: string;
  readonly id: number;
  readonly payload: T;
}

/** A standard item of the native menu; the shell gives each its platform's meaning. */
export type PredefinedMenuItem =
  | 'About'
  | 'Hide'
  | 'HideOthers'
  | 'ShowAll'
  | 'Undo'
  | 'Redo'
  | 'Cut'
  | 'Copy'
  | 'Paste'
  | 'SelectAll'
  | 'Minimize'
  | 'Fullscreen'
  | 'BringAllToFront';

export interface MenuItemOptions {
  readonly id: string;
  readonly text: string;
  readonly accelerator?: string;
  readonly enabled?: boolean;
}

export interface StoreLoadOptions {
  readonly autoSave?: number;
}

/** Typed wrappers of the shell's own plug-in commands, all in one place. */
@Injectable({ providedIn: 'root' })
export class ShellApi {
  private readonly desktop = inject(DesktopBridge);

  storeLoad(path: string, options: StoreLoadOptions): Promise<number> {
    return this.desktop.invoke<number>('plugin:store|load', { path, options });
  }

  /** Answers the value and whether the key exists. */
  async storeGet(rid: number, key: string): Promise<[unknown, boolean]> {
    const [value, exists] = await this.desktop.invoke<[unknown, boolean]>('plugin:store|get', { rid, key });
    return [value, exists === true];
  }

  storeSet(rid: number, key: string, value: unknown): Promise<void> {
    return this.desktop.invoke<void>('plugin:store|set', { rid, key, value });
  }

  storeSave(rid: number): Promise<void> {
    return this.desktop.invoke<void>('plugin:store|save', { rid });
  }

  /** The chosen path (or paths), or null when the user cancelled. */
  dialogOpen(options: OpenDialogOptions): Promise<unknown> {
    return this.desktop.invoke<unknown>('plugin:dialog|open', { options });
  }

  dialogSave(options: SaveDialogOptions): Promise<unknown> {
    return this.desktop.invoke<unknown>('plugin:dialog|save', { options });
  }

  clipboardWriteText(text: string): Promise<void> {
    return this.desktop.invoke<void>('plugin:clipboard-manager|write_text', { text });
  }

  destroyWindow(): Promise<void> {
    return this.desktop.invoke<void>('plugin:window|destroy', {});
  }

  /** Whether the app is started at login now. */
  autostartIsEnabled(): Promise<boolean> {
    return this.desktop.invoke<boolean>('plugin:autostart|is_enabled', {});
  }

  autostartEnable(): Promise<void> {
    return this.desktop.invoke<void>('plugin:autostart|enable', {});
  }

  autostartDisable(): Promise<void> {
    return this.desktop.invoke<void>('plugin:autostart|disable', {});
  }

  restartProcess(): Promise<void> {
    return this.desktop.invoke<void>('plugin:process|restart', {});
  }

  /** A normal menu item; `onChosen` runs each time it is chosen. Answers its resource id. */
  async menuItem(options: MenuItemOptions, onChosen: () => void): Promise<number> {
    const handler = this.desktop.channel(() => onChosen());
    try {
      const [rid] = await this.desktop.invoke<[number, string]>('plugin:menu|new', { kind: 'MenuItem', options, handler });
      this.menuParts.set(rid, { handler, items: [] });
      return rid;
    } catch (failure: unknown) {
      this.desktop.release(handler);
      throw failure;
    }
  }

  async menuPredefined(item: PredefinedMenuItem, text: string, aboutName?: string): Promise<number> {
    const options = aboutName === undefined ? { item, text } : { item, text, aboutName };
    const [rid] = await this.desktop.invoke<[number, string]>('plugin:menu|new', { kind: 'Predefined', options });
    return rid;
  }

  async menuSeparator(): Promise<number> {
    const [rid] = await this.desktop.invoke<[number, string]>('plugin:menu|new', { kind: 'Separator', options: {} });
    return rid;
  }

  async menuSubmenu(text: string, items: readonly number[]): Promise<number> {
    const options = { id: '', text, items };
    const [rid] = await this.desktop.invoke<[number, string]>('plugin:menu|new', { kind: 'Submenu', options });
    this.menuParts.set(rid, { handler: null, items });
    return rid;
  }

  async menu(items: readonly number[]): Promise<number> {
    const [rid] = await this.desktop.invoke<[number, string]>('plugin:menu|new', { kind: 'Menu', options: { items } });
    this.menuParts.set(rid, { handler: null, items });
    return rid;
  }

  menuSetAsAppMenu(rid: number): Promise<void> {
    return this.desktop.invoke<void>('plugin:menu|set_as_app_menu', { rid });
  }

  menuSetEnabled(rid: number, enabled: boolean): Promise<void> {
    return this.desktop.invoke<void>('plugin:menu|set_enabled', { rid, enabled });
  }

  /**
   * Releases a resource id (a menu with everything it holds, a store handle); a menu's item
   * callbacks are freed with it, as the shell sends them nothing more.
   */
  async closeResource(rid: number): Promise<void> {
    try {
      await this.desktop.invoke<void>('plugin:resources|close', { rid });
    } finally {
      this.forgetMenuPart(rid);
    }
  }

  /** Listens for a shell event; answers the function that stops listening and frees the handler. */
  async listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<() => Promise<void>> {
    const callback = this.desktop.transformCallback((message) => handler(message as ShellEvent<T>));
    let eventId: number;
    try {
      eventId = await this.desktop.invoke<number>('plugin:event|listen', { event, handler: callback });
    } catch (failure: unknown) {
      this.desktop.release(callback);
      throw failure;
    }
    return async () => {
      try {
        await this.desktop.invoke<void>('plugin:event|unlisten', { event, eventId });
      } finally {
        this.desktop.release(callback);
      }
    };
  }

  /** The menu parts this page made, by resource id: an item's channel, a submenu's or menu's items. */
  private readonly menuParts = new Map<number, { handler: string | null; items: readonly number[] }>();

  private forgetMenuPart(rid: number): void {
    const part = this.menuParts.get(rid);
    if (part === undefined) return;
    this.menuParts.delete(rid);
    if (part.handler !== null) this.desktop.release(part.handler);
    for (const item of part.items) this.forgetMenuPart(item);
  }
}
