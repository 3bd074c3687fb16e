import { FileNode } from '../workspace-types';

/** One line of the tree as it is laid out: an entry, the inline create or rename field, or a hint under one. */
export type TreeRow =
  | { readonly kind: 'node'; readonly key: string; readonly node: FileNode; readonly depth: number }
  | { readonly kind: 'create'; readonly key: string; readonly depth: number }
  | { readonly kind: 'rename'; readonly key: string; readonly node: FileNode; readonly depth: number }
  | { readonly kind: 'hint'; readonly key: string; readonly depth: number };

export interface TreeRowInputs {
  readonly tree: readonly FileNode[];
  readonly expandedDirs: ReadonlySet<string>;
  /** The create row's folder when a create row is open (null = the top of the tree); undefined: no create row. */
  readonly createInDir: string | null | undefined;
  readonly renamePath: string | null;
  readonly createHint: boolean;
  readonly renameHint: boolean;
}

/** Height in pixels of an entry, create or rename row, and of a hint line. */
export const rowHeight = 24;
export const hintHeight = 16;

export const createRowKey = '\0create';
export const hintRowKey = '\0hint';

/**
 * The rows of the tree in display order: the create row first in its folder, a rename row in place of its
 * entry, and the children of every expanded folder after it. Only rows that are shown are visited, so the
 * cost follows what is expanded, not the size of the workspace.
 */
export function treeRows(inputs: TreeRowInputs): TreeRow[] {
  const rows: TreeRow[] = [];
  const { expandedDirs, createInDir, renamePath } = inputs;
  const pushCreate = (dir: string | null, depth: number) => {
    if (createInDir === undefined || createInDir !== dir) return;
    rows.push({ kind: 'create', key: createRowKey, depth });
    if (inputs.createHint) rows.push({ kind: 'hint', key: hintRowKey, depth });
  };
  const visit = (nodes: readonly FileNode[], depth: number) => {
    for (const node of nodes) {
      if (node.path === renamePath) {
        rows.push({ kind: 'rename', key: node.path, node, depth });
        if (inputs.renameHint) rows.push({ kind: 'hint', key: hintRowKey, depth });
        continue;
      }
      rows.push({ kind: 'node', key: node.path, node, depth });
      if (node.isDir && expandedDirs.has(node.path)) {
        pushCreate(node.path, depth + 1);
        visit(node.children, depth + 1);
      }
    }
  };
  pushCreate(null, 0);
  visit(inputs.tree, 0);
  return rows;
}

/** Where each row starts, and the index of each row by key. */
export class RowLayout {
  /** tops[i] is where row i starts; tops[rows.length] is the height of the whole tree. */
  private readonly tops: Float64Array;
  private readonly indexes = new Map<string, number>();

  constructor(readonly rows: readonly TreeRow[]) {
    this.tops = new Float64Array(rows.length + 1);
    let top = 0;
    rows.forEach((row, index) => {
      this.tops[index] = top;
      top += row.kind === 'hint' ? hintHeight : rowHeight;
      this.indexes.set(row.key, index);
    });
    this.tops[rows.length] = top;
  }

  get height(): number {
    return this.tops[this.rows.length];
  }

  top(index: number): number {
    return this.tops[index];
  }

  bottom(index: number): number {
    return this.tops[index + 1];
  }

  indexOf(key: string): number | undefined {
    return this.indexes.get(key);
  }

  /** The index of the row that covers `offset` (clamped to the rows there are). */
  indexAt(offset: number): number {
    let low = 0;
    let high = this.rows.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.tops[middle] <= offset) low = middle;
      else high = middle - 1;
    }
    return Math.max(0, low);
  }

  /**
   * The indexes of the rows to create, ascending: those between `from` and `to` (pixels from the top of the
   * tree) with `overscan` more on either side, and the `pinned` ones wherever they are.
   */
  window(from: number, to: number, overscan: number, pinned: readonly number[]): number[] {
    if (this.rows.length === 0) return [];
    const first = Math.max(0, this.indexAt(from) - overscan);
    const last = Math.min(this.rows.length - 1, this.indexAt(Math.max(from, to)) + overscan);
    const chosen: number[] = [];
    for (let index = first; index <= last; index++) chosen.push(index);
    const extra = pinned.filter((index) => index >= 0 && index < this.rows.length && (index < first || index > last));
    return extra.length === 0 ? chosen : [...new Set([...chosen, ...extra])].sort((a, b) => a - b);
  }
}
