import { TestBed } from '@angular/core/testing';

import { DesktopBridge } from '../shell/desktop-bridge';
import { SessionRecord, sessionKey } from './session-record';
import { SessionService } from './session.service';

const record = (rootPath: string): SessionRecord => ({ rootPath, tabs: [], activeIndex: 0 });

class FakeStoreBridge {
  readonly isDesktop = true;
  readonly calls: { cmd: string; args: Record<string, unknown> }[] = [];
  readonly values = new Map<string, unknown>();

  invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    this.calls.push({ cmd, args });
    if (cmd === 'plugin:store|load') return Promise.resolve(3 as T);
    if (cmd === 'plugin:store|set') this.values.set(args['key'] as string, args['value']);
    if (cmd === 'plugin:store|get') {
      const key = args['key'] as string;
      return Promise.resolve([this.values.get(key) ?? null, this.values.has(key)] as T);
    }
    return Promise.resolve(null as T);
  }
}

describe('SessionService in the desktop app', () => {
  let bridge: FakeStoreBridge;
  let session: SessionService;

  beforeEach(() => {
    vi.useFakeTimers();
    bridge = new FakeStoreBridge();
    TestBed.resetTestingModule();
    TestBed.configureTestingModule({ providers: [{ provide: DesktopBridge, useValue: bridge }] });
    session = TestBed.inject(SessionService);
  });

  afterEach(() => vi.useRealTimers());

  const sets = () => bridge.calls.filter((call) => call.cmd === 'plugin:store|set');

  it('writes once, the last value, a quiet 500 ms after the last change', async () => {
    session.persistDebounced(record('/a'));
    await vi.advanceTimersByTimeAsync(300);
    session.persistDebounced(record('/b'));
    await vi.advanceTimersByTimeAsync(300);
    session.persistDebounced(record('/c'));
    await vi.advanceTimersByTimeAsync(499);
    expect(sets()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(sets()).toHaveLength(1);
    expect(sets()[0].args).toEqual({ rid: 3, key: sessionKey, value: record('/c') });
    expect(bridge.calls.map((call) => call.cmd)).toEqual(['plugin:store|load', 'plugin:store|set', 'plugin:store|save']);
  });

  it('flushes at once and a second flush writes nothing', async () => {
    session.persistDebounced(record('/a'));
    await session.flush();
    await session.flush();
    await vi.advanceTimersByTimeAsync(1000);
    expect(sets()).toHaveLength(1);
  });

  it('stores a pending null, which loads back as no session', async () => {
    session.persistDebounced(record('/a'));
    await session.flush();
    session.persistDebounced(null);
    await session.flush();
    expect(bridge.values.get(sessionKey)).toBeNull();
    expect(await session.load()).toBeNull();
  });

  it('loads and validates what was stored', async () => {
    bridge.values.set(sessionKey, { rootPath: '/w', tabs: [{ path: '/w/a.md' }], activeIndex: 9 });
    expect(await session.load()).toEqual({
      rootPath: '/w',
      tabs: [{ path: '/w/a.md', cursor: { line: 1, column: 1 } }],
      activeIndex: 0,
    });
  });
});

describe('SessionService in a browser', () => {
  let session: SessionService;

  beforeEach(() => {
    TestBed.resetTestingModule();
    TestBed.configureTestingModule({
      providers: [{ provide: DesktopBridge, useValue: { isDesktop: false } }],
    });
    session = TestBed.inject(SessionService);
  });

  afterEach(() => localStorage.removeItem(sessionKey));

  it('keeps the session as JSON text in local storage', async () => {
    session.persistDebounced(record('/w'));
    await session.flush();
    expect(localStorage.getItem(sessionKey)).toBe(JSON.stringify(record('/w')));
    expect(await session.load()).toEqual(record('/w'));
  });

  it('starts empty with a warning when the stored text is not JSON', async () => {
    localStorage.setItem(sessionKey, '{broken');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(await session.load()).toBeNull();
    expect(warn).toHaveBeenCalledWith('ruvo: failed to load session, starting empty', expect.anything());
    warn.mockRestore();
  });
});
