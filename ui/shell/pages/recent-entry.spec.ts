import { recentDir } from './recent-entry';
import { joinedHints } from './welcome-page.component';

describe('recentDir', () => {
  const cases = [
    { path: '/Users/ann/notes/a.md', want: '~/notes' },
    { path: '/Users/ann/a.md', want: '~' },
    { path: '/Users/a.md', want: '/Users' },
    { path: '/home/ann/notes/a.md', want: '~/notes' },
    { path: '/home/ann/a.md', want: '~' },
    { path: '/home/a.md', want: '/home' },
    { path: '/homework/ann/a.md', want: '/homework/ann' },
    { path: '/Volumes/Data/x/a.md', want: '/Volumes/Data/x' },
    { path: '/srv/back\\slash/a.md', want: '/srv/back\\slash' },
    { path: '/a.md', want: '' },
  ];
  for (const { path, want } of cases) {
    it(`${path} shows "${want}"`, () => expect(recentDir(path)).toBe(want));
  }
});

describe('joinedHints', () => {
  const cases = [
    { platform: 'MacIntel', want: { newFile: '⌘N', openFile: '⌘O', openFolder: '⇧⌘O' } },
    { platform: 'Linux x86_64', want: { newFile: 'Ctrl+N', openFile: 'Ctrl+O', openFolder: 'Ctrl+Shift+O' } },
    { platform: '', want: { newFile: 'Ctrl+N', openFile: 'Ctrl+O', openFolder: 'Ctrl+Shift+O' } },
  ];
  for (const { platform, want } of cases) {
    it(`on "${platform}"`, () => expect(joinedHints(platform)).toEqual(want));
  }
});
