import { groupBlocks } from './search-memory';
import { SearchFileResult, SearchLine, matchKey } from './search-types';

/**
 * A piece of a result line: plain text, a match (`rangeIndex` ≥ 0) that is not dismissed, or the mark
 * of where a long line was cut (`cut`).
 */
export interface LineSegment {
  readonly text: string;
  readonly match: boolean;
  readonly rangeIndex: number;
  readonly cut?: boolean;
}

const cutMark: LineSegment = { text: '…', match: false, rangeIndex: -1, cut: true };

/** A result line's row; its segments are worked out the first time the row is drawn, then kept. */
export interface LineResultRow {
  readonly kind: 'line';
  readonly key: string;
  readonly file: SearchFileResult;
  readonly line: SearchLine;
  readonly segments: readonly LineSegment[];
  readonly hasMatches: boolean;
}

/** One row of the results list; the list draws only the rows in view. */
export type ResultRow =
  | { readonly kind: 'header'; readonly key: string; readonly file: SearchFileResult; readonly remaining: number; readonly collapsed: boolean }
  | { readonly kind: 'expandUp' | 'expandDown'; readonly key: string; readonly file: SearchFileResult; readonly block: readonly SearchLine[] }
  | LineResultRow;

// Ten thousand result lines make ten thousand rows at every change of the results, of which a few
// dozen are ever drawn: splitting a line into segments waits until its row is.
class LazyLineRow implements LineResultRow {
  readonly kind = 'line';
  private cached: readonly LineSegment[] | null = null;
  private matches: boolean | null = null;

  constructor(
    readonly key: string,
    readonly file: SearchFileResult,
    readonly line: SearchLine,
    private readonly dismissed: ReadonlySet<string>,
  ) {}

  get segments(): readonly LineSegment[] {
    return (this.cached ??= segmentsOf(this.file.path, this.line, this.dismissed));
  }

  // Asked of every row when the list estimates heights: answered from the ranges, without segments.
  get hasMatches(): boolean {
    return (this.matches ??= lineHasMatches(this.file.path, this.line, this.dismissed));
  }
}

/** Whether at least one of the line's ranges is not dismissed. */
export function lineHasMatches(path: string, line: SearchLine, dismissed: ReadonlySet<string>): boolean {
  if (dismissed.size === 0) return line.ranges.length > 0;
  return line.ranges.some((_, rangeIndex) => !dismissed.has(matchKey(path, line.line, rangeIndex)));
}

/**
 * The segments of a line: plain runs between its ranges, and its ranges as matches unless dismissed.
 * Of a long line sent cut, the piece sent, marked where it was cut; ranges are in whole-line columns,
 * so those outside the piece are not drawn.
 */
export function segmentsOf(path: string, line: SearchLine, dismissed: ReadonlySet<string>): LineSegment[] {
  const cut = line.textStart !== undefined;
  if (line.ranges.length === 0 && !cut) return [{ text: line.text, match: false, rangeIndex: -1 }];
  const offset = line.textStart ?? 0;
  const segments: LineSegment[] = offset > 0 ? [cutMark] : [];
  let pos = 0;
  line.ranges.forEach(([rangeStart, rangeEnd], rangeIndex) => {
    const start = Math.max(rangeStart - offset, pos);
    const end = Math.min(rangeEnd - offset, line.text.length);
    if (end <= start) return;
    if (start > pos) segments.push({ text: line.text.slice(pos, start), match: false, rangeIndex: -1 });
    const match = dismissed.size === 0 || !dismissed.has(matchKey(path, line.line, rangeIndex));
    segments.push({ text: line.text.slice(start, end), match, rangeIndex: match ? rangeIndex : -1 });
    pos = end;
  });
  if (pos < line.text.length) segments.push({ text: line.text.slice(pos), match: false, rangeIndex: -1 });
  if (cut) segments.push(cutMark);
  return segments;
}

/** The key of a line's row, as the panel finds it again: path + ":" + line number. */
export function lineKeyOf(path: string, line: number): string {
  return `${path}:${line}`;
}

export interface RowInputs {
  readonly files: readonly SearchFileResult[];
  readonly dismissed: ReadonlySet<string>;
  readonly collapsed: ReadonlySet<string>;
  readonly lineCounts: ReadonlyMap<string, number>;
}

/** The rows of the visible files: a header each, then unless folded its blocks with their expand rows. */
export function resultRowsOf({ files, dismissed, collapsed, lineCounts }: RowInputs): ResultRow[] {
  const rows: ResultRow[] = [];
  for (const file of files) {
    let remaining = 0;
    for (const line of file.lines) {
      if (dismissed.size === 0) remaining += line.ranges.length;
      else line.ranges.forEach((_, index) => void (dismissed.has(matchKey(file.path, line.line, index)) || remaining++));
    }
    if (remaining === 0) continue;
    const isCollapsed = collapsed.has(file.path);
    rows.push({ kind: 'header', key: `h:${file.path}`, file, remaining, collapsed: isCollapsed });
    if (isCollapsed) continue;
    const total = lineCounts.get(file.path);
    for (const block of groupBlocks(file.lines)) {
      const first = block[0].line;
      const last = block[block.length - 1].line;
      if (first > 1) rows.push({ kind: 'expandUp', key: `u:${file.path}:${first}`, file, block });
      for (const line of block) rows.push(new LazyLineRow(lineKeyOf(file.path, line.line), file, line, dismissed));
      if (total === undefined || last < total) rows.push({ kind: 'expandDown', key: `d:${file.path}:${first}`, file, block });
    }
  }
  return rows;
}

/** The height of a line row whose text wraps anywhere after `perLine` characters. */
export function lineRowHeight(text: string, perLine: number, lineHeight: number): number {
  return lineHeight * Math.max(1, Math.ceil(text.length / perLine));
}

/** Row tops from heights: `tops[i]` is where row i starts, `tops[n]` the total height. */
export function rowTops(heights: ArrayLike<number>): Float64Array {
  const tops = new Float64Array(heights.length + 1);
  for (let i = 0; i < heights.length; i++) tops[i + 1] = tops[i] + heights[i];
  return tops;
}

/** The index of the row that holds the offset (the last row whose top is at or above it). */
export function rowAt(tops: Float64Array, offset: number): number {
  let low = 0;
  let high = tops.length - 2;
  if (high < 0) return 0;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (tops[mid] <= offset) low = mid;
    else high = mid - 1;
  }
  return low;
}
