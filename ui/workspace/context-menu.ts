/** Width of every context menu's box, in pixels; the heights differ by the number of items. */
export const contextMenuWidth = 216;
export const treeMenuHeight = 264;
export const tabMenuHeight = 144;

export interface MenuPosition {
  readonly x: number;
  readonly y: number;
}

/**
 * Where a context menu of the given height opens for a pointer at (x, y): moved up and left so that
 * its box stays inside the window, but never to a negative coordinate.
 */
export function clampMenuPosition(
  x: number,
  y: number,
  menuHeight: number,
  windowWidth: number,
  windowHeight: number,
): MenuPosition {
  return {
    x: Math.max(0, Math.min(x, windowWidth - contextMenuWidth)),
    y: Math.max(0, Math.min(y, windowHeight - menuHeight)),
  };
}
