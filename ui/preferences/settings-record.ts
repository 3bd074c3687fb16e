import { LanguageSetting, isLanguageSetting } from './languages';

export type ThemeSetting = 'light' | 'dark';
export type ViewMode = 'editor' | 'split' | 'preview';

/** The user's preferences, in the order the record is assembled for writing. */
export interface SettingsRecord {
  theme: ThemeSetting;
  viewMode: ViewMode;
  sidebarVisible: boolean;
  sidebarWidth: number;
  language: LanguageSetting;
  checkUpdatesEnabled: boolean;
  restoreSession: boolean;
  showHiddenFiles: boolean;
  recentFiles: readonly string[];
  recentFolders: readonly string[];
}

export const maxRecentItems = 5;
export const defaultSidebarWidth = 240;
export const sidebarMinWidth = 180;
export const sidebarMaxWidth = 480;
export const settingsFileName = 'settings.json';
export const settingsKey = 'ruvo-settings';

export const defaultSettings: Readonly<SettingsRecord> = Object.freeze({
  theme: 'light',
  viewMode: 'split',
  sidebarVisible: true,
  sidebarWidth: defaultSidebarWidth,
  language: 'system',
  checkUpdatesEnabled: false,
  restoreSession: true,
  showHiddenFiles: false,
  recentFiles: [],
  recentFolders: [],
});

export function copyOfDefaultSettings(): SettingsRecord {
  return { ...defaultSettings, recentFiles: [], recentFolders: [] };
}

/** Rounds (halves upward) and clamps to the sidebar's range; anything not finite gives the default. */
export function clampSidebarWidth(width: number): number {
  if (!Number.isFinite(width)) return defaultSidebarWidth;
  return Math.min(sidebarMaxWidth, Math.max(sidebarMinWidth, Math.round(width)));
}

/** A list of strings without later repeats, cut to five; any other value gives an empty list. */
export function sanitizeRecentList(value: unknown): string[] {
  if (!Array.isArray(value) || !value.every((entry) => typeof entry === 'string')) return [];
  return [...new Set(value as string[])].slice(0, maxRecentItems);
}

/** The path first, then the other entries in their order, cut to five. */
export function pushRecent(list: readonly string[], path: string): string[] {
  return [path, ...list.filter((entry) => entry !== path)].slice(0, maxRecentItems);
}

function isThemeSetting(value: unknown): value is ThemeSetting {
  return value === 'light' || value === 'dark';
}

function isViewMode(value: unknown): value is ViewMode {
  return value === 'editor' || value === 'split' || value === 'preview';
}

function booleanOr(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

/** A fresh, valid record from whatever was stored; each invalid value falls back alone. */
export function sanitizeSettings(stored: unknown): SettingsRecord {
  if (typeof stored !== 'object' || stored === null) return copyOfDefaultSettings();
  const value = stored as Record<string, unknown>;
  return {
    theme: isThemeSetting(value['theme']) ? value['theme'] : defaultSettings.theme,
    viewMode: isViewMode(value['viewMode']) ? value['viewMode'] : defaultSettings.viewMode,
    sidebarVisible: booleanOr(value['sidebarVisible'], defaultSettings.sidebarVisible),
    sidebarWidth:
      typeof value['sidebarWidth'] === 'number' ? clampSidebarWidth(value['sidebarWidth']) : defaultSidebarWidth,
    language: isLanguageSetting(value['language']) ? value['language'] : defaultSettings.language,
    checkUpdatesEnabled: booleanOr(value['checkUpdatesEnabled'], defaultSettings.checkUpdatesEnabled),
    restoreSession: booleanOr(value['restoreSession'], defaultSettings.restoreSession),
    showHiddenFiles: booleanOr(value['showHiddenFiles'], defaultSettings.showHiddenFiles),
    recentFiles: sanitizeRecentList(value['recentFiles']),
    recentFolders: sanitizeRecentList(value['recentFolders']),
  };
}
