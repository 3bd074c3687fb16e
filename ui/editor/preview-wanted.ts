/** How much of another document's source a preview renders at first: its top, a few views of text. */
export const firstRenderedLength = 16 * 1024;

/** Runs on either side of those near the view that a render of the document shown renders too. */
const renderedAround = 2;

/**
 * Which runs a preview renders, by number and the offset of their source: with no pieces near the view
 * (another document), the top; otherwise those near the view, `near` numbering them as the last render
 * numbered its runs, and a few around them, so that an edit that adds or takes out a run still renders
 * what is in view.
 */
export function wantedRuns(near: { from: number; to: number } | null): (run: number, start: number) => boolean {
  if (!near) return (_run, start) => start < firstRenderedLength;
  return (run) => run >= near.from - renderedAround && run <= near.to + renderedAround;
}
