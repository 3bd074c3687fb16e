import { FileNode } from '../workspace-types';
import { RowLayout, ShownEntries, TreeRowInputs, hintHeight, rowHeight, treeRows } from './tree-rows';

function file(path: string): FileNode {
  return { name: path.slice(path.lastIndexOf('/') + 1), path, isDir: false, children: [] };
}
function dir(path: string, children: FileNode[]): FileNode {
  return { name: path.slice(path.lastIndexOf('/') + 1), path, isDir: true, children };
}

const tree = [dir('/p/d', [dir('/p/d/e', [file('/p/d/e/x.md')]), file('/p/d/y.md')]), file('/p/z.md')];
const none: TreeRowInputs = {
  tree,
  expandedDirs: new Set(),
  createInDir: undefined,
  renamePath: null,
  createHint: false,
  renameHint: false,
};
const shape = (inputs: Partial<TreeRowInputs>) =>
  treeRows({ ...none, ...inputs }).map((row) => `${row.kind}:${row.kind === 'node' || row.kind === 'rename' ? row.node.path : ''}@${row.depth}`);

describe('treeRows', () => {
  const cases = [
    { name: 'collapsed folders hide their children', inputs: {}, rows: ['node:/p/d@0', 'node:/p/z.md@0'] },
    {
      name: 'a collapsed folder inside an expanded one keeps its children hidden',
      inputs: { expandedDirs: new Set(['/p/d']) },
      rows: ['node:/p/d@0', 'node:/p/d/e@1', 'node:/p/d/y.md@1', 'node:/p/z.md@0'],
    },
    {
      name: 'an expanded folder under a collapsed one shows nothing',
      inputs: { expandedDirs: new Set(['/p/d/e']) },
      rows: ['node:/p/d@0', 'node:/p/z.md@0'],
    },
    {
      name: 'the create row opens its folder and carries its hint',
      inputs: { expandedDirs: new Set(['/p/d', '/p/d/e']), createInDir: '/p/d/e', createHint: true },
      rows: ['node:/p/d@0', 'node:/p/d/e@1', 'create:@2', 'hint:@2', 'node:/p/d/e/x.md@2', 'node:/p/d/y.md@1', 'node:/p/z.md@0'],
    },
    {
      name: 'a create row at the top comes first',
      inputs: { createInDir: null },
      rows: ['create:@0', 'node:/p/d@0', 'node:/p/z.md@0'],
    },
    {
      name: 'a create row in a collapsed folder is not shown',
      inputs: { createInDir: '/p/d' },
      rows: ['node:/p/d@0', 'node:/p/z.md@0'],
    },
    {
      name: 'a renamed folder shows no children and its hint follows it',
      inputs: { expandedDirs: new Set(['/p/d']), renamePath: '/p/d', renameHint: true },
      rows: ['rename:/p/d@0', 'hint:@0', 'node:/p/z.md@0'],
    },
    {
      name: 'a renamed entry takes its own place among the entries',
      inputs: { expandedDirs: new Set(['/p/d', '/p/d/e']), renamePath: '/p/d/e/x.md' },
      rows: ['node:/p/d@0', 'node:/p/d/e@1', 'rename:/p/d/e/x.md@2', 'node:/p/d/y.md@1', 'node:/p/z.md@0'],
    },
    {
      name: 'a create row after a renamed entry, each in its place',
      inputs: { expandedDirs: new Set(['/p/d', '/p/d/e']), renamePath: '/p/d/e', createInDir: '/p/d', createHint: true },
      rows: ['node:/p/d@0', 'create:@1', 'hint:@1', 'rename:/p/d/e@1', 'node:/p/d/y.md@1', 'node:/p/z.md@0'],
    },
    {
      name: 'no create row inside a folder being renamed',
      inputs: { expandedDirs: new Set(['/p/d', '/p/d/e']), renamePath: '/p/d', createInDir: '/p/d/e' },
      rows: ['rename:/p/d@0', 'node:/p/z.md@0'],
    },
    {
      name: 'a create row in an expanded empty folder',
      inputs: { tree: [dir('/p/empty', []), file('/p/z.md')], expandedDirs: new Set(['/p/empty']), createInDir: '/p/empty' },
      rows: ['node:/p/empty@0', 'create:@1', 'node:/p/z.md@0'],
    },
  ];
  for (const { name, inputs, rows } of cases) it(name, () => expect(shape(inputs)).toEqual(rows));
});

describe('ShownEntries', () => {
  const deep = [
    dir('/p/a', [dir('/p/a/b', [file('/p/a/b/c.md'), dir('/p/a/b/e', [])]), file('/p/a/d.md')]),
    dir('/p/f', [file('/p/f/g.md')]),
    file('/p/h.md'),
  ];
  const listed = (entries: ShownEntries) => entries.nodes.map((node, index) => `${node.path}@${entries.depths[index]}`);
  const steps = [
    { name: 'a folder opened', from: [], to: ['/p/a'] },
    { name: 'a folder closed with an open one inside', from: ['/p/a', '/p/a/b'], to: ['/p/a/b'] },
    { name: 'a folder opened with an open one inside', from: ['/p/a/b'], to: ['/p/a', '/p/a/b'] },
    { name: 'a parent and its child opened at once', from: [], to: ['/p/a/b', '/p/a'] },
    { name: 'one folder opened and another closed', from: ['/p/a'], to: ['/p/f'] },
    { name: 'an empty folder opened', from: ['/p/a', '/p/a/b'], to: ['/p/a', '/p/a/b', '/p/a/b/e'] },
    { name: 'a folder inside a closed one opened', from: [], to: ['/p/a/b'] },
    { name: 'a folder that is not there', from: ['/p/a'], to: ['/p/a', '/p/gone'] },
  ];
  for (const { name, from, to } of steps) {
    it(`lays out ${name} as a fresh layout would`, () => {
      const before = ShownEntries.of(deep, new Set(from));
      const after = ShownEntries.of(deep, new Set(to), before);
      expect(listed(after)).toEqual(listed(ShownEntries.of(deep, new Set(to))));
      expect(listed(before)).toEqual(listed(ShownEntries.of(deep, new Set(from))));
    });
  }

  it('keeps the list of a tree it was not given', () => {
    const before = ShownEntries.of(deep, new Set(['/p/a']));
    const other = [file('/q/x.md')];
    expect(listed(ShownEntries.of(other, new Set(['/p/a']), before))).toEqual(['/q/x.md@0']);
  });
});

describe('RowLayout', () => {
  const many = Array.from({ length: 1000 }, (_, index) => file(`/p/f${index}.md`));
  const layout = new RowLayout(ShownEntries.of(many, new Set()), { ...none, createInDir: null, createHint: true });

  it('places rows one under another, a hint line lower than a row', () => {
    expect([layout.top(0), layout.top(1), layout.top(2)]).toEqual([0, rowHeight, rowHeight + hintHeight]);
    expect(layout.height).toBe(1001 * rowHeight + hintHeight);
  });

  const windows = [
    { name: 'the top of the tree', from: 0, to: 100, overscan: 0, pinned: [], want: [0, 1, 2, 3, 4] },
    { name: 'overscan on both sides, clamped at the start', from: 0, to: 30, overscan: 2, pinned: [], want: [0, 1, 2, 3] },
    { name: 'the middle of a long tree', from: 12000, to: 12048, overscan: 1, pinned: [], want: [499, 500, 501, 502, 503] },
    { name: 'pinned rows far away are kept, in order', from: 0, to: 10, overscan: 0, pinned: [900, 0, 5000], want: [0, 900] },
    { name: 'past the end', from: 1e9, to: 1e9 + 10, overscan: 0, pinned: [], want: [1001] },
  ];
  for (const { name, from, to, overscan, pinned, want } of windows) {
    it(name, () => expect(layout.window(from, to, overscan, pinned)).toEqual(want));
  }

  it('finds rows by key', () => {
    expect(layout.indexOf('/p/f10.md')).toBe(12);
    expect(layout.indexOf('/p/missing')).toBeUndefined();
  });

  it('places the rows after a rename row and its hint', () => {
    const renaming = new RowLayout(ShownEntries.of(many, new Set()), { ...none, renamePath: '/p/f3.md', renameHint: true });
    expect(renaming.row(3)).toMatchObject({ kind: 'rename', key: '/p/f3.md' });
    expect(renaming.row(4)).toMatchObject({ kind: 'hint' });
    expect(renaming.row(5)).toMatchObject({ kind: 'node', key: '/p/f4.md' });
    expect([renaming.top(4), renaming.top(5), renaming.bottom(5)]).toEqual([4 * rowHeight, 4 * rowHeight + hintHeight, 5 * rowHeight + hintHeight]);
    expect(renaming.indexAt(4 * rowHeight + hintHeight + 1)).toBe(5);
    expect(renaming.indexAt(4 * rowHeight + 1)).toBe(4);
    expect(renaming.indexOf('/p/f4.md')).toBe(5);
  });
});
