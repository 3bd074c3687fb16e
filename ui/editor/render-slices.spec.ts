import { PhaseTimes } from './render-timing';
import { Slices, sliceMs } from './render-slices';

/** Counts the page's frames until stopped. */
function countFrames(): { readonly count: number; stop(): void } {
  let count = 0;
  let handle = requestAnimationFrame(function tick() {
    count++;
    handle = requestAnimationFrame(tick);
  });
  return {
    get count() {
      return count;
    },
    stop: () => cancelAnimationFrame(handle),
  };
}

/** Steps that each keep the page busy for a while, and how many of them ran in which frame. */
function* busySteps(steps: number, frames: { readonly count: number }, seen: number[]): Generator<void, string> {
  for (let step = 0; step < steps; step++) {
    const until = performance.now() + sliceMs / 3;
    while (performance.now() < until) {
      // Busy, as a parse is.
    }
    seen.push(frames.count);
    yield;
  }
  return 'done';
}

describe('Slices', () => {
  it('gives the page back until it has drawn a frame, not just for a task', async () => {
    const frames = countFrames();
    try {
      const slices = new Slices(() => false, new Promise(() => undefined));
      for (let pause = 0; pause < 3; pause++) {
        const before = frames.count;
        expect(await slices.pause()).toBe(true);
        expect(frames.count).toBeGreaterThan(before);
      }
    } finally {
      frames.stop();
    }
  });

  it('runs steps a slice a frame, and answers what they return', async () => {
    const frames = countFrames();
    try {
      const seen: number[] = [];
      const slices = new Slices(() => false, new Promise(() => undefined));
      expect(await slices.run(busySteps(12, frames, seen), new PhaseTimes(), 'parse')).toBe('done');
      // Each slice holds about three steps; the steps of one slice share a frame, and no two slices do.
      const perFrame = new Map<number, number>();
      for (const frame of seen) perFrame.set(frame, (perFrame.get(frame) ?? 0) + 1);
      expect(Math.max(...perFrame.values())).toBeLessThanOrEqual(4);
      expect(perFrame.size).toBeGreaterThanOrEqual(3);
    } finally {
      frames.stop();
    }
  });

  it('answers false once a later render is asked for', async () => {
    let superseded = false;
    const slices = new Slices(() => superseded, new Promise(() => undefined));
    superseded = true;
    expect(await slices.pause()).toBe(false);
    expect(await slices.run(busySteps(12, { count: 0 }, []), new PhaseTimes(), 'parse')).toBeNull();
  });

  it('stops waiting for work done elsewhere as soon as it is overtaken', async () => {
    let overtake!: () => void;
    const slices = new Slices(() => true, new Promise<void>((resolve) => (overtake = resolve)));
    const waiting = slices.wait(new Promise(() => undefined));
    overtake();
    expect(await waiting).toBe(false);
  });
});
