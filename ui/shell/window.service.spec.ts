import { TestBed } from '@angular/core/testing';

import { DesktopBridge } from './desktop-bridge';
import { ShellApi, ShellEvent } from './shell-api';
import { WindowService, closeRequestedEvent } from './window.service';

const tick = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

class FakeShell {
  readonly log: string[] = [];
  handler: ((event: ShellEvent<null>) => void) | null = null;

  async listen(event: string, handler: (event: ShellEvent<null>) => void): Promise<() => Promise<void>> {
    this.log.push(`listen ${event}`);
    this.handler = handler;
    return async () => {
      this.log.push(`unlisten ${event}`);
      this.handler = null;
    };
  }

  async destroyWindow(): Promise<void> {
    this.log.push('destroy');
  }

  requestClose(): void {
    this.handler?.({ event: closeRequestedEvent, id: 1, payload: null });
  }
}

function setUp(isDesktop: boolean): { service: WindowService; shell: FakeShell } {
  const shell = new FakeShell();
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({
    providers: [
      { provide: ShellApi, useValue: shell },
      {
        provide: DesktopBridge,
        useValue: { isDesktop, invoke: async (cmd: string) => void shell.log.push(cmd) },
      },
    ],
  });
  return { service: TestBed.inject(WindowService), shell };
}

describe('WindowService', () => {
  const cases: { name: string; answers: boolean[]; log: string[] }[] = [
    { name: 'a close the coordinator allows destroys the window', answers: [true], log: ['destroy'] },
    { name: 'a close the coordinator refuses keeps the window', answers: [false], log: [] },
    { name: 'after a refusal the next close is asked again', answers: [false, true], log: ['destroy'] },
  ];
  for (const { name, answers, log } of cases) {
    it(name, async () => {
      const { service, shell } = setUp(true);
      const asked: number[] = [];
      const pending = [...answers];
      await service.installCloseGuard(async () => (asked.push(asked.length), pending.shift() ?? false));
      for (let i = 0; i < answers.length; i++) {
        shell.requestClose();
        await tick();
      }
      expect(asked).toHaveLength(answers.length);
      expect(shell.log.slice(1)).toEqual(log);
    });
  }

  it('two quick close requests destroy the window once', async () => {
    const { service, shell } = setUp(true);
    let busy = false;
    let release!: () => void;
    await service.installCloseGuard(async () => {
      if (busy) return false;
      busy = true;
      await new Promise<void>((resolve) => (release = resolve));
      return true;
    });
    shell.requestClose();
    shell.requestClose();
    await tick();
    release();
    await tick();
    expect(shell.log.filter((entry) => entry === 'destroy')).toHaveLength(1);
  });

  it('quit lets every later close request pass without a question', async () => {
    const { service, shell } = setUp(true);
    let asked = 0;
    await service.installCloseGuard(async () => (asked++, false));
    await service.quitApp();
    shell.requestClose();
    await tick();
    expect(asked).toBe(0);
    expect(service.allowClose()).toBe(true);
    expect(shell.log).toEqual([`listen ${closeRequestedEvent}`, 'quit_app', 'destroy']);
  });

  it('the undo function stops listening', async () => {
    const { service, shell } = setUp(true);
    const undo = await service.installCloseGuard(async () => true);
    undo();
    await tick();
    expect(shell.log).toEqual([`listen ${closeRequestedEvent}`, `unlisten ${closeRequestedEvent}`]);
  });

  it('in a browser installs nothing and quits nothing', async () => {
    const { service, shell } = setUp(false);
    const undo = await service.installCloseGuard(async () => true);
    undo();
    await service.quitApp();
    expect(shell.log).toEqual([]);
  });
});
