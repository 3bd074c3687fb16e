/** One fenced block for the highlighting worker: its code in a grammar and a theme. */
export interface HighlightRequest {
  id: number;
  language: string;
  code: string;
  theme: string;
}

/**
 * The worker's answer to one request: the highlighted HTML; or `failed` when this block stays plain this
 * time (its grammar did not load, or the highlighter could not process it); or `unavailable` with the
 * reason when the highlighter itself did not load, which stays so for the worker's life.
 */
export type HighlightAnswer =
  | { id: number; html: string }
  | { id: number; failed: true }
  | { id: number; unavailable: string };
