import { afterFrame } from '../shell/frames';

interface ShownBlock {
  html: string;
  /** The element holding the piece's HTML; none for a piece that shows nothing. */
  element: HTMLElement | null;
}

/** About how much new HTML one frame shows: parsing and laying out more takes a slow machine past a frame. */
export const previewHtmlPerFrame = 16 * 1024;

/** More pieces than this to take out of the page go in one step, with the rest put back. */
const maxSingleRemovals = 16;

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
  /** Blocks not yet wholly shown by `showInFrames`, the newest asked for, and who waits for them. */
  private waiting: { blocks: readonly string[]; budget: number; done: Promise<void>; resolve: () => void } | null = null;
  private stopped = false;

  constructor(private readonly container: HTMLElement) {}

  /**
   * Shows `blocks`, parsing no more than about `budget` characters of HTML not shown yet (always at least
   * one piece): the page then lays out no more than that in the next frame. Where the budget ends, the rest
   * of what is shown stays as it stands, counted from the end; a later call goes on from there. Answers
   * whether all of `blocks` is shown.
   */
  show(blocks: readonly string[], budget = Infinity): boolean {
    const dosed = this.dose(blocks, budget);
    this.showAll(dosed);
    return dosed === blocks;
  }

  /**
   * Shows `blocks` a budget at a time, one lot a frame: what a frame parses and lays out stays small however
   * much changed at once. Blocks asked for meanwhile take the place of those still waiting. Resolves once
   * the newest blocks asked for are all shown.
   */
  showInFrames(blocks: readonly string[], budget: number): Promise<void> {
    if (this.waiting) {
      this.waiting.blocks = blocks;
      this.waiting.budget = budget;
      return this.waiting.done;
    }
    let resolve!: () => void;
    const done = new Promise<void>((settle) => (resolve = settle));
    this.waiting = { blocks, budget, done, resolve };
    const step = () => {
      const waiting = this.waiting;
      if (!waiting) return;
      if (this.stopped || this.show(waiting.blocks, waiting.budget)) {
        this.waiting = null;
        waiting.resolve();
      } else {
        void afterFrame().then(step);
      }
    };
    step();
    return done;
  }

  /** Shows nothing more: what waits to be shown is dropped. */
  stop(): void {
    this.stopped = true;
  }

  private dose(blocks: readonly string[], budget: number): readonly string[] {
    if (budget === Infinity) return blocks;
    // How many times each piece is shown: a piece twice in `blocks` and once on screen is parsed once more.
    const onScreen = new Map<string, number>();
    for (const { html } of this.shown) onScreen.set(html, (onScreen.get(html) ?? 0) + 1);
    let spent = 0;
    let reusedLength = 0;
    for (const [at, html] of blocks.entries()) {
      if (html === '') continue;
      const shown = onScreen.get(html) ?? 0;
      if (shown > 0) {
        onScreen.set(html, shown - 1);
        reusedLength += html.length;
        continue;
      }
      if (spent > 0 && spent + html.length > budget) {
        // Less kept than parsed anew: another document, which may share a small piece with the shown one
        // (the note over a text shown plain, a rule), or one that mostly changed. What stands goes at
        // once, as one change, and the new one grows in its place.
        if (reusedLength < spent) return blocks.slice(0, at);
        // What is shown of the rest, less what the pieces before took (a list that grows has no rest yet).
        const rest = blocks.length - at;
        const standing = this.shown
          .slice(Math.max(0, this.shown.length - rest))
          .map((block) => block.html)
          .filter((standingHtml) => {
            const left = onScreen.get(standingHtml) ?? 0;
            onScreen.set(standingHtml, left - 1);
            return standingHtml === '' || left > 0;
          });
        return [...blocks.slice(0, at), ...standing];
      }
      spent += html.length;
    }
    return blocks;
  }

  private showAll(blocks: readonly string[]): void {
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
    const before = old.slice(head, old.length - tail);
    const wanted = blocks.slice(head, blocks.length - tail);
    const { middle, stay } = this.match(before, wanted);
    const used = new Set(middle);
    const dropped = before.filter((block) => block.element && !used.has(block));
    const shown = [...old.slice(0, head), ...middle, ...kept];
    const showSomething = (blocks: ShownBlock[]) => blocks.some((block) => block.element);
    if ((stay.size === 0 && !showSomething(old.slice(0, head)) && !showSomething(kept)) || dropped.length > maxSingleRemovals) {
      // The web view takes elements out one at a time at a cost that grows with the page (it matches the
      // style sheet's `:has()` rules again for each form control taken out): many go in one step, and what
      // is shown is put back as a whole.
      this.container.replaceChildren();
      const fragment = this.container.ownerDocument.createDocumentFragment();
      for (const { element } of shown) if (element) fragment.append(element);
      this.container.append(fragment);
    } else {
      for (const block of dropped) block.element?.remove();
      this.place(middle, stay, kept.find((block) => block.element)?.element ?? null);
    }
    this.shown = shown;
  }

  /**
   * The blocks that show `wanted`: the shown ones with the same HTML are taken first where they already
   * stand in order (`stay`: their elements are not touched, so the page lays nothing of them out again),
   * then where they must move; the rest are parsed.
   */
  private match(before: ShownBlock[], wanted: readonly string[]): { middle: ShownBlock[]; stay: Set<ShownBlock> } {
    const positions = new Map<string, number[]>();
    before.forEach((block, at) => {
      // Pieces that show nothing have no elements to keep.
      if (!block.element) return;
      const same = positions.get(block.html);
      if (same) same.push(at);
      else positions.set(block.html, [at]);
    });
    const taken = new Set<number>();
    const stay = new Set<ShownBlock>();
    let last = -1;
    const inPlace = wanted.map((html) => {
      const at = positions.get(html)?.find((position) => position > last && !taken.has(position));
      if (at === undefined) return null;
      taken.add(at);
      last = at;
      stay.add(before[at]);
      return before[at];
    });
    const middle = inPlace.map((block, index) => {
      if (block) return block;
      const at = positions.get(wanted[index])?.find((position) => !taken.has(position));
      if (at === undefined) return this.parse(wanted[index]);
      taken.add(at);
      return before[at];
    });
    return { middle, stay };
  }

  /** Puts the blocks that do not stay before the next one that does, or before `end`. */
  private place(middle: ShownBlock[], stay: Set<ShownBlock>, end: HTMLElement | null): void {
    let anchor = end;
    // The elements to put before the anchor, last first.
    let pending: HTMLElement[] = [];
    const flush = () => {
      if (pending.length === 0) return;
      const fragment = this.container.ownerDocument.createDocumentFragment();
      fragment.append(...pending.reverse());
      this.container.insertBefore(fragment, anchor);
      pending = [];
    };
    for (let index = middle.length - 1; index >= 0; index--) {
      const { element } = middle[index];
      if (!element) continue;
      if (stay.has(middle[index])) {
        flush();
        anchor = element;
      } else {
        pending.push(element);
      }
    }
    flush();
  }

  /** Parses sanitised HTML into a detached holder of its own; a piece that shows nothing has none. */
  private parse(html: string): ShownBlock {
    if (html === '') return { html, element: null };
    const element = this.container.ownerDocument.createElement('div');
    element.className = previewRunClass;
    element.innerHTML = html;
    return { html, element };
  }
}
