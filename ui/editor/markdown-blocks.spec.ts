import { blockRuns, normalizeLineBreaks, topLevelBlocks } from './markdown-blocks';
import { RenderEnvironment, createMarkdownPhases } from './markdown-setup';

const phases = createMarkdownPhases(() => 'Copy');

function blocksOf(source: string) {
  const text = normalizeLineBreaks(source);
  const env: RenderEnvironment = { codes: [], highlighted: new Map() };
  return { text, blocks: topLevelBlocks(phases.parseBlocks(text, env)) };
}

function runsOf(source: string) {
  const { text, blocks } = blocksOf(source);
  return blockRuns(blocks, text);
}

describe('topLevelBlocks', () => {
  const cases: { name: string; source: string; lines: [number, number][]; fences: number[] }[] = [
    { name: 'a heading and a paragraph are two blocks', source: '# A\n\ntext\nmore', lines: [[0, 1], [2, 4]], fences: [0, 0] },
    {
      name: 'a nested list with a fence inside is one block holding the fence',
      source: '- a\n  - b\n\n    ```\n    x\n    ```\n\nafter',
      lines: [[0, 7], [7, 8]],
      fences: [1, 0],
    },
    { name: 'a quoted fence belongs to the quote', source: '> q\n> ```\n> x\n> ```', lines: [[0, 4]], fences: [1] },
    { name: 'reference definitions make no block', source: '[r]: /u\n\ntext [x][r]', lines: [[2, 3]], fences: [0] },
    { name: 'a table and a rule are blocks', source: '| a |\n|---|\n| 1 |\n\n---', lines: [[0, 3], [4, 5]], fences: [0, 0] },
    { name: 'an unclosed fence runs to the end', source: 'a\n\n```\nb\n\nc', lines: [[0, 1], [2, 6]], fences: [0, 1] },
    { name: 'Windows line breaks count as lines', source: 'a\r\n\r\nb\rc', lines: [[0, 1], [2, 4]], fences: [0, 0] },
    { name: 'an empty document has no block', source: '', lines: [], fences: [] },
  ];

  for (const c of cases) {
    it(c.name, () => {
      const { blocks } = blocksOf(c.source);
      expect(blocks.map((block) => block.lines)).toEqual(c.lines);
      expect(blocks.map((block) => block.fences.length)).toEqual(c.fences);
      for (const block of blocks) {
        expect(block.tokens[0].level).toBe(0);
        expect(block.tokens.at(-1)!.level).toBe(0);
      }
    });
  }
});

describe('blockRuns', () => {
  const paragraphs = Array.from({ length: 2000 }, (_, i) => `Paragraph ${i} says something about item ${i * 7}.`);
  const document = paragraphs.join('\n\n');
  const middle = 1000;
  const edits: { name: string; edited: string }[] = [
    { name: 'a character typed in one paragraph', edited: document.replace('Paragraph 1000 ', 'Paragraph 1000x ') },
    {
      name: 'a paragraph added',
      edited: [...paragraphs.slice(0, middle), 'A new paragraph.', ...paragraphs.slice(middle)].join('\n\n'),
    },
    { name: 'a paragraph removed', edited: [...paragraphs.slice(0, middle), ...paragraphs.slice(middle + 1)].join('\n\n') },
    { name: 'a paragraph made a heading', edited: document.replace('Paragraph 1000 ', '# Paragraph 1000 ') },
    { name: 'a line joining two paragraphs', edited: document.replace('Paragraph 1000 says something about item 7000.\n\n', 'Paragraph 1000 says something about item 7000.\n') },
  ];
  const before = runsOf(document);

  it('the runs hold every block once, in order, with their sources', () => {
    const { text, blocks } = blocksOf(document);
    expect(before.reduce((sum, run) => sum + run.blocks, 0)).toBe(blocks.length);
    expect(before.flatMap((run) => run.tokens)).toEqual(blocks.flatMap((block) => block.tokens));
    expect(before.map((run) => run.source).join('\n\n')).toBe(text);
    expect(before.length).toBeGreaterThan(10);
  });

  it('a run of long blocks is cut by its size', () => {
    const long = Array.from({ length: 100 }, (_, i) => `${i} ${'word '.repeat(400)}`).join('\n\n');
    for (const run of runsOf(long)) expect(run.source!.length).toBeLessThan(2 * 8192);
  });

  for (const edit of edits) {
    it(`${edit.name} changes only the runs around it`, () => {
      const known = new Set(before.map((run) => run.source));
      const after = runsOf(edit.edited);
      const changed = after.filter((run) => !known.has(run.source));
      expect(changed.length).toBeGreaterThan(0);
      expect(changed.reduce((sum, run) => sum + run.blocks, 0)).toBeLessThan(paragraphs.length / 10);
    });
  }
});
