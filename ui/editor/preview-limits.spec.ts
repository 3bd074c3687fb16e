import { TestBed } from '@angular/core/testing';

import { MarkdownRenderer } from './markdown-renderer';
import { hasOversizedStretch, plainPieces } from './preview-limits';
import { provideTestTranslations } from './testing/preview-translations';

describe('hasOversizedStretch', () => {
  const line = 'x'.repeat(99);
  const lines = (count: number, separator = '\n') => Array.from({ length: count }, () => line).join(separator);
  const cases = [
    { name: 'paragraphs apart by blank lines pass', text: lines(2000, '\n\n'), limit: 1000, want: false },
    { name: 'one long run of lines is refused', text: lines(20), limit: 1000, want: true },
    { name: 'one long line is refused', text: 'y'.repeat(1001), limit: 1000, want: true },
    { name: 'a run just at the limit passes', text: 'y'.repeat(1000), limit: 1000, want: false },
    { name: 'a long fenced block passes', text: '```json\n' + lines(50) + '\n```\n', limit: 1000, want: false },
    { name: 'a tilde fence passes, and a backtick line does not close it', text: '~~~\n```\n' + lines(50) + '\n~~~', limit: 1000, want: false },
    { name: 'text after a closed fence counts again', text: '```\ncode\n```\n' + lines(20), limit: 1000, want: true },
    { name: 'white space only is a blank line', text: lines(9) + '\n   \t\n' + lines(9), limit: 1000, want: false },
  ];
  for (const { name, text, limit, want } of cases) it(name, () => expect(hasOversizedStretch(text, limit)).toBe(want));
});

describe('plainPieces', () => {
  it('cuts at line ends, keeps every character and never splits a surrogate pair', () => {
    const text = ('ab\n'.repeat(10) + '😀'.repeat(20)).repeat(3);
    const pieces = plainPieces(text, 7);
    expect(pieces.join('')).toBe(text);
    for (const piece of pieces) expect(/[\uD800-\uDBFF]$/.test(piece)).toBe(false);
    expect(pieces[0]).toBe('ab\nab\nab\n');
  });
});

describe('MarkdownRenderer on a document too large to render', () => {
  beforeEach(() => TestBed.configureTestingModule({ providers: [provideTestTranslations()] }));

  const sources = [
    { name: 'one line of 2 MiB', source: '<b>&'.repeat(524288) },
    { name: 'a list of 100,000 items', source: Array.from({ length: 100000 }, (_, index) => `- item ${index}`).join('\n') },
  ];
  for (const { name, source } of sources) {
    it(`${name} is shown as plain text under a note`, async () => {
      const result = await TestBed.inject(MarkdownRenderer).render(source, 'light');
      const root = document.createElement('div');
      root.innerHTML = result.blocks.join('');
      expect(root.querySelector('.ruvo-preview-note')?.textContent).toBe('Too large');
      expect([...root.querySelectorAll('pre.ruvo-plain-text')].map((piece) => piece.textContent).join('')).toBe(source);
      expect(root.querySelector('li, b')).toBeNull();
    });
  }
});
