import { Injectable, inject } from '@angular/core';

import { DesktopBridge } from '../shell/desktop-bridge';
import { KeyValueStoreFile, storeAutoSaveMs } from '../shell/key-value-store';
import { ShellApi } from '../shell/shell-api';
import { SettingsRecord, copyOfDefaultSettings, sanitizeSettings, settingsFileName, settingsKey } from './settings-record';

/** Reads and writes the settings record: the store file inside the shell, local storage in a browser. */
@Injectable({ providedIn: 'root' })
export class SettingsStorage {
  private readonly desktop = inject(DesktopBridge);
  private readonly store: KeyValueStoreFile | null = this.desktop.isDesktop
    ? new KeyValueStoreFile(inject(ShellApi), settingsFileName, { autoSave: storeAutoSaveMs })
    : null;

  /** A valid record; never fails. */
  async load(): Promise<SettingsRecord> {
    try {
      return sanitizeSettings(await this.readStored());
    } catch (error) {
      console.warn('ruvo: failed to load settings, using defaults', error);
      return copyOfDefaultSettings();
    }
  }

  /** Writes the whole record; a failure is logged, never thrown. */
  async persist(record: SettingsRecord): Promise<void> {
    try {
      if (this.store !== null) {
        await this.store.set(settingsKey, record);
      } else {
        localStorage.setItem(settingsKey, JSON.stringify(record));
      }
    } catch (error) {
      console.warn('ruvo: failed to persist settings', error);
    }
  }

  private async readStored(): Promise<unknown> {
    if (this.store !== null) return (await this.store.get(settingsKey)) ?? null;
    const text = localStorage.getItem(settingsKey);
    return text === null || text === '' ? null : JSON.parse(text);
  }
}
