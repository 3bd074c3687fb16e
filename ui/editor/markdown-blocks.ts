import type { Token } from 'markdown-it';

/** One top-level block of a document: its tokens, its source lines and its fenced blocks. */
export interface MarkdownBlock {
  tokens: Token[];
  /**
   * The source lines the block was parsed from. With the document's reference definitions they decide
   * its tokens, so they key its rendered HTML; null when the parser gave no line range.
   */
  source: string | null;
  /** The block's fenced blocks, nested ones included, in document order. */
  fences: Token[];
}

/** Line breaks as the parser counts lines: "\r\n" and a lone "\r" become "\n". */
export function normalizeLineBreaks(source: string): string {
  return source.replace(/\r\n?/g, '\n');
}

/** The offset at which each line of `text` starts, and one past its end as the last entry. */
function lineStarts(text: string): number[] {
  const starts = [0];
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) starts.push(at + 1);
  starts.push(text.length + 1);
  return starts;
}

/**
 * Splits block tokens (from a parse of `text`, whose line breaks are normalised) into top-level blocks:
 * a block opens at a token of level 0 and ends with the level-0 token that closes it.
 */
export function topLevelBlocks(tokens: readonly Token[], text: string): MarkdownBlock[] {
  const starts = lineStarts(text);
  const blocks: MarkdownBlock[] = [];
  let first = 0;
  let fences: Token[] = [];
  for (let index = 0; index < tokens.length; index++) {
    const token = tokens[index];
    if (token.type === 'fence') fences.push(token);
    if (token.level !== 0 || token.nesting === 1) continue;
    const map = tokens[first].map;
    blocks.push({
      tokens: tokens.slice(first, index + 1),
      source: map ? text.slice(starts[map[0]], starts[Math.min(map[1], starts.length - 1)] - 1) : null,
      fences,
    });
    first = index + 1;
    fences = [];
  }
  return blocks;
}
