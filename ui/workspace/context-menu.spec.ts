import { clampMenuPosition, tabMenuHeight, treeMenuHeight } from './context-menu';

describe('clampMenuPosition', () => {
  const cases: { name: string; at: Parameters<typeof clampMenuPosition>; want: unknown }[] = [
    { name: 'tree menu at the bottom-right corner of 1000 x 700', at: [999, 699, treeMenuHeight, 1000, 700], want: { x: 784, y: 436 } },
    { name: 'tab menu at the bottom-right corner of 1000 x 700', at: [999, 699, tabMenuHeight, 1000, 700], want: { x: 784, y: 556 } },
    { name: 'a pointer well inside keeps its place', at: [100, 50, treeMenuHeight, 1000, 700], want: { x: 100, y: 50 } },
    { name: 'a window smaller than the menu never gives negative coordinates', at: [100, 100, treeMenuHeight, 200, 200], want: { x: 0, y: 0 } },
  ];
  for (const { name, at, want } of cases) {
    it(name, () => expect(clampMenuPosition(...at)).toEqual(want));
  }
});
