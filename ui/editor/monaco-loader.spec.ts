import { TestBed } from '@angular/core/testing';

import { MonacoLoader } from './monaco-loader';

function requested(fragment: string): boolean {
  return performance.getEntriesByType('resource').some((entry) => entry.name.includes(fragment));
}

// The library loads once per page: the first case loads it with a message pack, the later ones reuse it.
describe('MonacoLoader', () => {
  it('loads the Japanese pack through the loader before the editor, once for every caller', async () => {
    const loader = TestBed.inject(MonacoLoader);
    loader.setUiLocale('ja');
    const [first, second] = await Promise.all([loader.load(), loader.load()]);
    expect(first).toBe(second);
    expect(loader.instance).toBe(first);
    expect(requested('assets/monaco/vs/nls/lang/ja.js')).toBe(true);
    expect((globalThis as { _VSCODE_NLS_MESSAGES?: unknown[] })._VSCODE_NLS_MESSAGES?.length).toBeGreaterThan(0);
    expect(document.querySelectorAll('script[data-ruvo-monaco-loader]').length).toBe(1);
  });

  const themes: { name: string; background: string }[] = [
    { name: 'ruvo-light', background: '#fffcf7' },
    { name: 'ruvo-dark', background: '#0b1422' },
  ];
  for (const theme of themes) {
    it(`registers the theme ${theme.name}`, async () => {
      const monaco = await TestBed.inject(MonacoLoader).load();
      const host = document.createElement('div');
      document.body.appendChild(host);
      const shown = monaco.editor.create(host, { theme: theme.name });
      const background = getComputedStyle(host.querySelector('.monaco-editor-background')!).backgroundColor;
      shown.dispose();
      host.remove();
      const [r, g, b] = theme.background.slice(1).match(/../g)!.map((hex) => parseInt(hex, 16));
      expect(background).toBe(`rgb(${r}, ${g}, ${b})`);
    });
  }

  it('a missing message pack only warns, and the editor still loads', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const loader = TestBed.inject(MonacoLoader);
    loader.setUiLocale('xx');
    await expect(loader.load()).resolves.toBeDefined();
    expect(warn.mock.calls[0][0]).toBe('ruvo: failed to load Monaco NLS messages for "xx"');
    warn.mockRestore();
  });
});
