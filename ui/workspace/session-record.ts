import { pseudoPathPrefix } from './path-kinds';
import { CursorPosition } from './workspace-types';

export const sessionFileName = 'session.json';
export const sessionKey = 'ruvo-session';
export const sessionDebounceMs = 500;

export interface SessionTab {
  readonly path: string;
  readonly cursor: CursorPosition;
}

/** The last session: the open folder, the tabs in order with their cursors, the active tab. */
export interface SessionRecord {
  readonly rootPath: string | null;
  readonly tabs: readonly SessionTab[];
  readonly activeIndex: number;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

/** A non-empty path that is not a pseudo-path, else null; existence is left to the restore. */
export function sanitizeSessionPath(value: unknown): string | null {
  return typeof value === 'string' && value !== '' && !value.startsWith(pseudoPathPrefix) ? value : null;
}

function cursorField(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.max(1, Math.floor(value)) : 1;
}

export function sanitizeCursor(value: unknown): CursorPosition {
  if (!isObject(value)) return { line: 1, column: 1 };
  return { line: cursorField(value['line']), column: cursorField(value['column']) };
}

/** Valid tabs in order; a repeated path keeps its first occurrence and that one's cursor. */
export function sanitizeTabs(value: unknown): SessionTab[] {
  if (!Array.isArray(value)) return [];
  const tabs: SessionTab[] = [];
  const seen = new Set<string>();
  for (const element of value) {
    if (!isObject(element)) continue;
    const path = sanitizeSessionPath(element['path']);
    if (path === null || seen.has(path)) continue;
    seen.add(path);
    tabs.push({ path, cursor: sanitizeCursor(element['cursor']) });
  }
  return tabs;
}

/** The stored session after validation, or null when nothing usable was stored. */
export function sanitizeSession(value: unknown): SessionRecord | null {
  if (!isObject(value)) return null;
  const rootPath = sanitizeSessionPath(value['rootPath']);
  let tabs = sanitizeTabs(value['tabs']);
  if (tabs.length === 0) {
    // The older form: one document under `activePath` with its `cursor`.
    const activePath = sanitizeSessionPath(value['activePath']);
    if (activePath !== null) tabs = [{ path: activePath, cursor: sanitizeCursor(value['cursor']) }];
  }
  if (rootPath === null && tabs.length === 0) return null;
  const stored = value['activeIndex'];
  const activeIndex =
    typeof stored === 'number' && Number.isInteger(stored) ? Math.min(Math.max(stored, 0), Math.max(tabs.length - 1, 0)) : 0;
  return { rootPath, tabs, activeIndex };
}
