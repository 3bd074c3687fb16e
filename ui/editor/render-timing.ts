/** Prefix of the preview's entries in the page's performance timeline. */
export const renderPhasePrefix = 'ruvo-preview:';

/**
 * Records one phase of a preview render, from `start` (a `performance.now()` reading) until now, in the
 * performance timeline, where profilers and the preview benchmark read it.
 */
export function recordRenderPhase(phase: string, start: number): void {
  performance.measure(renderPhasePrefix + phase, { start, end: performance.now() });
}
