import { Injectable, OnDestroy, inject } from '@angular/core';

import { DesktopBridge } from '../shell/desktop-bridge';
import { KeyValueStoreFile, storeAutoSaveMs } from '../shell/key-value-store';
import { ShellApi } from '../shell/shell-api';
import { SessionRecord, sanitizeSession, sessionDebounceMs, sessionFileName, sessionKey } from './session-record';

/** No pending write; a pending write of null clears the stored session. */
const nothingPending = Symbol('nothing pending');

/** Remembers the last session: writes once per quiet 500 ms, or at once on `flush`. */
@Injectable({ providedIn: 'root' })
export class SessionService implements OnDestroy {
  private readonly store: KeyValueStoreFile | null = inject(DesktopBridge).isDesktop
    ? new KeyValueStoreFile(inject(ShellApi), sessionFileName, { autoSave: storeAutoSaveMs })
    : null;
  private pending: SessionRecord | null | typeof nothingPending = nothingPending;
  private timer: ReturnType<typeof setTimeout> | null = null;

  async load(): Promise<SessionRecord | null> {
    try {
      return sanitizeSession(await this.readStored());
    } catch (error) {
      console.warn('ruvo: failed to load session, starting empty', error);
      return null;
    }
  }

  persistDebounced(record: SessionRecord | null): void {
    this.pending = record;
    this.cancelTimer();
    this.timer = setTimeout(() => void this.flush(), sessionDebounceMs);
  }

  /** Writes the pending value now; settles when the write has finished or failed. */
  async flush(): Promise<void> {
    this.cancelTimer();
    const value = this.pending;
    this.pending = nothingPending;
    if (value === nothingPending) return;
    try {
      if (this.store !== null) {
        await this.store.set(sessionKey, value);
        await this.store.save();
      } else {
        localStorage.setItem(sessionKey, JSON.stringify(value));
      }
    } catch (error) {
      console.warn('ruvo: failed to persist session', error);
    }
  }

  ngOnDestroy(): void {
    this.cancelTimer();
  }

  private cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private async readStored(): Promise<unknown> {
    if (this.store !== null) return (await this.store.get(sessionKey)) ?? null;
    const text = localStorage.getItem(sessionKey);
    return text === null ? null : JSON.parse(text);
  }
}
