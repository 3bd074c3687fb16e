import { DOCUMENT, Injectable, inject } from '@angular/core';
import type { HighlighterCore } from '@shikijs/core';
import type { WindowLike } from 'dompurify';
import { TranslocoService } from '@jsverse/transloco';
import type { MarkdownIt } from 'markdown-it';

import { fenceLabel, fenceLanguage } from './fence-languages';
import { RenderEnvironment, createMarkdownIt } from './markdown-setup';
import { createPurifier } from './sanitizer';
import { createHighlighter, darkHighlightTheme, lightHighlightTheme, loadLanguage } from './syntax-highlighter';

export type PreviewTheme = 'light' | 'dark';

export interface RenderResult {
  /** The sanitised HTML. */
  html: string;
  /** The raw text of each fenced block, in document order, for the copy buttons. */
  codes: string[];
}

/** Turns Markdown text into sanitised HTML with highlighted fenced blocks. */
@Injectable({ providedIn: 'root' })
export class MarkdownRenderer {
  private readonly transloco = inject(TranslocoService);
  private readonly md: MarkdownIt = createMarkdownIt(() => this.transloco.translate('preview.copy'));
  private readonly purifier = createPurifier(inject(DOCUMENT).defaultView as unknown as WindowLike, (alt) =>
    this.transloco.translate('preview.imageBlocked', { alt }),
  );
  private highlighterPromise: Promise<HighlighterCore | null> | null = null;
  private readonly loadedLanguages = new Set<string>();

  async render(source: string, theme: PreviewTheme): Promise<RenderResult> {
    const env: RenderEnvironment = { codes: [], highlighted: new Map() };
    const tokens = this.md.parse(source, env);
    const fences = tokens.flatMap((token, index) => (token.type === 'fence' ? [{ token, index }] : []));
    if (fences.length > 0) {
      const highlighter = await this.ensureHighlighter();
      if (highlighter) {
        const themeName = theme === 'dark' ? darkHighlightTheme : lightHighlightTheme;
        for (const { token, index } of fences) {
          const language = fenceLanguage(fenceLabel(token.info));
          if (!language) continue;
          try {
            await loadLanguage(highlighter, language, this.loadedLanguages);
            const code = token.content.endsWith('\n') ? token.content.slice(0, -1) : token.content;
            env.highlighted.set(index, highlighter.codeToHtml(code, { lang: language, theme: themeName }));
          } catch {
            // This block stays plain; the others go on.
          }
        }
      }
    }
    const html = this.md.renderer.render(tokens, this.md.options, env);
    return { html: this.purifier.sanitize(html), codes: env.codes };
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
