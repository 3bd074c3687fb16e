import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';

import { DesktopBridge } from './desktop-bridge';
import { ShellApi } from './shell-api';
import { SystemOpenService } from './system-open.service';

function service(isDesktop: boolean, take: () => Promise<string[]>) {
  const calls: string[] = [];
  let onEvent: (() => void) | null = null;
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({
    providers: [
      {
        provide: DesktopBridge,
        useValue: {
          isDesktop,
          invoke: (cmd: string) => {
            calls.push(cmd);
            return take();
          },
        },
      },
      {
        provide: ShellApi,
        useValue: {
          listen: async (event: string, handler: () => void) => {
            calls.push(`listen ${event}`);
            onEvent = handler;
            return async () => void calls.push('unlisten');
          },
        },
      },
    ],
  });
  return { open: TestBed.inject(SystemOpenService), calls, fire: () => onEvent?.() };
}

describe('SystemOpenService', () => {
  it('listens first, then takes what waits; only the first path opens', async () => {
    const s = service(true, async () => ['/a.md', '/b.md', '/c.md']);
    const opened: string[] = [];
    const undo = await s.open.install((path) => opened.push(path));
    expect(s.calls).toEqual(['listen ruvo://open-request', 'take_pending_open_paths']);
    expect(opened).toEqual(['/a.md']);
    undo();
    expect(s.calls.at(-1)).toBe('unlisten');
  });

  it('drains again on every open request and treats a failed take as nothing', async () => {
    let answer: () => Promise<string[]> = async () => [];
    const s = service(true, () => answer());
    const opened: string[] = [];
    await s.open.install((path) => opened.push(path));
    answer = () => Promise.reject('lock poisoned');
    s.fire();
    answer = async () => ['/later.md'];
    s.fire();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(opened).toEqual(['/later.md']);
  });

  it('never calls the bridge in browser mode', async () => {
    const s = service(false, async () => ['/a.md']);
    const opened: string[] = [];
    (await s.open.install((path) => opened.push(path)))();
    expect([s.calls, opened]).toEqual([[], []]);
  });
});
