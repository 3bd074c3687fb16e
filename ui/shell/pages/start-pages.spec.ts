import { TestBed } from '@angular/core/testing';

import { settingsKey } from '../../preferences/settings-record';
import { SettingsStore } from '../../preferences/settings.store';
import {
  CoordinatorMethod,
  FakeCoordinator,
  keepsSpaces,
  provideEnglish,
  provideFakeCoordinator,
  settle,
  textOf,
} from '../../workspace/testing/view-testing';
import { DesktopBridge } from '../desktop-bridge';
import { EmptyPageComponent } from './empty-page.component';
import { WelcomePageComponent } from './welcome-page.component';

async function mountWelcome(isDesktop: boolean, recentFiles: string[], recentFolders: string[]) {
  const fake = new FakeCoordinator();
  TestBed.configureTestingModule({
    providers: [provideEnglish(), provideFakeCoordinator(fake), { provide: DesktopBridge, useValue: { isDesktop, invoke: () => Promise.resolve(null) } }],
  });
  const settings = TestBed.inject(SettingsStore);
  for (const path of [...recentFiles].reverse()) settings.addRecentFile(path);
  for (const path of [...recentFolders].reverse()) settings.addRecentFolder(path);
  const fixture = TestBed.createComponent(WelcomePageComponent);
  await settle(fixture);
  return { fake, root: fixture.nativeElement as HTMLElement };
}

describe('WelcomePageComponent', () => {
  afterEach(() => localStorage.removeItem(settingsKey));

  it('shows "No history yet" under both headings when nothing was opened', async () => {
    const { root } = await mountWelcome(true, [], []);
    expect(textOf(root.querySelector('[data-part="recentFiles"] p'))).toBe('No history yet');
    expect(textOf(root.querySelector('[data-part="recentFolders"] p'))).toBe('No history yet');
  });

  it('lists recent entries newest first with their names, folders and full paths', async () => {
    const { root, fake } = await mountWelcome(true, ['/home/ann/notes/b.md', '/srv/a.md'], ['/home/ann/proj']);
    const rows = [...root.querySelectorAll<HTMLButtonElement>('[data-part="recentFiles"] button')];
    expect(rows.map((row) => [...[...row.querySelectorAll('span')].map((span) => textOf(span)), row.title])).toEqual([
      ['b.md', '~/notes', '/home/ann/notes/b.md'],
      ['a.md', '/srv', '/srv/a.md'],
    ]);
    rows[1].click();
    root.querySelector<HTMLButtonElement>('[data-part="recentFolders"] button')!.click();
    expect(fake.callsOf('openRecentFile')).toEqual([['/srv/a.md']]);
    expect(fake.callsOf('openRecentFolder')).toEqual([['/home/ann/proj']]);
  });

  it('shows recent names and folders with runs of spaces as they are', async () => {
    const { root } = await mountWelcome(true, ['/srv/my  notes/a  b.md'], []);
    document.body.append(root);
    const spans = [...root.querySelectorAll('[data-part="recentFiles"] button span')];
    expect(spans.map((span) => [span.textContent, keepsSpaces(span)])).toEqual([
      ['a  b.md', true],
      ['/srv/my  notes', true],
    ]);
    root.remove();
  });

  const modeCases = [
    { name: 'inside the shell every action is enabled and no notice shows', isDesktop: true, disabled: [false, false, false, false], notice: false },
    { name: 'in a browser only New File is enabled and the notice shows', isDesktop: false, disabled: [false, true, true, true], notice: true },
  ];
  for (const { name, isDesktop, disabled, notice } of modeCases) {
    it(name, async () => {
      const { root } = await mountWelcome(isDesktop, ['/srv/a.md'], []);
      const buttons = ['newFile', 'openFile', 'openFolder'].map((action) => root.querySelector<HTMLButtonElement>(`[data-action="${action}"]`)!);
      buttons.push(root.querySelector<HTMLButtonElement>('[data-recent="/srv/a.md"]')!);
      expect(buttons.map((button) => button.disabled)).toEqual(disabled);
      expect(root.querySelector('[data-part="browserNotice"]') !== null).toBe(notice);
    });
  }

  const actionCases: { action: string; method: CoordinatorMethod }[] = [
    { action: 'newFile', method: 'newDocument' },
    { action: 'openFile', method: 'openFile' },
    { action: 'openFolder', method: 'openFolder' },
  ];
  for (const { action, method } of actionCases) {
    it(`the welcome page's ${action} and the empty page's ${action} call ${method}`, async () => {
      const { root, fake } = await mountWelcome(true, [], []);
      root.querySelector<HTMLElement>(`[data-action="${action}"]`)!.click();
      const empty = TestBed.createComponent(EmptyPageComponent);
      await settle(empty);
      (empty.nativeElement as HTMLElement).querySelector<HTMLElement>(`[data-action="${action}"]`)!.click();
      expect(fake.callsOf(method)).toEqual([[], []]);
    });
  }

  it('opens the settings dialog from the gear button', async () => {
    const { root } = await mountWelcome(false, [], []);
    root.querySelector<HTMLElement>('[data-action="settings"]')!.click();
    expect(TestBed.inject(SettingsStore).dialogOpen()).toBe(true);
  });
});

describe('EmptyPageComponent', () => {
  it('shows every key cap in a frame of its own', async () => {
    TestBed.configureTestingModule({ providers: [provideEnglish(), provideFakeCoordinator(new FakeCoordinator())] });
    const fixture = TestBed.createComponent(EmptyPageComponent);
    await settle(fixture);
    const root = fixture.nativeElement as HTMLElement;
    const caps = (action: string) => [...root.querySelectorAll(`[data-action="${action}"] kbd`)].map((kbd) => textOf(kbd));
    const apple = navigator.platform.includes('Mac');
    expect(caps('openFolder')).toEqual(apple ? ['⇧', '⌘', 'O'] : ['Ctrl', 'Shift', 'O']);
    expect(caps('newFile')).toEqual(apple ? ['⌘', 'N'] : ['Ctrl', 'N']);
  });
});
