import { TestBed } from '@angular/core/testing';

import { afterFrame } from '../shell/frames';
import { MarkdownRenderer, plainCollapsingClass } from './markdown-renderer';
import { PreviewBlocks, previewFlowClass, previewRunClass, previewSpacerClass } from './preview-blocks';
import { collapsesAlike, hasOversizedStretch, plainPieces } from './preview-limits';
import { provideTestTranslations } from './testing/preview-translations';

describe('hasOversizedStretch', () => {
  const line = 'x'.repeat(99);
  const lines = (count: number, separator = '\n') => Array.from({ length: count }, () => line).join(separator);
  const items = (count: number) => Array.from({ length: count }, (_, index) => `- item ${index}`).join('\n\n');
  const cases = [
    { name: 'paragraphs apart by blank lines pass', text: lines(2000, '\n\n'), limit: 1000, want: false },
    { name: 'a loose list longer than a block may be is refused', text: '# Notes\n\n' + items(3000), limit: 1000, want: true },
    { name: 'loose lists apart under headings pass', text: Array.from({ length: 30 }, () => '# Notes\n\n' + items(100)).join('\n\n'), limit: 1000, want: false },
    { name: 'one long run of lines is refused', text: lines(20), limit: 1000, want: true },
    { name: 'one long line is refused', text: 'y'.repeat(1001), limit: 1000, want: true },
    { name: 'a run just at the limit passes', text: 'y'.repeat(1000), limit: 1000, want: false },
    { name: 'a long fenced block passes', text: '```json\n' + lines(50) + '\n```\n', limit: 1000, want: false },
    { name: 'a tilde fence passes, and a backtick line does not close it', text: '~~~\n```\n' + lines(50) + '\n~~~', limit: 1000, want: false },
    { name: 'text after a closed fence counts again', text: '```\ncode\n```\n' + lines(20), limit: 1000, want: true },
    { name: 'white space only is a blank line', text: lines(9) + '\n   \t\n' + lines(9), limit: 1000, want: false },
    { name: 'a no-break space alone is a blank line', text: lines(9) + '\n\u00a0\n' + lines(9), limit: 1000, want: false },
    { name: 'a line led by a no-break space is text', text: lines(9) + '\n\u00a0x\n' + lines(9), limit: 1000, want: true },
    { name: 'a fence indented three spaces passes', text: '   ```\n' + lines(50) + '\n   ```\n', limit: 1000, want: false },
    { name: 'four spaces before backticks make text, not a fence', text: '    ```\n' + lines(20), limit: 1000, want: true },
    { name: 'a shorter marker does not close a fence', text: '````\n' + lines(9) + '\n```\n' + lines(9), limit: 1000, want: false },
  ];
  for (const { name, text, limit, want } of cases) it(name, () => expect(hasOversizedStretch(text, limit, 10 * limit)).toBe(want));
});

describe('plainPieces', () => {
  it('cuts at line ends, keeps every character and never splits a surrogate pair', () => {
    const text = ('ab\n'.repeat(10) + '😀'.repeat(20)).repeat(3);
    const pieces = plainPieces(text, 7);
    expect(pieces.join('')).toBe(text);
    for (const piece of pieces) expect(/[\uD800-\uDBFF]$/.test(piece)).toBe(false);
  });

  it('cuts one long line at spaces, and a text without either at twice the size', () => {
    expect(plainPieces('word '.repeat(100), 20).every((piece) => piece.endsWith(' '))).toBe(true);
    expect(plainPieces('x'.repeat(100), 20)).toEqual(['x'.repeat(40), 'x'.repeat(40), 'x'.repeat(20)]);
  });

  // Lines are cut into blocks of whole lines, and what is cut inside a line is short, wherever it stands.
  const shapes = [
    { name: 'lines', text: 'a line of text\n'.repeat(1000), inLine: 0 },
    { name: 'a long line', text: 'x'.repeat(10000), inLine: 2048 },
    { name: 'a long line after short ones', text: 'a line\n'.repeat(3) + 'x'.repeat(10000), inLine: 2048 },
    { name: 'short lines after a long line', text: 'x'.repeat(10000) + '\na line'.repeat(3), inLine: 2048 },
    { name: 'a long line between many lines', text: 'a line\n'.repeat(1000) + 'x'.repeat(10000) + '\na line'.repeat(1000), inLine: 2048 },
    { name: 'a long line of words between lines', text: 'a line\n'.repeat(1000) + 'word '.repeat(5000) + '\na line'.repeat(1000), inLine: 8192 },
  ];
  for (const { name, text, inLine } of shapes) {
    it(`cuts ${name} into pieces of whole lines, and of at most ${inLine} characters inside a line`, () => {
      const pieces = plainPieces(text, 1024);
      expect(pieces.join('')).toBe(text);
      let at = 0;
      for (const piece of pieces) {
        const wholeLines = (at === 0 || text[at - 1] === '\n') && (piece.endsWith('\n') || at + piece.length === text.length);
        expect(piece.length).toBeLessThanOrEqual(wholeLines ? 2048 : inLine);
        at += piece.length;
      }
    });
  }

  // Pieces the page shows already are kept: an edit must not move the ends of the pieces after it.
  const text = Array.from({ length: 5000 }, (_, index) => `plain line ${index} with a few words in it`).join('\n');
  const edits = [
    { name: 'ten characters typed near the start', edit: (t: string) => t.slice(0, 100) + 'abcdefghij' + t.slice(100) },
    { name: 'a line removed in the middle', edit: (t: string) => t.replace('plain line 2500 with a few words in it\n', '') },
    { name: 'a line break typed', edit: (t: string) => t.slice(0, 60000) + '\n' + t.slice(60000) },
  ];
  for (const { name, edit } of edits) {
    it(`${name} changes only the pieces around it`, () => {
      const before = new Set(plainPieces(text, 2048));
      const after = plainPieces(edit(text), 2048);
      expect(after.filter((piece) => !before.has(piece)).length).toBeLessThanOrEqual(2);
    });
  }
});

describe('collapsesAlike', () => {
  const cases: [string, string, boolean][] = [
    ['words apart by single spaces', 'lorem ipsum dolor sit amet', true],
    ['CJK prose with emoji and no space', '日本語の文章です。👩‍👩‍👧‍👦🇯🇵', true],
    ['no-break and ideographic spaces, which never collapse', 'a\u00a0\u00a0b\u3000\u3000c', true],
    ['a piece starting with a space', ' lorem', false],
    ['a piece ending with a space', 'lorem ', false],
    ['two spaces running', 'lorem  ipsum', false],
    ['a tab', 'lorem\tipsum', false],
    ['a line break', 'lorem\nipsum', false],
    ['a carriage return', 'lorem\ripsum', false],
    ['a form feed', 'lorem\fipsum', false],
  ];
  for (const [name, piece, want] of cases) it(name, () => expect(collapsesAlike(piece)).toBe(want));
});

describe('MarkdownRenderer on a document too large to render', () => {
  beforeEach(() => TestBed.configureTestingModule({ providers: [provideTestTranslations()] }));

  it('shows the top of another text while the rest is cut, and nothing early after an edit', async () => {
    const renderer = TestBed.inject(MarkdownRenderer);
    const source = Array.from({ length: 20000 }, (_, index) => `plain line ${index} with a few words in it`).join('\n');
    const offered: string[][] = [];
    const render = (text: string) => renderer.render(text, 'light', { onProgress: (partial) => offered.push(partial.blocks) });
    // A slow machine: every slice is spent at once.
    let clock = 0;
    const now = vi.spyOn(performance, 'now').mockImplementation(() => (clock += 5));
    try {
      const whole = await render(source);
      expect(offered.length).toBeGreaterThan(1);
      for (const blocks of offered) expect(whole.blocks.slice(0, blocks.length)).toEqual(blocks);
      offered.length = 0;
      await render(source + 'x');
      expect(offered).toEqual([]);
    } finally {
      now.mockRestore();
    }
  });

  const sources = [
    { name: 'one line of 2 MiB', source: '<b>&'.repeat(524288) },
    { name: 'a list of 100,000 items', source: Array.from({ length: 100000 }, (_, index) => `- item ${index}`).join('\n') },
    // A block too large for the guard after a small one, and long paragraphs after lines the parser does not
    // read as fence openings.
    { name: 'a loose list over 256 KiB under a heading', source: '# Notes\n\n' + Array.from({ length: 30000 }, (_, index) => `- item ${index}`).join('\n\n') },
    { name: 'a paragraph over 64 KiB after a backtick line with a backtick in its info', source: '# T\n\n```a`b\n' + 'word '.repeat(14000) },
    { name: 'a paragraph over 64 KiB after a list item\'s fence', source: '- i\n  ```\n' + 'word '.repeat(14000) },
    // The degrade shows the text exactly: blank lines where pieces meet, a long line with no space in it.
    {
      name: 'a text with blank lines where its pieces meet',
      source: 'x'.repeat(70000) + '\n' + Array.from({ length: 8000 }, (_, index) => `line ${index}`).join('\n\n\n'),
    },
    { name: 'a long line of CJK prose with emoji sequences', source: '日本語の文章です。👩‍👩‍👧‍👦🇯🇵'.repeat(12000) },
    { name: 'a long line of letters with combining marks', source: 'e\u0301a\u0308o'.repeat(30000) },
  ];
  for (const { name, source } of sources) {
    it(`${name} is shown as plain text under a note`, async () => {
      const result = await TestBed.inject(MarkdownRenderer).render(source, 'light');
      const root = document.createElement('div');
      root.innerHTML = result.blocks.join('');
      expect(root.querySelector('.ruvo-preview-note')?.textContent).toBe('Too large');
      const pieces = [...root.querySelectorAll('pre.ruvo-plain-text')].map((piece) => piece.textContent!);
      expect(pieces.join('')).toBe(source);
      expect(root.querySelector('li, b')).toBeNull();
      // Every cut falls between grapheme clusters, as the text around it is segmented.
      const segmenter = new Intl.Segmenter();
      let at = 0;
      for (const piece of pieces.slice(0, -1)) {
        at += piece.length;
        const from = Math.max(0, at - 64);
        const starts = [...segmenter.segment(source.slice(from, at + 64))].map(({ index }) => from + index);
        expect(starts).toContain(at);
      }
    });
  }
});

describe('A text shown plain, as the page lays it out', () => {
  beforeEach(() => TestBed.configureTestingModule({ providers: [provideTestTranslations()] }));

  const line = '日本語の文章です。👩‍👩‍👧‍👦🇯🇵'.repeat(6000);
  const rows = (from: number) => Array.from({ length: 3000 }, (_, index) => `| row ${from + index} | ${index * 3} | cell |`).join('\n');
  const texts = [
    { name: 'a long line of CJK prose with emoji sequences', text: line, wholeLines: false, collapses: true },
    { name: 'a long line of words', text: 'lorem ipsum dolor sit amet, '.repeat(3000), wholeLines: false, collapses: false },
    { name: 'long lines between short ones', text: `first\n${line}\n\nshort\n${'minified,'.repeat(9000)}\nlast`, wholeLines: true, collapses: true },
    // Pieces of whole lines are blocks, between the inline ones of a long line, with blank lines where they meet.
    { name: 'rows of a table around a long line', text: `${rows(0)}\n${line}\n\n${rows(3000)}\n\n\n${rows(6000)}`, wholeLines: true, collapses: true },
  ];
  let viewport: HTMLElement;
  let container: HTMLElement;
  beforeEach(() => {
    viewport = document.createElement('div');
    viewport.style.cssText = 'height: 200px; overflow-y: auto; width: 300px';
    container = document.createElement('div');
    container.className = 'ruvo-preview';
    viewport.append(container);
    document.body.append(viewport);
  });
  afterEach(() => viewport.remove());

  /** Where `shown` first differs from `text`, with a few characters around it; null where it does not. */
  const difference = (shown: string, text: string) => {
    let at = 0;
    while (at < shown.length && shown[at] === text[at]) at++;
    return at === shown.length && at === text.length ? null : { at, shown: shown.slice(at - 4, at + 4), text: text.slice(at - 4, at + 4) };
  };
  const settled = async () => {
    for (let frame = 0; frame < 40; frame++) await afterFrame();
  };
  /** Where each piece's text begins and ends, from the container's top left. */
  const ends = (root: HTMLElement) => {
    const origin = root.getBoundingClientRect();
    return [...root.querySelectorAll(`.${previewRunClass}`)].map((run) => {
      const rects = [...run.getClientRects()];
      const first = rects[0];
      const last = rects[rects.length - 1];
      return [run.textContent!.slice(0, 8), first.left - origin.left, first.top - origin.top, last.right - origin.left, last.bottom - origin.top];
    });
  };

  /** Where the text of each piece begins and ends, from the container's top left. */
  const textEnds = (root: HTMLElement) => {
    const origin = root.getBoundingClientRect();
    return [...root.querySelectorAll('pre.ruvo-plain-text')].map((piece) => {
      const range = document.createRange();
      range.selectNodeContents(piece);
      const rects = [...range.getClientRects()].filter((rect) => rect.width > 0);
      const first = rects[0];
      const last = rects[rects.length - 1];
      // A piece of line breaks alone shows no text; the next piece stands below what it shows.
      if (!first) return [piece.textContent!];
      return [piece.textContent!.slice(0, 8), first.left - origin.left, first.top - origin.top, last.right - origin.left, last.bottom - origin.top];
    });
  };

  for (const { name, text, wholeLines, collapses } of texts) {
    it(`${name}: the pieces show no break where the text has none, wherever the view is`, async () => {
      const result = await TestBed.inject(MarkdownRenderer).render(text, 'light');
      expect(result.blocks.length).toBeGreaterThan(3);
      const blocks = new PreviewBlocks(container);
      // Every piece inline, the text flows as one: the page shows it as it is.
      blocks.show(result.blocks.map((html) => html.replace(new RegExp(`class="ruvo-plain-text(?![^"]*${previewFlowClass})`), `class="ruvo-plain-text ${previewFlowClass}`)));
      const note = container.querySelector('.ruvo-preview-note')!;
      const shown = container.innerText;
      expect(difference(shown.slice(shown.indexOf(note.textContent!) + note.textContent!.length).replace(/^\n+/, ''), text)).toBeNull();
      const flowing = textEnds(container);
      // The pieces of whole lines are blocks: their text stands where it stood.
      blocks.show(result.blocks);
      expect(container.querySelectorAll(`pre.ruvo-plain-text:not(.${previewFlowClass})`).length > 0).toBe(wholeLines);
      expect(textEnds(container)).toEqual(flowing);
      // The pieces whose spaces collapse stand as they stand with their spaces kept.
      const collapsing = [...container.querySelectorAll(`.${plainCollapsingClass}`)];
      expect(collapsing.length > 0).toBe(collapses);
      for (const piece of collapsing) piece.classList.remove(plainCollapsingClass);
      expect(textEnds(container)).toEqual(flowing);
      for (const piece of collapsing) piece.classList.add(plainCollapsingClass);
      // What the selection takes of the pieces is their text.
      const range = document.createRange();
      range.setStartAfter(note.parentElement!);
      range.setEndAfter(container.lastChild!);
      getSelection()!.removeAllRanges();
      getSelection()!.addRange(range);
      expect(difference(getSelection()!.toString(), text)).toBeNull();
      getSelection()!.removeAllRanges();
      const whole = ends(container);
      blocks.stop();

      // With the pieces far from the view out of the page, those in it stand where they stood.
      container.replaceChildren();
      const windowed = new PreviewBlocks(container, viewport);
      windowed.show(result.blocks);
      viewport.scrollTop = container.scrollHeight / 2;
      await settled();
      expect(container.querySelectorAll(`.${previewSpacerClass}`).length).toBeGreaterThan(0);
      const byText = new Map(whole.map((entry) => [entry.join(), true]));
      for (const entry of ends(container)) expect([entry.join(), byText.has(entry.join())]).toEqual([entry.join(), true]);
      windowed.stop();
    });
  }
});
