/**
 * The largest stretch of consecutive non-blank lines, outside fenced blocks, that the preview renders as
 * Markdown. Such a stretch is one paragraph, list, table or quote, which the parser and the page's layout
 * handle as a whole, at a cost that grows faster than its length: one line of two megabytes or a list of
 * 100,000 items would hold the window for seconds to minutes. Ordinary documents stay far below it.
 */
export const maxRenderedStretch = 64 * 1024;

/** The largest top-level block, in characters of source, that is rendered as Markdown. */
export const maxRenderedBlock = 256 * 1024;

/** Plain text is shown in pieces of about this many characters, so that a few at a time can be laid out. */
export const plainPieceSize = 16 * 1024;

const fenceOpening = /^ {0,3}(`{3,}|~{3,})/;

/**
 * Whether `text` (line breaks normalised) holds a stretch of non-blank lines longer than
 * `maxRenderedStretch`, not counting the lines of fenced blocks, which stay cheap at any length.
 */
export function hasOversizedStretch(text: string, limit = maxRenderedStretch): boolean {
  let fence: string | null = null;
  let stretchStart = -1;
  for (let start = 0; start <= text.length; ) {
    let end = text.indexOf('\n', start);
    if (end === -1) end = text.length;
    const line = text.slice(start, Math.min(end, start + 64));
    const marker = fenceOpening.exec(line)?.[1] ?? null;
    if (fence !== null) {
      if (marker !== null && marker[0] === fence[0] && marker.length >= fence.length && line.trim() === marker) fence = null;
    } else if (marker !== null) {
      fence = marker;
      stretchStart = -1;
    } else if (line.trim() === '' && end - start <= 64) {
      stretchStart = -1;
    } else {
      if (stretchStart === -1) stretchStart = start;
      if (end - stretchStart > limit) return true;
    }
    start = end + 1;
  }
  return false;
}

/**
 * `text` cut into pieces of about `size` characters, each ending at a line break where there is one, else
 * at a space. A piece ends at the first such break after `size` characters, so an edit changes the piece
 * it falls in and rarely the ones after it.
 */
export function plainPieces(text: string, size = plainPieceSize): string[] {
  const pieces: string[] = [];
  for (let start = 0; start < text.length; ) {
    let end = Math.min(text.length, start + size);
    if (end < text.length) {
      const lineEnd = text.indexOf('\n', end);
      const space = lineEnd !== -1 && lineEnd - end < size ? -1 : text.indexOf(' ', end);
      if (lineEnd !== -1 && lineEnd - end < size) end = lineEnd + 1;
      else if (space !== -1 && space - end < size) end = space + 1;
    }
    // Never split a surrogate pair.
    if (end < text.length && /[\uD800-\uDBFF]/.test(text[end - 1])) end++;
    pieces.push(text.slice(start, end));
    start = end;
  }
  return pieces;
}
