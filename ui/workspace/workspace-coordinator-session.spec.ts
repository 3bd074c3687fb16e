import { TestBed } from '@angular/core/testing';

import { searchKey } from './path-kinds';
import { SessionRecord } from './session-record';
import { Harness, setUpCoordinator } from './testing/coordinator-harness';
import { CursorPosition } from './workspace-types';

const at = (line: number, column: number): CursorPosition => ({ line, column });
const tab = (path: string, cursor = at(1, 1)) => ({ path, cursor });

function withFiles(): Harness {
  const h = setUpCoordinator();
  h.fs
    .addFile('/w/a.md', 'alpha\nalpha')
    .addFile('/w/b.md', 'bravo\nbravo')
    .addFile('/w/docs/c.md', 'charlie\ncharlie')
    .addFile('/w/pic.png', 'PNG');
  return h;
}

/** Lets the effects run and the clock move on; the session's pending write lands once 500 ms are quiet. */
async function elapse(ms: number): Promise<void> {
  TestBed.tick();
  await vi.advanceTimersByTimeAsync(ms);
}

describe('WorkspaceCoordinator: the start-up restore', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const cases: {
    name: string;
    stored: SessionRecord;
    restoreSession?: boolean;
    arrange?: (h: Harness) => void;
    then?: (h: Harness) => Promise<unknown>;
    root: string | null;
    tabs: string[];
    active: string | null;
    cursor?: CursorPosition;
    /** What the session holds once the first quiet period after the start is over. */
    saved: SessionRecord | null;
  }[] = [
    {
      name: 'with the setting off nothing is reopened and null is stored shortly after the start',
      stored: { rootPath: '/w', tabs: [tab('/w/a.md')], activeIndex: 0 },
      restoreSession: false,
      root: null,
      tabs: [],
      active: null,
      saved: null,
    },
    {
      name: 'a recorded folder that no longer exists leaves the welcome page without a message, and null',
      stored: { rootPath: '/gone', tabs: [tab('/gone/a.md')], activeIndex: 0 },
      root: null,
      tabs: [],
      active: null,
      saved: null,
    },
    {
      name: 'an unreadable active tab is dropped and the last kept tab becomes active',
      stored: { rootPath: '/w', tabs: [tab('/w/a.md', at(2, 3)), tab('/w/b.md'), tab('/w/docs/c.md', at(2, 5))], activeIndex: 1 },
      arrange: (h) => h.fs.fail('read_file', 'readFailed: Permission denied (os error 13)', '/w/b.md'),
      root: '/w',
      tabs: ['/w/a.md', '/w/docs/c.md'],
      active: '/w/docs/c.md',
      cursor: at(2, 5),
      saved: { rootPath: '/w', tabs: [tab('/w/a.md', at(2, 3)), tab('/w/docs/c.md', at(2, 5))], activeIndex: 1 },
    },
    {
      name: 'a recorded active image whose file is gone leaves the other tabs open and none active',
      stored: { rootPath: '/w', tabs: [tab('/w/a.md', at(2, 1)), tab('/w/gone.png')], activeIndex: 1 },
      root: '/w',
      tabs: ['/w/a.md'],
      active: null,
      saved: { rootPath: '/w', tabs: [tab('/w/a.md', at(2, 1))], activeIndex: 0 },
    },
    {
      name: 'an image tab that is not active is kept without being read',
      stored: { rootPath: '/w', tabs: [tab('/w/pic.png'), tab('/w/a.md', at(2, 2))], activeIndex: 1 },
      root: '/w',
      tabs: ['/w/pic.png', '/w/a.md'],
      active: '/w/a.md',
      cursor: at(2, 2),
      saved: { rootPath: '/w', tabs: [tab('/w/pic.png'), tab('/w/a.md', at(2, 2))], activeIndex: 1 },
    },
    {
      name: 'a record without a folder opens only its active file, alone, at its cursor',
      stored: { rootPath: null, tabs: [tab('/w/a.md', at(2, 3)), tab('/w/b.md', at(2, 4))], activeIndex: 1 },
      root: null,
      tabs: ['/w/b.md'],
      active: '/w/b.md',
      cursor: at(2, 4),
      saved: { rootPath: null, tabs: [tab('/w/b.md', at(2, 4))], activeIndex: 0 },
    },
    {
      name: 'the search tab is never recorded, and while it is active the index is 0',
      stored: { rootPath: '/w', tabs: [tab('/w/a.md'), tab('/w/b.md', at(2, 2))], activeIndex: 1 },
      then: (h) => h.coordinator.openProjectSearchTab(),
      root: '/w',
      tabs: ['/w/a.md', '/w/b.md', searchKey],
      active: searchKey,
      saved: { rootPath: '/w', tabs: [tab('/w/a.md'), tab('/w/b.md', at(2, 2))], activeIndex: 0 },
    },
    {
      name: 'the untitled document is never recorded',
      stored: { rootPath: '/w', tabs: [tab('/w/a.md', at(2, 2))], activeIndex: 0 },
      then: (h) => h.coordinator.newDocument(),
      root: '/w',
      tabs: ['/w/a.md'],
      active: null,
      saved: { rootPath: '/w', tabs: [tab('/w/a.md', at(2, 2))], activeIndex: 0 },
    },
  ];
  for (const { name, stored, restoreSession, arrange, then, root, tabs, active, cursor, saved } of cases) {
    it(name, async () => {
      const h = withFiles();
      h.sessionStore.stored = stored;
      if (restoreSession === false) h.settings.setRestoreSession(false);
      arrange?.(h);
      await h.coordinator.restoreSessionOnStartup();
      await then?.(h);
      expect(h.coordinator.sessionTracking()).toBe(true);
      expect(h.workspace.rootPath()).toBe(root);
      expect(h.workspace.openTabs()).toEqual(tabs);
      expect(h.workspace.activePath()).toBe(active);
      expect(h.workspace.error()).toBeNull();
      if (cursor !== undefined) {
        expect(at(h.editor.cursorLine(), h.editor.cursorColumn())).toEqual(cursor);
        expect(h.editor.pendingCursor()).toEqual(cursor);
      }
      await elapse(499);
      expect(h.sessionStore.writes).toEqual([]);
      await elapse(1);
      expect(h.sessionStore.writes).toEqual([saved]);
    });
  }

  it('keeps the recorded cursors of the inactive text tabs until each is first shown', async () => {
    const h = withFiles();
    h.sessionStore.stored = { rootPath: '/w', tabs: [tab('/w/a.md', at(2, 3)), tab('/w/b.md')], activeIndex: 1 };
    await h.coordinator.restoreSessionOnStartup();
    expect(h.fs.commands()).toEqual(['set_root_dir', 'read_file', 'read_file']);
    await h.coordinator.activateTab('/w/a.md');
    expect(h.editor.content()).toBe('alpha\nalpha');
    expect(h.editor.pendingCursor()).toEqual(at(2, 3));
    expect(h.fs.commands()).toEqual(['set_root_dir', 'read_file', 'read_file']);
  });

  it('records nothing before the restore has ended', async () => {
    const h = withFiles();
    await h.openFolder('/w');
    await h.openTabs('/w/a.md');
    await elapse(1000);
    expect(h.sessionStore.writes).toEqual([]);
    await h.coordinator.restoreSessionOnStartup();
    await elapse(500);
    expect(h.sessionStore.writes).toEqual([{ rootPath: '/w', tabs: [tab('/w/a.md')], activeIndex: 0 }]);
  });
});

describe('WorkspaceCoordinator: session tracking', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  async function restoredFolder(): Promise<Harness> {
    const h = withFiles();
    h.sessionStore.stored = { rootPath: '/w', tabs: [tab('/w/a.md'), tab('/w/b.md')], activeIndex: 1 };
    await h.coordinator.restoreSessionOnStartup();
    await elapse(1000);
    h.sessionStore.writes.length = 0;
    h.exits.length = 0;
    return h;
  }

  it('turns a burst of cursor moves into one write, of the last position, 500 ms after it', async () => {
    const h = await restoredFolder();
    for (const column of [2, 3, 4]) {
      h.editor.setCursor(2, column);
      await elapse(200);
    }
    await elapse(299);
    expect(h.sessionStore.writes).toEqual([]);
    await elapse(1);
    expect(h.sessionStore.writes).toEqual([{ rootPath: '/w', tabs: [tab('/w/a.md'), tab('/w/b.md', at(2, 4))], activeIndex: 1 }]);
  });

  it('schedules no write for typing alone', async () => {
    const h = await restoredFolder();
    h.type('!');
    await elapse(1000);
    expect(h.sessionStore.writes).toEqual([]);
  });

  it('records a switch of tabs with the cursor the left tab had', async () => {
    const h = await restoredFolder();
    h.editor.setCursor(2, 6);
    await h.coordinator.activateTab('/w/a.md');
    await elapse(500);
    expect(h.sessionStore.writes).toEqual([{ rootPath: '/w', tabs: [tab('/w/a.md'), tab('/w/b.md', at(2, 6))], activeIndex: 0 }]);
  });

  it('writes the current record at once when the language changes, before the reload', async () => {
    const h = await restoredFolder();
    h.editor.setCursor(2, 3);
    TestBed.tick();
    await h.coordinator.changeLanguage('ja');
    expect(h.exits).toEqual(['flush', 'reload']);
    expect(h.sessionStore.stored).toEqual({ rootPath: '/w', tabs: [tab('/w/a.md'), tab('/w/b.md', at(2, 3))], activeIndex: 1 });
  });

  it('stores null once the folder is closed', async () => {
    const h = await restoredFolder();
    await h.coordinator.closeFolder();
    await elapse(500);
    expect(h.sessionStore.writes).toEqual([null]);
  });
});
