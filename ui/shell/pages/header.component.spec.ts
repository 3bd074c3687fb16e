import { TestBed } from '@angular/core/testing';

import { settingsKey } from '../../preferences/settings-record';
import { SettingsStore } from '../../preferences/settings.store';
import { EditorStore } from '../../workspace/editor.store';
import { searchKey } from '../../workspace/path-kinds';
import { FakeCoordinator, provideEnglish, provideFakeCoordinator, settle } from '../../workspace/testing/view-testing';
import { WorkspaceStore } from '../../workspace/workspace.store';
import { DesktopBridge } from '../desktop-bridge';
import { HeaderComponent } from './header.component';

async function mount(arrange: (workspace: WorkspaceStore, editor: EditorStore) => void, isDesktop = true) {
  const fake = new FakeCoordinator();
  TestBed.configureTestingModule({
    providers: [provideEnglish(), provideFakeCoordinator(fake), { provide: DesktopBridge, useValue: { isDesktop, invoke: () => Promise.resolve(null) } }],
  });
  arrange(TestBed.inject(WorkspaceStore), TestBed.inject(EditorStore));
  const fixture = TestBed.createComponent(HeaderComponent);
  document.body.appendChild(fixture.nativeElement);
  await settle(fixture);
  const root = fixture.nativeElement as HTMLElement;
  return { fake, fixture, root, settings: TestBed.inject(SettingsStore) };
}

function shown(root: HTMLElement): Record<string, boolean> {
  return {
    sidebar: root.querySelector('[data-action="toggleSidebar"]') !== null,
    views: root.querySelector('[data-view]') !== null,
    save: root.querySelector('[data-action="save"]') !== null,
  };
}

describe('HeaderComponent', () => {
  afterEach(() => {
    document.querySelectorAll('app-header').forEach((element) => element.remove());
    localStorage.removeItem(settingsKey);
  });

  const cases = [
    { name: 'a Markdown file in a folder shows everything', open: (w: WorkspaceStore) => { w.openFolderWorkspace('/p', []); w.openTab('/p/a.md'); }, want: { sidebar: true, views: true, save: true }, folder: 'p' },
    { name: 'a JSON document hides the view modes', open: (w: WorkspaceStore) => w.openSingleFile('/p/a.json'), want: { sidebar: false, views: false, save: true }, folder: '' },
    { name: 'a YAML document hides the view modes', open: (w: WorkspaceStore) => w.openSingleFile('/p/a.yaml'), want: { sidebar: false, views: false, save: true }, folder: '' },
    { name: 'an image hides both groups', open: (w: WorkspaceStore) => w.openSingleFile('/p/a.png'), want: { sidebar: false, views: false, save: false }, folder: '' },
    { name: 'a PDF file hides both groups', open: (w: WorkspaceStore) => w.openSingleFile('/p/a.pdf'), want: { sidebar: false, views: false, save: false }, folder: '' },
    { name: 'the search tab hides both groups', open: (w: WorkspaceStore) => { w.openFolderWorkspace('/p', []); w.openTab(searchKey); }, want: { sidebar: true, views: false, save: false }, folder: 'p' },
    { name: 'the untitled document shows both groups', open: (w: WorkspaceStore) => w.startUntitled(), want: { sidebar: false, views: true, save: true }, folder: '' },
  ];
  for (const { name, open, want, folder } of cases) {
    it(name, async () => {
      const { root } = await mount((workspace) => open(workspace));
      expect(shown(root)).toEqual(want);
      expect(root.querySelector('[data-part="folderName"]')!.textContent!.trim()).toBe(folder);
    });
  }

  it('enables Save only for unsaved changes outside a save, and Save As without them', async () => {
    const { fixture, root } = await mount((workspace, editor) => {
      workspace.openSingleFile('/p/a.md');
      editor.loadDocument('x');
    });
    const enabled = () =>
      ['save', 'saveAs'].map((action) => !root.querySelector<HTMLButtonElement>(`[data-action="${action}"]`)!.disabled);
    expect(enabled()).toEqual([false, true]);
    const editor = TestBed.inject(EditorStore);
    editor.setContent('y');
    await settle(fixture);
    expect(enabled()).toEqual([true, true]);
    editor.setSaving(true);
    await settle(fixture);
    expect(enabled()).toEqual([false, false]);
  });

  it('shows Save disabled in a browser, which has nowhere to write to, and Save As enabled', async () => {
    const { root } = await mount((workspace, editor) => {
      workspace.startUntitled();
      editor.setContent('draft');
    }, false);
    const enabled = ['save', 'saveAs'].map((action) => !root.querySelector<HTMLButtonElement>(`[data-action="${action}"]`)!.disabled);
    expect(enabled).toEqual([false, true]);
  });

  it('disables and presses the current view mode and switches to another', async () => {
    const { fixture, root, settings } = await mount((workspace) => workspace.startUntitled());
    settings.setViewMode('split');
    await settle(fixture);
    const split = root.querySelector<HTMLButtonElement>('[data-view="split"]')!;
    expect([split.disabled, split.getAttribute('aria-pressed')]).toEqual([true, 'true']);
    root.querySelector<HTMLButtonElement>('[data-view="preview"]')!.click();
    expect(settings.viewMode()).toBe('preview');
  });

  it('lists the five languages and hands the choice to the coordinator after closing the popover', async () => {
    const { fake, root } = await mount(() => undefined);
    const menu = root.querySelector<HTMLElement>('#language-selector-menu')!;
    menu.showPopover();
    const buttons = [...menu.querySelectorAll<HTMLButtonElement>('button')];
    expect(buttons.map((button) => button.textContent!.trim())).toEqual(['English', '日本語', '中文', '한국어', 'Español']);
    buttons[1].click();
    expect(menu.matches(':popover-open')).toBe(false);
    expect(fake.callsOf('changeLanguage')).toEqual([['ja']]);
  });

  it('swaps the theme and flips the sidebar', async () => {
    const { root, settings } = await mount((workspace) => workspace.openFolderWorkspace('/p', []));
    settings.setTheme('light');
    root.querySelector<HTMLInputElement>('[data-action="theme"]')!.click();
    expect(settings.theme()).toBe('dark');
    const visible = settings.sidebarVisible();
    root.querySelector<HTMLElement>('[data-action="toggleSidebar"]')!.click();
    expect(settings.sidebarVisible()).toBe(!visible);
  });
});
