import { FlatTree, treeOfFlat } from './flat-tree';
import { FileNode } from './workspace-types';

function file(path: string): FileNode {
  return { name: path.slice(path.lastIndexOf('/') + 1), path, isDir: false, children: [] };
}
function dir(path: string, children: FileNode[]): FileNode {
  return { name: path.slice(path.lastIndexOf('/') + 1), path, isDir: true, children };
}

describe('treeOfFlat', () => {
  const cases: { name: string; flat: FlatTree; tree: FileNode[] }[] = [
    { name: 'an empty folder has no entries', flat: { root: '/w', names: '', folders: [] }, tree: [] },
    {
      name: 'folders hold the entries after them, down any depth',
      flat: { root: '/w', names: 'a/deep/one.md/two.md/empty/mid.md/b/x.md/top.md', folders: [0, 3, 1, 2, 4, 0, 6, 1] },
      tree: [
        dir('/w/a', [dir('/w/a/deep', [file('/w/a/deep/one.md'), file('/w/a/deep/two.md')]), dir('/w/a/empty', []), file('/w/a/mid.md')]),
        dir('/w/b', [file('/w/b/x.md')]),
        file('/w/top.md'),
      ],
    },
    {
      name: 'a folder last in the tree holds the entries up to the end',
      flat: { root: '/w', names: 'a.md/z/y/x.md', folders: [1, 1, 2, 1] },
      tree: [file('/w/a.md'), dir('/w/z', [dir('/w/z/y', [file('/w/z/y/x.md')])])],
    },
    {
      name: 'the file system root joins its entries without a second slash',
      flat: { root: '/', names: 'etc/notes.md', folders: [0, 1] },
      tree: [dir('/etc', [file('/etc/notes.md')])],
    },
    {
      name: 'names keep spaces, dots, newlines and characters outside ASCII',
      flat: { root: '/w', names: 'a b.md/.x.md/line\nbreak.md/\u00e9t\u00e9 \u{1F600}.md', folders: [] },
      tree: [file('/w/a b.md'), file('/w/.x.md'), file('/w/line\nbreak.md'), file('/w/\u00e9t\u00e9 \u{1F600}.md')],
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(treeOfFlat(c.flat)).toEqual(c.tree);
    });
  }
});
