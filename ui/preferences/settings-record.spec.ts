import { clampSidebarWidth, defaultSettings, pushRecent, sanitizeRecentList, sanitizeSettings } from './settings-record';

describe('sanitizeSettings', () => {
  const cases: { name: string; stored: unknown; expected: Partial<typeof defaultSettings> }[] = [
    { name: 'null gives the defaults', stored: null, expected: {} },
    { name: 'a number gives the defaults', stored: 42, expected: {} },
    { name: 'a list gives the defaults', stored: ['dark'], expected: {} },
    { name: 'a theme outside its set falls back alone', stored: { theme: 'system', viewMode: 'editor' }, expected: { viewMode: 'editor' } },
    { name: 'a valid dark theme stays', stored: { theme: 'dark' }, expected: { theme: 'dark' } },
    { name: 'a boolean stored as text falls back', stored: { sidebarVisible: 'false', restoreSession: false }, expected: { restoreSession: false } },
    { name: 'a narrow width is clamped up', stored: { sidebarWidth: 100 }, expected: { sidebarWidth: 180 } },
    { name: 'a wide width is clamped down', stored: { sidebarWidth: 1000 }, expected: { sidebarWidth: 480 } },
    { name: 'a width is rounded down below a half', stored: { sidebarWidth: 300.4 }, expected: { sidebarWidth: 300 } },
    { name: 'a width is rounded up at a half', stored: { sidebarWidth: 300.5 }, expected: { sidebarWidth: 301 } },
    { name: 'a width stored as text gives the default', stored: { sidebarWidth: '300' }, expected: {} },
    { name: 'a known language stays', stored: { language: 'ko' }, expected: { language: 'ko' } },
    { name: 'an unknown language falls back', stored: { language: 'fr' }, expected: {} },
    {
      name: 'recent files lose repeats and are cut to five',
      stored: { recentFiles: ['/a', '/b', '/a', '/c', '/d', '/e', '/f'] },
      expected: { recentFiles: ['/a', '/b', '/c', '/d', '/e'] },
    },
    { name: 'a recent list holding a number becomes empty', stored: { recentFolders: ['/a', 1] }, expected: {} },
    {
      name: 'the three hidden and update flags keep their booleans',
      stored: { checkUpdatesEnabled: true, showHiddenFiles: true },
      expected: { checkUpdatesEnabled: true, showHiddenFiles: true },
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(sanitizeSettings(c.stored)).toEqual({ ...defaultSettings, ...c.expected }));
  }

  it('drops keys that are not part of the record', () => {
    const record = sanitizeSettings({ dialogOpen: true, initialized: true, extra: 1 });
    expect(Object.keys(record)).toEqual(Object.keys(defaultSettings));
  });
});

describe('clampSidebarWidth', () => {
  const cases: [string, number, number][] = [
    ['NaN gives the default', Number.NaN, 240],
    ['infinity gives the default', Number.POSITIVE_INFINITY, 240],
    ['the lower bound is kept', 180, 180],
    ['the upper bound is kept', 480, 480],
    ['a half below the bound rounds onto it', 179.5, 180],
  ];
  for (const [name, width, expected] of cases) {
    it(name, () => expect(clampSidebarWidth(width)).toBe(expected));
  }
});

describe('recent lists', () => {
  const full = ['/1', '/2', '/3', '/4', '/5'];
  const pushes: [string, string[], string, string[]][] = [
    ['a path already third moves to the front', full, '/3', ['/3', '/1', '/2', '/4', '/5']],
    ['a sixth path drops the oldest', full, '/6', ['/6', '/1', '/2', '/3', '/4']],
    ['paths compare exactly', ['/A'], '/a', ['/a', '/A']],
  ];
  for (const [name, list, path, expected] of pushes) {
    it(`pushRecent: ${name}`, () => expect(pushRecent(list, path)).toEqual(expected));
  }

  const lists: [string, unknown, string[]][] = [
    ['empty strings are kept', ['', '/a'], ['', '/a']],
    ['a string is not a list', '/a', []],
    ['the first occurrence keeps its place', ['/b', '/a', '/b'], ['/b', '/a']],
  ];
  for (const [name, value, expected] of lists) {
    it(`sanitizeRecentList: ${name}`, () => expect(sanitizeRecentList(value)).toEqual(expected));
  }
});
