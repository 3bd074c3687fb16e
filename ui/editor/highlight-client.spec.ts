import type { HighlightAnswer, HighlightRequest } from './highlight-protocol';
import { FenceHighlighter, startHighlightWorker } from './highlight-client';

/** A worker in the page's own thread that answers each request as `reply` says. */
class FakeWorker extends EventTarget {
  terminated = false;
  constructor(private readonly reply: (request: HighlightRequest) => HighlightAnswer | 'crash') {
    super();
  }
  postMessage(request: HighlightRequest): void {
    queueMicrotask(() => {
      const answer = this.reply(request);
      if (answer === 'crash') this.dispatchEvent(new ErrorEvent('error', { message: 'worker crashed' }));
      else this.dispatchEvent(new MessageEvent('message', { data: answer }));
    });
  }
  terminate(): void {
    this.terminated = true;
  }
}

describe('FenceHighlighter', () => {
  it('highlights in the real worker, with the grammar and theme asked for', async () => {
    const highlighter = new FenceHighlighter(startHighlightWorker);
    const [light, dark] = await Promise.all([
      highlighter.highlight('json', '{"a": 1}', 'github-light'),
      highlighter.highlight('json', '{"a": 1}', 'github-dark'),
    ]);
    expect(light).toContain('class="shiki github-light"');
    expect(dark).toContain('class="shiki github-dark"');
    expect(await highlighter.highlight('cobol', 'MOVE A TO B.', 'github-light')).toBeNull();
  });

  const givingUp: { name: string; start: () => Worker; reason: string }[] = [
    {
      name: 'a worker that cannot start',
      start: () => {
        throw new Error('no workers here');
      },
      reason: 'no workers here',
    },
    {
      name: 'a highlighter that does not load',
      start: () => new FakeWorker(({ id }) => ({ id, unavailable: 'Error: fetch failed' })) as unknown as Worker,
      reason: 'Error: fetch failed',
    },
    {
      name: 'a worker that stops',
      start: () => new FakeWorker(() => 'crash') as unknown as Worker,
      reason: 'worker crashed',
    },
  ];
  for (const c of givingUp) {
    it(`${c.name}: every block stays plain, with one warning and no second attempt`, async () => {
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
      const start = vi.fn(c.start);
      const highlighter = new FenceHighlighter(start);
      const first = await Promise.all([
        highlighter.highlight('json', '1', 'github-light'),
        highlighter.highlight('css', 'a {}', 'github-light'),
      ]);
      expect(first).toEqual([undefined, undefined]);
      expect(await highlighter.highlight('json', '2', 'github-light')).toBeUndefined();
      expect(start).toHaveBeenCalledTimes(1);
      expect(warn).toHaveBeenCalledTimes(1);
      expect(warn.mock.calls[0][0]).toBe('ruvo: failed to load syntax highlighter');
      expect(String(warn.mock.calls[0][1])).toContain(c.reason);
      warn.mockRestore();
    });
  }

  it('a block the worker could not highlight fails alone', async () => {
    const worker = new FakeWorker(({ id, code }) =>
      code === 'bad' ? { id, failed: true } : { id, html: `<${code}>` },
    );
    const highlighter = new FenceHighlighter(() => worker as unknown as Worker);
    const answers = await Promise.all(['a', 'bad', 'b'].map((code) => highlighter.highlight('json', code, 'x')));
    expect(answers).toEqual(['<a>', null, '<b>']);
    expect(worker.terminated).toBe(false);
  });
});
