import { inject } from '@angular/core';
import { patchState, signalStore, withMethods, withState } from '@ngrx/signals';

import { AutostartService } from './autostart.service';
import { LanguageSetting } from './languages';
import {
  SettingsRecord,
  ThemeSetting,
  ViewMode,
  clampSidebarWidth,
  defaultSettings,
  defaultSidebarWidth,
  pushRecent,
} from './settings-record';
import { SettingsStorage } from './settings-storage';

export interface SettingsState extends SettingsRecord {
  /** The record has been loaded. */
  initialized: boolean;
  /** The settings dialog is shown. */
  dialogOpen: boolean;
  /** Whether launch at login is on, as last read from the system. */
  autostartEnabled: boolean;
}

/** The user's preferences as signals; every change goes through these methods. */
export const SettingsStore = signalStore(
  { providedIn: 'root' },
  withState<SettingsState>({
    ...defaultSettings,
    initialized: false,
    dialogOpen: false,
    autostartEnabled: false,
  }),
  withMethods((store, storage = inject(SettingsStorage), autostart = inject(AutostartService)) => {
    const record = (): SettingsRecord => ({
      theme: store.theme(),
      viewMode: store.viewMode(),
      sidebarVisible: store.sidebarVisible(),
      sidebarWidth: store.sidebarWidth(),
      language: store.language(),
      checkUpdatesEnabled: store.checkUpdatesEnabled(),
      restoreSession: store.restoreSession(),
      showHiddenFiles: store.showHiddenFiles(),
      recentFiles: store.recentFiles(),
      recentFolders: store.recentFolders(),
    });
    const change = (patch: Partial<SettingsRecord>): Promise<void> => {
      patchState(store, patch);
      return storage.persist(record());
    };
    return {
      async initialize(): Promise<void> {
        if (store.initialized()) return;
        const loaded = await storage.load();
        patchState(store, { ...loaded, initialized: true });
      },
      setTheme(theme: ThemeSetting): void {
        void change({ theme });
      },
      setViewMode(viewMode: ViewMode): void {
        void change({ viewMode });
      },
      toggleSidebar(): void {
        void change({ sidebarVisible: !store.sidebarVisible() });
      },
      /** While dragging: memory only. */
      setSidebarWidth(width: number): void {
        patchState(store, { sidebarWidth: clampSidebarWidth(width) });
      },
      persistSidebarWidth(): void {
        void storage.persist(record());
      },
      resetSidebarWidth(): void {
        void change({ sidebarWidth: defaultSidebarWidth });
      },
      /** Settles once the write has been handed over; never rejects. */
      setLanguage(language: LanguageSetting): Promise<void> {
        return change({ language });
      },
      setCheckUpdatesEnabled(checkUpdatesEnabled: boolean): void {
        void change({ checkUpdatesEnabled });
      },
      setRestoreSession(restoreSession: boolean): void {
        void change({ restoreSession });
      },
      setShowHiddenFiles(showHiddenFiles: boolean): void {
        void change({ showHiddenFiles });
      },
      addRecentFile(path: string): void {
        void change({ recentFiles: pushRecent(store.recentFiles(), path) });
      },
      addRecentFolder(path: string): void {
        void change({ recentFolders: pushRecent(store.recentFolders(), path) });
      },
      removeRecentFile(path: string): void {
        void change({ recentFiles: store.recentFiles().filter((entry) => entry !== path) });
      },
      removeRecentFolder(path: string): void {
        void change({ recentFolders: store.recentFolders().filter((entry) => entry !== path) });
      },
      /** Shows the dialog at once; the launch-at-login state follows when the system has answered. */
      async openDialog(): Promise<void> {
        patchState(store, { dialogOpen: true });
        patchState(store, { autostartEnabled: await autostart.readEnabled() });
      },
      closeDialog(): void {
        patchState(store, { dialogOpen: false });
      },
      /** Switches launch at login; the flag takes the state read back, whether or not the switch worked. */
      async setAutostart(enabled: boolean): Promise<void> {
        patchState(store, { autostartEnabled: await autostart.setEnabled(enabled) });
      },
    };
  }),
);

export type SettingsStore = InstanceType<typeof SettingsStore>;
