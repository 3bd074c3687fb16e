import { Injectable } from '@angular/core';

/** What the desktop shell's document-start script installs on the page. */
export interface RuvoBridge {
  invoke(cmd: string, args: object): Promise<unknown>;
  transformCallback(callback: (message: unknown) => void, once?: boolean): number;
  channel(onmessage: (message: unknown) => void): string;
  /** Frees a callback id or a channel handle. */
  unregisterCallback(id: number | string): void;
}

declare global {
  interface Window {
    __RUVO_BRIDGE__?: RuvoBridge;
  }
}

/** The answer of `app_info`. */
export interface AppInfo {
  readonly name: string;
  readonly version: string;
  readonly os: string;
  readonly arch: string;
}

/** The page's only way to the desktop shell; in browser mode nothing is ever sent. */
@Injectable({ providedIn: 'root' })
export class DesktopBridge {
  private readonly bridge: RuvoBridge | null =
    typeof window !== 'undefined' && window.__RUVO_BRIDGE__ ? window.__RUVO_BRIDGE__ : null;

  /** True inside the desktop shell; fixed for the life of the page. */
  readonly isDesktop: boolean = this.bridge !== null;

  /** Sends a command; a failure rejects with the backend's bare error string. */
  invoke<T>(cmd: string, args: object = {}): Promise<T> {
    if (this.bridge === null) return Promise.reject(`ruvo: "${cmd}" needs the desktop app`);
    return this.bridge.invoke(cmd, args) as Promise<T>;
  }

  /** Registers a callback with the shell and answers its id (for events). */
  transformCallback(callback: (message: unknown) => void, once = false): number {
    if (this.bridge === null) throw new Error('ruvo: callbacks need the desktop app');
    return this.bridge.transformCallback(callback, once);
  }

  /** Opens a per-call channel and answers its "__CHANNEL__:N" handle. */
  channel(onmessage: (message: unknown) => void): string {
    if (this.bridge === null) throw new Error('ruvo: channels need the desktop app');
    return this.bridge.channel(onmessage);
  }

  /** Frees a callback id or a channel handle once nothing will be sent to it any more. */
  release(id: number | string): void {
    this.bridge?.unregisterCallback(id);
  }

  greet(name: string): Promise<string> {
    return this.invoke<string>('greet', { name });
  }

  appInfo(): Promise<AppInfo> {
    return this.invoke<AppInfo>('app_info');
  }
}
