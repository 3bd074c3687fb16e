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

/** Below this many characters, texts are compared one character at a time. */
const shortRun = 64;

/**
 * The length of the longest run that `a` and `b` share, read from the start (`fromEnd` false) or from the
 * end. Compares growing pieces at once, so that a long shared run costs about two passes over it in the
 * engine's own string comparison rather than one step of script per character.
 */
function sharedRun(a: string, b: string, limit: number, fromEnd: boolean): number {
  const same = (from: number, to: number) =>
    fromEnd
      ? a.slice(a.length - to, a.length - from) === b.slice(b.length - to, b.length - from)
      : a.slice(from, to) === b.slice(from, to);
  let known = 0;
  let step = shortRun;
  // Grow while whole pieces agree, then halve the piece that did not.
  while (known < limit) {
    const end = Math.min(limit, known + step);
    if (same(known, end)) {
      known = end;
      step *= 2;
    } else if (end - known <= shortRun) {
      break;
    } else {
      step = Math.ceil((end - known) / 2);
    }
  }
  const unit = (text: string, index: number) => text.charCodeAt(fromEnd ? text.length - 1 - index : index);
  while (known < limit && unit(a, known) === unit(b, known)) known++;
  return known;
}

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;
const isLowSurrogate = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

/**
 * The counts of `after`, given the counts of `before`: only the stretch between what the two texts share
 * at their start and at their end is counted again, so a keystroke costs what it changed, not the text.
 */
export function countsAfterChange(before: string, counts: TextCounts, after: string): TextCounts {
  if (before === after) return counts;
  const shortest = Math.min(before.length, after.length);
  let head = sharedRun(before, after, shortest, false);
  // A pair of surrogates is never cut between the shared start and the changed stretch.
  if (head > 0 && isHighSurrogate(before.charCodeAt(head - 1))) head--;
  let tail = sharedRun(before, after, shortest - head, true);
  if (tail > 0 && isLowSurrogate(before.charCodeAt(before.length - tail))) tail--;
  const gone = countsOf(before.slice(head, before.length - tail));
  const added = countsOf(after.slice(head, after.length - tail));
  return { chars: counts.chars - gone.chars + added.chars, lines: counts.lines - gone.lines + added.lines };
}
