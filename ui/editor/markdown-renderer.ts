import { DOCUMENT, Injectable, inject } from '@angular/core';
import type { HighlighterCore } from '@shikijs/core';
import type { WindowLike } from 'dompurify';
import { TranslocoService } from '@jsverse/transloco';
import type { Token } from 'markdown-it';

import { BlockCache } from './block-cache';
import { BlockIndex } from './block-index';
import { fenceLabel, fenceLanguage } from './fence-languages';
import { BlockRun, blockRuns, normalizeLineBreaks } from './markdown-blocks';
import { RenderEnvironment, createMarkdownPhases } from './markdown-setup';
import { hasOversizedStretch, maxRenderedBlock, plainPieces } from './preview-limits';
import { PhaseTimes } from './render-timing';
import { createPurifier } from './sanitizer';
import { createHighlighter, darkHighlightTheme, lightHighlightTheme, loadLanguage } from './syntax-highlighter';

export type PreviewTheme = 'light' | 'dark';

const htmlEscapes: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

function escapeHtml(text: string): string {
  return text.replace(/[&<>"]/g, (character) => htmlEscapes[character]);
}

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
}

/** A run the cache did not have: where its HTML goes, and what its render collects. */
interface FreshRun {
  run: BlockRun;
  key: string | null;
  position: number;
  env: RenderEnvironment;
}

/** A fence's highlighted body; undefined when it stays plain, null when highlighting it failed this time. */
type Highlight = (fence: Token) => string | undefined | null;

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
  private readonly index = new BlockIndex((text, env) => this.markdown.parseBlocks(text, env as RenderEnvironment));
  private highlighterPromise: Promise<HighlighterCore | null> | null = null;
  private readonly loadedLanguages = new Set<string>();

  async render(source: string, theme: PreviewTheme): Promise<RenderResult> {
    const times = new PhaseTimes();
    const text = normalizeLineBreaks(source);
    if (times.time('parse', () => hasOversizedStretch(text))) return this.plainText(text);
    const parsed = times.time('parse', () => this.index.update(text));
    const env: RenderEnvironment = { codes: [], highlighted: new Map() };
    if (parsed.references !== undefined) env['references'] = parsed.references as RenderEnvironment['references'];
    const runs = times.time('parse', () => blockRuns(parsed.blocks, text, parsed.starts));
    if (runs.some((run) => run.blocks === 1 && (run.source?.length ?? 0) > maxRenderedBlock)) return this.plainText(text);
    const fences = runs.flatMap((run) => run.fences);
    const highlight = await times.timeAsync('highlight', () => this.prepareHighlight(fences, theme));

    // From here on nothing waits, so renders never interleave their use of the cache.
    this.cache.begin(this.setting(theme, env));
    const blocks: string[] = [];
    const fresh: FreshRun[] = [];
    let fencesBefore = 0;
    for (const run of runs) {
      // A run's copy buttons are numbered from the fences before it, so that number keys it too.
      const key = run.source === null ? null : (run.fences.length > 0 ? `${fencesBefore}:` : ':') + run.source;
      const cached = key === null ? undefined : this.cache.get(key);
      if (cached === undefined) {
        const runEnv: RenderEnvironment = { ...env, codes: [], highlighted: new Map(), firstCopyIndex: fencesBefore };
        fresh.push({ run: times.time('parse', () => this.pristine(run)), key, position: blocks.length, env: runEnv });
        for (const block of run.members) block.inlineParsed = true;
      }
      blocks.push(cached ?? '');
      fencesBefore += run.fences.length;
    }
    this.renderFresh(fresh, highlight, blocks, times);
    this.cache.end();
    times.record();
    return {
      blocks,
      codes: fences.map((fence) => fence.content),
      renderedBlocks: fresh.reduce((sum, { run }) => sum + run.blocks, 0),
    };
  }

  /**
   * The run with tokens as the block parser gave them: blocks kept from an earlier parse had their inline
   * content parsed into their tokens then, so their source is parsed again. The source of a run starts and
   * ends at top-level block boundaries, so alone it parses into the same blocks.
   */
  private pristine(run: BlockRun): BlockRun {
    if (run.source === null || !run.members.some((block) => block.inlineParsed)) return run;
    const tokens = this.markdown.parseBlocks(run.source, { codes: [], highlighted: new Map() });
    return { ...run, tokens, fences: tokens.filter((token) => token.type === 'fence') };
  }

  /**
   * A document with a part too large to render as Markdown in reasonable time: a note, then the whole text
   * as it stands, in pieces the page lays out only when they come into view.
   */
  private plainText(text: string): RenderResult {
    const note = `<p class="ruvo-preview-note">${escapeHtml(this.transloco.translate('preview.tooLarge'))}</p>`;
    const pieces = plainPieces(text).map((piece) => `<pre class="ruvo-plain-text">${escapeHtml(piece)}</pre>`);
    return { blocks: [note, ...pieces], codes: [], renderedBlocks: 0 };
  }

  /** Renders the runs the cache did not have into their places in `blocks`, each phase over all of them. */
  private renderFresh(fresh: FreshRun[], highlight: Highlight, blocks: string[], times: PhaseTimes): void {
    times.time('parse', () => {
      for (const { run, env } of fresh) this.markdown.parseInline(run.tokens, env);
    });
    const incomplete = new Set<FreshRun>();
    times.time('highlight', () => {
      for (const entry of fresh) {
        for (const fence of entry.run.fences) {
          const body = highlight(fence);
          if (body === null) incomplete.add(entry);
          else if (body !== undefined) entry.env.highlighted.set(fence, body);
        }
      }
    });
    times.time('sanitise', () => {
      for (const entry of fresh) {
        const html = this.purifier.sanitize(this.markdown.render(entry.run.tokens, entry.env));
        blocks[entry.position] = html;
        // A run left plain by a failure is rendered again next time.
        if (entry.key !== null && !incomplete.has(entry)) this.cache.set(entry.key, html);
      }
    });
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

  /** Loads the highlighter and the grammars the fences use; answers how to highlight one fence. */
  private async prepareHighlight(fences: Token[], theme: PreviewTheme): Promise<Highlight> {
    const plain: Highlight = () => undefined;
    if (fences.length === 0) return plain;
    const highlighter = await this.ensureHighlighter();
    if (!highlighter) return plain;
    const failed = new Set<string>();
    const languages = new Set(fences.map((fence) => fenceLanguage(fenceLabel(fence.info))));
    for (const language of languages) {
      if (!language) continue;
      try {
        await loadLanguage(highlighter, language, this.loadedLanguages);
      } catch {
        // The blocks in this language stay plain; the others go on.
        failed.add(language);
      }
    }
    const themeName = theme === 'dark' ? darkHighlightTheme : lightHighlightTheme;
    return (fence) => {
      const language = fenceLanguage(fenceLabel(fence.info));
      if (!language) return undefined;
      if (failed.has(language)) return null;
      const code = fence.content.endsWith('\n') ? fence.content.slice(0, -1) : fence.content;
      try {
        return highlighter.codeToHtml(code, { lang: language, theme: themeName });
      } catch {
        return null;
      }
    };
  }

  /** One load per page life; a failure stays, and code blocks render plain from then on. */
  private ensureHighlighter(): Promise<HighlighterCore | null> {
    this.highlighterPromise ??= createHighlighter().catch((error: unknown) => {
      console.warn('ruvo: failed to load syntax highlighter', error);
      return null;
    });
    return this.highlighterPromise;
  }
}
