/** Where a piece of the preview stands, measured from the top of the view, and whether it is in the page. */
export interface PiecePlace {
  readonly top: number;
  readonly bottom: number;
  readonly attached: boolean;
}

/** Pieces nearer the view than this many view heights are in the page. */
export const nearViews = 1;
/** Pieces farther from the view than this many view heights are taken out of the page. */
export const farViews = 3;

/**
 * Which pieces to put in the page (nearest the view first) and which to take out (farthest first), given
 * where each stands: those within `nearViews` view heights of the view belong in the page, those beyond
 * `farViews` do not, and those in between stay as they are, so that scrolling a little to and fro swaps
 * nothing.
 */
export function windowChanges(places: readonly PiecePlace[], viewHeight: number): { attach: number[]; detach: number[] } {
  const distance = ({ top, bottom }: PiecePlace) => (bottom < 0 ? -bottom : top > viewHeight ? top - viewHeight : 0);
  const attach: number[] = [];
  const detach: number[] = [];
  places.forEach((place, index) => {
    const away = distance(place);
    if (!place.attached && away <= nearViews * viewHeight) attach.push(index);
    else if (place.attached && away > farViews * viewHeight) detach.push(index);
  });
  attach.sort((a, b) => distance(places[a]) - distance(places[b]));
  detach.sort((a, b) => distance(places[b]) - distance(places[a]));
  return { attach, detach };
}

/** The first and last of the pieces within `nearViews` view heights of the view; null when none is. */
export function nearRange(places: readonly PiecePlace[], viewHeight: number): { from: number; to: number } | null {
  const margin = nearViews * viewHeight;
  const near = (place: PiecePlace) => place.bottom >= -margin && place.top <= viewHeight + margin;
  const from = places.findIndex(near);
  return from === -1 ? null : { from, to: places.findLastIndex(near) };
}
