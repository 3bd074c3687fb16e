import type { HighlightAnswer, HighlightRequest } from './highlight-protocol';

/** A fenced block's highlighted body: undefined when it stays plain, null when highlighting it failed this time. */
export type FenceHighlight = string | undefined | null;

/** Starts the worker that holds the highlighter, its themes and the grammars loaded so far. */
export function startHighlightWorker(): Worker {
  return new Worker(new URL('./highlight.worker', import.meta.url), { type: 'module' });
}

/**
 * Hands fenced blocks to the highlighting worker, started with the first block, and answers each with its
 * HTML. A worker that cannot start, or whose highlighter does not load, is given up for the page's life
 * with a console warning: every block stays plain from then on.
 */
export class FenceHighlighter {
  private worker: Worker | null = null;
  private unavailable = false;
  private lastId = 0;
  private readonly waiting = new Map<number, (body: FenceHighlight) => void>();

  constructor(private readonly start: () => Worker = startHighlightWorker) {}

  highlight(language: string, code: string, theme: string): Promise<FenceHighlight> {
    const worker = this.unavailable ? null : this.running();
    if (!worker) return Promise.resolve(undefined);
    const request: HighlightRequest = { id: ++this.lastId, language, code, theme };
    return new Promise((resolve) => {
      this.waiting.set(request.id, resolve);
      worker.postMessage(request);
    });
  }

  private running(): Worker | null {
    if (this.worker) return this.worker;
    try {
      this.worker = this.start();
    } catch (error) {
      this.giveUp(error);
      return null;
    }
    this.worker.addEventListener('message', (event: MessageEvent<HighlightAnswer>) => this.receive(event.data));
    this.worker.addEventListener('error', (event: ErrorEvent) => {
      event.preventDefault();
      this.giveUp(event.message || 'the highlighting worker stopped');
    });
    return this.worker;
  }

  private receive(answer: HighlightAnswer): void {
    const resolve = this.waiting.get(answer.id);
    this.waiting.delete(answer.id);
    if ('unavailable' in answer) {
      this.giveUp(answer.unavailable);
      resolve?.(undefined);
    } else {
      resolve?.('html' in answer ? answer.html : null);
    }
  }

  private giveUp(reason: unknown): void {
    if (!this.unavailable) console.warn('ruvo: failed to load syntax highlighter', reason);
    this.unavailable = true;
    this.worker?.terminate();
    this.worker = null;
    for (const resolve of this.waiting.values()) resolve(undefined);
    this.waiting.clear();
  }
}
