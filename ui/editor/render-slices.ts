import { afterFrame } from '../shell/frames';
import { PhaseTimes } from './render-timing';

/**
 * A render gives the page back after working this long. The page then lays out what the slice rendered,
 * which takes it longer than rendering did, so the two together stay within a frame's budget.
 */
export const sliceMs = 12;

/**
 * The clock of one render's slices: work goes on until a slice has run `sliceMs`, then the page is given
 * back until it has drawn a frame.
 */
export class Slices {
  private start = performance.now();

  /**
   * `overtaken` settles as soon as a later render is asked for, so that work waited for elsewhere (the
   * highlighting worker's first grammar, which may take a second) holds the next render up no longer.
   */
  constructor(
    private readonly superseded: () => boolean,
    private readonly overtaken: Promise<void>,
  ) {}

  get spent(): boolean {
    return performance.now() - this.start >= sliceMs;
  }

  /**
   * Gives the page back until it has drawn a frame; answers false when a later render was asked for
   * meanwhile. A task alone is not enough: the web view may run several of them before it draws, and
   * slices run back to back held a frame for as long as they took together.
   */
  pause(): Promise<boolean> {
    return this.resumeAfter(afterFrame());
  }

  /** Waits for work done elsewhere, the page free meanwhile; answers false when a later render was asked for. */
  wait(work: Promise<unknown>): Promise<boolean> {
    return this.resumeAfter(Promise.race([work, this.overtaken]));
  }

  /** Starts a new slice once `waited` settles; answers false when a later render was asked for meanwhile. */
  private async resumeAfter(waited: Promise<unknown>): Promise<boolean> {
    await waited;
    this.start = performance.now();
    return !this.superseded();
  }

  /** Runs steps in slices; answers null when a later render was asked for meanwhile. */
  async run<T>(steps: Generator<void, T>, times: PhaseTimes, phase: string): Promise<T | null> {
    for (;;) {
      const step = times.time(phase, () => {
        let next = steps.next();
        while (!next.done && !this.spent) next = steps.next();
        return next;
      });
      if (step.done) return step.value;
      if (!(await this.pause())) return null;
    }
  }
}
