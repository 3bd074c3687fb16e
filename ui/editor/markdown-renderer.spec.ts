import { TestBed } from '@angular/core/testing';

import { MarkdownRenderer, RenderResult } from './markdown-renderer';
import { provideTestTranslations } from './testing/preview-translations';

interface Rendered {
  root: HTMLElement;
  codes: string[];
}

async function render(source: string, theme: 'light' | 'dark' = 'light'): Promise<Rendered> {
  const result: RenderResult = await TestBed.inject(MarkdownRenderer).render(source, theme);
  const root = document.createElement('div');
  root.innerHTML = result.html;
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
  ];

  for (const c of cases) {
    it(c.name, async () => c.check(await render(c.source)));
  }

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
