import { Injectable, inject } from '@angular/core';

import { DesktopBridge } from './desktop-bridge';
import { ShellApi } from './shell-api';

/** The event the shell sends when the desktop handed files over; the paths wait in the backend's queue. */
export const openRequestEvent = 'ruvo://open-request';

/** Files handed over by the desktop (a launch with files, "Open With"): the first one opens. */
@Injectable({ providedIn: 'root' })
export class SystemOpenService {
  private readonly desktop = inject(DesktopBridge);
  private readonly shell = inject(ShellApi);

  /** Listens for open requests, then takes what arrived before; answers the function that stops listening. */
  async install(onPath: (path: string) => void): Promise<() => void> {
    if (!this.desktop.isDesktop) return () => undefined;
    const unlisten = await this.shell.listen<null>(openRequestEvent, () => void this.drain(onPath));
    await this.drain(onPath);
    return () => void unlisten();
  }

  /** Takes the waiting paths and passes the first on; the others have left the queue and are dropped. */
  async drain(onPath: (path: string) => void): Promise<void> {
    let paths: string[] = [];
    try {
      paths = await this.desktop.invoke<string[]>('take_pending_open_paths', {});
    } catch {
      paths = [];
    }
    if (paths.length > 0) onPath(paths[0]);
  }
}
