import { PiecePlace, windowChanges } from './preview-window';

describe('windowChanges', () => {
  // A view 100 high: near is within 100 of it, far beyond 300.
  const piece = (top: number, bottom: number, attached: boolean): PiecePlace => ({ top, bottom, attached });

  const cases: { name: string; places: PiecePlace[]; attach: number[]; detach: number[] }[] = [
    { name: 'pieces in view stay in the page', places: [piece(-50, 50, true), piece(50, 150, true)], attach: [], detach: [] },
    { name: 'a piece in view comes back', places: [piece(-500, 20, false)], attach: [0], detach: [] },
    {
      name: 'near pieces come back, nearest first, above and below',
      places: [piece(-130, -90, false), piece(-60, -20, false), piece(150, 180, false), piece(180, 220, false)],
      attach: [1, 2, 3, 0],
      detach: [],
    },
    {
      name: 'pieces between near and far stay as they are',
      places: [piece(-250, -220, false), piece(-250, -220, true), piece(300, 350, false), piece(300, 350, true)],
      attach: [],
      detach: [],
    },
    {
      name: 'far pieces leave the page, farthest first',
      places: [piece(-900, -800, true), piece(-420, -410, true), piece(500, 600, true), piece(2000, 2100, true)],
      attach: [],
      detach: [3, 0, 1, 2],
    },
    { name: 'far pieces already out stay out', places: [piece(1000, 1100, false)], attach: [], detach: [] },
  ];

  for (const c of cases) {
    it(c.name, () => {
      expect(windowChanges(c.places, 100)).toEqual({ attach: c.attach, detach: c.detach });
    });
  }
});
