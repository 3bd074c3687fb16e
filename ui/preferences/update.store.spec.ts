import { TestBed } from '@angular/core/testing';

import { DesktopBridge } from '../shell/desktop-bridge';
import en from '../public/i18n/en.json';
import { provideEnglish, settle, textOf } from '../workspace/testing/view-testing';
import { WorkspaceCoordinator } from '../workspace/workspace-coordinator';
import { copyOfDefaultSettings } from './settings-record';
import { SettingsStorage } from './settings-storage';
import { SettingsStore } from './settings.store';
import { UpdateDialogComponent } from './update-dialog.component';
import { UpdatePhase, UpdateStore, errorText, progressPercentOf } from './update.store';
import { DownloadProgress, UpdateInfo } from './updater.service';
import { UpdaterService } from './updater.service';

/** A promise the test settles by hand. */
function deferred<T>(): { promise: Promise<T>; resolve: (value: T) => void; reject: (failure: unknown) => void } {
  let resolve: (value: T) => void = () => undefined;
  let reject: (failure: unknown) => void = () => undefined;
  const promise = new Promise<T>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

const offer: UpdateInfo = { version: '0.5.0', currentVersion: '0.4.0', notes: 'Faster search.\nNew theme.' };

class FakeUpdater {
  readonly log: string[] = [];
  checks: Promise<UpdateInfo | null>[] = [];
  download: ((report: (progress: DownloadProgress) => void) => Promise<void>) | null = null;
  relaunchFailure: unknown = null;

  check(): Promise<UpdateInfo | null> {
    this.log.push('check');
    return this.checks.shift() ?? Promise.resolve(null);
  }
  downloadAndInstall(report: (progress: DownloadProgress) => void): Promise<void> {
    this.log.push('download');
    return this.download ? this.download(report) : Promise.resolve();
  }
  async relaunch(): Promise<void> {
    this.log.push('relaunch');
    if (this.relaunchFailure !== null) throw this.relaunchFailure;
  }
  async clear(): Promise<void> {
    this.log.push('clear');
  }
}

function setUp(options: { isDesktop?: boolean; restartAllowed?: boolean } = {}) {
  const updater = new FakeUpdater();
  const coordinator = { prepared: 0, prepareRestart: async () => (coordinator.prepared++, options.restartAllowed ?? true) };
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({
    providers: [
      provideEnglish(),
      { provide: UpdaterService, useValue: updater },
      { provide: DesktopBridge, useValue: { isDesktop: options.isDesktop ?? true } },
      { provide: WorkspaceCoordinator, useValue: coordinator },
      { provide: SettingsStorage, useValue: { load: async () => copyOfDefaultSettings(), persist: async () => undefined } },
    ],
  });
  return { store: TestBed.inject(UpdateStore), updater, coordinator };
}

const flush = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

describe('UpdateStore', () => {
  it('derives the percentage and the error text', () => {
    const percents: [number, number | null, number | null][] = [
      [250, 1000, 25], [500, 1000, 50], [1000, 1000, 100], [1500, 1000, 100], [5, 1000, 1], [4, 1000, 0],
      [10, null, null], [10, 0, null],
    ];
    for (const [downloaded, total, percent] of percents) expect(progressPercentOf(downloaded, total)).toBe(percent);
    expect(errorText('offline')).toBe('offline');
    expect(errorText(new Error('updateNotFound'))).toBe('updateNotFound');
    expect(errorText({ code: 1 })).toBe('');
  });

  const checkOutcomes: { name: string; answer: () => Promise<UpdateInfo | null>; phase: UpdatePhase; error: string | null }[] = [
    { name: 'an update', answer: async () => offer, phase: 'available', error: null },
    { name: 'none', answer: async () => null, phase: 'upToDate', error: null },
    { name: 'a failure', answer: () => Promise.reject('the download failed: timed out'), phase: 'error', error: 'the download failed: timed out' },
  ];
  for (const { name, answer, phase, error } of checkOutcomes) {
    it(`an interactive check opens the dialog and shows ${name}`, async () => {
      const { store, updater } = setUp();
      updater.checks = [answer()];
      const running = store.checkInteractive();
      expect(store.open()).toBe(true);
      expect(store.phase()).toBe('checking');
      await running;
      expect(store.phase()).toBe(phase);
      expect(store.error()).toBe(error);
      if (phase === 'available') expect([store.version(), store.currentVersion(), store.notes()]).toEqual(['0.5.0', '0.4.0', offer.notes]);
    });
  }

  it('a second interactive check does nothing while busy, and starts over otherwise', async () => {
    const { store, updater } = setUp();
    const pending = deferred<UpdateInfo | null>();
    updater.checks = [pending.promise];
    void store.checkInteractive();
    await store.checkInteractive();
    expect(updater.log).toEqual(['check']);
    pending.resolve(null);
    await flush();
    expect(store.phase()).toBe('upToDate');
    updater.checks = [Promise.resolve(offer)];
    await store.checkInteractive();
    expect(updater.log).toEqual(['check', 'check']);
    expect(store.phase()).toBe('available');
  });

  it('a check dismissed while running still sets the phase, closed, and releases what it found', async () => {
    const { store, updater } = setUp();
    const pending = deferred<UpdateInfo | null>();
    updater.checks = [pending.promise];
    void store.checkInteractive();
    store.dismiss();
    expect(store.open()).toBe(false);
    pending.resolve(offer);
    await flush();
    expect(store.open()).toBe(false);
    expect(store.phase()).toBe('available');
    expect(updater.log).toEqual(['check', 'clear', 'clear']);
  });

  it('the start-up check opens the dialog only for an update and only logs a failure', async () => {
    const { store, updater } = setUp();
    updater.checks = [Promise.resolve(null)];
    await store.checkOnStartup();
    expect(store.open()).toBe(false);
    expect(store.phase()).toBe('checking');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    updater.checks = [Promise.reject('offline')];
    await store.checkOnStartup();
    expect(warn).toHaveBeenCalledWith('ruvo: startup update check failed', 'offline');
    expect(store.open()).toBe(false);
    expect(store.phase()).toBe('checking');
    warn.mockRestore();
    updater.checks = [Promise.resolve(offer)];
    await store.checkOnStartup();
    expect([store.open(), store.phase(), store.version()]).toEqual([true, 'available', '0.5.0']);
    await store.checkOnStartup();
    expect(updater.log).toEqual(['check', 'check', 'check']);
  });

  it('does nothing in browser mode', async () => {
    const { store, updater } = setUp({ isDesktop: false });
    await store.checkInteractive();
    await store.checkOnStartup();
    expect(updater.log).toEqual([]);
    expect(store.open()).toBe(false);
  });

  it('downloads with progress into "installed"; a failure shows the error and releases the update', async () => {
    const { store, updater } = setUp();
    await store.download();
    expect(updater.log).toEqual([]);
    updater.checks = [Promise.resolve(offer)];
    await store.checkInteractive();
    const percents: (number | null)[] = [];
    updater.download = async (report) => {
      for (const progress of [{ downloaded: 0, total: 1000 }, { downloaded: 250, total: 1000 }, { downloaded: 500, total: 1000 }, { downloaded: 1000, total: 1000 }]) {
        report(progress);
        percents.push(store.progressPercent());
        expect(store.phase()).toBe('downloading');
        store.dismiss();
        expect(store.open()).toBe(true);
      }
    };
    await store.download();
    expect(percents).toEqual([0, 25, 50, 100]);
    expect(store.phase()).toBe('installed');

    updater.checks = [Promise.resolve(offer)];
    await store.checkInteractive();
    updater.download = () => Promise.reject("the update's signature does not match");
    await store.download();
    expect(store.phase()).toBe('error');
    expect(store.error()).toBe("the update's signature does not match");
    expect(updater.log.at(-1)).toBe('clear');
  });

  const restarts: { name: string; allowed: boolean; failure: unknown; log: string[]; phase: UpdatePhase }[] = [
    { name: 'settles unsaved text, then restarts', allowed: true, failure: null, log: ['relaunch'], phase: 'installed' },
    { name: 'stays when the unsaved prompt is cancelled', allowed: false, failure: null, log: [], phase: 'installed' },
    { name: 'shows a failed restart', allowed: true, failure: 'restart failed: busy', log: ['relaunch'], phase: 'error' },
  ];
  for (const { name, allowed, failure, log, phase } of restarts) {
    it(`Restart Now ${name}`, async () => {
      const { store, updater, coordinator } = setUp({ restartAllowed: allowed });
      updater.checks = [Promise.resolve(offer)];
      await store.checkInteractive();
      await store.download();
      updater.log.length = 0;
      updater.relaunchFailure = failure;
      await store.restart();
      expect(coordinator.prepared).toBe(1);
      expect(updater.log).toEqual(log);
      expect(store.phase()).toBe(phase);
      if (failure !== null) expect(store.error()).toBe(failure);
    });
  }
});

describe('UpdateDialogComponent', () => {
  async function show(patch: (store: UpdateStore, updater: FakeUpdater) => Promise<void>) {
    const { store, updater } = setUp();
    await TestBed.inject(SettingsStore).initialize();
    await patch(store, updater);
    const fixture = TestBed.createComponent(UpdateDialogComponent);
    await settle(fixture);
    const root = fixture.nativeElement as HTMLElement;
    const buttons = [...root.querySelectorAll('button')].map((button) => button.dataset['choice']);
    return { root, buttons, store, fixture };
  }

  it('shows nothing while closed', async () => {
    const { root } = await show(async () => undefined);
    expect(root.querySelector('[role="dialog"]')).toBeNull();
  });

  it('offers the update with its notes and the Later and Download buttons', async () => {
    const { root, buttons } = await show(async (store, updater) => {
      updater.checks = [Promise.resolve(offer)];
      await store.checkInteractive();
    });
    const dialog = root.querySelector('[role="dialog"]');
    expect(dialog?.getAttribute('aria-modal')).toBe('true');
    expect(textOf(root.querySelector('#update-title'))).toBe(en.update.title);
    expect(textOf(root)).toContain('Ruvo 0.5.0 is available (current version: 0.4.0).');
    expect(root.querySelector('[data-part="releaseNotes"]')?.textContent).toBe(offer.notes);
    expect(buttons).toEqual(['later', 'download']);
  });

  it('shows no notes box for empty notes, and an indeterminate bar while the size is unknown', async () => {
    const empty = await show(async (store, updater) => {
      updater.checks = [Promise.resolve({ ...offer, notes: '' })];
      await store.checkInteractive();
    });
    expect(empty.root.querySelector('[data-part="releaseNotes"]')).toBeNull();
    expect(textOf(empty.root)).not.toContain(en.update.notes);

    const report: { fn: (progress: DownloadProgress) => void } = { fn: () => undefined };
    const downloading = await show(async (store, updater) => {
      updater.checks = [Promise.resolve(offer)];
      await store.checkInteractive();
      updater.download = (fn) => ((report.fn = fn), new Promise(() => undefined));
      void store.download();
    });
    expect(downloading.buttons).toEqual([]);
    expect(downloading.root.querySelector('progress')?.hasAttribute('value')).toBe(false);
    report.fn({ downloaded: 500, total: 1000 });
    await settle(downloading.fixture);
    expect(downloading.root.querySelector('progress')?.getAttribute('value')).toBe('50');
  });

  it('shows the error with only Close, and the startup toggle in every phase', async () => {
    const { root, buttons } = await show(async (store, updater) => {
      updater.checks = [Promise.reject('offline')];
      await store.checkInteractive();
    });
    expect(textOf(root.querySelector('[role="alert"]'))).toBe('The update failed: offline');
    expect(buttons).toEqual(['close']);
    const toggle = root.querySelector<HTMLInputElement>('[data-part="startupToggle"]');
    expect(toggle?.checked).toBe(false);
    toggle?.click();
    expect(TestBed.inject(SettingsStore).checkUpdatesEnabled()).toBe(true);
  });

  it('takes the focus onto Later when it offers an update and gives it back when dismissed', async () => {
    const { root, store, fixture } = await show(async () => undefined);
    document.body.append(root);
    const editor = document.body.appendChild(document.createElement('textarea'));
    editor.focus();
    const updater = TestBed.inject(UpdaterService) as unknown as FakeUpdater;
    updater.checks = [Promise.resolve(offer)];
    await store.checkInteractive();
    await settle(fixture);
    expect(document.activeElement?.getAttribute('data-choice')).toBe('later');
    store.dismiss();
    await settle(fixture);
    expect(document.activeElement).toBe(editor);
    editor.remove();
    root.remove();
  });
});
