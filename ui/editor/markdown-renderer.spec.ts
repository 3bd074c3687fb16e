import { TestBed } from '@angular/core/testing';
import type { HighlighterCore } from '@shikijs/core';
import { TranslocoService, TranslocoTestingModule } from '@jsverse/transloco';
import type { WindowLike } from 'dompurify';

import { fenceLabel, fenceLanguage } from './fence-languages';
import { MarkdownRenderer, PreviewTheme, RenderResult, topLength } from './markdown-renderer';
import { RenderEnvironment, createMarkdownIt } from './markdown-setup';
import { createPurifier } from './sanitizer';
import { FenceHighlighter } from './highlight-client';
import { createHighlighter, darkHighlightTheme, lightHighlightTheme, loadLanguage } from './syntax-highlighter';
import { provideTestTranslations } from './testing/preview-translations';

interface Rendered {
  root: HTMLElement;
  codes: string[];
}

async function render(source: string, theme: 'light' | 'dark' = 'light'): Promise<Rendered> {
  const result: RenderResult = await TestBed.inject(MarkdownRenderer).render(source, theme);
  const root = document.createElement('div');
  root.innerHTML = result.blocks.join('');
  return { root, codes: result.codes };
}

const pngDataUri =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

describe('MarkdownRenderer', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideTestTranslations()] });
  });

  const cases: { name: string; source: string; check: (r: Rendered) => void }[] = [
    {
      name: 'an unticked task item renders a disabled, unchecked box before its text',
      source: '- [ ] buy milk',
      check: ({ root }) => {
        const item = root.querySelector('li')!;
        expect(item.classList.contains('ruvo-task-item')).toBe(true);
        const box = item.querySelector('input')!;
        expect(box.type).toBe('checkbox');
        expect(box.disabled).toBe(true);
        expect(box.checked).toBe(false);
        expect(item.textContent).toBe('buy milk');
      },
    },
    ...['x', 'X'].map((mark) => ({
      name: `the marker [${mark}] renders a ticked box`,
      source: `- [${mark}] done`,
      check: ({ root }: Rendered) => {
        expect(root.querySelector('li.ruvo-task-item input')!.hasAttribute('checked')).toBe(true);
        expect(root.querySelector('li')!.textContent).toBe('done');
      },
    })),
    {
      name: 'an ordered item becomes a task item too',
      source: '1. [x] step one',
      check: ({ root }) => expect(root.querySelector('ol > li.ruvo-task-item input[checked]')).not.toBeNull(),
    },
    {
      name: 'a loose list keeps its task items',
      source: '- [ ] one\n\n- [x] two',
      check: ({ root }) => expect(root.querySelectorAll('li.ruvo-task-item input').length).toBe(2),
    },
    ...[
      { name: 'the marker [y] stays text', source: '- [y] maybe', text: '[y] maybe' },
      { name: 'a marker outside any list stays text', source: '[x] not a list', text: '[x] not a list' },
      { name: 'a marker without a following space stays text', source: '- [x]done', text: '[x]done' },
      { name: 'an item holding only the marker stays text', source: '- [ ]', text: '[ ]' },
      { name: 'an escaped marker stays text', source: '- \\[x] escaped', text: '[x] escaped' },
      { name: 'a marker with inner spaces stays text', source: '- [ x ] wide', text: '[ x ] wide' },
      { name: 'a marker in the second paragraph stays text', source: '- first\n\n  [x] second', text: 'first[x] second' },
    ].map((c) => ({
      name: c.name,
      source: c.source,
      check: ({ root }: Rendered) => {
        expect(root.querySelector('input')).toBeNull();
        expect(root.querySelector('.ruvo-task-item')).toBeNull();
        expect(root.textContent!.replace(/\s+/g, '')).toBe(c.text.replace(/\s+/g, ''));
      },
    })),
    {
      name: 'a fence labelled TS is labelled ts and highlighted as typescript',
      source: '```TS\nconst a: number = 1;\n```',
      check: ({ root }) => {
        expect(root.querySelector('.ruvo-code-head span')!.textContent).toBe('ts');
        const pre = root.querySelector('.ruvo-code-block pre.shiki')!;
        expect(pre).not.toBeNull();
        expect(pre.classList.contains('github-light')).toBe(true);
        expect(pre.querySelectorAll('span[style]').length).toBeGreaterThan(1);
      },
    },
    ...[
      { label: 'py', code: 'def f():\n    return 1' },
      { label: 'bash', code: 'echo "$HOME"' },
      { label: 'rs', code: 'fn main() {}' },
      { label: 'jsx', code: 'const a = <div />;' },
      { label: 'json', code: '{"a": 1}' },
      { label: 'html', code: '<p class="x">hi</p>' },
      { label: 'md', code: '# Title' },
    ].map((c) => ({
      name: `the alias ${c.label} is highlighted`,
      source: '```' + c.label + '\n' + c.code + '\n```',
      check: ({ root }: Rendered) => {
        expect(root.querySelector('.ruvo-code-head span')!.textContent).toBe(c.label);
        expect(root.querySelector('pre.shiki')).not.toBeNull();
      },
    })),
    {
      name: 'a fence labelled yaml is labelled yaml and stays plain',
      source: '```yaml\na: 1\n```',
      check: ({ root }) => {
        expect(root.querySelector('.ruvo-code-head span')!.textContent).toBe('yaml');
        expect(root.querySelector('pre.shiki')).toBeNull();
        expect(root.querySelector('.ruvo-code-block pre > code')!.textContent).toBe('a: 1\n');
      },
    },
    {
      name: 'a fence without an info string is labelled text',
      source: '```\nplain\n```',
      check: ({ root }) => expect(root.querySelector('.ruvo-code-head span')!.textContent).toBe('text'),
    },
    {
      name: 'only the first word of the info string names the fence',
      source: '```Python title="a.py"\nx = 1\n```',
      check: ({ root }) => {
        expect(root.querySelector('.ruvo-code-head span')!.textContent).toBe('python');
        expect(root.querySelector('pre.shiki')).not.toBeNull();
      },
    },
    {
      name: 'each fence has a copy button numbered in document order holding the raw text',
      source: '```ts\nlet a = "<b>";\n```\n\ntext\n\n```\nsecond\n```',
      check: ({ root, codes }) => {
        const buttons = [...root.querySelectorAll<HTMLButtonElement>('button.ruvo-copy-button')];
        expect(buttons.map((b) => b.getAttribute('data-ruvo-copy'))).toEqual(['0', '1']);
        expect(buttons.map((b) => b.textContent)).toEqual(['Copy', 'Copy']);
        expect(buttons[0].type).toBe('button');
        expect(codes).toEqual(['let a = "<b>";\n', 'second\n']);
      },
    },
    {
      name: 'an indented code block has no header and no copy button',
      source: 'para\n\n    indented code\n',
      check: ({ root, codes }) => {
        expect(root.querySelector('pre > code')!.textContent).toBe('indented code\n');
        expect(root.querySelector('.ruvo-code-block, button')).toBeNull();
        expect(codes).toEqual([]);
      },
    },
    {
      name: 'a web image is replaced by its alternative text',
      source: '![a diagram](https://example.com/a.png)',
      check: ({ root }) => {
        expect(root.querySelector('img')).toBeNull();
        expect(root.querySelector('span.ruvo-blocked-image')!.textContent).toBe('Image not loaded: a diagram');
      },
    },
    {
      name: 'an image without alternative text is replaced by its address',
      source: '![](https://example.com/a.png)',
      check: ({ root }) =>
        expect(root.querySelector('.ruvo-blocked-image')!.textContent).toBe(
          'Image not loaded: https://example.com/a.png',
        ),
    },
    {
      name: 'a relative image is blocked too',
      source: '![pic](images/pic.png)',
      check: ({ root }) => {
        expect(root.querySelector('img')).toBeNull();
        expect(root.querySelector('.ruvo-blocked-image')!.textContent).toBe('Image not loaded: pic');
      },
    },
    {
      name: 'an inline png data URI is shown',
      source: `![dot](${pngDataUri})`,
      check: ({ root }) => {
        expect(root.querySelector('img')!.getAttribute('src')).toBe(pngDataUri);
        expect(root.querySelector('.ruvo-blocked-image')).toBeNull();
      },
    },
    {
      name: 'an svg data URI is refused by the link check and stays source text',
      source: '![vector](data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=)',
      check: ({ root }) => {
        expect(root.querySelector('img')).toBeNull();
        expect(root.textContent!.trim()).toBe('![vector](data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=)');
      },
    },
    {
      name: 'a bare web address becomes a link',
      source: 'see https://example.com/page for more',
      check: ({ root }) => expect(root.querySelector('a')!.getAttribute('href')).toBe('https://example.com/page'),
    },
    {
      name: 'raw HTML is shown as literal text',
      source: '<b>bold</b>',
      check: ({ root }) => {
        expect(root.querySelector('b')).toBeNull();
        expect(root.textContent!.trim()).toBe('<b>bold</b>');
      },
    },
    {
      name: 'tables and strikethrough are on',
      source: '| a | b |\n|---|---|\n| 1 | ~~2~~ |',
      check: ({ root }) => {
        expect(root.querySelectorAll('th').length).toBe(2);
        expect(root.querySelector('td s')!.textContent).toBe('2');
      },
    },
    {
      name: 'a list nested past the nesting limit shows the rest as text at the limit, and what follows it',
      source:
        Array.from({ length: 200 }, (_, depth) => `${'  '.repeat(depth)}- item ${depth + 1}`).join('\n') +
        '\n\nAfter the list',
      check: ({ root }) => {
        // Two levels of nesting a list: the list and its item; the limit of 100 holds 50 lists.
        let depth = 0;
        for (let list = root.querySelector('ul'); list; list = list.querySelector(':scope > li > ul')) depth++;
        expect(depth).toBe(50);
        const deepest = root.querySelectorAll('li')[49];
        expect(deepest.textContent).toContain('item 50');
        expect(deepest.textContent).toContain('- item 51');
        expect(deepest.textContent).toContain('- item 200');
        expect(root.lastElementChild!.textContent).toBe('After the list');
      },
    },
    {
      name: 'quotes nested past the nesting limit keep the rest of the quote as text',
      source: '>'.repeat(150) + ' deep\n\nAfter the quote',
      check: ({ root }) => {
        expect(root.textContent).toContain('deep');
        expect(root.lastElementChild!.textContent).toBe('After the quote');
      },
    },
  ];

  for (const c of cases) {
    it(c.name, async () => c.check(await render(c.source)));
  }

  it('a render waiting for the highlighter gives way at once to a later one', async () => {
    // The worker's first grammar can take a second to load; the document opened meanwhile does not wait.
    const renderer = TestBed.inject(MarkdownRenderer);
    const stalled = vi.spyOn(FenceHighlighter.prototype, 'highlight').mockReturnValue(new Promise(() => undefined));
    const first = renderer.render('```ts\nconst a = 1;\n```', 'light');
    await vi.waitFor(() => expect(stalled).toHaveBeenCalled());
    const later = renderer.render('# Later', 'light');
    const outcome = await Promise.race([later, new Promise((resolve) => setTimeout(() => resolve('still waiting'), 2000))]);
    stalled.mockRestore();
    expect(outcome).toEqual(expect.objectContaining({ blocks: ['<h1>Later</h1>\n'] }));
    expect(await first).toEqual(expect.objectContaining({ superseded: true }));
  });

  it('a dark render uses the dark highlight theme', async () => {
    const { root } = await render('```js\nlet a = 1;\n```', 'dark');
    expect(root.querySelector('pre.shiki')!.classList.contains('github-dark')).toBe(true);
  });

  describe('script injection', () => {
    const attacks: { name: string; source: string }[] = [
      { name: 'a raw script element', source: '<script>window.ruvoPwned = "script"</script>' },
      { name: 'a raw image with an error handler', source: '<img src="x" onerror="window.ruvoPwned = \'img\'">' },
      { name: 'a raw svg with a load handler', source: '<svg onload="window.ruvoPwned = \'svg\'"></svg>' },
      { name: 'a javascript: link', source: '[click](javascript:window.ruvoPwned="link")' },
      { name: 'a javascript: autolink', source: '<javascript:window.ruvoPwned="auto">' },
      { name: 'a mixed-case javascript: link', source: '[x]( JaVaScRiPt:window.ruvoPwned="case")' },
      { name: 'a javascript: image', source: '![x](javascript:window.ruvoPwned="image")' },
      {
        name: 'markup in an image alternative text',
        source: '![<img src=x onerror="window.ruvoPwned=\'alt\'">](https://example.com/a.png)',
      },
      { name: 'an attribute break-out in the alt text', source: '!["><img src=x onerror=window.ruvoPwned=1>](x.png)' },
      {
        name: 'markup in a fence info string',
        source: '```"><img src=x onerror="window.ruvoPwned=\'fence\'">\ncode\n```',
      },
      { name: 'markup in a highlighted fence', source: '```html\n<img src=x onerror="window.ruvoPwned=1">\n```' },
      {
        name: 'an svg data URI with a script',
        source: '![s](data:image/svg+xml;base64,PHN2ZyBvbmxvYWQ9IndpbmRvdy5ydXZvUHdubmVkPTEiPjwvc3ZnPg==)',
      },
      { name: 'a data: text/html link', source: '[x](data:text/html,<script>window.ruvoPwned=1</script>)' },
      { name: 'a vbscript: link', source: '[x](vbscript:msgbox)' },
      { name: 'markup in inline code', source: '`<img src=x onerror="window.ruvoPwned=1">`' },
      { name: 'an iframe', source: '<iframe src="javascript:window.ruvoPwned=1"></iframe>' },
    ];

    for (const attack of attacks) {
      it(`${attack.name} runs no script`, async () => {
        const win = window as unknown as { ruvoPwned?: unknown };
        delete win.ruvoPwned;
        const { root } = await render(attack.source);
        document.body.appendChild(root);
        try {
          await new Promise((resolve) => setTimeout(resolve, 50));
          expect(win.ruvoPwned).toBeUndefined();
          expect(root.querySelector('script, iframe, svg, object, embed')).toBeNull();
          for (const element of root.querySelectorAll('*')) {
            for (const attribute of element.attributes) {
              expect(attribute.name.startsWith('on')).toBe(false);
              expect(attribute.value.replace(/\s/g, '').toLowerCase().startsWith('javascript:')).toBe(false);
            }
          }
          for (const image of root.querySelectorAll('img')) {
            expect(image.getAttribute('src')!.startsWith('data:image/png')).toBe(true);
          }
        } finally {
          root.remove();
        }
      });
    }
  });
});

let wholeHighlighter: Promise<HighlighterCore> | null = null;
const wholeLanguages = new Set<string>();

/**
 * The document rendered in one piece, as a reference: one parse, every fence highlighted, one render and
 * one sanitising pass over the whole HTML.
 */
async function renderWhole(source: string, theme: PreviewTheme): Promise<{ html: string; codes: string[] }> {
  const transloco = TestBed.inject(TranslocoService);
  const md = createMarkdownIt(() => transloco.translate('preview.copy'));
  const purifier = createPurifier(window as unknown as WindowLike, (alt) =>
    transloco.translate('preview.imageBlocked', { alt }),
  );
  const env: RenderEnvironment = { codes: [], highlighted: new Map() };
  const tokens = md.parse(source, env);
  wholeHighlighter ??= createHighlighter();
  const highlighter = await wholeHighlighter;
  for (const token of tokens) {
    const language = token.type === 'fence' ? fenceLanguage(fenceLabel(token.info)) : undefined;
    if (!language) continue;
    await loadLanguage(highlighter, language, wholeLanguages);
    const code = token.content.endsWith('\n') ? token.content.slice(0, -1) : token.content;
    const themeName = theme === 'dark' ? darkHighlightTheme : lightHighlightTheme;
    // No time limit: the highlighter's own one leaves the rest of a line plain when its first use of a
    // grammar, which compiles the grammar's patterns, takes longer, as it can on a busy machine.
    env.highlighted.set(token, highlighter.codeToHtml(code, { lang: language, theme: themeName, tokenizeTimeLimit: 0 }));
  }
  return { html: purifier.sanitize(md.renderer.render(tokens, md.options, env)), codes: env.codes };
}

describe('MarkdownRenderer across edits', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideTestTranslations()] });
  });

  const fences = '```ts\nconst a = 1;\n```\n\nbetween\n\n```py\nb = 2\n```';
  // Each case's text sits between many other blocks, so that most of the document is unchanged by an edit.
  const filler = (from: number) =>
    Array.from({ length: 300 }, (_, i) => `Filler paragraph ${from + i} about nothing in particular.`).join('\n\n');
  const embed = (text: string) => `${filler(0)}\n\n${text}\n\n${filler(300)}`;
  const cases: {
    name: string;
    before: string;
    after: string;
    /** What the second render renders anew: nothing, a few runs of blocks around the edit, or everything. */
    rendered: 'none' | 'some' | 'all';
    afterTheme?: PreviewTheme;
    contains?: string;
  }[] = [
    { name: 'an unchanged document renders nothing anew', before: embed('# A\n\npara'), after: embed('# A\n\npara'), rendered: 'none' },
    {
      name: 'a one-character edit renders only the blocks around it',
      before: embed('# A\n\nfirst para\n\nsecond para\n\n- item'),
      after: embed('# A\n\nfirst para\n\nsecond pXara\n\n- item'),
      rendered: 'some',
      contains: 'second pXara',
    },
    { name: 'a new block between two others', before: embed('one\n\nthree'), after: embed('one\n\ntwo\n\nthree'), rendered: 'some' },
    { name: 'a removed block', before: embed('one\n\ntwo\n\nthree'), after: embed('one\n\nthree'), rendered: 'some' },
    { name: 'a repeated paragraph', before: embed('same'), after: embed('same\n\nsame'), rendered: 'some' },
    {
      name: 'a new fence at the start renumbers the copy buttons after it',
      before: embed(fences),
      after: '```\nnew\n```\n\n' + embed(fences),
      rendered: 'some',
      contains: 'data-ruvo-copy="2"',
    },
    {
      name: 'an edit inside a fenced block highlights it again',
      before: embed(fences),
      after: embed(fences.replace('b = 2', 'b = 3')),
      rendered: 'some',
      contains: '3</span>',
    },
    {
      name: 'underlining a paragraph turns it into a heading',
      before: embed('intro\n\nTitle\n\nrest'),
      after: embed('intro\n\nTitle\n---\n\nrest'),
      rendered: 'some',
      contains: '<h2>Title</h2>',
    },
    { name: 'an edit at the very start', before: `# Top\n\n${embed('x')}`, after: `# Topmost\n\n${embed('x')}`, rendered: 'some' },
    { name: 'an edit at the very end', before: `${embed('x')}\n\nlast`, after: `${embed('x')}\n\nlast words`, rendered: 'some' },
    {
      name: 'an edit inside a long fenced block',
      before: embed('```\n' + filler(900) + '\n```'),
      after: embed('```\n' + filler(900).replace('paragraph 950', 'paragraph 950!') + '\n```'),
      rendered: 'some',
    },
    {
      name: 'a delimiter row under a paragraph line makes a table',
      before: embed('| a | b |\n\nafter'),
      after: embed('| a | b |\n|---|---|\nafter'),
      rendered: 'some',
      contains: '<th>a</th>',
    },
    {
      name: 'a lazy line continues a quote',
      before: embed('> quoted\n\nlazy'),
      after: embed('> quoted\nlazy'),
      rendered: 'some',
      contains: 'quoted\nlazy',
    },
    {
      name: 'a fence opened before many blocks and closed after them',
      before: embed('intro\n\n' + filler(900) + '\n\nend'),
      after: embed('intro\n\n```\n' + filler(900) + '\n```\n\nend'),
      rendered: 'some',
    },
    {
      name: 'an unclosed fence takes in the rest of the document',
      before: embed('intro\n\n```\nx\n```\n\n**tail**'),
      after: embed('intro\n\n```\nx\n\n**tail**'),
      rendered: 'some',
      contains: '**tail**',
    },
    {
      name: 'a blank line between items makes the list loose',
      before: embed('- a\n- b\n\npara'),
      after: embed('- a\n\n- b\n\npara'),
      rendered: 'some',
      contains: '<li>\n<p>a</p>',
    },
    { name: 'a list interrupting a paragraph', before: embed('para\n\n- a\n- b'), after: embed('para\n- a\n- b'), rendered: 'some' },
    {
      name: 'a new task marker makes the item a task item',
      before: embed('intro\n\n- a\n- b'),
      after: embed('intro\n\n- a\n- [x] b'),
      rendered: 'some',
      contains: 'ruvo-task-item',
    },
    {
      name: 'a reference definition added later resolves an earlier link in every block',
      before: embed('[site][r]\n\ntext'),
      after: embed('[site][r]\n\ntext\n\n[r]: https://example.com/'),
      rendered: 'all',
      contains: '<a href="https://example.com/">site</a>',
    },
    {
      name: 'a changed reference definition renders every block anew',
      before: embed('[site][r]\n\ntext\n\n[r]: https://example.com/'),
      after: embed('[site][r]\n\ntext\n\n[r]: https://example.org/'),
      rendered: 'all',
      contains: 'https://example.org/',
    },
    {
      name: 'an edit away from the reference definitions keeps the links resolved',
      before: embed('[site][r]\n\ntext\n\n> [r]: https://example.com/'),
      after: embed('[site][r]\n\ntext!\n\n> [r]: https://example.com/'),
      rendered: 'some',
      contains: '<a href="https://example.com/">site</a>',
    },
    {
      name: 'a theme switch renders every block anew in the other theme',
      before: embed(fences),
      after: embed(fences),
      afterTheme: 'dark',
      rendered: 'all',
      contains: 'github-dark',
    },
    ...[
      { name: 'a list item\'s fence ended by a dedented line after two blank lines', text: embed('- item\n  ```\n  code\n\n\nAfter') },
      { name: 'an unclosed fence at the end with trailing blank lines', text: embed('x') + '\n\n```\ncode\n\n\n' },
    ].flatMap(({ name, text }) => [
      { name: `${name}, after a fence added above`, before: text, after: '```\nnew\n```\n\n' + text, rendered: 'some' as const },
      { name: `${name}, after a theme switch`, before: text, after: text, afterTheme: 'dark' as const, rendered: 'all' as const },
    ]),
    {
      name: 'an edit in a document with Windows line breaks',
      before: embed('one\r\n\r\ntwo\r\n\r\n![pic](x.png)'),
      after: embed('one\r\n\r\ntwo!\r\n\r\n![pic](x.png)'),
      rendered: 'some',
      contains: 'two!',
    },
    {
      name: 'an edit next to a blocked image keeps the placeholder',
      before: embed('one\n\n![pic](x.png)\n\n| a |\n|---|\n| 1 |'),
      after: embed('one!\n\n![pic](x.png)\n\n| a |\n|---|\n| 1 |'),
      rendered: 'some',
      contains: 'Image not loaded: pic',
    },
  ];

  for (const c of cases) {
    it(c.name, async () => {
      const renderer = TestBed.inject(MarkdownRenderer);
      const after = c.after;
      await renderer.render(c.before, 'light');
      const theme = c.afterTheme ?? 'light';
      const warm = await renderer.render(after, theme);
      const fresh = await TestBed.runInInjectionContext(() => new MarkdownRenderer()).render(after, theme);
      const whole = await renderWhole(after, theme);
      expect(warm.blocks.join('')).toBe(whole.html);
      expect(fresh.blocks.join('')).toBe(whole.html);
      expect(warm.codes).toEqual(whole.codes);
      if (c.contains) expect(whole.html).toContain(c.contains);
      const all = fresh.renderedBlocks;
      if (c.rendered === 'none') expect(warm.renderedBlocks).toBe(0);
      if (c.rendered === 'all') expect(warm.renderedBlocks).toBe(all);
      if (c.rendered === 'some') {
        expect(warm.renderedBlocks).toBeGreaterThan(0);
        expect(warm.renderedBlocks).toBeLessThan(all / 4);
      }
    });
  }

  describe('another large document', () => {
    // The top is what the first `topLength` characters parse into; each case puts something across that point.
    const paragraphs = (from: number, length: number) => {
      const lines: string[] = [];
      for (let i = from, size = 0; size < length; i++) {
        lines.push(`Paragraph ${i} with *some* text in it.`);
        size += lines.at(-1)!.length + 2;
      }
      return lines.join('\n\n');
    };
    const across = (middle: string) => `\`\`\`js\nlet a = 1;\n\`\`\`\n\n${paragraphs(0, topLength - 600)}\n\n${middle}\n\n${paragraphs(100_000, 300_000)}`;
    const long = (line: (i: number) => string) => Array.from({ length: 60 }, (_, i) => line(i)).join('\n');
    const cases: { name: string; source: string; topFirst: boolean }[] = [
      { name: 'paragraphs only', source: across('last before'), topFirst: true },
      { name: 'a fenced block across the top', source: across('```ts\n' + long((i) => `const v${i} = ${i};`) + '\n```'), topFirst: true },
      { name: 'a list across the top', source: across(long((i) => `- item ${i} of a list`)), topFirst: true },
      { name: 'a table across the top', source: across('| a | b |\n|---|---|\n' + long((i) => `| ${i} | cell |`)), topFirst: true },
      { name: 'a link reference defined at the end', source: across('[top][ref]') + '\n\n[ref]: https://example.com/', topFirst: false },
    ];

    for (const c of cases) {
      it(`shows the top first as the whole render shows it: ${c.name}`, async () => {
        const renderer = TestBed.inject(MarkdownRenderer);
        const shown: RenderResult[] = [];
        const result = await renderer.render(c.source, 'light', { onProgress: (partial) => shown.push(partial) });
        expect(result.blocks.join('')).toBe((await renderWhole(c.source, 'light')).html);
        const first = shown[0];
        expect(first.blocks.length < result.blocks.length).toBe(c.topFirst);
        if (!c.topFirst) return;
        // A fence shows plain until the whole render highlights it.
        const unhighlighted = (html: string) => html.replace(/<pre class="shiki[\s\S]*?<\/pre>/g, '<pre>code</pre>').replace(/<pre><code[\s\S]*?<\/pre>/g, '<pre>code</pre>');
        expect(first.blocks.map(unhighlighted)).toEqual(result.blocks.slice(0, first.blocks.length).map(unhighlighted));
        expect(first.blocks.join('')).toContain('Paragraph 0 with');
      });
    }
  });

  it('renders the runs wanted, and the rest once they are wanted, as the whole render shows them', async () => {
    // Fences and a link reference defined at the end, between many runs.
    const source = embed(`${fences}\n\n[a link][ref]`) + '\n\n[ref]: https://example.com/';
    const whole = await renderWhole(source, 'light');
    const renderer = TestBed.inject(MarkdownRenderer);
    const top = await renderer.render(source, 'light', { wanted: (run) => run < 3 });
    const runs = top.blocks.length;
    expect([...top.unrendered!]).toEqual(Array.from({ length: runs - 3 }, (_, index) => index + 3));
    expect(top.sizes!.length).toBe(runs);
    // What is left out is rendered at once for a copy: the text is the whole render's, the fences plain.
    const left = top.renderLeft!([...top.unrendered!]);
    const joined = document.createElement('div');
    joined.innerHTML = top.blocks.map((html, run) => left.get(run) ?? html).join('');
    const wholeRoot = document.createElement('div');
    wholeRoot.innerHTML = whole.html;
    expect(joined.textContent).toBe(wholeRoot.textContent);
    const rest = await renderer.render(source, 'light', { wanted: (run) => run >= 3 });
    expect(rest.unrendered).toBeUndefined();
    // Each block is rendered once: the runs wanted first are kept.
    const all = (await TestBed.runInInjectionContext(() => new MarkdownRenderer()).render(source, 'light')).renderedBlocks;
    expect(top.renderedBlocks + rest.renderedBlocks).toBe(all);
    expect(rest.blocks.join('')).toBe(whole.html);
    expect(rest.codes).toEqual(whole.codes);
  });

  it('a change of interface language renders every block anew with its texts', async () => {
    TestBed.resetTestingModule();
    TestBed.configureTestingModule({
      imports: [
        TranslocoTestingModule.forRoot({
          langs: {
            en: { preview: { copy: 'Copy', imageBlocked: 'Image not loaded: {{alt}}' } },
            de: { preview: { copy: 'Kopieren', imageBlocked: 'Bild nicht geladen: {{alt}}' } },
          },
          translocoConfig: { availableLangs: ['en', 'de'], defaultLang: 'en' },
          preloadLangs: true,
        }),
      ],
    });
    const renderer = TestBed.inject(MarkdownRenderer);
    const source = '```\ncode\n```\n\n![pic](x.png)';
    await renderer.render(source, 'light');
    TestBed.inject(TranslocoService).setActiveLang('de');
    const result = await renderer.render(source, 'light');
    expect(result.renderedBlocks).toBe(2);
    expect(result.blocks.join('')).toBe((await renderWhole(source, 'light')).html);
    expect(result.blocks.join('')).toContain('Kopieren');
    expect(result.blocks.join('')).toContain('Bild nicht geladen: pic');
  });
});
