import { Injectable, inject } from '@angular/core';

import { DesktopBridge } from '../shell/desktop-bridge';
import { ShellApi } from '../shell/shell-api';

/** Writes text to the system clipboard. */
@Injectable({ providedIn: 'root' })
export class SystemClipboard {
  private readonly desktop = inject(DesktopBridge);
  private readonly shell = inject(ShellApi);

  async writeText(text: string): Promise<void> {
    if (this.desktop.isDesktop) {
      await this.shell.clipboardWriteText(text);
    } else if (typeof navigator !== 'undefined' && navigator.clipboard) {
      await navigator.clipboard.writeText(text);
    }
  }
}
