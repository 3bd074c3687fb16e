interface ShownBlock {
  html: string;
  nodes: ChildNode[];
}

/** The class of the element that holds one piece of a shown document. */
export const previewRunClass = 'ruvo-preview-run';

/**
 * Shows a document given as pieces of sanitised HTML (runs of whole blocks) in a container it owns,
 * replacing only the pieces whose HTML changed since the last call: the others keep their elements, so an
 * edit re-creates and lays out only what it touched. Each piece that shows something is held by an element
 * of its own (`previewRunClass`, no box styles of its own, so margins meet across it as between the blocks
 * themselves): laying out a piece added to a large document then visits a few hundred pieces, not every
 * block. Inside them is what setting the joined HTML as the container's inner HTML gives.
 */
export class PreviewBlocks {
  private shown: ShownBlock[] = [];

  constructor(private readonly container: HTMLElement) {}

  show(blocks: readonly string[]): void {
    const old = this.shown;
    let head = 0;
    while (head < old.length && head < blocks.length && old[head].html === blocks[head]) head++;
    let tail = 0;
    while (
      tail < old.length - head &&
      tail < blocks.length - head &&
      old[old.length - 1 - tail].html === blocks[blocks.length - 1 - tail]
    ) {
      tail++;
    }
    const kept = old.slice(old.length - tail);
    // Blocks that moved within the changed range keep their elements too.
    const movable = new Map<string, ShownBlock[]>();
    for (const block of old.slice(head, old.length - tail)) {
      const same = movable.get(block.html);
      if (same) same.push(block);
      else movable.set(block.html, [block]);
    }
    const middle = blocks
      .slice(head, blocks.length - tail)
      .map((html) => movable.get(html)?.shift() ?? this.parse(html));
    const fragment = this.container.ownerDocument.createDocumentFragment();
    for (const block of middle) fragment.append(...block.nodes);
    if (head === 0 && tail === 0) {
      // Nothing kept in place (another document): everything else goes in one step, not node by node.
      this.container.replaceChildren(fragment);
    } else {
      for (const unused of movable.values()) for (const block of unused) for (const node of block.nodes) node.remove();
      const anchor = kept.find((block) => block.nodes.length > 0)?.nodes[0] ?? null;
      this.container.insertBefore(fragment, anchor);
    }
    this.shown = [...old.slice(0, head), ...middle, ...kept];
  }

  /** Parses sanitised HTML into a detached holder of its own; a piece that shows nothing has none. */
  private parse(html: string): ShownBlock {
    if (html === '') return { html, nodes: [] };
    const holder = this.container.ownerDocument.createElement('div');
    holder.className = previewRunClass;
    holder.innerHTML = html;
    return { html, nodes: [holder] };
  }
}
