/** Stretches compared at once before the search for the first difference goes character by character. */
const compareStep = 4096;

/** How many UTF-16 code units `a` and `b` share at their start. */
export function commonPrefix(a: string, b: string): number {
  const limit = Math.min(a.length, b.length);
  let at = 0;
  while (at + compareStep <= limit && a.slice(at, at + compareStep) === b.slice(at, at + compareStep)) at += compareStep;
  while (at < limit && a.charCodeAt(at) === b.charCodeAt(at)) at++;
  return at;
}

/** How many UTF-16 code units `a` and `b` share at their end, besides the `prefix` they share at their start. */
export function commonSuffix(a: string, b: string, prefix: number): number {
  const limit = Math.min(a.length, b.length) - prefix;
  let at = 0;
  while (at + compareStep <= limit && a.slice(a.length - at - compareStep, a.length - at) === b.slice(b.length - at - compareStep, b.length - at)) {
    at += compareStep;
  }
  while (at < limit && a.charCodeAt(a.length - 1 - at) === b.charCodeAt(b.length - 1 - at)) at++;
  return at;
}
