import { DOCUMENT, Injectable, inject } from '@angular/core';
import type { WindowLike } from 'dompurify';
import { TranslocoService } from '@jsverse/transloco';
import type { Token } from 'markdown-it';

import { BlockCache } from './block-cache';
import { BlockIndex, referenceLike } from './block-index';
import { fenceLabel, fenceLanguage } from './fence-languages';
import { BlockRun, blockRuns, normalizeLineBreaks, topLevelBlocks } from './markdown-blocks';
import { RenderEnvironment, createMarkdownPhases } from './markdown-setup';
import { collapsesAlike, cutPlain, hasOversizedBlock, hasOversizedStretch } from './preview-limits';
import { previewFlowClass } from './preview-blocks';
import { PhaseTimes } from './render-timing';
import { Slices } from './render-slices';
import { createPurifier } from './sanitizer';
import { FenceHighlight, FenceHighlighter } from './highlight-client';
import { darkHighlightTheme, lightHighlightTheme } from './syntax-highlighter';

export type PreviewTheme = 'light' | 'dark';

const htmlEscapes: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

function escapeHtml(text: string): string {
  return text.replace(/[&<>"]/g, (character) => htmlEscapes[character]);
}

/**
 * A piece of a text shown plain. The HTML parser drops a line break just after `<pre>`: the one written
 * there keeps the piece's own. The pieces flow on one from another, as the text does: a piece that starts or
 * ends inside a line is inline content, showing no break where it meets the next. One of whole lines (it
 * starts a line, and ends with a line break or the text) is a block of its own, shown the same: the page
 * lays out a block's lines alone, but those of all the inline content standing together at any change in
 * it: a character added at the end of 9 KiB of table rows cost 160-200 ms of layout inline, 7 as a block.
 */
function plainPieceHtml(piece: string, shape: PieceShape): string {
  return `<pre class="ruvo-plain-text${pieceClasses(piece, shape)}">\n${escapeHtml(piece)}</pre>`;
}

/** Where a piece of a text shown plain stands: whether it starts a line, and whether it ends the text. */
interface PieceShape {
  startsLine: boolean;
  last: boolean;
}

/**
 * The classes of a plain piece besides its own: inline content, unless whole lines; spaces collapsing
 * where that shows it the same (`collapsesAlike`), which the page lays out in a third to a half of the
 * time it takes with spaces kept (8 KiB of a line of CJK prose: 42 -> 22 ms).
 */
function pieceClasses(piece: string, shape: PieceShape): string {
  const flow = wholeLines(piece, shape) ? '' : ` ${previewFlowClass}`;
  return collapsesAlike(piece) ? `${flow} ${plainCollapsingClass}` : flow;
}

/** The class of a plain piece laid out with its spaces collapsing. */
export const plainCollapsingClass = 'ruvo-plain-collapsing';

const wholeLines = (piece: string, { startsLine, last }: PieceShape) => startsLine && (last || piece.endsWith('\n'));

/**
 * What keys a plain piece's HTML: the piece itself where it is whole lines just when it ends with a line
 * break, as nearly all are; else a key of its own.
 */
const plainKey = (piece: string, shape: PieceShape) => (wholeLines(piece, shape) === piece.endsWith('\n') ? piece : `\u0000${piece}`);

export interface RenderResult {
  /**
   * The sanitised HTML of runs of consecutive top-level blocks, in document order; joined they are the
   * whole document. A run unchanged since the last render gives the same HTML.
   */
  blocks: string[];
  /** The raw text of each fenced block, in document order, for the copy buttons. */
  codes: string[];
  /** How many top-level blocks were rendered anew; the others were unchanged since the last render and reused. */
  renderedBlocks: number;
  /** Set when a later render was asked for before this one finished: it stopped early, and its result is partial. */
  superseded?: boolean;
  /**
   * The runs left unrendered because they were not wanted (`RenderOptions.wanted`) and not kept from an
   * earlier render: their entries in `blocks` are empty. Absent when every run is rendered.
   */
  unrendered?: ReadonlySet<number>;
  /** The length of each run's source, by run (for a text shown plain, of each piece; the note counts 0). */
  sizes?: number[];
  /**
   * Renders runs left unrendered, by number, at once, for a copy answered in its own task: fences stay
   * plain, the text is the same. Nothing is kept. Present where `unrendered` is.
   */
  renderLeft?: (runs: readonly number[]) => Map<number, string>;
}

export interface RenderOptions {
  /**
   * Called while a long render goes on with what is rendered so far (runs not yet rendered are empty),
   * so that the top of a large document shows before the rest is done.
   */
  onProgress?: (partial: RenderResult) => void;
  /**
   * Which runs to render, by their number and the offset of their source in the text; the others are
   * left out (`RenderResult.unrendered`) unless kept from an earlier render. Every run when absent.
   */
  wanted?: (run: number, start: number) => boolean;
}

/** A render waiting this long for a highlighted block shows what it has rendered so far meanwhile. */
const offerWhileWaitingMs = 100;

/**
 * Another document at least this long shows its top, the blocks in about `topLength` characters (about a
 * view of text), before the whole of it is parsed: parsing two megabytes takes a slow machine a good part
 * of a second.
 */
const topFirstLength = 256 * 1024;
export const topLength = 4 * 1024;

/** What keys a run's rendered HTML: its source, and for copy buttons, the number of fences before it. */
function runKey(run: BlockRun, fencesBefore: number): string | null {
  return run.source === null ? null : (run.fences.length > 0 ? `${fencesBefore}:` : ':') + run.source;
}

/** Where a run's source starts in the text whose lines start at `starts`. */
function runStart(run: BlockRun, starts: readonly number[]): number {
  const lines = run.members[0].lines;
  return lines ? starts[Math.min(lines[0], starts.length - 1)] : 0;
}

/** The code of a fence as the highlighter is given it: without the line break that ends it. */
function highlightedCode(fence: Token): string {
  return fence.content.endsWith('\n') ? fence.content.slice(0, -1) : fence.content;
}

/** The number of the first copy button of each run: how many fences the runs before it hold. */
function firstCopies(runs: readonly BlockRun[]): number[] {
  let fences = 0;
  return runs.map((run) => {
    const first = fences;
    fences += run.fences.length;
    return first;
  });
}

/** A run's own environment for rendering: the document's, with its own codes and highlights. */
function runEnvironment(env: RenderEnvironment, firstCopyIndex: number): RenderEnvironment {
  return { ...env, codes: [], highlighted: new Map(), firstCopyIndex };
}

/** A run the cache did not have: where its HTML goes, and what its render collects. */
interface FreshRun {
  run: BlockRun;
  /** Whether its blocks were taken over from an earlier parse, inline content parsed. */
  reparse: boolean;
  key: string | null;
  position: number;
  env: RenderEnvironment;
  /** The highlighted bodies of its fences, in order, as the worker answers them. */
  highlights: PendingHighlight[];
}

/** A fence's highlighted body on its way from the highlighting worker. */
interface PendingHighlight {
  settled: boolean;
  body: Promise<FenceHighlight>;
}

/**
 * Turns Markdown text into sanitised HTML with highlighted fenced blocks, in runs of top-level blocks: a
 * run whose source is unchanged since the last render is taken from the cache, so an edit parses,
 * highlights and sanitises only the run it touched.
 */
@Injectable({ providedIn: 'root' })
export class MarkdownRenderer {
  private readonly transloco = inject(TranslocoService);
  private readonly markdown = createMarkdownPhases(() => this.transloco.translate('preview.copy'));
  private readonly purifier = createPurifier(inject(DOCUMENT).defaultView as unknown as WindowLike, (alt) =>
    this.transloco.translate('preview.imageBlocked', { alt }),
  );
  private readonly cache = new BlockCache<string>();
  private readonly index = new BlockIndex((text, env) => this.markdown.parseBlocksInSteps(text, env as RenderEnvironment));
  private readonly highlighter = new FenceHighlighter();
  /** The text shown plain last, the pieces it was cut into, and how many times each piece was written. */
  private plainShown: { text: string; pieces: readonly string[]; written: ReadonlyMap<string, number> } | null = null;

  /** The renders run one at a time, in the order asked for; `ticket` counts them. */
  private turn: Promise<unknown> = Promise.resolve();
  private ticket = 0;
  /** Tells the render asked for last that a later one was asked for. */
  private overtake: () => void = () => undefined;

  render(source: string, theme: PreviewTheme, options: RenderOptions = {}): Promise<RenderResult> {
    const ticket = ++this.ticket;
    const superseded = () => ticket !== this.ticket;
    this.overtake();
    const overtaken = new Promise<void>((resolve) => (this.overtake = resolve));
    const result = this.turn.then(() => this.renderInTurn(source, theme, options, superseded, overtaken));
    this.turn = result.catch(() => undefined);
    return result;
  }

  private async renderInTurn(
    source: string,
    theme: PreviewTheme,
    options: RenderOptions,
    superseded: () => boolean,
    overtaken: Promise<void>,
  ): Promise<RenderResult> {
    const dropped: RenderResult = { blocks: [], codes: [], renderedBlocks: 0, superseded: true };
    if (superseded()) return dropped;
    const times = new PhaseTimes();
    const slices = new Slices(superseded, overtaken);
    const text = normalizeLineBreaks(source);
    if (times.time('parse', () => hasOversizedStretch(text))) return this.plainText(text, slices, options);
    if (options.onProgress && text.length >= topFirstLength && this.index.isOther(text)) {
      // The checks over the whole text above and the top's render share a slice where they fit one; the
      // page lays the top out in a frame of its own.
      if (slices.spent && !(await slices.pause())) return dropped;
      const top = times.time('parse', () => this.top(text, theme));
      if (top) options.onProgress(top);
      if (!(await slices.pause())) return dropped;
    }
    const parsed = await slices.run(this.index.updateInSteps(text), times, 'parse');
    if (parsed === null) return dropped;
    if (slices.spent && !(await slices.pause())) return dropped;
    const env: RenderEnvironment = { codes: [], highlighted: new Map() };
    if (parsed.references !== undefined) env['references'] = parsed.references as RenderEnvironment['references'];
    if (hasOversizedBlock(parsed.blocks, parsed.starts)) return this.plainText(text, slices, options);
    const runs = times.time('parse', () => blockRuns(parsed.blocks, text, parsed.starts));
    const fences = runs.flatMap((run) => run.fences);

    // Renders take turns, so only this one uses the cache until it ends or abandons it.
    this.cache.begin(this.setting(theme, env));
    const blocks: string[] = [];
    const fresh: FreshRun[] = [];
    const unrendered = new Set<number>();
    const sizes = runs.map((run) => run.source?.length ?? 0);
    let fencesBefore = 0;
    for (const [at, run] of runs.entries()) {
      if (slices.spent && !(await slices.pause())) {
        this.cache.abandon();
        return dropped;
      }
      const key = runKey(run, fencesBefore);
      const cached = key === null ? undefined : this.cache.get(key);
      if (cached === undefined && options.wanted && !options.wanted(at, runStart(run, parsed.starts))) {
        unrendered.add(at);
      } else if (cached === undefined) {
        const runEnv = runEnvironment(env, fencesBefore);
        const reparse = run.members.some((block) => block.inlineParsed);
        const highlights = run.fences.map((fence) => this.requestHighlight(fence, theme));
        fresh.push({ run, reparse, key, position: blocks.length, env: runEnv, highlights });
        for (const block of run.members) block.inlineParsed = true;
      }
      blocks.push(cached ?? '');
      fencesBefore += run.fences.length;
    }
    const codes = fences.map((fence) => fence.content);
    const left = unrendered.size > 0 ? { unrendered, sizes } : { sizes };
    const result = (renderedBlocks: number): RenderResult => ({ blocks: [...blocks], codes, renderedBlocks, ...left });
    const onProgress = options.onProgress;
    const progress = onProgress && ((count: number) => onProgress(result(count)));
    const going = !slices.spent || (await slices.pause());
    const done = going && (await this.renderFresh(fresh, blocks, times, slices, progress));
    if (!done) {
      this.cache.abandon();
      return { ...result(0), superseded: true };
    }
    this.cache.end();
    times.record();
    const renderLeft = unrendered.size > 0 ? this.renderingNow(runs, env) : undefined;
    return { blocks, codes, renderedBlocks: fresh.reduce((sum, { run }) => sum + run.blocks, 0), ...left, renderLeft };
  }

  /**
   * Renders runs of `runs` by number, at once and not kept, their fences plain: the text is the same, a
   * fence the highlighter would take without the line break that ends its code, as the highlighter gives it.
   */
  private renderingNow(runs: readonly BlockRun[], env: RenderEnvironment): (numbers: readonly number[]) => Map<number, string> {
    const firstCopy = firstCopies(runs);
    return (numbers) => {
      const made = new Map<number, string>();
      for (const at of numbers) {
        const run = runs[at];
        if (!run || run.source === null) continue;
        const { tokens, fences } = this.pristine(run);
        const runEnv = runEnvironment(env, firstCopy[at]);
        for (const fence of fences) {
          if (!fenceLanguage(fenceLabel(fence.info))) continue;
          runEnv.highlighted.set(fence, `<pre><code>${escapeHtml(highlightedCode(fence))}</code></pre>`);
        }
        this.markdown.parseInline(tokens, runEnv);
        made.set(at, this.purifier.sanitize(this.markdown.render(tokens, runEnv)));
      }
      return made;
    };
  }

  /**
   * The top of a document as the whole render shows it, its fences not highlighted yet; none where a link
   * reference defined anywhere in the document could change it. The last block of the text parsed may go
   * on beyond it, and the run holding that block may hold more in the whole document, so both are left
   * out: a top-level block, once another has begun, depends on the text before it alone, and where a run
   * ends depends on its own blocks alone. What it renders without fences is kept for the whole render.
   */
  private top(text: string, theme: PreviewTheme): RenderResult | null {
    if (referenceLike.test(text)) return null;
    const cut = text.lastIndexOf('\n', topLength);
    if (cut <= 0) return null;
    const env: RenderEnvironment = { codes: [], highlighted: new Map() };
    const head = text.slice(0, cut + 1);
    const runs = blockRuns(topLevelBlocks(this.markdown.parseBlocks(head, env)).slice(0, -1), head).slice(0, -1);
    if (runs.length === 0 || runs.some((run) => run.source === null)) return null;
    this.cache.begin(this.setting(theme, env));
    const blocks: string[] = [];
    const codes: string[] = [];
    let renderedBlocks = 0;
    for (const run of runs) {
      // A run with fences is rendered plain here, not kept: the whole render highlights it.
      const key = run.fences.length > 0 ? null : runKey(run, codes.length);
      let html = key === null ? undefined : this.cache.get(key);
      if (html === undefined) {
        const runEnv = runEnvironment(env, codes.length);
        this.markdown.parseInline(run.tokens, runEnv);
        html = this.purifier.sanitize(this.markdown.render(run.tokens, runEnv));
        if (key !== null) this.cache.set(key, html);
        renderedBlocks += run.blocks;
      }
      blocks.push(html);
      codes.push(...run.fences.map((fence) => fence.content));
    }
    // Kept beside what the cache held: the whole render that follows decides what stays.
    this.cache.abandon();
    return { blocks, codes, renderedBlocks };
  }

  /**
   * The run with tokens as the block parser gave them: blocks kept from an earlier parse had their inline
   * content parsed into their tokens then, so their source is parsed again. The source of a run starts and
   * ends at top-level block boundaries, so alone, with the line break after it, it parses into the same
   * blocks.
   */
  private pristine(run: BlockRun): BlockRun {
    if (run.source === null) return run;
    const source = run.breakAfter ? `${run.source}\n` : run.source;
    const tokens = this.markdown.parseBlocks(source, { codes: [], highlighted: new Map() });
    const fences = tokens.filter((token) => token.type === 'fence');
    return { ...run, tokens, fences };
  }

  /**
   * A document with a part too large to render as Markdown in reasonable time: a note, then the whole text
   * as it stands, in pieces, of which only those `options.wanted` names are written (the note always is):
   * the others are left out, as a render leaves out runs far from the view. Another text shows what is cut
   * of it while the rest is cut.
   */
  private async plainText(text: string, slices: Slices, options: RenderOptions): Promise<RenderResult> {
    const note = `<p class="ruvo-preview-note">${escapeHtml(this.transloco.translate('preview.tooLarge'))}</p>`;
    this.cache.begin(JSON.stringify(['plain', note]));
    const cut: string[] = [];
    const blocks = [note];
    const sizes = [0];
    const unrendered = new Set<number>();
    const result = (): RenderResult => ({
      blocks: [...blocks],
      codes: [],
      renderedBlocks: 0,
      sizes: [...sizes],
      ...(unrendered.size > 0 ? { unrendered: new Set(unrendered) } : {}),
    });
    // While no piece so far was shown before, this is another text: what is cut of it shows at each pause.
    // The note alone is never offered: after an edit it would stand for a text of one piece.
    let other = true;
    let start = 0;
    const writtenBefore = new Map(this.plainShown?.written);
    const written = new Map<string, number>();
    for (const piece of this.plainShown?.text === text ? this.plainShown.pieces : cutPlain(text)) {
      if (slices.spent) {
        if (other && blocks.length > 1) options.onProgress?.(result());
        if (!(await slices.pause())) {
          this.cache.abandon();
          return { ...result(), superseded: true };
        }
      }
      cut.push(piece);
      sizes.push(piece.length);
      // A piece written by the render before stays written, as a run rendered before stays rendered: the
      // block view keeps it out of the page while it is far from the view, as tall as it was measured. Counted
      // as often as it was written: a text that repeats itself has many pieces alike, and one written must not
      // write every other.
      const kept = writtenBefore.get(piece) ?? 0;
      if (kept > 0) writtenBefore.set(piece, kept - 1);
      if (kept === 0 && options.wanted && !options.wanted(blocks.length, start)) {
        unrendered.add(blocks.length);
        blocks.push('');
      } else {
        const shape = { startsLine: start === 0 || text.charCodeAt(start - 1) === 0x0a, last: start + piece.length === text.length };
        const key = plainKey(piece, shape);
        const cached = this.cache.get(key);
        if (cached !== undefined) other = false;
        const html = cached ?? plainPieceHtml(piece, shape);
        this.cache.set(key, html);
        blocks.push(html);
        written.set(piece, (written.get(piece) ?? 0) + 1);
      }
      start += piece.length;
    }
    this.cache.end();
    // Scrolling through the text renders it again as it is, piece by piece: it is cut once.
    this.plainShown = { text, pieces: cut, written };
    if (unrendered.size === 0) return result();
    const shape = (at: number) => ({ startsLine: at === 1 || cut[at - 2].endsWith('\n'), last: at === cut.length });
    const renderLeft = (runs: readonly number[]) =>
      new Map(runs.flatMap((at) => (unrendered.has(at) ? [[at, plainPieceHtml(cut[at - 1], shape(at))] as const] : [])));
    return { ...result(), renderLeft };
  }

  /**
   * Renders the runs the cache did not have into their places in `blocks`, in slices of `sliceMs` with the
   * page given back between them. Answers false when a later render was asked for meanwhile: it then stops.
   */
  private async renderFresh(
    fresh: FreshRun[],
    blocks: string[],
    times: PhaseTimes,
    slices: Slices,
    progress?: (renderedBlocks: number) => void,
  ): Promise<boolean> {
    // What each slice rendered is offered before the page is given back, so that the frame after it lays
    // out no more than that.
    let rendered = 0;
    let offered = 0;
    const offer = () => {
      if (rendered > offered) progress?.(rendered);
      offered = rendered;
    };
    for (const entry of fresh) {
      const run = entry.reparse ? times.time('parse', () => this.pristine(entry.run)) : entry.run;
      times.time('parse', () => this.markdown.parseInline(run.tokens, entry.env));
      let complete = true;
      // A run parses into the same fences, in the same order, as the one their highlighting was asked for.
      for (const [at, fence] of run.fences.entries()) {
        const pending = entry.highlights[at];
        if (!pending.settled) {
          // What is rendered so far shows if the worker takes a while (a grammar's first use).
          const early = setTimeout(offer, offerWhileWaitingMs);
          const going = await times.timeAsync('highlight', () => slices.wait(pending.body));
          clearTimeout(early);
          if (!going) return false;
        }
        const body = await pending.body;
        if (body === null) complete = false;
        else if (body !== undefined) entry.env.highlighted.set(fence, body);
      }
      times.time('sanitise', () => {
        const html = this.purifier.sanitize(this.markdown.render(run.tokens, entry.env));
        blocks[entry.position] = html;
        // A run left plain by a failure is rendered again next time.
        if (entry.key !== null && complete) this.cache.set(entry.key, html);
      });
      rendered += run.blocks;
      if (!slices.spent) continue;
      offer();
      if (!(await slices.pause())) return false;
    }
    return true;
  }

  /** What every cached run depends on besides its own source. */
  private setting(theme: PreviewTheme, env: RenderEnvironment): string {
    return JSON.stringify([
      theme,
      this.transloco.translate('preview.copy'),
      this.transloco.translate('preview.imageBlocked', { alt: '' }),
      env['references'] ?? null,
    ]);
  }

  /** Asks the worker to highlight a fence whose label names a grammar; the others stay plain. */
  private requestHighlight(fence: Token, theme: PreviewTheme): PendingHighlight {
    const language = fenceLanguage(fenceLabel(fence.info));
    if (!language) return { settled: true, body: Promise.resolve(undefined) };
    const code = highlightedCode(fence);
    const themeName = theme === 'dark' ? darkHighlightTheme : lightHighlightTheme;
    const pending: PendingHighlight = { settled: false, body: this.highlighter.highlight(language, code, themeName) };
    void pending.body.then(() => (pending.settled = true));
    return pending;
  }
}
