/**
 * The largest stretch of consecutive non-blank lines, outside fenced blocks, that the preview renders as
 * Markdown. Such a stretch is one paragraph, list, table or quote, which the parser and the page's layout
 * handle as a whole, at a cost that grows faster than its length: one line of two megabytes or a list of
 * 100,000 items would hold the window for seconds to minutes. Ordinary documents stay far below it.
 */
export const maxRenderedStretch = 64 * 1024;

/** The largest top-level block, in characters of source, that is rendered as Markdown. */
export const maxRenderedBlock = 256 * 1024;

/**
 * Plain text is shown in pieces of about this many characters, so that a few at a time can be laid out:
 * the page lays out a piece changed or put in again whole, at about 150 characters a millisecond (16 KiB of
 * deeply nested quotes took it 110 ms, beside the code editor's own work in the same frame).
 */
export const plainPieceSize = 4 * 1024;

/**
 * Pieces cut inside a line at spaces are about this many times as long. They meet in one run of inline
 * content, which the page lays out again whole at any change in it, so that smaller ones gain nothing,
 * and more of them stand in the page: a line of words typed into in split view, with pieces of 8 KiB, drew
 * frames of 187 ms; of 2.4 KiB, 254 ms. A line without spaces is cut at twice the size (its pieces of 32 KiB
 * of CJK cost a change in them 150-200 ms of layout; of 8 KiB, 70).
 */
const wordShare = 4;

import type { MarkdownBlock } from './markdown-blocks';

const fenceOpening = /^ {0,3}(`{3,}|~{3,})/;

/**
 * Whether one of the top-level `blocks` (parsed from a text whose lines start at `starts`) holds more than
 * `maxRenderedBlock` characters of source, whatever blocks share its run.
 */
export function hasOversizedBlock(blocks: readonly MarkdownBlock[], starts: readonly number[]): boolean {
  const offset = (line: number) => starts[Math.min(line, starts.length - 1)];
  return blocks.some(({ lines }) => lines !== null && offset(lines[1]) - offset(lines[0]) > maxRenderedBlock);
}

/**
 * Whether `text` (line breaks normalised) holds a stretch of non-blank lines longer than
 * `maxRenderedStretch`, not counting the lines of fenced blocks, which stay cheap at any length, or a
 * top-level block that may be longer than `maxRenderedBlock`: a loose list has blank lines between its
 * items, and the parser reads the whole of it as one step, which cannot give the page back.
 */
export function hasOversizedStretch(text: string, limit = maxRenderedStretch, blockLimit = maxRenderedBlock): boolean {
  let fence: string | null = null;
  // Where the top-level block the line is in may have begun: a list goes on across blank lines, and its
  // items with it, so only a line at the margin after a blank one that is not a list item begins another.
  let blockStart = 0;
  let afterBlank = true;
  let fenceIndent = 0;
  let itemIndent = 0;
  let stretchStart = -1;
  for (let start = 0; start <= text.length; ) {
    let end = text.indexOf('\n', start);
    if (end === -1) end = text.length;
    // Most lines are told apart by the character they start with after up to three spaces: over a document
    // of two megabytes, cutting and matching the head of each line cost a good part of a frame.
    let at = start;
    while (at < end && at < start + 4 && text.charCodeAt(at) === 0x20) at++;
    const first = at < end ? text.charCodeAt(at) : -1;
    const marker = at - start <= 3 && (first === 0x60 || first === 0x7e) ? (fenceOpening.exec(head(text, start, end))?.[1] ?? null) : null;
    if (fence !== null && fenceIndent > 0 && first !== -1 && indentOf(text, start, end) < fenceIndent) {
      // A line left of the list item's content ends the item, and the fence in it with it.
      fence = null;
    }
    const item = first === 0x2d || first === 0x2b || first === 0x2a || (first >= 0x30 && first <= 0x39) || at - start > 3 ? listItem.exec(head(text, start, end)) : null;
    if (fence === null && afterBlank && first !== -1 && at === start && !item) blockStart = start;
    if (end - blockStart > blockLimit) return true;
    afterBlank = false;
    if (fence !== null) {
      if (marker !== null && marker[0] === fence[0] && marker.length >= fence.length && head(text, start, end).trim() === marker) {
        // What follows a fence at the margin is a block of its own.
        afterBlank = fenceIndent === 0 && at === start;
        fence = null;
      }
    } else if (marker !== null && (marker[0] === '~' || !text.slice(at + marker.length, end).includes('`'))) {
      // As the parser reads it: the info string of a backtick fence holds no backtick.
      fence = marker;
      // Indented as far as the last list item's content, the fence is taken to be in that item (a top-level
      // fence taken so is counted as text after a line left of it, which errs safe).
      fenceIndent = itemIndent > 0 && at - start >= Math.min(itemIndent, 4) ? itemIndent : 0;
      // A fence at the margin begins a block of its own, ending a list or a paragraph before it.
      if (at === start) blockStart = start;
      stretchStart = -1;
    } else if (end - start <= 64 && !(first > 0x20 && first < 0x7f) && head(text, start, end).trim() === '') {
      // White space alone; a printable ASCII character where the line starts is not.
      stretchStart = -1;
      afterBlank = true;
    } else {
      if (item) itemIndent = item[1].length + item[2].length + (item[3].length > 4 ? 1 : Math.max(1, item[3].length));
      if (stretchStart === -1) stretchStart = start;
      if (end - stretchStart > limit) return true;
    }
    start = end + 1;
  }
  return false;
}

/** A list item's marker line: its indent, marker and the spaces after it. */
const listItem = /^( *)([-+*]|\d{1,9}[.)])( +|$)/;

/** How many spaces a line starts with. */
function indentOf(text: string, start: number, end: number): number {
  let at = start;
  while (at < end && text.charCodeAt(at) === 0x20) at++;
  return at - start;
}

/** The first characters of a line, as far as a fence marker or a blank line is looked for. */
function head(text: string, start: number, end: number): string {
  return text.slice(start, Math.min(end, start + 64));
}

/** White space that collapsing spaces would change: a tab, a line break, a form feed, a space after another. */
const collapsible = /[\t\n\r\f]| {2}/;

/**
 * Whether a piece of a text shown plain shows the same with its spaces collapsing as with them kept: its
 * only white space is single spaces between its characters. One at either end could meet one of the next
 * or the last piece, or end a line, where the page sets the pieces far from the view in their flow.
 */
export function collapsesAlike(piece: string): boolean {
  return !collapsible.test(piece) && !piece.startsWith(' ') && !piece.endsWith(' ');
}

/** Of the line ends (else spaces) a piece may end at, about one in this many is taken. */
const cutSpread = 64;
/** How many characters before a line end (or space) decide whether a piece may end there. */
const cutWindow = 64;

/**
 * `text` cut into pieces of about `size` characters (at most twice that), each ending at a line break where
 * there is one, else at a space, about four times as long, else at twice the size. Where a piece ends is
 * decided by the characters just before the break, not by where the piece began: an edit changes the
 * pieces around it, and every later piece stays the same, so the page keeps the rest of the text as it is
 * laid out.
 */
export function plainPieces(text: string, size = plainPieceSize): string[] {
  return [...cutPlain(text, size)];
}

/** `plainPieces`, one piece at a time: a text of megabytes is cut in steps, the page free between them. */
export function* cutPlain(text: string, size = plainPieceSize): Generator<string, void> {
  const find = separatorFinder(text);
  for (let start = 0; start < text.length; ) {
    const end = pieceEnd(text, start, size, find);
    yield text.slice(start, end);
    start = end;
  }
}

type Finder = (separator: string, from: number) => number;

/**
 * `text.indexOf` for the separators, each search answered again from the last one's finding where it still
 * holds: a text with no line break (or no space) is searched to its end once, not once for every piece.
 */
function separatorFinder(text: string): Finder {
  const last = new Map<string, { from: number; found: number }>();
  return (separator, from) => {
    const known = last.get(separator);
    if (known && from >= known.from && (known.found === -1 || from <= known.found)) return known.found;
    const found = text.indexOf(separator, from);
    last.set(separator, { from, found });
    return found;
  };
}

function pieceEnd(text: string, start: number, size: number, find: Finder): number {
  const lineEnd = find('\n', start);
  const reach = lineEnd === -1 ? Infinity : lineEnd + 1 - start;
  if (reach <= 2 * size) {
    // A piece going on from inside a line ends with that line: the lines after it are a block.
    if (start > 0 && text.charCodeAt(start - 1) !== 0x0a) return lineEnd + 1;
    // Lines, as far as one too long to end a piece. The rest of the text is one piece where it is short,
    // unless it ends in a long line, cut as any other.
    return cutAt(text, start, size, '\n', find, text.length, 2 * size) ?? lineEnd + 1;
  }
  // Inside a long line, which ends where the search ends.
  const end = lineEnd === -1 ? text.length : lineEnd;
  return cutAt(text, start, wordShare * size, ' ', find, end, 2 * size) ?? clusterStart(text, start + 2 * size, start);
}

/**
 * Where a piece from `start` ends at `separator`, before `end`: after one between half and twice `size`
 * characters on that the characters before it choose, else after the last one there; at the end of the
 * text where the rest is no longer than that and no more than `tail` characters follow its last line
 * break. Null where it does not end there.
 */
function cutAt(text: string, start: number, size: number, separator: string, find: Finder, end: number, tail: number): number | null {
  const limit = Math.min(end, start + 2 * size);
  let last = -1;
  for (let at = find(separator, start + (size >> 1)); at !== -1 && at < limit; at = find(separator, at + 1)) {
    if (windowHash(text, Math.max(start, at - cutWindow), at) % cutSpread === 0) return clusterStart(text, at + 1, start);
    last = at;
  }
  if (limit === text.length && text.length - Math.max(start, text.lastIndexOf('\n') + 1) <= tail) return limit;
  return last === -1 ? null : clusterStart(text, last + 1, start);
}

/** How far back from a cut the text is segmented to find where its grapheme cluster starts. */
const clusterWindow = 256;
let segmenter: Intl.Segmenter | undefined;

/**
 * Where the grapheme cluster holding `at` starts (`at` itself when one starts there): a cut there splits no
 * emoji sequence, and no letter from its marks. A piece starting at `after` keeps at least one character.
 */
function clusterStart(text: string, at: number, after: number): number {
  if (at >= text.length) return text.length;
  // A cluster starts after a line feed, and between two ASCII characters but a carriage return and a line
  // feed: most cuts need no segmenting, which cost a 2 MiB text a tenth of a second.
  const before = text.charCodeAt(at - 1);
  const next = text.charCodeAt(at);
  if (before === 0x0a || (before < 0x80 && next < 0x80 && !(before === 0x0d && next === 0x0a))) return at;
  const from = Math.max(after + 1, at - clusterWindow);
  let start = from;
  for (const { index } of (segmenter ??= new Intl.Segmenter()).segment(text.slice(from, Math.min(text.length, at + clusterWindow)))) {
    if (from + index > at) break;
    start = from + index;
  }
  return start > from ? start : at;
}

function windowHash(text: string, from: number, to: number): number {
  let hash = 0x811c9dc5;
  for (let at = from; at < to; at++) hash = Math.imul(hash ^ text.charCodeAt(at), 0x01000193);
  return hash >>> 0;
}
