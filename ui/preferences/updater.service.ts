import { Injectable, inject } from '@angular/core';

import { DesktopBridge } from '../shell/desktop-bridge';

/** What a check that found a newer version answers. */
export interface UpdateInfo {
  readonly version: string;
  readonly currentVersion: string;
  readonly notes: string | null;
}

/** Bytes received so far, and the download's size when the shell knows it. */
export interface DownloadProgress {
  readonly downloaded: number;
  readonly total: number | null;
}

/** The update record of `plugin:updater|check`. */
interface UpdateRecord {
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  readonly date?: string | null;
  readonly body?: string | null;
  readonly rawJson?: unknown;
}

/** A message of the download channel. */
type DownloadEvent =
  | { readonly event: 'Started'; readonly data?: { readonly contentLength?: number | null } }
  | { readonly event: 'Progress'; readonly data: { readonly chunkLength: number } }
  | { readonly event: 'Finished' };

/** Adds one channel message to the progress so far; answers the new progress. */
export function progressAfter(progress: DownloadProgress, message: DownloadEvent): DownloadProgress {
  switch (message.event) {
    case 'Started':
      return { downloaded: progress.downloaded, total: message.data?.contentLength ?? null };
    case 'Progress':
      return { downloaded: progress.downloaded + message.data.chunkLength, total: progress.total };
    case 'Finished':
      return { downloaded: progress.total ?? progress.downloaded, total: progress.total };
  }
}

/** The shell's updater and process plug-ins; holds at most the one update the latest check found. */
@Injectable({ providedIn: 'root' })
export class UpdaterService {
  private readonly desktop = inject(DesktopBridge);
  private current: number | null = null;
  private checks = 0;

  /** Null when the feed offers nothing newer. A check overtaken by a later one answers null. */
  async check(): Promise<UpdateInfo | null> {
    const token = ++this.checks;
    await this.clear();
    const record = await this.desktop.invoke<UpdateRecord | null>('plugin:updater|check', {});
    if (record === null || record === undefined) return null;
    if (token !== this.checks) {
      void this.close(record.rid);
      return null;
    }
    this.current = record.rid;
    return { version: record.version, currentVersion: record.currentVersion, notes: record.body ?? null };
  }

  async downloadAndInstall(onProgress: (progress: DownloadProgress) => void): Promise<void> {
    if (this.current === null) throw new Error('updateNotFound');
    let progress: DownloadProgress = { downloaded: 0, total: null };
    const onEvent = this.desktop.channel((message) => {
      progress = progressAfter(progress, message as DownloadEvent);
      onProgress(progress);
    });
    try {
      await this.desktop.invoke<void>('plugin:updater|download_and_install', { onEvent, rid: this.current });
    } finally {
      // Every event of the download reaches the page before its answer.
      this.desktop.release(onEvent);
    }
  }

  /** Answers only when the restart failed. */
  relaunch(): Promise<void> {
    return this.desktop.invoke<void>('plugin:process|restart', {});
  }

  /** Forgets the held update and releases its resource. */
  async clear(): Promise<void> {
    const rid = this.current;
    this.current = null;
    if (rid !== null) await this.close(rid);
  }

  private async close(rid: number): Promise<void> {
    try {
      await this.desktop.invoke<void>('plugin:resources|close', { rid });
    } catch {
      // A resource that cannot be released is forgotten all the same.
    }
  }
}
