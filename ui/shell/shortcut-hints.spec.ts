import { shortcutHints } from './shortcut-hints';

describe('shortcutHints', () => {
  const cases: { name: string; platform: string; openFolder: string[] }[] = [
    { name: 'MacIntel is Apple', platform: 'MacIntel', openFolder: ['⇧', '⌘', 'O'] },
    { name: 'iPad is Apple', platform: 'iPad', openFolder: ['⇧', '⌘', 'O'] },
    { name: 'Linux uses Ctrl', platform: 'Linux x86_64', openFolder: ['Ctrl', 'Shift', 'O'] },
    { name: 'Win32 uses Ctrl', platform: 'Win32', openFolder: ['Ctrl', 'Shift', 'O'] },
    { name: 'an unknown platform uses Ctrl', platform: '', openFolder: ['Ctrl', 'Shift', 'O'] },
    { name: 'the match is case-sensitive', platform: 'mac', openFolder: ['Ctrl', 'Shift', 'O'] },
  ];

  for (const c of cases) {
    it(c.name, () => {
      const hints = shortcutHints(c.platform);
      expect(hints.openFolder).toEqual(c.openFolder);
      expect(hints.newFile.at(-1)).toBe('N');
      expect(hints.openFile.at(-1)).toBe('O');
    });
  }
});
