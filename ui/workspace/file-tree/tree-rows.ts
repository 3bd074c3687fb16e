import { FileNode } from '../workspace-types';

/** One line of the tree as it is laid out: an entry, the inline create or rename field, or a hint under one. */
export type TreeRow =
  | { readonly kind: 'node'; readonly key: string; readonly node: FileNode; readonly depth: number }
  | { readonly kind: 'create'; readonly key: string; readonly depth: number }
  | { readonly kind: 'rename'; readonly key: string; readonly node: FileNode; readonly depth: number }
  | { readonly kind: 'hint'; readonly key: string; readonly depth: number };

/** The inline rows laid over the entries. */
export interface InlineRows {
  /** The create row's folder when a create row is open (null = the top of the tree); undefined: no create row. */
  readonly createInDir: string | null | undefined;
  readonly renamePath: string | null;
  readonly createHint: boolean;
  readonly renameHint: boolean;
}

export interface TreeRowInputs extends InlineRows {
  readonly tree: readonly FileNode[];
  readonly expandedDirs: ReadonlySet<string>;
}

/** Height in pixels of an entry, create or rename row, and of a hint line. */
export const rowHeight = 24;
export const hintHeight = 16;

export const createRowKey = '\0create';
export const hintRowKey = '\0hint';

/** More folders than this opened or closed at once are laid out afresh instead of one by one. */
const maxStepwiseToggles = 16;

function appendShown(
  nodes: readonly FileNode[],
  depth: number,
  expanded: ReadonlySet<string>,
  into: { nodes: FileNode[]; depths: number[] },
): void {
  for (const node of nodes) {
    into.nodes.push(node);
    into.depths.push(depth);
    if (node.isDir && node.children.length > 0 && expanded.has(node.path)) {
      appendShown(node.children, depth + 1, expanded, into);
    }
  }
}

/**
 * The entries of the tree that are shown, in display order with their depths: the children of every
 * expanded folder after it. Holds no object per entry, so even a large tree costs one pass; a folder opened
 * or closed afterwards is spliced in or out of the previous list instead of walking the tree again.
 */
export class ShownEntries {
  private constructor(
    readonly tree: readonly FileNode[],
    readonly expanded: ReadonlySet<string>,
    readonly nodes: readonly FileNode[],
    readonly depths: readonly number[],
  ) {}

  static of(tree: readonly FileNode[], expanded: ReadonlySet<string>, previous?: ShownEntries): ShownEntries {
    if (previous !== undefined && previous.tree === tree) {
      if (previous.expanded === expanded) return previous;
      const toggled = previous.toggled(expanded);
      if (toggled !== null) return toggled;
    }
    // With every folder closed (a folder just opened) the shown entries are the top-level ones as they are.
    if (expanded.size === 0) return new ShownEntries(tree, expanded, tree, new Array<number>(tree.length).fill(0));
    const into = { nodes: [] as FileNode[], depths: [] as number[] };
    appendShown(tree, 0, expanded, into);
    return new ShownEntries(tree, expanded, into.nodes, into.depths);
  }

  get count(): number {
    return this.nodes.length;
  }

  /** The index of the shown folder at `path`, or -1. */
  dirIndex(path: string): number {
    const { nodes } = this;
    for (let index = 0; index < nodes.length; index++) {
      if (nodes[index].isDir && nodes[index].path === path) return index;
    }
    return -1;
  }

  /** The index of the shown entry at `path`, or -1. */
  indexOf(path: string): number {
    const { nodes } = this;
    for (let index = 0; index < nodes.length; index++) if (nodes[index].path === path) return index;
    return -1;
  }

  /** How many entries after `index` lie inside it (its shown descendants). */
  descendants(index: number): number {
    const { depths } = this;
    let end = index + 1;
    while (end < depths.length && depths[end] > depths[index]) end++;
    return end - index - 1;
  }

  private toggled(expanded: ReadonlySet<string>): ShownEntries | null {
    const changed: string[] = [];
    for (const path of expanded) if (!this.expanded.has(path)) changed.push(path);
    for (const path of this.expanded) if (!expanded.has(path)) changed.push(path);
    if (changed.length > maxStepwiseToggles) return null;
    let current: ShownEntries = this;
    for (const path of changed) {
      const index = current.dirIndex(path);
      // A folder inside a closed one changes nothing shown; it is laid out when its parent opens.
      if (index < 0) continue;
      const inside = current.descendants(index);
      const node = current.nodes[index];
      const open = expanded.has(path);
      if (open === (inside > 0) || (open && node.children.length === 0)) continue;
      const added = { nodes: [] as FileNode[], depths: [] as number[] };
      if (open) appendShown(node.children, current.depths[index] + 1, expanded, added);
      const rest = index + 1 + inside;
      current = new ShownEntries(
        this.tree,
        expanded,
        current.nodes.slice(0, index + 1).concat(added.nodes, current.nodes.slice(rest)),
        current.depths.slice(0, index + 1).concat(added.depths, current.depths.slice(rest)),
      );
    }
    return current === this ? new ShownEntries(this.tree, expanded, this.nodes, this.depths) : current;
  }
}

/** A run of rows: shown entries [from, to), or one inline row. */
type Piece =
  | { readonly kind: 'entries'; readonly from: number; readonly to: number }
  | { readonly kind: 'inline'; readonly row: TreeRow };

/**
 * The rows of the tree in display order: the create row first in its folder, a rename row in place of its
 * entry (hiding the entry's children), a hint under either, and the shown entries. Rows are made only when
 * asked for, so laying out a tree costs what the inline rows need, not one object per entry.
 */
export class RowLayout {
  private readonly pieces: Piece[] = [];
  /** starts[i] and tops[i] are where piece i starts, in rows and in pixels; one more for the end. */
  private readonly starts: number[] = [];
  private readonly tops: number[] = [];
  private readonly found = new Map<string, number | undefined>();

  constructor(
    readonly entries: ShownEntries,
    inline: InlineRows,
  ) {
    const { createInDir, renamePath } = inline;
    const renamed = renamePath === null ? -1 : entries.indexOf(renamePath);
    const hidden = renamed < 0 ? 0 : entries.descendants(renamed);
    let createAt = -1;
    let createDepth = 0;
    if (createInDir === null) {
      createAt = 0;
    } else if (createInDir !== undefined && entries.expanded.has(createInDir)) {
      const dir = entries.dirIndex(createInDir);
      // Not inside a folder being renamed, which shows no children.
      if (dir >= 0 && !(renamed >= 0 && dir >= renamed && dir <= renamed + hidden)) {
        createAt = dir + 1;
        createDepth = entries.depths[dir] + 1;
      }
    }
    const addInline = (row: TreeRow) => this.pieces.push({ kind: 'inline', row });
    // The inline rows in entry order; the create row comes before an entry at the same place.
    const inserts: { at: number; add: () => number }[] = [];
    if (createAt >= 0) {
      inserts.push({
        at: createAt,
        add: () => {
          addInline({ kind: 'create', key: createRowKey, depth: createDepth });
          if (inline.createHint) addInline({ kind: 'hint', key: hintRowKey, depth: createDepth });
          return createAt;
        },
      });
    }
    if (renamed >= 0) {
      inserts.push({
        at: renamed,
        add: () => {
          const node = entries.nodes[renamed];
          const depth = entries.depths[renamed];
          addInline({ kind: 'rename', key: node.path, node, depth });
          if (inline.renameHint) addInline({ kind: 'hint', key: hintRowKey, depth });
          return renamed + hidden + 1;
        },
      });
    }
    inserts.sort((a, b) => a.at - b.at);
    let next = 0;
    const addEntries = (to: number) => {
      if (to > next) this.pieces.push({ kind: 'entries', from: next, to });
    };
    for (const insert of inserts) {
      addEntries(insert.at);
      next = insert.add();
    }
    addEntries(entries.count);
    let start = 0;
    let top = 0;
    for (const piece of this.pieces) {
      this.starts.push(start);
      this.tops.push(top);
      const rows = piece.kind === 'entries' ? piece.to - piece.from : 1;
      start += rows;
      top += piece.kind === 'inline' && piece.row.kind === 'hint' ? hintHeight : rows * rowHeight;
    }
    this.starts.push(start);
    this.tops.push(top);
  }

  get count(): number {
    return this.starts[this.pieces.length];
  }

  get height(): number {
    return this.tops[this.pieces.length];
  }

  /** The piece holding row `index` (the last one past the end). */
  private pieceOf(index: number): number {
    let piece = 0;
    while (piece < this.pieces.length - 1 && this.starts[piece + 1] <= index) piece++;
    return piece;
  }

  row(index: number): TreeRow {
    const at = this.pieceOf(index);
    const piece = this.pieces[at];
    if (piece.kind === 'inline') return piece.row;
    const entry = piece.from + index - this.starts[at];
    const node = this.entries.nodes[entry];
    return { kind: 'node', key: node.path, node, depth: this.entries.depths[entry] };
  }

  top(index: number): number {
    if (index >= this.count) return this.height;
    const at = this.pieceOf(index);
    return this.tops[at] + (index - this.starts[at]) * rowHeight;
  }

  bottom(index: number): number {
    return index + 1 >= this.count ? this.height : this.top(index + 1);
  }

  indexOf(key: string): number | undefined {
    if (this.found.has(key)) return this.found.get(key);
    let index: number | undefined;
    this.pieces.forEach((piece, at) => {
      if (index !== undefined) return;
      if (piece.kind === 'inline') {
        if (piece.row.key === key) index = this.starts[at];
        return;
      }
      for (let entry = piece.from; entry < piece.to; entry++) {
        if (this.entries.nodes[entry].path === key) {
          index = this.starts[at] + entry - piece.from;
          return;
        }
      }
    });
    this.found.set(key, index);
    return index;
  }

  /** The index of the row that covers `offset` (clamped to the rows there are). */
  indexAt(offset: number): number {
    if (this.count === 0) return 0;
    let at = 0;
    while (at < this.pieces.length - 1 && this.tops[at + 1] <= offset) at++;
    const piece = this.pieces[at];
    const within = piece.kind === 'inline' ? 0 : Math.floor(Math.max(0, offset - this.tops[at]) / rowHeight);
    return Math.min(this.count - 1, this.starts[at] + within);
  }

  /**
   * The indexes of the rows to create, ascending: those between `from` and `to` (pixels from the top of the
   * tree) with `overscan` more on either side, and the `pinned` ones wherever they are.
   */
  window(from: number, to: number, overscan: number, pinned: readonly number[]): number[] {
    if (this.count === 0) return [];
    const first = Math.max(0, this.indexAt(from) - overscan);
    const last = Math.min(this.count - 1, this.indexAt(Math.max(from, to)) + overscan);
    const chosen: number[] = [];
    for (let index = first; index <= last; index++) chosen.push(index);
    const extra = pinned.filter((index) => index >= 0 && index < this.count && (index < first || index > last));
    return extra.length === 0 ? chosen : [...new Set([...chosen, ...extra])].sort((a, b) => a - b);
  }
}

/** Every row of the tree in display order (laid out in full: for tests and small trees). */
export function treeRows(inputs: TreeRowInputs): TreeRow[] {
  const layout = new RowLayout(ShownEntries.of(inputs.tree, inputs.expandedDirs), inputs);
  return Array.from({ length: layout.count }, (_, index) => layout.row(index));
}
