import { Injectable, inject } from '@angular/core';

import { DesktopBridge } from '../shell/desktop-bridge';
import { DialogFilter, ShellApi } from '../shell/shell-api';
import { BINARY_EXTENSIONS, DATA_EXTENSIONS, DOCUMENT_EXTENSIONS, IMAGE_EXTENSIONS, PDF_EXTENSION, TEXT_EXTENSIONS } from './path-kinds';

// Filter names are fixed texts, not translated.
export const openFileFilters: readonly DialogFilter[] = [
  { name: 'All Supported', extensions: [...DOCUMENT_EXTENSIONS, ...BINARY_EXTENSIONS] },
  { name: 'Markdown / Text', extensions: TEXT_EXTENSIONS },
  { name: 'JSON / TOML / YAML', extensions: DATA_EXTENSIONS },
  { name: 'Image', extensions: IMAGE_EXTENSIONS },
  { name: 'PDF', extensions: [PDF_EXTENSION] },
];

export const saveFileFilter: DialogFilter = { name: 'Markdown / Text', extensions: DOCUMENT_EXTENSIONS };

function singlePath(answer: unknown): string | null {
  return typeof answer === 'string' ? answer : null;
}

/** The native open-file, open-folder and save dialogs; in a browser nothing is picked. */
@Injectable({ providedIn: 'root' })
export class DialogService {
  private readonly desktop = inject(DesktopBridge);
  private readonly shell = inject(ShellApi);

  async pickFile(): Promise<string | null> {
    if (!this.desktop.isDesktop) return null;
    return singlePath(await this.shell.dialogOpen({ multiple: false, filters: openFileFilters }));
  }

  async pickFolder(): Promise<string | null> {
    if (!this.desktop.isDesktop) return null;
    return singlePath(await this.shell.dialogOpen({ directory: true, multiple: false }));
  }

  async pickSaveTarget(defaultPath: string): Promise<string | null> {
    if (!this.desktop.isDesktop) return null;
    return singlePath(await this.shell.dialogSave({ filters: [saveFileFilter], defaultPath }));
  }
}
