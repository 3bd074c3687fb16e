/**
 * Where the code editor wraps a line, computed as its own monospace wrapping does, and again after an edit
 * from the break before the edit on: the editor lays out the whole of a changed line at each key, which for
 * a line of two megabytes took 40-100 ms a key. Past the edit, once a break falls where one fell before,
 * shifted by the edit, every later break is the earlier one shifted too; at columns of a fractional width,
 * up to the next power of two, past which the rounding of the sums changes (`exactTop`). In a text that
 * repeats itself, once one falls where one fell a stretch further on, so do the later ones, as far as the
 * text repeats (`alikeBreak`).
 */

/** How a character takes part in breaking, as the editor classifies it. */
export const enum BreakClass {
  None = 0,
  BreakBefore = 1,
  BreakAfter = 2,
  Ideographic = 3,
}

/** What decides where a line breaks; two wraps are alike when these are. */
export interface WrapSettings {
  readonly tabSize: number;
  /** The column a line breaks at; -1 when lines do not wrap. */
  readonly wrappingColumn: number;
  /** How many columns a full-width character takes, which need not be a whole number. */
  readonly fullWidthColumns: number;
  /** The editor's wrapping indent: 0 none, 1 same, 2 indent, 3 deep indent. */
  readonly wrappingIndent: number;
  /** Whether ideographs keep together (the editor's `wordBreak` "keepAll"). */
  readonly keepAll: boolean;
  /** The break class of a character code. */
  readonly classOf: (code: number) => number;
}

/**
 * The breaks of a wrapped line: the offset each line after the first starts at and its visible column,
 * then the text's length and the visible column at its end; and how far the lines after the first are
 * indented.
 */
export interface LineWrap {
  readonly breaks: readonly number[];
  readonly columns: readonly number[];
  readonly indent: number;
  /**
   * Whether every character of the line is a whole number of columns wide (none is full-width at a
   * fractional width): its columns are then exact sums, which stay exact when shifted.
   */
  readonly wholeColumns: boolean;
}

/** A line wrapped before, whose breaks the wrap of its edited text starts from. */
export interface WrappedLine {
  readonly text: string;
  readonly wrap: LineWrap;
}

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;
const isFullWidth = (code: number) =>
  (code >= 0x2e80 && code <= 0xd7af) || (code >= 0xf900 && code <= 0xfaff) || (code >= 0xff01 && code <= 0xff5e);

function charWidth(code: number, column: number, settings: WrapSettings): number {
  if (code === 9) return settings.tabSize - (column % settings.tabSize);
  return isFullWidth(code) || code < 32 ? settings.fullWidthColumns : 1;
}

/** A line may break before `code` after `previous` (no break before a space; kinsoku rules). */
function canBreak(previous: number, previousClass: number, code: number, codeClass: number, keepAll: boolean): boolean {
  return (
    code !== 32 &&
    ((previousClass === BreakClass.BreakAfter && codeClass !== BreakClass.BreakAfter) ||
      (previousClass !== BreakClass.BreakBefore && codeClass === BreakClass.BreakBefore) ||
      (!keepAll && previousClass === BreakClass.Ideographic && codeClass !== BreakClass.BreakAfter) ||
      (!keepAll && codeClass === BreakClass.Ideographic && previousClass !== BreakClass.BreakBefore))
  );
}

/** The indent of the lines after the first: the line's own leading white space, and more as the setting says. */
function wrappedIndent(text: string, settings: WrapSettings): number {
  if (settings.wrappingIndent === 0) return 0;
  let first = 0;
  while (first < text.length && (text.charCodeAt(first) === 32 || text.charCodeAt(first) === 9)) first++;
  if (first === text.length) return 0;
  const tab = (column: number) => settings.tabSize - (column % settings.tabSize);
  let indent = 0;
  for (let at = 0; at < first; at++) indent += text.charCodeAt(at) === 9 ? tab(indent) : 1;
  const extraTabs = settings.wrappingIndent === 3 ? 2 : settings.wrappingIndent === 2 ? 1 : 0;
  for (let count = 0; count < extraTabs; count++) indent += tab(indent);
  return indent + settings.fullWidthColumns > settings.wrappingColumn ? 0 : indent;
}

/** Characters whose width is the full-width one: full-width characters and controls other than the tab. */
const fullWidthCharacter = /[\u0000-\u0008\u000a-\u001f\u2e80-\ud7af\uf900-\ufaff\uff01-\uff5e]/;

/** Whether every character of `text` is a whole number of columns wide under `settings`. */
export function hasWholeColumns(text: string, settings: WrapSettings): boolean {
  return Number.isInteger(settings.fullWidthColumns) || !fullWidthCharacter.test(text);
}

/**
 * The length of the longest run from 0, up to `limit`, over which `same` holds (it is given a stretch of
 * it at a time): stretches twice as long are tried while it holds, then ones half as long. The engine
 * compares a stretch in one go, so a few long comparisons cost less than many short ones.
 */
function longestSame(limit: number, same: (from: number, to: number) => boolean): number {
  let known = 0;
  let step = 1024;
  while (known < limit && step > 0) {
    const to = Math.min(limit, known + step);
    if (same(known, to)) {
      known = to;
      step *= 2;
    } else {
      step = (to - known) >>> 1;
    }
  }
  return known;
}

/**
 * Whether every character of an edited line is a whole number of columns wide, from its wrap before the
 * edit: only what the edit put in is looked at. A line that had a character of a fractional width counts
 * as having one still.
 */
export function keepsWholeColumns(text: string, settings: WrapSettings, before: WrappedLine): boolean {
  if (Number.isInteger(settings.fullWidthColumns)) return true;
  if (!before.wrap.wholeColumns) return false;
  const start = sharedStart(before.text, text);
  const end = sharedEnd(before.text, text, Math.min(before.text.length, text.length) - start);
  return hasWholeColumns(text.slice(start, text.length - end), settings);
}

/** How many characters two texts share at their start. */
export function sharedStart(a: string, b: string): number {
  return longestSame(Math.min(a.length, b.length), (from, to) => a.substring(from, to) === b.substring(from, to));
}

/** How many characters two texts share at their end, at most `limit`. */
export function sharedEnd(a: string, b: string, limit: number): number {
  const [endA, endB] = [a.length, b.length];
  return longestSame(limit, (from, to) => a.substring(endA - to, endA - from) === b.substring(endB - to, endB - from));
}

/** The last index in the sorted `values` whose value is at most `value`, or -1. */
function lastAtMost(values: readonly number[], value: number, end: number): number {
  let low = 0;
  let high = end;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (values[middle] <= value) low = middle + 1;
    else high = middle;
  }
  return low - 1;
}

/**
 * What of an earlier wrap an edited line can take over: the breaks before the edit, and after it, from a
 * break that falls where an earlier one fell shifted by the edit, the rest of them shifted.
 */
interface Reuse {
  readonly wrap: LineWrap;
  /** The text before the edit. */
  readonly earlier: string;
  /** The number of earlier breaks taken over as they are. */
  readonly kept: number;
  /** Where the text the edit left as it was begins, in the new text. */
  readonly tailStart: number;
  /** How much longer the new text is. */
  readonly shift: number;
}

function reuseOf(text: string, indent: number, before: WrappedLine | undefined): Reuse | null {
  if (!before || before.wrap.indent !== indent) return null;
  const { wrap } = before;
  const start = sharedStart(before.text, text);
  const end = sharedEnd(before.text, text, Math.min(before.text.length, text.length) - start);
  // A break is decided by the text up to the character that overflowed its line, which comes before the
  // next break: the breaks up to the one before the last break at or before the edit are as they were.
  const last = wrap.breaks.length - 1;
  const kept = lastAtMost(wrap.breaks, start, last + 1);
  return { wrap, earlier: before.text, kept: Math.max(0, kept), tailStart: text.length - end, shift: text.length - before.text.length };
}

/** Where a wrap's scan of a line stands: the character it reads next and what it knows of those before. */
interface Scan {
  /** The offset of the next character. */
  at: number;
  previous: number;
  previousClass: number;
  /** The visible column after the characters read. */
  column: number;
  /** The column past which the current line overflows. */
  breakingColumn: number;
  /** The last place the current line may break at (0 for none yet), and its column. */
  breakOffset: number;
  breakColumn: number;
  /** No character read so far has a fractional width. */
  wholeColumns: boolean;
}

/**
 * Reads characters until the line they are on overflows, then adds its break; answers false when the text
 * ends first. A call for each break: the script engine optimises a function called often far better than
 * one long loop entered a few times.
 */
function scanToBreak(text: string, scan: Scan, settings: WrapSettings, lineColumns: number, breaks: number[], columns: number[]): boolean {
  const { keepAll, classOf, fullWidthColumns } = settings;
  const fractional = !Number.isInteger(fullWidthColumns);
  const length = text.length;
  let { previous, previousClass, column, breakOffset, breakColumn, wholeColumns } = scan;
  const breakingColumn = scan.breakingColumn;
  let at = scan.at;
  let broke = false;
  for (; at < length; at++) {
    const start = at;
    const code = text.charCodeAt(at);
    let codeClass: number;
    let width: number;
    if (isHighSurrogate(code)) {
      // A surrogate pair is one character, never broken.
      at++;
      codeClass = BreakClass.None;
      width = 2;
    } else {
      codeClass = classOf(code);
      width = charWidth(code, column, settings);
      if (fractional && width === fullWidthColumns) wholeColumns = false;
    }
    if (canBreak(previous, previousClass, code, codeClass, keepAll)) {
      breakOffset = start;
      breakColumn = column;
    }
    column += width;
    previous = code;
    previousClass = codeClass;
    if (column > breakingColumn) {
      if (breakOffset === 0 || column - breakColumn > lineColumns) {
        breakOffset = start;
        breakColumn = column - width;
      }
      breaks.push(breakOffset);
      columns.push(breakColumn);
      scan.breakingColumn = breakColumn + lineColumns;
      broke = true;
      at++;
      break;
    }
  }
  scan.at = at;
  scan.previous = previous;
  scan.previousClass = previousClass;
  scan.column = column;
  scan.breakOffset = broke ? 0 : breakOffset;
  scan.breakColumn = breakColumn;
  scan.wholeColumns = wholeColumns;
  return broke;
}

/** The scan of a line from its start. */
function scanFromStart(text: string, settings: WrapSettings): Scan {
  let previous = text.charCodeAt(0);
  let previousClass = settings.classOf(previous);
  let column = charWidth(previous, 0, settings);
  const wholeColumns = Number.isInteger(column);
  let at = 1;
  if (isHighSurrogate(previous)) {
    column += 1;
    previous = text.charCodeAt(1);
    previousClass = settings.classOf(previous);
    at = 2;
  }
  return { at, previous, previousClass, column, breakingColumn: settings.wrappingColumn, breakOffset: 0, breakColumn: 0, wholeColumns };
}

/**
 * The scan of a line from the `index`th break of an earlier wrap, as that wrap's scan went on after it:
 * the characters up to where that break's line overflowed offer no break and fit the new line. The
 * characters before it were measured by the earlier wrap.
 */
function scanFromBreak(text: string, settings: WrapSettings, lineColumns: number, wrap: LineWrap, index: number): Scan {
  const offset = wrap.breaks[index];
  const start = wrap.columns[index];
  const code = text.charCodeAt(offset);
  const surrogate = isHighSurrogate(code);
  return {
    at: offset + (surrogate ? 2 : 1),
    previous: code,
    previousClass: surrogate ? BreakClass.None : settings.classOf(code),
    column: start + (surrogate ? 2 : charWidth(code, start, settings)),
    breakingColumn: start + lineColumns,
    breakOffset: 0,
    breakColumn: 0,
    wholeColumns: wrap.wholeColumns,
  };
}

/**
 * Where `text` wraps under `settings`, as the editor's monospace wrapping computes it, or null when it
 * needs no break. Given the wrap of the text before an edit, only what the edit can change is computed.
 */
export function wrapLine(text: string, settings: WrapSettings, before?: WrappedLine): LineWrap | null {
  return wrapWithin(text, settings, before, Infinity) ?? null;
}

/**
 * The wrap of an edited line from its wrap before the edit, when the breaks past the edit fall where they
 * fell before within `budget` characters after it; undefined when they do not, or cannot (the wrap of the
 * whole line is then to be computed, which a single pass of the editor's own does faster).
 */
export function wrapEdited(text: string, settings: WrapSettings, before: WrappedLine, budget: number): LineWrap | null | undefined {
  return wrapWithin(text, settings, before, budget);
}

function wrapWithin(text: string, settings: WrapSettings, before: WrappedLine | undefined, budget: number): LineWrap | null | undefined {
  const length = text.length;
  if (settings.wrappingColumn === -1 || length <= 1) return null;
  const indent = wrappedIndent(text, settings);
  const lineColumns = settings.wrappingColumn - indent;
  const reuse = reuseOf(text, indent, before);
  // Past the edit, the earlier wrap's breaks shifted, once one of them falls where a new one does.
  const tail = reuse && tailOf(text, reuse);
  if (budget !== Infinity && !tail) return undefined;
  const breaks: number[] = [];
  const columns: number[] = [];
  let scan: Scan;
  if (reuse && reuse.kept > 0) {
    const from = reuse.kept - 1;
    for (let index = 0; index <= from; index++) {
      breaks.push(reuse.wrap.breaks[index]);
      columns.push(reuse.wrap.columns[index]);
    }
    scan = scanFromBreak(text, settings, lineColumns, reuse.wrap, from);
  } else {
    scan = scanFromStart(text, settings);
  }
  let scanned = 0;
  let scannedFrom = scan.at;
  let alikeTries = 0;
  while (scanToBreak(text, scan, settings, lineColumns, breaks, columns)) {
    if (scanned + scan.at - scannedFrom > budget) return undefined;
    const offset = breaks[breaks.length - 1];
    if (!tail || offset < tail.tailStart) continue;
    const column = columns[columns.length - 1];
    const shifted = shiftedBreak(tail, offset);
    let joined = shifted ? joinTail(tail, shifted, column, scan.wholeColumns, settings, lineColumns, breaks, columns) : Joined.None;
    if (joined === Joined.None && alikeTries++ < maxAlikeTries) {
      const alike = alikeBreak(text, offset, tail);
      if (alike) joined = joinTail(tail, alike, column, scan.wholeColumns, settings, lineColumns, breaks, columns);
    }
    if (joined === Joined.AtEnd) return { breaks, columns, indent, wholeColumns: scan.wholeColumns && tail.wrap.wholeColumns };
    if (joined === Joined.Part) {
      // The earlier breaks went on as far as the texts are alike or the columns are exact; the scan takes it
      // from the last of them.
      scanned += scan.at - scannedFrom;
      scan = scanFromBreak(text, settings, lineColumns, { breaks, columns, indent, wholeColumns: scan.wholeColumns && tail.wrap.wholeColumns }, breaks.length - 1);
      scannedFrom = scan.at;
      alikeTries = 0;
    }
  }
  if (breaks.length === 0) return null;
  breaks.push(length);
  columns.push(scan.column);
  return { breaks, columns, indent, wholeColumns: scan.wholeColumns };
}

/**
 * The earlier wrap's breaks past the edit; whether a tab comes there too, whose width a shift of the
 * columns may change.
 */
function tailOf(text: string, reuse: Reuse): Tail {
  return { ...reuse, tabs: text.indexOf('\t', reuse.tailStart) !== -1 };
}

interface Tail extends Reuse {
  readonly tabs: boolean;
}

/** How far a wrap took over the earlier one's breaks past a break where both broke. */
const enum Joined {
  /** Not at all. */
  None,
  /** Some of them: the scan goes on from the last one taken. */
  Part,
  /** All of them, to the end of the line. */
  AtEnd,
}

/**
 * A break of the earlier wrap that a new break stands for: the text after the two is alike as far as
 * `alikeTo` (in the earlier text), to the end of both texts when `toEnd`, and the breaks after it moved by
 * `breakShift`.
 */
interface Match {
  readonly index: number;
  readonly breakShift: number;
  readonly alikeTo: number;
  readonly toEnd: boolean;
}

/** The earlier break at `offset` shifted back by the edit, after which the two texts are one. */
function shiftedBreak(tail: Tail, offset: number): Match | null {
  const { wrap, shift } = tail;
  const index = lastAtMost(wrap.breaks, offset - shift, wrap.breaks.length - 1);
  return index < 0 || wrap.breaks[index] !== offset - shift ? null : { index, breakShift: shift, alikeTo: Infinity, toEnd: true };
}

/** How many new breaks after the edit, or after the last earlier breaks taken, are looked for in `alikeBreak`. */
const maxAlikeTries = 4;
/** How many earlier breaks `alikeBreak` looks at, and how many characters of each it compares first. */
const alikeBreaks = 64;
const alikeProbe = 64;

/**
 * An earlier break a little past the place of the one at `offset` after which the earlier text is the new
 * text after `offset` for at least two more earlier breaks. In a text that repeats itself an edit may move
 * every later break, each to where a later one of the repetition stood before: the breaks from there on
 * move with it as far as the texts are alike.
 */
function alikeBreak(text: string, offset: number, tail: Tail): Match | null {
  const { wrap, earlier, shift } = tail;
  const last = wrap.breaks.length - 1;
  const from = lastAtMost(wrap.breaks, offset - shift, last) + 1;
  const probe = text.substring(offset, offset + alikeProbe);
  for (let index = from; index + 2 <= last && index < from + alikeBreaks; index++) {
    const at = wrap.breaks[index];
    if (earlier.substring(at, at + alikeProbe) !== probe) continue;
    const alike = longestSame(Math.min(text.length - offset, earlier.length - at), (start, end) => text.substring(offset + start, offset + end) === earlier.substring(at + start, at + end));
    if (wrap.breaks[index + 2] > at + alike) continue;
    return { index, breakShift: offset - at, alikeTo: at + alike, toEnd: at + alike === earlier.length && offset + alike === text.length };
  }
  return null;
}

/**
 * Adds the earlier wrap's breaks after the `match`ed one, moved as it says, by a shift of columns the tabs
 * after it allow, as far as the texts after the two are alike: a break is decided by the text up to the
 * next one. Columns that are whole numbers, or fractions of a few binary digits, are exact sums: all of
 * the rest is taken. Other fractional ones are sums rounded at each character: the rest is taken as long
 * as the columns a line is laid out with, old and new, stay below the power of two `exactTop` answers.
 */
function joinTail(
  tail: Tail,
  match: Match,
  column: number,
  wholeColumns: boolean,
  settings: WrapSettings,
  lineColumns: number,
  breaks: number[],
  columns: number[],
): Joined {
  const { wrap } = tail;
  const { index, breakShift, alikeTo, toEnd } = match;
  const last = wrap.breaks.length - 1;
  const columnShift = column - wrap.columns[index];
  if (tail.tabs && columnShift % settings.tabSize !== 0) return Joined.None;
  const whole = wholeColumns && wrap.wholeColumns && Number.isInteger(column) && Number.isInteger(wrap.columns[index]);
  let top = Infinity;
  let reach = 0;
  if (!whole && !exactSums(settings.fullWidthColumns, Math.max(wrap.columns[last], wrap.columns[last] + columnShift))) {
    top = exactTop(Math.min(column, wrap.columns[index]), settings.fullWidthColumns);
    if (top === 0) return Joined.None;
    // A line is laid out with columns up to its breaking column and a character past it.
    reach = lineColumns + Math.max(2, settings.fullWidthColumns, settings.tabSize) + Math.max(0, columnShift);
  }
  let end = index;
  while (end < last && (end + 1 === last ? toEnd : wrap.breaks[end + 2] <= alikeTo) && wrap.columns[end] + reach < top) end++;
  if (end === index) return Joined.None;
  for (let at = index + 1; at <= end; at++) {
    breaks.push(wrap.breaks[at] + breakShift);
    columns.push(wrap.columns[at] + columnShift);
  }
  return end === last ? Joined.AtEnd : Joined.Part;
}

/** How many binary digits after the point a full width may have for sums of widths to stay exact. */
const exactDigits = 16;

/**
 * Whether every sum of widths up to `largest` is exact: a full width of a few binary digits after the point
 * (13 / 8 of a font 8 pixels wide at half width) and whole widths add up exactly while the sum keeps its
 * digits before the point few enough.
 */
function exactSums(fullWidthColumns: number, largest: number): boolean {
  return Number.isInteger(fullWidthColumns * 2 ** exactDigits) && largest < 2 ** (52 - exactDigits);
}

/**
 * The power of two above `column` when, from `column` up to it, a wrap's sums of widths started at two
 * columns stay apart by exactly the difference of the two; else 0. Between two powers of two every number
 * is a multiple of one step, and a width added to any of them is rounded to a multiple of it: the same
 * one whatever the number, but for a width that lies half-way between two multiples, which is rounded to
 * the even sum. A whole width is a multiple of the step, and so is the difference of two such numbers.
 */
function exactTop(column: number, fullWidthColumns: number): number {
  if (!(column >= 1) || column >= 2 ** 52) return 0;
  const floor = 2 ** Math.floor(Math.log2(column));
  // Math.log2 may round a number just below a power of two up to it.
  const base = floor > column ? floor / 2 : floor;
  const step = base * Number.EPSILON;
  const added = base + fullWidthColumns - base;
  return added === base + step + fullWidthColumns - (base + step) ? base * 2 : 0;
}
