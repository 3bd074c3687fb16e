import { TestBed } from '@angular/core/testing';

import { DesktopBridge } from '../../shell/desktop-bridge';
import { UnsavedDialogComponent } from '../../workspace/prompts/unsaved-dialog.component';
import { FakeCoordinator, provideEnglish, provideFakeCoordinator, settle } from '../../workspace/testing/view-testing';
import { UnsavedPrompt } from '../../workspace/workspace-coordinator';
import { FakeAutostartBridge } from '../testing/fake-autostart-bridge';
import { settingsKey } from '../settings-record';
import { SettingsStore } from '../settings.store';
import { SettingsDialogComponent } from './settings-dialog.component';

async function mount(bridge: FakeAutostartBridge | { isDesktop: false; invoke: () => Promise<never> }) {
  const fake = new FakeCoordinator();
  TestBed.configureTestingModule({
    providers: [provideEnglish(), provideFakeCoordinator(fake), { provide: DesktopBridge, useValue: bridge }],
  });
  const settings = TestBed.inject(SettingsStore);
  const fixture = TestBed.createComponent(SettingsDialogComponent);
  document.body.appendChild(fixture.nativeElement);
  await settle(fixture);
  const root = fixture.nativeElement as HTMLElement;
  const open = async () => {
    await settings.openDialog();
    await settle(fixture);
  };
  const input = (row: string) => root.querySelector<HTMLInputElement>(`[data-row="${row}"] input`)!;
  return { fake, fixture, root, settings, open, input };
}

function change(element: HTMLInputElement | HTMLSelectElement): void {
  element.dispatchEvent(new Event('change'));
}

function click(element: HTMLInputElement): void {
  element.click();
}

const browserBridge = { isDesktop: false as const, invoke: () => Promise.reject('no backend in a browser') as Promise<never> };

describe('SettingsDialogComponent', () => {
  afterEach(() => {
    document.querySelectorAll('app-settings-dialog').forEach((element) => element.remove());
    localStorage.removeItem(settingsKey);
    vi.restoreAllMocks();
  });

  it('shows nothing until opened, then the general rows in order', async () => {
    const { root, open } = await mount(new FakeAutostartBridge());
    expect(root.querySelector('[role="dialog"]')).toBeNull();
    await open();
    const dialog = root.querySelector('[role="dialog"]')!;
    expect(dialog.getAttribute('aria-labelledby')).toBe('settings-title');
    expect([...root.querySelectorAll('[data-row]')].map((row) => row.getAttribute('data-row'))).toEqual([
      'language',
      'theme',
      'restoreSession',
      'showHiddenFiles',
      'autostart',
    ]);
    const options = [...root.querySelectorAll<HTMLOptionElement>('[data-row="language"] option')];
    expect(options.map((option) => [option.value, option.textContent!.trim()])).toEqual([
      ['system', 'System'],
      ['en', 'English'],
      ['ja', '日本語'],
      ['zh', '中文'],
      ['ko', '한국어'],
      ['es', 'Español'],
    ]);
    expect(root.querySelector('[data-part="desktopOnly"]')).toBeNull();
    expect(root.querySelector('[data-category="general"]')!.classList).toContain('tw:menu-active');
  });

  it('in a browser disables restore and launch at login, says why, and never calls the shell', async () => {
    const invoke = vi.spyOn(browserBridge, 'invoke');
    const { root, open, input, settings, fixture } = await mount(browserBridge);
    await open();
    expect(input('restoreSession').disabled).toBe(true);
    expect(input('autostart').disabled).toBe(true);
    expect(input('theme').disabled).toBe(false);
    expect(input('showHiddenFiles').disabled).toBe(false);
    expect(root.querySelector('[data-row="language"] select')!.hasAttribute('disabled')).toBe(false);
    expect(root.querySelector('[data-part="desktopOnly"]')!.textContent).toContain('Available in the desktop app only');
    root.querySelector<HTMLElement>('[data-category="updates"]')!.click();
    await settle(fixture);
    const updates = input('checkUpdates');
    expect(updates.disabled).toBe(false);
    click(updates);
    expect(settings.checkUpdatesEnabled()).toBe(true);
    expect(invoke).not.toHaveBeenCalled();
  });

  it('keeps the category between openings and closes by Escape, the button and the backdrop', async () => {
    const { root, open, settings, fixture } = await mount(new FakeAutostartBridge());
    const escape = () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    escape();
    expect(settings.dialogOpen()).toBe(false);
    await open();
    root.querySelector<HTMLElement>('[data-category="updates"]')!.click();
    await settle(fixture);
    expect(root.querySelector('[data-panel="updates"]')!.textContent).toContain('Auto-update is not available yet');
    const behind = vi.fn();
    document.addEventListener('keydown', behind);
    escape();
    document.removeEventListener('keydown', behind);
    expect(settings.dialogOpen()).toBe(false);
    expect(behind).not.toHaveBeenCalled();
    for (const action of ['closeSettings', 'settingsBackdrop']) {
      await open();
      expect(root.querySelector('[data-panel="updates"]')).not.toBeNull();
      root.querySelector<HTMLElement>(`[data-action="${action}"]`)!.click();
      expect(settings.dialogOpen()).toBe(false);
    }
  });

  it('moves focus into the dialog when it opens', async () => {
    const { root, open } = await mount(new FakeAutostartBridge());
    await open();
    expect(document.activeElement).toBe(root.querySelector('[data-action="closeSettings"]'));
  });

  it('shows the stored language again after the coordinator refused the change', async () => {
    const { root, open, fake } = await mount(new FakeAutostartBridge());
    await open();
    const select = root.querySelector<HTMLSelectElement>('[data-row="language"] select')!;
    expect(select.value).toBe('system');
    select.value = 'ja';
    change(select);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(fake.callsOf('changeLanguage')).toEqual([['ja']]);
    expect(select.value).toBe('system');
  });

  it('flips the theme, the restore and hidden-files settings through their toggles', async () => {
    const { open, input, settings, fake } = await mount(new FakeAutostartBridge());
    settings.setTheme('light');
    await open();
    expect(input('theme').checked).toBe(true);
    click(input('theme'));
    expect(settings.theme()).toBe('dark');
    click(input('restoreSession'));
    expect(settings.restoreSession()).toBe(false);
    click(input('showHiddenFiles'));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(fake.callsOf('setShowHiddenFiles')).toEqual([[true]]);
    // The fake coordinator stores nothing, so the toggle shows the stored value again.
    expect(input('showHiddenFiles').checked).toBe(false);
  });

  it('shows the state read back after launch at login failed to switch', async () => {
    const bridge = new FakeAutostartBridge();
    const { open, input, fixture } = await mount(bridge);
    await open();
    bridge.failSwitch = true;
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    click(input('autostart'));
    expect(input('autostart').checked).toBe(true);
    await new Promise((resolve) => setTimeout(resolve, 0));
    await settle(fixture);
    expect(input('autostart').checked).toBe(false);
    bridge.failSwitch = false;
    click(input('autostart'));
    await new Promise((resolve) => setTimeout(resolve, 0));
    await settle(fixture);
    expect(input('autostart').checked).toBe(true);
    expect(bridge.enabled).toBe(true);
  });
});

describe('SettingsDialogComponent under a prompt', () => {
  it('leaves Escape alone while a prompt stands above it', async () => {
    const fake = new FakeCoordinator();
    TestBed.configureTestingModule({
      providers: [provideEnglish(), provideFakeCoordinator(fake), { provide: DesktopBridge, useValue: new FakeAutostartBridge() }],
    });
    const settings = TestBed.inject(SettingsStore);
    const dialog = TestBed.createComponent(SettingsDialogComponent);
    const prompt = TestBed.createComponent(UnsavedDialogComponent);
    document.body.append(dialog.nativeElement, prompt.nativeElement);
    await settings.openDialog();
    await settle(dialog);
    fake.unsavedPrompt.set({ fileName: 'a.md' } satisfies UnsavedPrompt);
    await settle(prompt);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(settings.dialogOpen()).toBe(true);
    fake.unsavedPrompt.set(null);
    await settle(prompt);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(settings.dialogOpen()).toBe(false);
    dialog.nativeElement.remove();
    prompt.nativeElement.remove();
  });
});
