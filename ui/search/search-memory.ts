import { escapeLiteral, translateDialect } from './search-dialect';
import { SearchLine, SearchOptions } from './search-types';
import { expandTemplate, groupsOf } from './search-template';

/**
 * The search and replace of unsaved documents, by the backend's rules: the same expression (see
 * search-dialect), the same matches, lines, context, templates and occurrence numbers.
 */

export const searchContextLines = 2;

/** The compiled expression of the options, or the construct the browser cannot express. */
export type MemoryExpression =
  | { readonly kind: 'regex'; readonly regex: RegExp }
  | { readonly kind: 'unsupported'; readonly construct: string };

export interface ReplaceOutcome {
  readonly text: string;
  readonly count: number;
}

/** One line of a text and where it starts in it. */
interface TextLine {
  readonly text: string;
  readonly start: number;
}

/**
 * The lines of a text: split at every "\n", one "\r" removed from the end of every piece (the last
 * one included), no empty line after a final "\n"; the empty text is one empty line.
 */
function linesOf(text: string): TextLine[] {
  const lines: TextLine[] = [];
  let start = 0;
  for (;;) {
    const newline = text.indexOf('\n', start);
    const end = newline === -1 ? text.length : newline;
    if (newline === -1 && start === text.length && lines.length > 0) break;
    const piece = text.slice(start, end);
    lines.push({ text: piece.endsWith('\r') ? piece.slice(0, -1) : piece, start });
    if (newline === -1) break;
    start = newline + 1;
  }
  return lines;
}

export function splitLines(text: string): string[] {
  return linesOf(text).map((line) => line.text);
}

/** The expression of the options as the backend builds it: escaped unless a regex, wrapped for whole words. */
export function buildSearchRegex(options: SearchOptions): MemoryExpression {
  const body = options.isRegex ? options.query : escapeLiteral(options.query);
  const source = options.wholeWord ? `\\b(?:${body})\\b` : body;
  const translation = translateDialect(source, options.caseSensitive);
  if (translation.kind === 'unsupported') return translation;
  return { kind: 'regex', regex: new RegExp(translation.source, translation.flags) };
}

/**
 * Every match of the haystack in order: leftmost-first and never overlapping; an empty match that
 * starts where the previous match ended is dropped, and after an empty match the search goes on one
 * character further. `onMatch` returns false to stop.
 */
function forEachMatch(regex: RegExp, haystack: string, onMatch: (match: RegExpExecArray) => boolean): void {
  let pos = 0;
  let lastEnd = -1;
  while (pos <= haystack.length) {
    regex.lastIndex = pos;
    const match = regex.exec(haystack);
    if (match === null) return;
    const start = match.index;
    const end = start + match[0].length;
    if (start === end) {
      if (lastEnd !== start) {
        if (!onMatch(match)) return;
        lastEnd = end;
      }
      if (start >= haystack.length) return;
      pos = start + (haystack.codePointAt(start)! > 0xffff ? 2 : 1);
    } else {
      if (!onMatch(match)) return;
      lastEnd = end;
      pos = end;
    }
  }
}

/** The non-empty matches of one line as [start, end) UTF-16 ranges. */
function lineRanges(regex: RegExp, line: string): [number, number][] {
  const ranges: [number, number][] = [];
  forEachMatch(regex, line, (match) => {
    if (match[0].length > 0) ranges.push([match.index, match.index + match[0].length]);
    return true;
  });
  return ranges;
}

/** The matching lines of a text and every line within two lines of one, ascending, each once. */
export function searchText(text: string, regex: RegExp): SearchLine[] {
  const lines = splitLines(text);
  const ranges = new Map<number, [number, number][]>();
  lines.forEach((line, index) => {
    const found = lineRanges(regex, line);
    if (found.length > 0) ranges.set(index, found);
  });
  const shown: number[] = [];
  for (const index of ranges.keys()) {
    const low = Math.max(0, index - searchContextLines);
    const high = Math.min(lines.length - 1, index + searchContextLines);
    for (let i = shown.length === 0 ? low : Math.max(low, shown[shown.length - 1] + 1); i <= high; i++) shown.push(i);
  }
  return shown.map((index) => ({ line: index + 1, text: lines[index], ranges: ranges.get(index) ?? [] }));
}

/** Runs of lines with consecutive numbers. */
export function groupBlocks(lines: readonly SearchLine[]): SearchLine[][] {
  const blocks: SearchLine[][] = [];
  for (const line of lines) {
    const block = blocks[blocks.length - 1];
    if (block !== undefined && block[block.length - 1].line + 1 === line.line) block.push(line);
    else blocks.push([line]);
  }
  return blocks;
}

/**
 * Replaces in a text. Without ordinals every match of the whole text (empty ones included) is
 * replaced; with them, the non-empty matches are numbered from 1 line by line as the search shows
 * them, and only those with a listed number are replaced. With `isRegex` the replacement is a
 * template.
 */
export function replaceInText(
  text: string,
  regex: RegExp,
  replacement: string,
  isRegex: boolean,
  ordinals: readonly number[] | null,
): ReplaceOutcome {
  let out = '';
  let copied = 0;
  let count = 0;
  const replace = (match: RegExpExecArray, base: number): void => {
    out += text.slice(copied, base + match.index);
    out += isRegex ? expandTemplate(replacement, groupsOf(match)) : replacement;
    copied = base + match.index + match[0].length;
    count++;
  };
  if (ordinals === null) {
    forEachMatch(regex, text, (match) => (replace(match, 0), true));
  } else {
    const chosen = new Set(ordinals.filter((n) => n > 0));
    const last = Math.max(0, ...chosen);
    let number = 0;
    for (const line of linesOf(text)) {
      if (number >= last) break;
      forEachMatch(regex, line.text, (match) => {
        if (match[0].length === 0) return true;
        number++;
        if (chosen.has(number)) replace(match, line.start);
        return number < last;
      });
    }
  }
  if (count === 0) return { text, count: 0 };
  return { text: out + text.slice(copied), count };
}
