import { ComponentFixture, TestBed } from '@angular/core/testing';

import { FakeCoordinator, provideEnglish, provideFakeCoordinator, settle } from '../testing/view-testing';
import { FileNode } from '../workspace-types';
import { WorkspaceStore } from '../workspace.store';
import { SidebarComponent } from './sidebar.component';

const tree: FileNode[] = [
  { name: 'docs', path: '/p/docs', isDir: true, children: [{ name: 'n.md', path: '/p/docs/n.md', isDir: false, children: [] }] },
  { name: 'a.md', path: '/p/a.md', isDir: false, children: [] },
];

async function mount(): Promise<{ fixture: ComponentFixture<SidebarComponent>; fake: FakeCoordinator; store: WorkspaceStore }> {
  const fake = new FakeCoordinator();
  TestBed.configureTestingModule({ providers: [provideEnglish(), provideFakeCoordinator(fake)] });
  const store = TestBed.inject(WorkspaceStore);
  store.openFolderWorkspace('/p', tree);
  const fixture = TestBed.createComponent(SidebarComponent);
  document.body.appendChild(fixture.nativeElement);
  await settle(fixture);
  return { fixture, fake, store };
}

function query<T extends Element = HTMLElement>(fixture: ComponentFixture<unknown>, selector: string): T | null {
  return (fixture.nativeElement as HTMLElement).querySelector<T>(selector);
}

/** The tree's rows from top to bottom, the create row as "create". */
function shownRows(fixture: ComponentFixture<unknown>): string[] {
  return [...(fixture.nativeElement as HTMLElement).querySelectorAll('[data-path], [data-row="create"]')]
    .map((row) => ({ row, top: row.getBoundingClientRect().top }))
    .sort((a, b) => a.top - b.top)
    .map(({ row }) => row.getAttribute('data-path') ?? 'create');
}

async function openMenu(fixture: ComponentFixture<SidebarComponent>, path: string): Promise<void> {
  query(fixture, `[data-path="${path}"]`)!.dispatchEvent(
    new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 10, clientY: 10 }),
  );
  await settle(fixture);
}

describe('SidebarComponent', () => {
  afterEach(() => document.querySelectorAll('app-sidebar, [id^="root"]').forEach((element) => element.remove()));

  it('shows the folder name with the root path as its tooltip', async () => {
    const { fixture } = await mount();
    const name = query(fixture, 'header span')!;
    expect(name.textContent?.trim()).toBe('p');
    expect(name.getAttribute('aria-description')).toBe('/p');
  });

  it('toggles and selects a folder on click, and leaves the selection alone for a file', async () => {
    const { fixture, fake, store } = await mount();
    query(fixture, '[data-path="/p/docs"]')!.click();
    expect(store.expandedDirs().has('/p/docs')).toBe(true);
    expect(store.selectedDir()).toBe('/p/docs');
    query(fixture, '[data-path="/p/a.md"]')!.click();
    expect(store.selectedDir()).toBe('/p/docs');
    expect(fake.callsOf('selectTreeFile')).toEqual([['/p/a.md']]);
  });

  it('opens a selected collapsed folder for New file and puts the row first inside it', async () => {
    const { fixture, store } = await mount();
    store.setSelectedDir('/p/docs');
    query(fixture, '[data-action="newFile"]')!.click();
    await settle(fixture);
    expect(store.expandedDirs().has('/p/docs')).toBe(true);
    expect(shownRows(fixture)).toEqual(['/p/docs', 'create', '/p/docs/n.md', '/p/a.md']);
  });

  it('New file in a folder inside collapsed folders expands them all and focuses the row', async () => {
    const { fixture, store } = await mount();
    const folder = (path: string, children: FileNode[]): FileNode => ({ name: path.split('/').at(-1)!, path, isDir: true, children });
    store.openFolderWorkspace('/p', [folder('/p/docs', [folder('/p/docs/sub', [folder('/p/docs/sub/deep', [])])])]);
    store.setSelectedDir('/p/docs/sub/deep');
    query(fixture, '[data-action="newFile"]')!.click();
    await settle(fixture);
    expect(shownRows(fixture)).toEqual(['/p/docs', '/p/docs/sub', '/p/docs/sub/deep', 'create']);
    expect(document.activeElement?.getAttribute('data-row')).toBe('create');
  });

  it('shows the header tooltips except while a create row is open below them', async () => {
    const { fixture } = await mount();
    const tooltips = () => (fixture.nativeElement as HTMLElement).querySelectorAll('header .tw\\:tooltip').length;
    expect(tooltips()).toBe(4);
    query(fixture, '[data-action="newFile"]')!.click();
    await settle(fixture);
    expect(tooltips()).toBe(0);
    fixture.componentInstance.cancelCreate();
    await settle(fixture);
    expect(tooltips()).toBe(4);
  });

  it('creates through the coordinator by the mode the row had, after leaving create mode', async () => {
    const { fixture, fake } = await mount();
    query(fixture, '[data-action="newFolder"]')!.click();
    await settle(fixture);
    const field = query<HTMLInputElement>(fixture, '[data-row="create"]')!;
    field.value = 'fresh';
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    await settle(fixture);
    expect(fake.callsOf('createFolder')).toEqual([['fresh']]);
    expect(fixture.componentInstance.createMode()).toBeNull();
  });

  it('Collapse folders removes an open create row and clears the selected folder', async () => {
    const { fixture, store } = await mount();
    store.setSelectedDir('/p/docs');
    fixture.componentInstance.startCreate('file');
    await settle(fixture);
    query(fixture, '[data-action="collapse"]')!.click();
    await settle(fixture);
    expect(query(fixture, '[data-row="create"]')).toBeNull();
    expect(store.selectedDir()).toBeNull();
    expect(store.expandedDirs().size).toBe(0);
  });

  const pasteCases = [
    { name: 'Paste on a folder pastes into it', path: '/p/docs', target: '/p/docs' },
    { name: 'Paste on a nested file pastes into its folder', path: '/p/docs/n.md', target: '/p/docs' },
    { name: 'Paste on a file under the root pastes into the root', path: '/p/a.md', target: '/p' },
  ];
  for (const { name, path, target } of pasteCases) {
    it(name, async () => {
      const { fixture, fake, store } = await mount();
      store.expandDir('/p/docs');
      store.setClipboard({ path: '/p/a.md', isDir: false, mode: 'copy' });
      await settle(fixture);
      await openMenu(fixture, path);
      query(fixture, '[data-item="paste"]')!.click();
      await settle(fixture);
      expect(fake.callsOf('pasteInto')).toEqual([[target]]);
      expect(query(fixture, '[data-menu="node"]')).toBeNull();
    });
  }

  it('disables Paste while the tree clipboard is empty and dims a cut entry', async () => {
    const { fixture, store } = await mount();
    await openMenu(fixture, '/p/a.md');
    expect(query<HTMLButtonElement>(fixture, '[data-item="paste"]')!.disabled).toBe(true);
    store.setClipboard({ path: '/p/a.md', isDir: false, mode: 'cut' });
    await settle(fixture);
    expect(query<HTMLButtonElement>(fixture, '[data-item="paste"]')!.disabled).toBe(false);
    expect(query(fixture, '[data-path="/p/a.md"]')!.className).toContain('tw:opacity-50');
  });

  const menuCases = [
    { item: 'copy', method: 'copyEntry', args: ['/p/a.md', false] },
    { item: 'cut', method: 'cutEntry', args: ['/p/a.md', false] },
    { item: 'copyPath', method: 'copyAbsolutePath', args: ['/p/a.md'] },
    { item: 'delete', method: 'requestDelete', args: ['/p/a.md', false] },
  ] as const;
  for (const { item, method, args } of menuCases) {
    it(`the menu item ${item} closes the menu and calls ${method}`, async () => {
      const { fixture, fake } = await mount();
      await openMenu(fixture, '/p/a.md');
      expect(query(fixture, '[data-menu="node"]')!.matches(':popover-open')).toBe(true);
      query(fixture, `[data-item="${item}"]`)!.click();
      await settle(fixture);
      expect(fake.callsOf(method)).toEqual([args]);
      expect(query(fixture, '[data-menu="node"]')).toBeNull();
    });
  }

  it('Rename turns the row into a rename row and a confirmed rename reaches the coordinator', async () => {
    const { fixture, fake } = await mount();
    await openMenu(fixture, '/p/a.md');
    query(fixture, '[data-item="rename"]')!.click();
    await settle(fixture);
    const field = query<HTMLInputElement>(fixture, '[data-row="rename"]')!;
    field.value = 'b.md';
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    await settle(fixture);
    expect(fake.callsOf('renameEntry')).toEqual([['/p/a.md', false, 'b.md']]);
    expect(query(fixture, '[data-row="rename"]')).toBeNull();
  });

  it('Escape closes the menu without an action', async () => {
    const { fixture, fake } = await mount();
    await openMenu(fixture, '/p/a.md');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    await settle(fixture);
    expect(query(fixture, '[data-menu="node"]')).toBeNull();
    expect(fake.calls).toEqual([]);
  });
});
