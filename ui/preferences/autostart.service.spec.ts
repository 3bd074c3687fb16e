import { TestBed } from '@angular/core/testing';

import { DesktopBridge } from '../shell/desktop-bridge';
import { AutostartService } from './autostart.service';
import { FakeAutostartBridge } from './testing/fake-autostart-bridge';
import { SettingsStore } from './settings.store';

function inject(bridge: FakeAutostartBridge): { service: AutostartService; settings: SettingsStore } {
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({ providers: [{ provide: DesktopBridge, useValue: bridge }] });
  return { service: TestBed.inject(AutostartService), settings: TestBed.inject(SettingsStore) };
}

describe('AutostartService', () => {
  afterEach(() => vi.restoreAllMocks());

  it('switches launch at login and answers the state read back', async () => {
    const bridge = new FakeAutostartBridge();
    const { service } = inject(bridge);
    expect(await service.setEnabled(true)).toBe(true);
    expect(await service.readEnabled()).toBe(true);
    expect(await service.setEnabled(false)).toBe(false);
    expect(bridge.calls).toEqual([
      'plugin:autostart|enable',
      'plugin:autostart|is_enabled',
      'plugin:autostart|is_enabled',
      'plugin:autostart|disable',
      'plugin:autostart|is_enabled',
    ]);
  });

  it('warns about a failed switch and answers the real state', async () => {
    const bridge = new FakeAutostartBridge();
    bridge.enabled = true;
    bridge.failSwitch = true;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { service } = inject(bridge);
    expect(await service.setEnabled(false)).toBe(true);
    expect(warn).toHaveBeenCalledWith('ruvo: failed to update autostart state', 'autostart folder is not writable');
  });

  it('warns about a failed read and answers off', async () => {
    const bridge = new FakeAutostartBridge();
    bridge.enabled = true;
    bridge.failRead = true;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { service } = inject(bridge);
    expect(await service.readEnabled()).toBe(false);
    expect(warn).toHaveBeenCalledWith('ruvo: failed to read autostart state', 'cannot read');
  });

  it('is always off in a browser and never calls the shell', async () => {
    const bridge = new FakeAutostartBridge(false);
    const { service, settings } = inject(bridge);
    expect(await service.setEnabled(true)).toBe(false);
    await settings.openDialog();
    expect(settings.autostartEnabled()).toBe(false);
    expect(bridge.calls).toEqual([]);
  });
});

describe('SettingsStore and launch at login', () => {
  it('opens the dialog at once and takes the system state when it arrives', async () => {
    const bridge = new FakeAutostartBridge();
    bridge.enabled = true;
    const { settings } = inject(bridge);
    const opened = settings.openDialog();
    expect(settings.dialogOpen()).toBe(true);
    expect(settings.autostartEnabled()).toBe(false);
    await opened;
    expect(settings.autostartEnabled()).toBe(true);
  });

  it('keeps the state read back after a failed switch', async () => {
    const bridge = new FakeAutostartBridge();
    bridge.failSwitch = true;
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { settings } = inject(bridge);
    await settings.setAutostart(true);
    expect(settings.autostartEnabled()).toBe(false);
    vi.restoreAllMocks();
  });
});
