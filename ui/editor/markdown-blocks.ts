import type { Token } from 'markdown-it';

/** One top-level block of a document: its tokens, its source lines and its fenced blocks. */
export interface MarkdownBlock {
  tokens: Token[];
  /** The lines it was parsed from, as [first, past the last]; null when the parser gave none. */
  lines: [number, number] | null;
  /** Its fenced blocks, nested ones included, in document order. */
  fences: Token[];
  /** Set once its inline content has been parsed into its tokens, which are then no longer as parsed. */
  inlineParsed?: boolean;
  /** The hash of its source, kept once computed: a block's source never changes. */
  hash?: number;
}

/**
 * A run of consecutive top-level blocks, the unit a render caches and sanitises: one sanitising pass per
 * block would cost more than the work itself.
 */
export interface BlockRun {
  /** Its blocks' tokens, gathered when first asked for. */
  readonly tokens: Token[];
  /**
   * The source from the run's first line to its last. With the document's reference definitions it
   * decides the run's tokens, so it keys the run's rendered HTML; null for a block without lines.
   */
  source: string | null;
  /**
   * Whether a line break follows the source in the document: the source stops before it, but a fence left
   * open until its container ends takes that break into its content.
   */
  breakAfter?: boolean;
  fences: Token[];
  /** How many top-level blocks the run holds. */
  blocks: number;
  /** The blocks themselves. */
  members: MarkdownBlock[];
}

/** A run ends after a block whose source hashes to a multiple of this, so runs hold this many on average. */
const runSpread = 16;
/**
 * A run also ends once it holds this many blocks or this much source: a run is rendered in one go, so
 * this bounds what a render does before it can give the page back.
 */
const runMaxBlocks = 64;
const runMaxSource = 8192;

/** Line breaks as the parser counts lines: "\r\n" and a lone "\r" become "\n". */
export function normalizeLineBreaks(source: string): string {
  // Looking for a "\r" first: the replacement went over two megabytes without one for 7 ms at each render.
  return source.includes('\r') ? source.replace(/\r\n?/g, '\n') : source;
}

/**
 * Splits block tokens into top-level blocks: each opens at a level-0 token and ends with the one closing it.
 * The tokens' lines count from `firstLine`.
 */
export function topLevelBlocks(tokens: readonly Token[], firstLine = 0): MarkdownBlock[] {
  const blocks: MarkdownBlock[] = [];
  let first = 0;
  let fences: Token[] = [];
  const close = (end: number, closed: boolean) => {
    const map = closed ? tokens[first].map : null;
    blocks.push({ tokens: tokens.slice(first, end), lines: map ? [map[0] + firstLine, map[1] + firstLine] : null, fences });
    first = end;
    fences = [];
  };
  for (let index = 0; index < tokens.length; index++) {
    const token = tokens[index];
    if (token.type === 'fence') fences.push(token);
    if (token.level === 0 && token.nesting !== 1) close(index + 1, true);
  }
  // Tokens left open at the end are kept as one more block, never cached, rather than lost.
  if (first < tokens.length) close(tokens.length, false);
  return blocks;
}

/** The offset at which each line of `text` starts, and one past its end as the last entry. */
export function lineStarts(text: string): number[] {
  const starts = [0];
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) starts.push(at + 1);
  starts.push(text.length + 1);
  return starts;
}

/** FNV-1a over the UTF-16 code units. */
function hash(text: string, from: number, to: number): number {
  let value = 0x811c9dc5;
  for (let at = from; at < to; at++) value = Math.imul(value ^ text.charCodeAt(at), 0x01000193);
  return value >>> 0;
}

/**
 * Groups top-level blocks (parsed from `text`, whose line breaks are normalised) into runs. Where a run
 * ends depends on the blocks' own source, not on their position, so an edit changes the run holding it and
 * at most the runs up to the next such end; the runs after it stay the same and their HTML is reused.
 */
export function blockRuns(blocks: readonly MarkdownBlock[], text: string, starts = lineStarts(text)): BlockRun[] {
  const offset = (line: number) => starts[Math.min(line, starts.length - 1)];
  const runs: BlockRun[] = [];
  let open: { first: number; last: number; blocks: MarkdownBlock[] } | null = null;
  const close = () => {
    if (!open) return;
    const members = open.blocks;
    let tokens: Token[] | null = null;
    runs.push({
      get tokens() {
        return (tokens ??= members.flatMap((block) => block.tokens));
      },
      source: text.slice(open.first, open.last),
      breakAfter: open.last < text.length,
      fences: members.flatMap((block) => block.fences),
      blocks: members.length,
      members,
    });
    open = null;
  };
  for (const block of blocks) {
    if (!block.lines) {
      close();
      runs.push({ tokens: block.tokens, source: null, fences: block.fences, blocks: 1, members: [block] });
      continue;
    }
    const from = offset(block.lines[0]);
    const to = offset(block.lines[1]) - 1;
    open ??= { first: from, last: to, blocks: [] };
    open.last = to;
    open.blocks.push(block);
    block.hash ??= hash(text, from, to);
    if (
      block.hash % runSpread === 0 ||
      open.blocks.length >= runMaxBlocks ||
      open.last - open.first >= runMaxSource
    ) {
      close();
    }
  }
  close();
  return runs;
}
