import { afterFrame } from '../shell/frames';
import { PiecePlace, nearRange, windowChanges } from './preview-window';

interface ShownBlock {
  html: string;
  /** The raw text of each fenced block of the render that gave the piece, by its copy buttons' numbers. */
  codes: readonly string[];
  /** The element holding the piece's HTML; none for a piece that shows nothing. */
  element: HTMLElement | null;
  /** What stands in the page in place of the element while it is out of the page, far from the view. */
  spacer: HTMLElement | null;
  /** Whether the piece is inline content going on from the piece before it and into the one after. */
  flows: boolean;
  /** The length of the piece's source; 0 where not known. */
  size: number;
  /**
   * Set for a piece not rendered yet: it has no element, and its spacer is as tall as its source is
   * estimated to take, `perPixel` characters of it to a pixel of height, or, where null, as the piece it
   * replaced was.
   */
  estimated?: { perPixel: number | null };
}

/** A block (or a spacer) that stood in view before the pieces changed, and where it stood from the view's top. */
interface ViewMark {
  node: Element;
  top: number;
}

/** How a lot of pieces is shown. */
export interface ShowOptions {
  /**
   * Set when the pieces show the document shown now, rendered again (an edit, another theme): what is not
   * shown of them yet stays as it stands meanwhile, and a piece far from the view keeps its place out of
   * the page.
   */
  sameDocument?: boolean;
  /** The raw text of each fenced block of the render the pieces come from, by copy button number. */
  codes?: readonly string[];
  /**
   * The pieces not rendered yet, by number (their entries in the blocks are empty): each stands out of
   * the page as a spacer about as tall as its source would be, until it is rendered.
   */
  unrendered?: ReadonlySet<number>;
  /** The length of each piece's source, by number: the height of one not rendered yet is estimated from it. */
  sizes?: readonly number[];
}

/** What the block view tells the one who fills it. */
export interface PreviewBlocksOptions {
  /** The view came near pieces not rendered yet; called again while they stay so, once a frame at most. */
  onWanted?: () => void;
}

/** What a piece not rendered yet is known by among the blocks: no rendered HTML holds this character. */
const unrenderedMark = '\u0000';

/** What stands for a piece not rendered yet among the blocks: pieces of one size are alike. */
const unrenderedPiece = (size: number) => `${unrenderedMark}${size}`;

/** Characters of source to a pixel of height, as guessed before any rendered piece with a source was measured. */
const defaultCharactersPerPixel = 3;

/** What stands in the page for a piece: its element, or the spacer in its place. */
const standing = (block: ShownBlock): HTMLElement | null => block.spacer ?? block.element;

/**
 * How many items two lists of `oldLength` and `nowLength` items have `alike` (by their indices in each) at
 * their start, and how many more at their end.
 */
function sharedEnds(oldLength: number, nowLength: number, alike: (was: number, is: number) => boolean): { head: number; tail: number } {
  let head = 0;
  while (head < oldLength && head < nowLength && alike(head, head)) head++;
  let tail = 0;
  while (tail < oldLength - head && tail < nowLength - head && alike(oldLength - 1 - tail, nowLength - 1 - tail)) tail++;
  return { head, tail };
}

/**
 * The margin a piece's holder shows at one edge: those of its first (or last) blocks, which meet across
 * the holder as long as nothing at that edge, a border or padding, holds them apart.
 */
function edgeMargin(holder: HTMLElement, edge: 'top' | 'bottom'): number {
  const view = holder.ownerDocument.defaultView!;
  let largest = 0;
  let smallest = 0;
  for (let block = edge === 'top' ? holder.firstElementChild : holder.lastElementChild; block; ) {
    const style = view.getComputedStyle(block);
    const margin = parseFloat(edge === 'top' ? style.marginTop : style.marginBottom) || 0;
    largest = Math.max(largest, margin);
    smallest = Math.min(smallest, margin);
    const apart =
      parseFloat(edge === 'top' ? style.borderTopWidth : style.borderBottomWidth) > 0 ||
      parseFloat(edge === 'top' ? style.paddingTop : style.paddingBottom) > 0 ||
      !['block', 'list-item'].includes(style.display) ||
      style.overflow !== 'visible';
    if (apart) break;
    block = edge === 'top' ? block.firstElementChild : block.lastElementChild;
  }
  return largest + smallest;
}

/**
 * About how much new HTML one frame shows: parsing and laying out more takes a slow machine past a frame.
 * In split view the code editor's own work shares the frame: the web view laid out 16 KiB of a text shown
 * plain in about 100 ms, beside the editor's 40-60 ms in the frames showing a document it opened.
 */
export const previewHtmlPerFrame = 4 * 1024;

/** More pieces than this to take out of the page go in one step, with the rest put back. */
const maxSingleRemovals = 16;

/** The class of the element that holds one piece of a shown document. */
export const previewRunClass = 'ruvo-preview-run';

/** The class of an empty element as tall as the piece it stands for, out of the page far from the view. */
export const previewSpacerClass = 'ruvo-preview-spacer';

/**
 * The class of a piece's one element that is inline content, going on from the line where the piece before
 * ended: a long line cut into pieces shows no break where they meet. Its holder and its spacer are inline.
 */
export const previewFlowClass = 'ruvo-preview-flow';

/** At most this many pieces are taken out of the page in a frame. */
const maxDetachedPerFrame = 8;

/**
 * Shows a document given as pieces of sanitised HTML (runs of whole blocks) in a container it owns,
 * replacing only the pieces whose HTML changed since the last call: the others keep their elements, so an
 * edit re-creates and lays out only what it touched. Each piece that shows something is held by an element
 * of its own (`previewRunClass`, no box styles of its own, so margins meet across it as between the blocks
 * themselves): laying out a piece added to a large document then visits a few hundred pieces, not every
 * block. Inside them is what setting the joined HTML as the container's inner HTML gives.
 *
 * Given the element that scrolls the container, only the pieces near its view are in the page; each of the
 * others is replaced by an empty spacer as tall as it was, so the document keeps its height and the page
 * stays small: laying out, restyling and taking out a large document's preview then costs what its view
 * does, not what all of it does. A piece goes back into the page as the view comes near it.
 */
export class PreviewBlocks {
  private shown: ShownBlock[] = [];
  /** Blocks not yet wholly shown by `showInFrames`, the newest asked for, and who waits for them. */
  private waiting: {
    blocks: readonly string[];
    budget: number;
    options: ShowOptions;
    done: Promise<void>;
    resolve: () => void;
  } | null = null;
  private stopped = false;
  private windowing = false;
  /** The container's width when the spacers were measured; after it changes, they are measured again. */
  private measuredWidth: number | null = null;
  /** Pieces out of the page whose spacers were measured at another width. */
  private unmeasured = new Set<ShownBlock>();
  private readonly unwatch: (() => void)[] = [];
  /** Characters of source to a pixel of height, in the rendered pieces measured in the page so far. */
  private perPixel = defaultCharactersPerPixel;
  /** The rendered pieces measured in the page at this width, and their sizes and heights added up. */
  private measured = { pieces: new WeakSet<ShownBlock>(), size: 0, height: 0 };
  /** The first and last pieces near the view when the page was last looked at, by number. */
  private near: { from: number; to: number } | null = null;

  constructor(
    private readonly container: HTMLElement,
    private readonly viewport: HTMLElement | null = null,
    private readonly events: PreviewBlocksOptions = {},
  ) {
    if (!viewport) return;
    // What is in view is kept in place here when pieces above it change; a browser's own scroll anchoring
    // would move the view a second time, or back and forth while a spacer's height is mended.
    viewport.style.overflowAnchor = 'none';
    const update = () => this.scheduleWindow();
    viewport.addEventListener('scroll', update, { passive: true });
    const resized = new ResizeObserver(update);
    resized.observe(viewport);
    resized.observe(container);
    this.unwatch.push(() => viewport.removeEventListener('scroll', update), () => resized.disconnect());
  }

  /**
   * Shows `blocks`, parsing no more than about `budget` characters of HTML not shown yet (always at least
   * one piece): the page then lays out no more than that in the next frame. Where the budget ends, the rest
   * of what is shown stays as it stands, counted from the end; a later call goes on from there. Answers
   * whether all of `blocks` is shown.
   */
  show(blocks: readonly string[], budget = Infinity, options: ShowOptions = {}): boolean {
    const { unrendered, sizes = [] } = options;
    const named = unrendered?.size ? blocks.map((html, at) => (unrendered.has(at) ? unrenderedPiece(sizes[at] ?? 0) : html)) : blocks;
    const { pieces, taken } = this.dose(named, budget, options.sameDocument ?? false);
    this.showAll(pieces, options.codes ?? [], taken, sizes);
    this.scheduleWindow();
    return pieces === named;
  }

  /**
   * Shows `blocks` a budget at a time, one lot a frame: what a frame parses and lays out stays small however
   * much changed at once. Blocks asked for meanwhile take the place of those still waiting. Resolves once
   * the newest blocks asked for are all shown.
   */
  showInFrames(blocks: readonly string[], budget: number, options: ShowOptions = {}): Promise<void> {
    if (this.waiting) {
      this.waiting.blocks = blocks;
      this.waiting.budget = budget;
      this.waiting.options = options;
      return this.waiting.done;
    }
    let resolve!: () => void;
    const done = new Promise<void>((settle) => (resolve = settle));
    const mine = { blocks, budget, options, done, resolve };
    this.waiting = mine;
    const step = () => {
      const waiting = this.waiting;
      if (waiting !== mine) return;
      if (this.stopped || this.show(waiting.blocks, waiting.budget, waiting.options)) {
        this.waiting = null;
        waiting.resolve();
      } else {
        void afterFrame().then(step);
      }
    };
    step();
    return done;
  }

  /** Shows nothing, at once: what waits to be shown is dropped. */
  clear(): void {
    const waiting = this.waiting;
    this.waiting = null;
    waiting?.resolve();
    this.near = null;
    this.show([]);
  }

  /** Shows nothing more: what waits to be shown is dropped. */
  stop(): void {
    this.stopped = true;
    for (const unwatch of this.unwatch.splice(0)) unwatch();
  }

  /**
   * The first element of the shown document that matches `selector`, put back in the page first if it was
   * out of it.
   */
  reveal(selector: string): Element | null {
    for (const block of this.shown) {
      const found = block.element?.querySelector(selector);
      if (!found) continue;
      if (block.spacer) this.putBack(block);
      return found;
    }
    return null;
  }

  /**
   * Runs `read` with the pieces out of the page that `range` takes in put back in their places, and takes
   * them out again before it answers, in the same task: the page draws no frame with them in it, and what
   * `read` serialises of the range holds their text. Answers null, running nothing, when the range takes in
   * no piece out of the page.
   */
  withPiecesIn<T>(range: Range, read: () => T, render?: (pieces: readonly number[]) => ReadonlyMap<number, string>): T | null {
    const out = this.shown.flatMap((block, at) => (block.spacer && range.intersectsNode(block.spacer) ? [at] : []));
    if (out.length === 0) return null;
    // Pieces not rendered yet are rendered for the copy alone, by number.
    const rendered = render?.(out.filter((at) => this.shown[at].estimated)) ?? new Map<number, string>();
    const swaps = out.flatMap((at) => {
      const { spacer, element, estimated } = this.shown[at];
      const html = estimated ? rendered.get(at) : undefined;
      const shown = element ?? (html ? this.parse(html, null, 0).element : null);
      return shown ? [{ spacer: spacer!, shown }] : [];
    });
    for (const { spacer, shown } of swaps) spacer.replaceWith(shown);
    try {
      return read();
    } finally {
      for (const { spacer, shown } of swaps) shown.replaceWith(spacer);
    }
  }

  /** Whether any piece shown is not rendered yet. */
  get hasUnrendered(): boolean {
    return this.shown.some((block) => block.estimated);
  }

  /**
   * The first and last pieces, by number, that stood within a view's height of the view when the page was
   * last looked at; null before it was, or when none did.
   */
  nearPieces(): { from: number; to: number } | null {
    return this.near;
  }

  /** The raw text a copy button inside a shown piece copies, as the render that gave the piece numbered it. */
  codeFor(button: Element): string | undefined {
    const block = this.shown.find(({ element }) => element?.contains(button));
    return block?.codes[Number(button.getAttribute('data-ruvo-copy'))];
  }

  private scheduleWindow(): void {
    if (!this.viewport || this.windowing || this.stopped) return;
    this.windowing = true;
    void afterFrame().then(() => {
      this.windowing = false;
      this.updateWindow();
    });
  }

  /**
   * Puts the pieces near the view in the page and takes a few of those far from it out; asks for those
   * near it that are not rendered yet.
   */
  private updateWindow(): void {
    const viewport = this.viewport;
    if (!viewport || this.stopped || !viewport.isConnected || viewport.clientHeight === 0) return;
    const numbers = this.shown.flatMap((block, at) => (standing(block) ? [at] : []));
    const blocks = numbers.map((at) => this.shown[at]);
    const width = this.container.clientWidth;
    const widthChanged = width !== this.measuredWidth;
    if (widthChanged) {
      // Text wraps anew at another width: every spacer is as tall as its piece was at the old one.
      if (this.measuredWidth !== null) this.unmeasured = new Set(blocks.filter((block) => block.spacer && block.element));
      this.measuredWidth = width;
      this.measured = { pieces: new WeakSet(), size: 0, height: 0 };
    }
    const laidOut = this.places(blocks);
    this.learnPerPixel(blocks, laidOut);
    const places = this.estimateAgain(blocks, laidOut, widthChanged) ? this.places(blocks) : laidOut;
    const near = nearRange(places, viewport.clientHeight);
    this.near = near && { from: numbers[near.from], to: numbers[near.to] };
    const changes = windowChanges(places, viewport.clientHeight);
    const attach = changes.attach.filter((index) => !blocks[index].estimated);
    const detach = changes.detach;
    // What is wanted is asked for once what was asked to be shown is all shown: the pieces are then numbered
    // as the render that gave them numbered its runs.
    if (attach.length < changes.attach.length && !this.waiting) this.events.onWanted?.();
    let html = 0;
    const attaching = attach.filter((index) => {
      // Always at least one piece, and no more than a frame lays out.
      const take = html === 0 || html + blocks[index].html.length <= previewHtmlPerFrame;
      if (take) html += blocks[index].html.length;
      return take;
    });
    this.detach(blocks, places, detach.slice(0, maxDetachedPerFrame));
    this.attach(attaching.map((index) => ({ block: blocks[index], aboveView: places[index].top < 0 })));
    const measuring = this.measure(blocks, previewHtmlPerFrame - html);
    if (attaching.length < attach.length || detach.length > maxDetachedPerFrame || measuring) this.scheduleWindow();
  }

  /**
   * Learns how many characters of source the rendered pieces show to a pixel of height, from each one in
   * the page not measured before at this width: the height of a piece not rendered yet is estimated from
   * it. Pieces seen again add nothing, so that the estimate settles.
   */
  private learnPerPixel(blocks: readonly ShownBlock[], places: readonly PiecePlace[]): void {
    const measured = this.measured;
    blocks.forEach((block, at) => {
      if (!block.element || block.spacer || block.size === 0 || measured.pieces.has(block)) return;
      measured.pieces.add(block);
      measured.size += block.size;
      measured.height += places[at].bottom - places[at].top;
    });
    if (measured.size > 0 && measured.height > 0) this.perPixel = measured.size / measured.height;
  }

  /**
   * Sizes the spacers of pieces not rendered yet again where they were estimated from a measure that has
   * changed by more than a tenth, and, after a width change, those that took the height of the piece they
   * replaced. What is in view stays where it was. Answers whether any changed.
   */
  private estimateAgain(blocks: readonly ShownBlock[], places: readonly PiecePlace[], widthChanged: boolean): boolean {
    let changed = false;
    let aboveView = 0;
    blocks.forEach((block, at) => {
      const estimated = block.estimated;
      if (!estimated) return;
      const stale = estimated.perPixel === null ? widthChanged : Math.abs(estimated.perPixel - this.perPixel) > this.perPixel / 10;
      if (!stale) return;
      const height = this.estimatedHeight(block.size);
      if (places[at].bottom <= 0) aboveView += height - (places[at].bottom - places[at].top);
      block.spacer!.style.height = `${height}px`;
      estimated.perPixel = this.perPixel;
      changed = true;
    });
    if (aboveView !== 0) this.viewport!.scrollTop += aboveView;
    return changed;
  }

  private estimatedHeight(size: number): number {
    return Math.round(size / this.perPixel);
  }

  /** Where each of `blocks` stands, from the top of the view. */
  private places(blocks: readonly ShownBlock[]): PiecePlace[] {
    const viewTop = this.viewport!.getBoundingClientRect().top;
    return blocks.map((block) => {
      const { top, bottom } = standing(block)!.getBoundingClientRect();
      return { top: top - viewTop, bottom: bottom - viewTop, attached: block.spacer === null };
    });
  }

  /**
   * Measures pieces whose spacers are of another width, about `budget` characters of HTML of them, nearest
   * the view first: each is put in the page and taken out again with a spacer as tall as it is now, the
   * view kept where it was. Answers whether any are left.
   */
  private measure(blocks: readonly ShownBlock[], budget: number): boolean {
    const present = new Set(blocks);
    for (const block of this.unmeasured) if (!block.spacer || !present.has(block)) this.unmeasured.delete(block);
    if (this.unmeasured.size === 0 || budget <= 0) return this.unmeasured.size > 0;
    const before = this.places(blocks);
    const distance = (index: number) => Math.max(-before[index].bottom, before[index].top, 0);
    const chosen: number[] = [];
    let html = 0;
    for (const index of blocks.flatMap((block, at) => (this.unmeasured.has(block) ? [at] : [])).sort((a, b) => distance(a) - distance(b))) {
      if (chosen.length > 0 && html + blocks[index].html.length > budget) break;
      html += blocks[index].html.length;
      chosen.push(index);
      this.unmeasured.delete(blocks[index]);
    }
    this.attach(chosen.map((index) => ({ block: blocks[index], aboveView: before[index].top < 0 })));
    this.detach(blocks, this.places(blocks), chosen);
    return this.unmeasured.size > 0;
  }

  /**
   * Takes pieces out of the page, each replaced by a spacer as tall as it was. The page is laid out once
   * before and once after, however many go: a layout between two to check one spacer, as each took, cost a
   * large preview several milliseconds a piece. `places` are where the pieces stand now.
   */
  private detach(blocks: readonly ShownBlock[], places: readonly PiecePlace[], indices: readonly number[]): void {
    if (indices.length === 0) return;
    // Where what follows a piece begins, from the container's top (the view may scroll meanwhile, to keep
    // what is in it in place): the next piece in the page, or the container's end.
    const following = (index: number) => {
      const { top, bottom } = this.container.getBoundingClientRect();
      return (index + 1 < blocks.length ? standing(blocks[index + 1])!.getBoundingClientRect().top : bottom) - top;
    };
    const lineStart = this.lineStart();
    const going = [...indices]
      .sort((a, b) => a - b)
      .map((index) => {
        const element = blocks[index].element!;
        const spacer = this.container.ownerDocument.createElement('div');
        spacer.className = previewSpacerClass;
        let sized: HTMLElement = spacer;
        let height = places[index].bottom - places[index].top;
        if (blocks[index].flows) {
          ({ sized, height } = this.flowSpacer(element, spacer, lineStart));
        } else {
          // The piece's first and last blocks' margins meet its neighbours' across it, so the spacer's do too.
          spacer.style.margin = `${edgeMargin(element, 'top')}px 0 ${edgeMargin(element, 'bottom')}px`;
        }
        sized.style.height = `${height}px`;
        return { index, element, spacer, sized, height, next: following(index), aboveView: places[index].top < 0 };
      });
    for (const { index, element, spacer } of going) {
      element.replaceWith(spacer);
      blocks[index].spacer = spacer;
    }
    // Where the margins were not read right, a spacer's height makes up for it. What follows a piece moved
    // by the errors of every spacer up to it, so each one's own is what it adds to the one before.
    // All read before any is mended, so that the page is laid out once.
    const shifts = going.map(({ index, next }) => following(index) - next);
    let unmade = 0;
    for (const [at, { sized, height, aboveView }] of going.entries()) {
      const error = shifts[at] - (at === 0 ? 0 : shifts[at - 1]);
      if (error === 0) continue;
      sized.style.height = `${Math.max(0, height - error)}px`;
      // What a spacer cannot take back, having no height left to give, would move what is in view below a
      // piece above it: the view scrolls by as much.
      if (aboveView) unmade += Math.max(0, height - error) - (height - error);
    }
    if (unmade !== 0 && this.viewport) this.viewport.scrollTop += unmade;
  }

  /** Where a line of the container's inline content starts, from the left of the page. */
  private lineStart(): number {
    const style = this.container.ownerDocument.defaultView!.getComputedStyle(this.container);
    return this.container.getBoundingClientRect().left + this.container.clientLeft + (parseFloat(style.paddingLeft) || 0);
  }

  /**
   * Makes `spacer` stand for a piece of inline content in the lines it takes: the lines below the one it
   * starts on stand as an empty block, and where it ends inside a line, an empty box as wide as that line's
   * part of it ends the spacer, so that what follows goes on where it went on and wraps as it did. The
   * piece starting inside a line leaves that line to the content before it. Answers the block and its
   * height; the page is only read.
   */
  private flowSpacer(element: HTMLElement, spacer: HTMLElement, lineStart: number): { sized: HTMLElement; height: number } {
    const rects = element.getClientRects();
    const bounds = element.getBoundingClientRect();
    const first = rects[0] ?? bounds;
    const last = rects[rects.length - 1] ?? bounds;
    const endsLine = element.textContent!.endsWith('\n');
    const top = first.left - lineStart < 1 ? bounds.top : first.bottom;
    const bottom = endsLine ? bounds.bottom : last.top;
    const document = this.container.ownerDocument;
    const sized = document.createElement('div');
    spacer.style.display = 'inline';
    spacer.append(sized);
    if (!endsLine) {
      const rest = document.createElement('span');
      rest.style.display = 'inline-block';
      rest.style.width = `${last.right - lineStart}px`;
      // Measured at another width until measured again, it does not stand out of the pane meanwhile.
      rest.style.maxWidth = '100%';
      spacer.append(rest);
    }
    return { sized, height: Math.max(0, bottom - top) };
  }

  /**
   * Puts pieces back in the page in place of their spacers. Those above the view keep what is in view
   * where it was: the view scrolls by what they changed the page's height.
   */
  private attach(pieces: readonly { block: ShownBlock; aboveView: boolean }[]): void {
    for (const { block } of pieces.filter(({ aboveView }) => !aboveView)) this.putBack(block);
    const above = pieces.filter(({ aboveView }) => aboveView);
    if (above.length === 0 || !this.viewport) return;
    const heightOf = () => this.container.getBoundingClientRect().height;
    const before = heightOf();
    for (const { block } of above) this.putBack(block);
    this.viewport.scrollTop += heightOf() - before;
  }

  private putBack(block: ShownBlock): void {
    block.spacer!.replaceWith(block.element!);
    block.spacer = null;
  }

  /** What to show now: the first `taken` of `pieces` are from `blocks`, the rest stand as they are. */
  private dose(blocks: readonly string[], budget: number, sameDocument: boolean): { pieces: readonly string[]; taken: number } {
    const all = { pieces: blocks, taken: blocks.length };
    if (budget === Infinity) return all;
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
        if (reusedLength < spent && !sameDocument) return { pieces: blocks.slice(0, at), taken: at };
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
        return { pieces: [...blocks.slice(0, at), ...standing], taken: at };
      }
      spent += html.length;
    }
    return all;
  }

  /**
   * Shows `blocks`; the first `fromRender` of them come from the render whose fences `codes` holds, and
   * whose runs' source lengths `sizes` holds.
   */
  private showAll(blocks: readonly string[], codes: readonly string[], fromRender: number, sizes: readonly number[]): void {
    const old = this.shown;
    const { head, tail } = sharedEnds(old.length, blocks.length, (was, is) => old[was].html === blocks[is]);
    const kept = old.slice(old.length - tail);
    const before = old.slice(head, old.length - tail);
    const marks = head === old.length ? [] : this.marksInView();
    const wanted = blocks.slice(head, blocks.length - tail);
    const sizeOf = (index: number) => (head + index < fromRender ? (sizes[head + index] ?? 0) : 0);
    const { middle, stay, patched } = this.match(before, wanted, sizeOf);
    const used = new Set(middle);
    const dropped = before.filter((block) => standing(block) && !used.has(block));
    const shown = [...old.slice(0, head), ...middle, ...kept];
    const showSomething = (blocks: ShownBlock[]) => blocks.some((block) => standing(block));
    if ((stay.size === 0 && !showSomething(old.slice(0, head)) && !showSomething(kept)) || dropped.length > maxSingleRemovals) {
      // The web view takes elements out one at a time at a cost that grows with the page (it matches the
      // style sheet's `:has()` rules again for each form control taken out): many go in one step, and what
      // is shown is put back as a whole.
      this.container.replaceChildren();
      const fragment = this.container.ownerDocument.createDocumentFragment();
      for (const block of shown) {
        const node = standing(block);
        if (node) fragment.append(node);
      }
      this.container.append(fragment);
    } else {
      for (const block of dropped) standing(block)?.remove();
      const end = kept.find((block) => standing(block));
      this.place(middle, stay, end ? standing(end) : null);
    }
    // A piece kept from an earlier render shows the same fences, as numbered now.
    for (const block of shown.slice(0, fromRender)) block.codes = codes;
    this.shown = shown;
    this.keepInView(marks, middle.filter((block) => !stay.has(block) || patched.has(block)));
  }

  /**
   * The blocks that stand in view, with where each stands from the view's top, in the order they are
   * to be looked for once the pieces changed: the first in view, the last above it, then the others in
   * view. A spacer stands as one block.
   */
  private marksInView(): ViewMark[] {
    const viewport = this.viewport;
    if (!viewport || viewport.clientHeight === 0) return [];
    const viewTop = viewport.getBoundingClientRect().top;
    const height = viewport.clientHeight;
    const markOf = (node: Element): ViewMark => ({ node, top: node.getBoundingClientRect().top - viewTop });
    let above: ViewMark | null = null;
    const inView: ViewMark[] = [];
    for (const block of this.shown) {
      const node = standing(block);
      if (!node) continue;
      const { top, bottom } = node.getBoundingClientRect();
      if (top - viewTop >= height) break;
      const parts = block.spacer ? [node] : [...node.children];
      if (bottom - viewTop <= 0) {
        // A piece wholly above the view: its last block is the nearest above it so far.
        const last = parts.at(-1);
        if (last) above = markOf(last);
        continue;
      }
      for (const part of parts) {
        const place = part.getBoundingClientRect();
        if (place.top - viewTop >= height) break;
        if (place.bottom - viewTop <= 0) above = markOf(part);
        else inView.push(markOf(part));
      }
    }
    return [...inView.slice(0, 1), ...(above ? [above] : []), ...inView.slice(1)];
  }

  /**
   * Scrolls the view so that the first of `marks` still shown, or shown again with the same HTML by one of
   * the `fresh` pieces, stands where it stood: a change above what is in view (in a piece that stands
   * across the view's top, too) does not move it, as a change in view does not move what is above it.
   */
  private keepInView(marks: readonly ViewMark[], fresh: readonly ShownBlock[]): void {
    const viewport = this.viewport;
    if (!viewport || marks.length === 0) return;
    const viewTop = viewport.getBoundingClientRect().top;
    // The blocks of the pieces parsed anew, by their HTML; made once a mark is found gone.
    let byHtml: Map<string, Element[]> | null = null;
    const shownAgain = (html: string): Element[] => {
      if (!byHtml) {
        byHtml = new Map();
        for (const block of fresh) {
          if (!block.element || block.spacer) continue;
          for (const element of block.element.children) {
            const html = element.outerHTML;
            const alike = byHtml.get(html);
            if (alike) alike.push(element);
            else byHtml.set(html, [element]);
          }
        }
      }
      return byHtml.get(html) ?? [];
    };
    for (const mark of marks) {
      let top: number | null = null;
      if (mark.node.isConnected) {
        top = mark.node.getBoundingClientRect().top - viewTop;
      } else if (!mark.node.classList.contains(previewSpacerClass)) {
        // A block shown again in a piece parsed anew (a block taken out keeps its HTML): the one with its
        // HTML nearest where it stood.
        for (const candidate of shownAgain(mark.node.outerHTML)) {
          const at = candidate.getBoundingClientRect().top - viewTop;
          if (top === null || Math.abs(at - mark.top) < Math.abs(top - mark.top)) top = at;
        }
      }
      if (top === null) continue;
      if (top !== mark.top) viewport.scrollTop += top - mark.top;
      return;
    }
  }

  /**
   * The blocks that show `wanted`: the shown ones with the same HTML are taken first where they already
   * stand in order (`stay`: their elements are not touched, so the page lays nothing of them out again),
   * then where they must move; the rest are parsed.
   */
  private match(
    before: ShownBlock[],
    wanted: readonly string[],
    sizeOf: (index: number) => number,
  ): { middle: ShownBlock[]; stay: Set<ShownBlock>; patched: Set<ShownBlock> } {
    const patched = new Set<ShownBlock>();
    const positions = new Map<string, number[]>();
    before.forEach((block, at) => {
      // Pieces that show nothing have nothing in the page to keep.
      if (!standing(block)) return;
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
    const inOrder = this.betweenStaying(inPlace, before);
    const middle = inPlace.map((block, index) => {
      if (block) return block;
      const at = positions.get(wanted[index])?.find((position) => !taken.has(position));
      if (at === undefined) {
        // A piece replacing one as far out of the page, in a document of as many pieces, stays out in its
        // place until the view comes near it: the view does not move, and the page lays none of it out.
        const replaced = before.length === wanted.length && !taken.has(index) ? before[index] : undefined;
        if (replaced && inOrder(index) && this.patch(replaced, wanted[index], sizeOf(index))) {
          taken.add(index);
          stay.add(replaced);
          patched.add(replaced);
          return replaced;
        }
        const farAs = replaced ? this.standIn(replaced, wanted[index]) : this.alike(before, wanted, index, sizeOf(index));
        return this.parse(wanted[index], farAs, sizeOf(index));
      }
      taken.add(at);
      return before[at];
    });
    return { middle, stay, patched };
  }

  /**
   * Whether the shown piece at `index` stands between the pieces kept in place before it and after it
   * (`inPlace`, by the index of the piece each shows): patched where it stands, it is then in order.
   */
  private betweenStaying(inPlace: readonly (ShownBlock | null)[], before: readonly ShownBlock[]): (index: number) => boolean {
    const at = new Map(before.map((block, position) => [block, position]));
    const positions = inPlace.map((block) => (block ? at.get(block)! : null));
    const lastBefore: number[] = [];
    let last = -1;
    for (const position of positions) {
      lastBefore.push(last);
      if (position !== null) last = position;
    }
    const firstAfter: number[] = new Array(positions.length);
    let first = Infinity;
    for (let index = positions.length - 1; index >= 0; index--) {
      firstAfter[index] = first;
      if (positions[index] !== null) first = positions[index]!;
    }
    return (index) => lastBefore[index] < index && index < firstAfter[index];
  }

  /**
   * Makes the shown piece `block`, in the page, show `html` in place: the nodes its holder has at the start
   * and at the end alike in both stay as they are, and only those between are replaced: the page then styles
   * and lays out the blocks that changed, not a whole new holder (while a style rule followed any element
   * with any element, a holder put in the container also restyled every piece beside it, 25-75 ms beside a
   * few hundred spacers for a piece of 2 KiB). What the holder shows is what parsing `html` into it gives.
   * Answers whether it was patched.
   */
  private patch(block: ShownBlock, html: string, size: number): boolean {
    const element = block.element;
    if (!element || block.spacer || block.flows || html.startsWith(unrenderedMark)) return false;
    const fresh = this.container.ownerDocument.createElement('div');
    fresh.innerHTML = html;
    if (fresh.childElementCount === 1 && fresh.firstElementChild!.classList.contains(previewFlowClass)) return false;
    const old = element.childNodes;
    const now = fresh.childNodes;
    const { head, tail } = sharedEnds(old.length, now.length, (was, is) => old[was].isEqualNode(now[is]));
    const end = old[old.length - tail] ?? null;
    for (let count = old.length - head - tail; count > 0; count--) old[head].remove();
    const range = this.container.ownerDocument.createRange();
    range.setStart(fresh, head);
    range.setEnd(fresh, now.length - tail);
    element.insertBefore(range.extractContents(), end);
    block.html = html;
    block.size = size;
    return true;
  }

  /**
   * For a piece not rendered yet among more or fewer than before (a block added or taken out), the spacer
   * of the piece out of the page it replaces: the one as far from the start, or from the end, of as much
   * source. It stands as tall as that one did.
   */
  private alike(before: readonly ShownBlock[], wanted: readonly string[], index: number, size: number): HTMLElement | null {
    if (!wanted[index].startsWith(unrenderedMark) || size === 0) return null;
    const candidates = [before[index], before[index + before.length - wanted.length]];
    const same = candidates.find((block) => block && block.size === size && standing(block));
    return same ? this.standIn(same, wanted[index]) : null;
  }

  /**
   * What a piece replacing `block` stands as while it is out of the page: the spacer `block` stands as, or,
   * where `block` is in the page and its replacement is not rendered yet, a spacer as tall as it is, so
   * that nothing moves until the replacement is rendered (an estimate would move what is in view when it is
   * above it). Null where the replacement is in the page at once.
   */
  private standIn(block: ShownBlock, replacement: string): HTMLElement | null {
    if (block.spacer || !block.element || block.flows || !replacement.startsWith(unrenderedMark)) return block.spacer;
    const spacer = this.container.ownerDocument.createElement('div');
    spacer.style.margin = `${edgeMargin(block.element, 'top')}px 0 ${edgeMargin(block.element, 'bottom')}px`;
    spacer.style.height = `${block.element.getBoundingClientRect().height}px`;
    return spacer;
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
      const node = standing(middle[index]);
      if (!node) continue;
      if (stay.has(middle[index])) {
        flush();
        anchor = node;
      } else {
        pending.push(node);
      }
    }
    flush();
  }

  /**
   * Parses sanitised HTML into a detached holder of its own; a piece that shows nothing has none, and one
   * not rendered yet stands as a spacer as tall as its source of `size` characters is estimated to be. Given
   * a spacer, the piece stands out of the page as tall as it.
   */
  private parse(html: string, farAs: HTMLElement | null, size: number): ShownBlock {
    const codes: readonly string[] = [];
    if (html === '') return { html, codes, element: null, spacer: null, flows: false, size };
    // A spacer of inline content stands for lines, not a block.
    const far = farAs?.style.display === 'inline' ? null : farAs;
    if (html.startsWith(unrenderedMark)) {
      const spacer = far ? (far.cloneNode(true) as HTMLElement) : this.container.ownerDocument.createElement('div');
      spacer.className = previewSpacerClass;
      if (!far) spacer.style.height = `${this.estimatedHeight(size)}px`;
      return { html, codes, element: null, spacer, flows: false, size, estimated: { perPixel: far ? null : this.perPixel } };
    }
    const element = this.container.ownerDocument.createElement('div');
    element.className = previewRunClass;
    element.innerHTML = html;
    const flows = element.childElementCount === 1 && element.firstElementChild!.classList.contains(previewFlowClass);
    if (flows) element.style.display = 'inline';
    const spacer = farAs ? (farAs.cloneNode(true) as HTMLElement) : null;
    return { html, codes, element, spacer, flows, size };
  }
}
