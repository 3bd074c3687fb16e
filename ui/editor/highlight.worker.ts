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

const loadedLanguages = new Set<string>();
let highlighter: Promise<HighlighterCore> | null = null;

async function answer(request: HighlightRequest): Promise<HighlightAnswer> {
  const { id, language, code, theme } = request;
  highlighter ??= createHighlighter();
  let core: HighlighterCore;
  try {
    core = await highlighter;
  } catch (error) {
    return { id, unavailable: String(error) };
  }
  try {
    await loadLanguage(core, language, loadedLanguages);
    return { id, html: core.codeToHtml(code, { lang: language, theme, tokenizeTimeLimit: lineTimeLimitMs }) };
  } catch {
    return { id, failed: true };
  }
}

// Requests are answered one at a time, in the order they came.
let queue: Promise<void> = Promise.resolve();
addEventListener('message', (event: MessageEvent<HighlightRequest>) => {
  queue = queue.then(async () => postMessage(await answer(event.data)));
});
