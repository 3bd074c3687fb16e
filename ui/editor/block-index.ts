import type { Token } from 'markdown-it';

import { commonPrefix, commonSuffix } from '../shell/text-runs';
import { MarkdownBlock, lineStarts, topLevelBlocks } from './markdown-blocks';

/** The block parse of a document, kept from one render to the next. */
export interface BlockParse {
  readonly text: string;
  /** Where each line starts, and one past the end of the text as the last entry. */
  readonly starts: number[];
  readonly blocks: MarkdownBlock[];
  /** The document's reference definitions, as the block parser collected them. */
  readonly references: unknown;
}

/**
 * Splits text into block tokens, collecting its reference definitions in `env`, in steps: the generator
 * stops between top-level blocks and returns the tokens.
 */
export type ParseBlocks = (text: string, env: { references?: unknown }) => Generator<void, Token[]>;

/** Runs steps to their end at once. */
export function runSteps<T>(steps: Generator<void, T>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/** Blocks kept on either side of an edit and parsed again with it, so that what borders it is settled too. */
const marginBlocks = 2;

/** Below this size a document is always parsed whole: nothing is to be gained. */
const smallDocument = 16 * 1024;

/** A line that may define a link reference: any change near one parses the whole document. */
export const referenceLike = /\]:/;

/** The line holding `offset`. */
function lineOf(starts: readonly number[], offset: number): number {
  let low = 0;
  let high = starts.length - 2;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle] <= offset) low = middle;
    else high = middle - 1;
  }
  return low;
}

/**
 * Where the lines of `text` start, from where those of `previous` start: the two share their first `prefix`
 * and their last `suffix` characters, so only the lines between are looked for again.
 */
function editedLineStarts(previous: BlockParse, text: string, prefix: number, suffix: number): number[] {
  const old = previous.starts;
  const delta = text.length - previous.text.length;
  const head = lineOf(old, prefix) + 1;
  const tail = lineOf(old, previous.text.length - suffix) + 1;
  const starts = old.slice(0, head);
  const end = text.length - suffix;
  for (let at = text.indexOf('\n', prefix); at !== -1 && at < end; at = text.indexOf('\n', at + 1)) starts.push(at + 1);
  for (let line = tail; line < old.length; line++) starts.push(old[line] + delta);
  return starts;
}

/**
 * Whether two blocks parsed from the same lines came out the same (inline content aside). Their tokens'
 * lines count from the start of the text each was parsed from, so they are compared from each block's
 * first line.
 */
function sameBlock(a: MarkdownBlock, b: MarkdownBlock): boolean {
  if (a.tokens.length !== b.tokens.length || !a.lines || !b.lines) return false;
  const baseA = a.tokens[0].map?.[0];
  const baseB = b.tokens[0].map?.[0];
  if (baseA === undefined || baseB === undefined) return false;
  return a.tokens.every((token, index) => {
    const other = b.tokens[index];
    const sameMap =
      token.map === null
        ? other.map === null
        : other.map !== null && token.map[0] - baseA === other.map[0] - baseB && token.map[1] - baseA === other.map[1] - baseB;
    return (
      sameMap &&
      token.type === other.type &&
      token.tag === other.tag &&
      token.nesting === other.nesting &&
      token.markup === other.markup &&
      token.info === other.info &&
      token.content === other.content
    );
  });
}

function shifted(block: MarkdownBlock, lines: number): MarkdownBlock {
  return lines === 0 || !block.lines ? block : { ...block, lines: [block.lines[0] + lines, block.lines[1] + lines] };
}

/**
 * Parses a document into top-level blocks, and after an edit parses again only the blocks around it: a
 * top-level block boundary leaves nothing open, so the parse from there on depends on the text from there
 * on alone. The blocks before the edit are kept as they are; the parse of the edited stretch goes on until
 * it meets a block that comes out exactly as before, and the blocks from there on are kept with their lines
 * moved. Where that cannot be shown (no such block, a link reference definition near the edit) the whole
 * document is parsed, so the blocks are always those of a whole parse.
 *
 * Blocks taken over from an earlier parse may have had their inline content parsed (`inlineParsed`); a
 * caller that needs pristine tokens for them parses their source again.
 */
export class BlockIndex {
  private last: BlockParse | null = null;

  constructor(private readonly parse: ParseBlocks) {}

  update(text: string): BlockParse {
    return runSteps(this.updateInSteps(text));
  }

  /** Whether `text` shares less than half of itself with the text parsed last: another document. */
  isOther(text: string): boolean {
    const last = this.last;
    if (last === null) return true;
    const prefix = commonPrefix(last.text, text);
    return prefix + commonSuffix(last.text, text, prefix) < text.length / 2;
  }

  /**
   * `update` in steps that stop between top-level blocks, so that a caller can give the page back; steps
   * left unfinished leave the index as it was.
   */
  *updateInSteps(text: string): Generator<void, BlockParse> {
    const previous = this.last;
    const next =
      previous === null || previous.text.length < smallDocument || text.length < smallDocument
        ? yield* this.whole(text)
        : previous.text === text
          ? previous
          : ((yield* this.around(previous, text)) ?? (yield* this.whole(text)));
    this.last = next;
    return next;
  }

  private *whole(text: string): Generator<void, BlockParse> {
    const env: { references?: unknown } = {};
    const tokens = yield* this.parse(text, env);
    return { text, starts: lineStarts(text), blocks: topLevelBlocks(tokens), references: env.references };
  }

  private *around(previous: BlockParse, text: string): Generator<void, BlockParse | null> {
    const old = previous.blocks;
    const prefix = commonPrefix(previous.text, text);
    const suffix = commonSuffix(previous.text, text, prefix);
    if (old.length === 0) return null;
    const starts = editedLineStarts(previous, text, prefix, suffix);
    const lineDelta = starts.length - previous.starts.length;
    const firstChanged = lineOf(previous.starts, prefix);
    const lastChanged = lineOf(previous.starts, Math.max(prefix, previous.text.length - suffix));
    if (old.some((block) => !block.lines)) return null;
    const lines = (index: number) => old[index].lines!;

    // The first block to parse again starts `marginBlocks` blocks before the one the edit begins in.
    let first = 0;
    while (first + 1 < old.length && lines(first + 1)[0] <= firstChanged) first++;
    first = Math.max(0, first - marginBlocks);
    // The block expected to come out unchanged: `marginBlocks` blocks after the last one the edit touches.
    let settled = first;
    while (settled < old.length && lines(settled)[0] <= lastChanged) settled++;
    settled += marginBlocks;
    const fromLine = old.length === 0 ? 0 : lines(first)[0];
    // The stretch ends before the block after the settled one, or at the end of the document.
    const toLine = settled + 1 < old.length ? lines(settled + 1)[0] + lineDelta : starts.length - 1;
    if (fromLine > firstChanged || toLine <= fromLine) return null;

    const oldFrom = previous.starts[fromLine];
    const oldTo = previous.starts[Math.min(toLine - lineDelta, previous.starts.length - 1)];
    const from = starts[fromLine];
    const to = starts[Math.min(toLine, starts.length - 1)];
    if (referenceLike.test(previous.text.slice(oldFrom, oldTo)) || referenceLike.test(text.slice(from, to))) return null;

    const env: { references?: unknown } = {};
    const parsed = topLevelBlocks(yield* this.parse(text.slice(from, to), env), fromLine);
    if (settled + 1 >= old.length) {
      // The stretch runs to the end of the document: nothing after it to keep.
      return { text, starts, blocks: [...old.slice(0, first), ...parsed], references: previous.references };
    }
    const settledLine = lines(settled)[0] + lineDelta;
    const meeting = parsed.findIndex((block) => block.lines !== null && block.lines[0] === settledLine);
    if (meeting === -1 || !sameBlock(old[settled], parsed[meeting])) return null;
    return {
      text,
      starts,
      blocks: [
        ...old.slice(0, first),
        ...parsed.slice(0, meeting),
        ...old.slice(settled).map((block) => shifted(block, lineDelta)),
      ],
      references: previous.references,
    };
  }
}
