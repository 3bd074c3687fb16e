import { BlockIndex, BlockParse } from './block-index';
import { lineStarts, topLevelBlocks } from './markdown-blocks';
import { RenderEnvironment, createMarkdownPhases } from './markdown-setup';

const phases = createMarkdownPhases(() => 'Copy');

/** An index whose parser counts the characters it was given. */
function countingIndex() {
  const counter = { parsed: 0 };
  const index = new BlockIndex((text, env) => {
    counter.parsed += text.length;
    return phases.parseBlocksInSteps(text, env as RenderEnvironment);
  });
  return { index, counter };
}

/** What a parse of the whole text gives, in a form that leaves out where each token's lines count from. */
function shape(blocks: BlockParse['blocks']) {
  return blocks.map((block) => {
    const base = block.tokens[0].map?.[0] ?? 0;
    return {
      lines: block.lines,
      tokens: block.tokens.map((token) => [
        token.type,
        token.tag,
        token.markup,
        token.info,
        token.content,
        token.map && [token.map[0] - base, token.map[1] - base],
      ]),
    };
  });
}

function wholeParse(text: string) {
  const env: RenderEnvironment = { codes: [], highlighted: new Map() };
  const blocks = topLevelBlocks(phases.parseBlocks(text, env));
  return { blocks, references: env.references };
}

const sections = Array.from(
  { length: 400 },
  (_, i) => `## Section ${i}\n\nParagraph ${i} with **bold** text.\n\n- item ${i}\n- item ${i + 1}\n\n| a | b |\n|---|---|\n| ${i} | x |`,
).join('\n\n');
const middle = sections.indexOf('Paragraph 200 ');
const fenced = `${sections.slice(0, middle)}\`\`\`js\nconst a = 1;\n\nconst b = 2;\n\`\`\`\n\n${sections.slice(middle)}`;
const inFence = fenced.indexOf('const b');
const withReference = `${sections.slice(0, middle)}[r]: https://example.com/\n\n${sections.slice(middle)}`;
const reference = withReference.indexOf('[r]:');

describe('BlockIndex', () => {
  const cases: { name: string; before: string; after: string; local: boolean }[] = [
    { name: 'a character typed at the start', before: sections, after: `x${sections}`, local: true },
    { name: 'a character typed in the middle', before: sections, after: sections.replace('Paragraph 200 ', 'Paragraph 200x '), local: true },
    { name: 'a character typed at the end', before: sections, after: `${sections}x`, local: true },
    { name: 'a new paragraph in the middle', before: sections, after: sections.replace('Paragraph 200 ', 'New.\n\nParagraph 200 '), local: true },
    { name: 'a block removed from the middle', before: sections, after: sections.replace('- item 200\n- item 201\n\n', ''), local: true },
    { name: 'an edit inside a fenced block', before: fenced, after: `${fenced.slice(0, inFence)}x${fenced.slice(inFence)}`, local: true },
    { name: 'a fence opened in the middle runs to the end', before: sections, after: sections.replace('Paragraph 200 ', '```\nParagraph 200 '), local: false },
    { name: 'a fence closed again', before: sections.replace('Paragraph 200 ', '```\nParagraph 200 '), after: sections, local: false },
    {
      name: 'a reference definition changed',
      before: withReference,
      after: `${withReference.slice(0, reference)}[r]: https://example.org/${withReference.slice(reference + 24)}`,
      local: false,
    },
    { name: 'a reference definition added', before: sections, after: withReference, local: false },
    {
      name: 'a paragraph underlined into a heading',
      before: sections,
      after: sections.replace('Paragraph 200 with **bold** text.', 'Paragraph 200 with **bold** text.\n---'),
      local: true,
    },
  ];

  for (const c of cases) {
    it(`${c.name} gives the blocks of a whole parse`, () => {
      const { index, counter } = countingIndex();
      index.update(c.before);
      counter.parsed = 0;
      const parse = index.update(c.after);
      const whole = wholeParse(c.after);
      expect(shape(parse.blocks)).toEqual(shape(whole.blocks));
      expect(parse.starts).toEqual(lineStarts(c.after));
      expect(parse.references).toEqual(whole.references);
      if (c.local) expect(counter.parsed).toBeLessThan(c.after.length / 20);
    });
  }

  it('edits one after another keep giving the blocks of a whole parse', () => {
    const { index } = countingIndex();
    let text = fenced;
    for (let step = 0; step < 30; step++) {
      const at = (step * 7919) % text.length;
      text = step % 3 === 2 ? text.slice(0, at) + text.slice(at + 5) : `${text.slice(0, at)}${step % 2 ? '\n\n' : '*'}${text.slice(at)}`;
      const parse = index.update(text);
      expect(shape(parse.blocks)).toEqual(shape(wholeParse(text).blocks));
      expect(parse.starts).toEqual(lineStarts(text));
    }
  });
});

describe('parseBlocksInSteps', () => {
  const documents: { name: string; text: string }[] = [
    { name: 'sections of headings, lists and tables', text: sections.slice(0, 4000) },
    { name: 'reference definitions, used and unused', text: '[a]: /one "One"\n\ntext [x][a]\n\n> [b]: /two\n\n[a]: /three' },
    { name: 'an unclosed fence', text: 'intro\n\n```js\nconst a = 1;\n\n\nrest' },
    { name: 'loose and nested lists', text: '- a\n\n- b\n  - c\n\n    code\n\n1. d\n2. e\n\npara\n---\n' },
    { name: 'a NUL character and Windows line breaks', text: 'a\u0000b\r\n\r\n# c\r\n' },
    { name: 'blank lines only', text: '\n\n\n' },
    { name: 'an empty document', text: '' },
  ];
  for (const { name, text } of documents) {
    it(`gives what a parse at once gives: ${name}`, () => {
      const env: RenderEnvironment = { codes: [], highlighted: new Map() };
      const stepwiseEnv: RenderEnvironment = { codes: [], highlighted: new Map() };
      const steps = phases.parseBlocksInSteps(text, stepwiseEnv);
      let stops = 0;
      let step = steps.next();
      for (; !step.done; step = steps.next()) stops++;
      expect(step.value).toEqual(phases.parseBlocks(text, env));
      expect(stepwiseEnv.references).toEqual(env.references);
      if (name.startsWith('sections')) expect(stops).toBeGreaterThan(10);
    });
  }
});
