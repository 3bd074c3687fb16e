import { TestBed } from '@angular/core/testing';

import { DesktopBridge } from '../shell/desktop-bridge';
import { DownloadProgress, UpdaterService } from './updater.service';

/** The shell's side: answers the updater's calls and plays download messages through the channel. */
class FakeShell {
  readonly calls: [string, Record<string, unknown>][] = [];
  checkAnswers: unknown[] = [];
  downloadMessages: unknown[] = [];
  closeFails = false;
  /** Set: the next check waits until the test answers it through `answerHeld`. */
  holdNextCheck = false;
  answerHeld: (answer: unknown) => void = () => undefined;
  private channels: ((message: unknown) => void)[] = [];
  readonly released: (number | string)[] = [];

  readonly bridge = {
    isDesktop: true,
    channel: (onmessage: (message: unknown) => void) => {
      this.channels.push(onmessage);
      return `__CHANNEL__:${this.channels.length}`;
    },
    release: (id: number | string) => this.released.push(id),
    invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
      this.calls.push([cmd, args]);
      if (cmd === 'plugin:updater|check' && this.holdNextCheck) {
        this.holdNextCheck = false;
        return new Promise((resolve) => (this.answerHeld = resolve));
      }
      if (cmd === 'plugin:updater|check') return this.checkAnswers.shift() ?? null;
      if (cmd === 'plugin:resources|close' && this.closeFails) throw 'resource not found';
      if (cmd === 'plugin:updater|download_and_install') {
        const channel = this.channels[Number(String(args['onEvent']).split(':')[1]) - 1];
        for (const message of this.downloadMessages) channel(message);
      }
      return null;
    },
  };
}

const record = (rid: number, body?: string | null) => ({
  rid,
  currentVersion: '0.4.0',
  version: '0.5.0',
  date: '2026-11-02T09:30:00Z',
  body,
  rawJson: {},
});

function setUp(): { service: UpdaterService; shell: FakeShell } {
  const shell = new FakeShell();
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({ providers: [{ provide: DesktopBridge, useValue: shell.bridge }] });
  return { service: TestBed.inject(UpdaterService), shell };
}

describe('UpdaterService', () => {
  it('answers the offered update with its notes, or null when there is none', async () => {
    const { service, shell } = setUp();
    shell.checkAnswers = [record(7, 'Faster.'), record(8), null];
    expect(await service.check()).toEqual({ version: '0.5.0', currentVersion: '0.4.0', notes: 'Faster.' });
    expect(await service.check()).toEqual({ version: '0.5.0', currentVersion: '0.4.0', notes: null });
    expect(await service.check()).toBeNull();
    // Every check releases the update the previous one held.
    expect(shell.calls.filter(([cmd]) => cmd === 'plugin:resources|close').map(([, args]) => args['rid'])).toEqual([7, 8]);
  });

  it('fails a download with nothing held as "updateNotFound"', async () => {
    const { service } = setUp();
    await expect(service.downloadAndInstall(() => undefined)).rejects.toThrow('updateNotFound');
  });

  const progressCases: { name: string; messages: unknown[]; reported: DownloadProgress[] }[] = [
    {
      name: 'a known length: 25, 50, 100 percent',
      messages: [
        { event: 'Started', data: { contentLength: 1000 } },
        { event: 'Progress', data: { chunkLength: 250 } },
        { event: 'Progress', data: { chunkLength: 250 } },
        { event: 'Progress', data: { chunkLength: 500 } },
        { event: 'Finished' },
      ],
      reported: [
        { downloaded: 0, total: 1000 },
        { downloaded: 250, total: 1000 },
        { downloaded: 500, total: 1000 },
        { downloaded: 1000, total: 1000 },
        { downloaded: 1000, total: 1000 },
      ],
    },
    {
      name: 'no length: Finished reports the counted bytes',
      messages: [
        { event: 'Started', data: {} },
        { event: 'Progress', data: { chunkLength: 300 } },
        { event: 'Progress', data: { chunkLength: 200 } },
        { event: 'Finished' },
      ],
      reported: [
        { downloaded: 0, total: null },
        { downloaded: 300, total: null },
        { downloaded: 500, total: null },
        { downloaded: 500, total: null },
      ],
    },
    {
      name: 'more bytes than announced: Finished reports the announced total',
      messages: [
        { event: 'Started', data: { contentLength: 100 } },
        { event: 'Progress', data: { chunkLength: 150 } },
        { event: 'Finished' },
      ],
      reported: [
        { downloaded: 0, total: 100 },
        { downloaded: 150, total: 100 },
        { downloaded: 100, total: 100 },
      ],
    },
  ];
  for (const { name, messages, reported } of progressCases) {
    it(`reports progress from the channel, ${name}`, async () => {
      const { service, shell } = setUp();
      shell.checkAnswers = [record(3)];
      await service.check();
      shell.downloadMessages = messages;
      const seen: DownloadProgress[] = [];
      await service.downloadAndInstall((progress) => seen.push(progress));
      expect(seen).toEqual(reported);
      const call = shell.calls.find(([cmd]) => cmd === 'plugin:updater|download_and_install');
      expect(call?.[1]).toEqual({ onEvent: '__CHANNEL__:1', rid: 3 });
      // The download's channel is freed once it has answered.
      expect(shell.released).toEqual(['__CHANNEL__:1']);
    });
  }

  it('ignores a failure to release a resource', async () => {
    const { service, shell } = setUp();
    shell.checkAnswers = [record(5), null];
    await service.check();
    shell.closeFails = true;
    await expect(service.check()).resolves.toBeNull();
    await expect(service.clear()).resolves.toBeUndefined();
  });

  it('releases the update of a check that a later check overtook', async () => {
    const { service, shell } = setUp();
    shell.holdNextCheck = true;
    const first = service.check();
    await new Promise((resolve) => setTimeout(resolve, 0));
    shell.checkAnswers = [record(2)];
    const second = await service.check();
    shell.answerHeld(record(1));
    expect(await first).toBeNull();
    expect(second?.version).toBe('0.5.0');
    expect(shell.calls.filter(([cmd]) => cmd === 'plugin:resources|close').map(([, args]) => args['rid'])).toEqual([1]);
  });

  it('restarts through the process plug-in', async () => {
    const { service, shell } = setUp();
    await service.relaunch();
    expect(shell.calls).toEqual([['plugin:process|restart', {}]]);
  });
});
