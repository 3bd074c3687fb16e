// Highlights fenced blocks away from the page's thread: compiling a grammar's patterns on its first use
// takes longer than frames may.
import type { HighlighterCore } from '@shikijs/core';

import type { HighlightAnswer, HighlightRequest } from './highlight-protocol';
import { createHighlighter, loadLanguage } from './syntax-highlighter';

/**
 * How long one line may take before the rest of it stays plain. The highlighter's own limit is meant for
 * the page's thread; here the first use of a large grammar, which compiles its patterns, may take longer
 * under load, while a line that would take for ever still lets the blocks after it through.
 */
const lineTimeLimitMs = 5000;

/** The worker's highlighter, loaded with the first request, and the grammars loaded into it so far. */
class BlockHighlighter {
  private readonly loadedLanguages = new Set<string>();
  private highlighter: Promise<HighlighterCore> | null = null;
  // Requests are answered one at a time, in the order they came.
  private queue: Promise<void> = Promise.resolve();

  take(request: HighlightRequest, reply: (answer: HighlightAnswer) => void): void {
    this.queue = this.queue.then(async () => reply(await this.answer(request)));
  }

  private async answer({ id, language, code, theme }: HighlightRequest): Promise<HighlightAnswer> {
    this.highlighter ??= createHighlighter();
    let core: HighlighterCore;
    try {
      core = await this.highlighter;
    } catch (error) {
      return { id, unavailable: String(error) };
    }
    try {
      await loadLanguage(core, language, this.loadedLanguages);
      return { id, html: core.codeToHtml(code, { lang: language, theme, tokenizeTimeLimit: lineTimeLimitMs }) };
    } catch {
      return { id, failed: true };
    }
  }
}

const blocks = new BlockHighlighter();
addEventListener('message', (event: MessageEvent<HighlightRequest>) =>
  blocks.take(event.data, (answer) => postMessage(answer)),
);
