import { commonPrefix, commonSuffix } from '../shell/text-runs';

/** The size of a text as the status bar shows it. */
export interface TextCounts {
  /** Unicode code points: a character outside the Basic Multilingual Plane counts once. */
  readonly chars: number;
  /** Pieces of the text split at "\n": the empty text has one line. */
  readonly lines: number;
}

/** Unicode code points, so a character outside the Basic Multilingual Plane counts once. */
export function countCodePoints(text: string): number {
  // Most texts have no character outside the Basic Multilingual Plane: one search instead of a count.
  if (!/[\uD800-\uDBFF]/.test(text)) return text.length;
  let count = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) i++;
    }
    count++;
  }
  return count;
}

/** Pieces of the text split at "\n": the empty text has one line. */
export function countLines(text: string): number {
  let lines = 1;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) lines++;
  return lines;
}

export function countsOf(text: string): TextCounts {
  return { chars: countCodePoints(text), lines: countLines(text) };
}

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;
const isLowSurrogate = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

/**
 * The counts of `after`, given the counts of `before`: only the stretch between what the two texts share
 * at their start and at their end is counted again, so a keystroke costs what it changed, not the text.
 */
export function countsAfterChange(before: string, counts: TextCounts, after: string): TextCounts {
  if (before === after) return counts;
  let head = commonPrefix(before, after);
  // A pair of surrogates is never cut between the shared start and the changed stretch.
  if (head > 0 && isHighSurrogate(before.charCodeAt(head - 1))) head--;
  let tail = commonSuffix(before, after, head);
  if (tail > 0 && isLowSurrogate(before.charCodeAt(before.length - tail))) tail--;
  const gone = countsOf(before.slice(head, before.length - tail));
  const added = countsOf(after.slice(head, after.length - tail));
  return { chars: counts.chars - gone.chars + added.chars, lines: counts.lines - gone.lines + added.lines };
}
