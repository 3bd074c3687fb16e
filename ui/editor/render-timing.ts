/** Prefix of the preview's entries in the page's performance timeline. */
export const renderPhasePrefix = 'ruvo-preview:';

/**
 * Records one phase of a preview render, from `start` (a `performance.now()` reading) until now, in the
 * performance timeline, where profilers and the preview benchmark read it.
 */
export function recordRenderPhase(phase: string, start: number): void {
  performance.measure(renderPhasePrefix + phase, { start, end: performance.now() });
}

/** Prefix of the code editor's entries in the page's performance timeline. */
export const editorPhasePrefix = 'ruvo-editor:';

/** Runs one step of the code editor's work and records its time in the performance timeline. */
export function timeEditorPhase<T>(phase: string, work: () => T): T {
  const start = performance.now();
  try {
    return work();
  } finally {
    performance.measure(editorPhasePrefix + phase, { start, end: performance.now() });
  }
}

/** Adds up the time of phases that run in many short steps, and records each total as one entry. */
export class PhaseTimes {
  private readonly started = performance.now();
  private readonly totals = new Map<string, number>();

  time<T>(phase: string, work: () => T): T {
    const start = performance.now();
    try {
      return work();
    } finally {
      this.add(phase, start);
    }
  }

  async timeAsync<T>(phase: string, work: () => Promise<T>): Promise<T> {
    const start = performance.now();
    try {
      return await work();
    } finally {
      this.add(phase, start);
    }
  }

  /** Records each phase's total, laid from the start of the render. */
  record(): void {
    for (const [phase, duration] of this.totals) {
      performance.measure(renderPhasePrefix + phase, { start: this.started, duration });
    }
  }

  private add(phase: string, start: number): void {
    this.totals.set(phase, (this.totals.get(phase) ?? 0) + performance.now() - start);
  }
}
