import { PreviewBlocks } from './preview-blocks';
import { shownHtml } from './testing/shown-html';

describe('PreviewBlocks', () => {
  const cases: { name: string; before: string[]; after: string[]; kept: number }[] = [
    { name: 'a first show fills an empty container', before: [], after: ['<p>a</p>\n', '<p>b</p>\n'], kept: 0 },
    {
      name: 'a changed middle block is replaced and its neighbours kept',
      before: ['<h1>t</h1>\n', '<p>a</p>\n', '<p>b</p>\n'],
      after: ['<h1>t</h1>\n', '<p>a!</p>\n', '<p>b</p>\n'],
      kept: 2,
    },
    { name: 'a block put first keeps the others', before: ['<p>a</p>\n'], after: ['<p>new</p>\n', '<p>a</p>\n'], kept: 1 },
    { name: 'a block put last keeps the others', before: ['<p>a</p>\n'], after: ['<p>a</p>\n', '<p>new</p>\n'], kept: 1 },
    {
      name: 'a removed block leaves the others',
      before: ['<p>a</p>\n', '<p>b</p>\n', '<p>c</p>\n'],
      after: ['<p>a</p>\n', '<p>c</p>\n'],
      kept: 2,
    },
    {
      name: 'swapped blocks keep their elements',
      before: ['<p>a</p>\n', '<p>b</p>\n', '<p>c</p>\n', '<p>d</p>\n'],
      after: ['<p>a</p>\n', '<p>c</p>\n', '<p>b</p>\n', '<p>d</p>\n'],
      kept: 4,
    },
    {
      name: 'a repeated block is kept once and parsed once more',
      before: ['<p>a</p>\n', '<p>z</p>\n'],
      after: ['<p>a</p>\n', '<p>a</p>\n', '<p>z</p>\n'],
      kept: 2,
    },
    {
      name: 'a block that shows nothing does not upset the order',
      before: ['<p>a</p>\n', '', '<p>c</p>\n'],
      after: ['<p>a</p>\n', '<p>b</p>\n', '', '<p>c</p>\n'],
      kept: 2,
    },
    {
      name: 'a block of several elements is replaced whole',
      before: ['<p>a</p>\n', '<p>x</p><p>y</p>\n', '<p>c</p>\n'],
      after: ['<p>a</p>\n', '<p>x</p><p>y!</p>\n', '<p>c</p>\n'],
      kept: 2,
    },
    { name: 'an emptied document clears the container', before: ['<p>a</p>\n'], after: [], kept: 0 },
    {
      name: 'a new document replaces every block',
      before: ['<p>a</p>\n', '<p>b</p>\n'],
      after: ['<ul>\n<li>x</li>\n</ul>\n'],
      kept: 0,
    },
  ];

  for (const c of cases) {
    it(c.name, () => {
      const container = document.createElement('div');
      const blocks = new PreviewBlocks(container);
      blocks.show(c.before);
      const earlier = new Set(container.children);
      blocks.show(c.after);
      expect(shownHtml(container)).toBe(c.after.join(''));
      expect(container.children.length).toBe(c.after.filter((html) => html !== '').length);
      expect([...container.children].filter((element) => earlier.has(element)).length).toBe(c.kept);
    });
  }

  it('a kept block keeps what was done to its elements', () => {
    const container = document.createElement('div');
    const blocks = new PreviewBlocks(container);
    blocks.show(['<p><button>Copy</button></p>\n', '<p>a</p>\n']);
    container.querySelector('button')!.textContent = 'Copied';
    blocks.show(['<p><button>Copy</button></p>\n', '<p>a!</p>\n']);
    expect(container.querySelector('button')!.textContent).toBe('Copied');
    expect([...container.querySelectorAll('p')].at(-1)!.textContent).toBe('a!');
  });
});
