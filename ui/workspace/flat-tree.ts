import { FileNode, OpenedFolder } from './workspace-types';

/**
 * The folder tree as `set_root_dir` and `list_tree` write it when asked for their flat form: a fraction of
 * the nested form's size, so that a large folder's answer is read and parsed in a fraction of the time.
 */
export interface FlatTree {
  readonly root: string;
  /** Every entry's name in tree order (a folder, its entries, then its next sibling), joined by "/". */
  readonly names: string;
  /** For each folder, its position in that order and the number of entries it holds. */
  readonly folders: readonly number[];
}

const noChildren: readonly FileNode[] = Object.freeze([]);

/** The nested entries of a flat tree, each path the root's joined with the names down to the entry. */
export function treeOfFlat(flat: FlatTree): FileNode[] {
  const names = flat.names === '' ? [] : flat.names.split('/');
  // -1 for a file, else the folder's number of entries.
  const sizes = new Int32Array(names.length).fill(-1);
  for (let index = 0; index + 1 < flat.folders.length; index += 2) sizes[flat.folders[index]] = flat.folders[index + 1];
  let next = 0;
  const entriesOf = (prefix: string, count: number): FileNode[] => {
    const nodes: FileNode[] = [];
    for (let made = 0; made < count && next < names.length; made++) {
      const index = next++;
      const name = names[index];
      const path = prefix + name;
      const size = sizes[index];
      nodes.push(
        size < 0
          ? { name, path, isDir: false, children: noChildren }
          : { name, path, isDir: true, children: size === 0 ? noChildren : entriesOf(path + '/', size) },
      );
    }
    return nodes;
  };
  return entriesOf(flat.root.endsWith('/') ? flat.root : flat.root + '/', names.length);
}

export function openedFolderOf(flat: FlatTree): OpenedFolder {
  return { root: flat.root, tree: treeOfFlat(flat) };
}
