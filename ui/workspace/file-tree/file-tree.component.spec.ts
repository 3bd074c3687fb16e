import { ComponentFixture, TestBed } from '@angular/core/testing';

import en from '../../public/i18n/en.json';
import { keepsSpaces, provideEnglish, settle } from '../testing/view-testing';
import { FileNode } from '../workspace-types';
import { FileTreeComponent, RenameRequest, findSiblingList } from './file-tree.component';

function file(path: string): FileNode {
  return { name: path.slice(path.lastIndexOf('/') + 1), path, isDir: false, children: [] };
}
function dir(path: string, children: FileNode[]): FileNode {
  return { name: path.slice(path.lastIndexOf('/') + 1), path, isDir: true, children };
}

const tree: FileNode[] = [
  dir('/p/docs', [file('/p/docs/Notes.md'), file('/p/docs/b.txt')]),
  dir('/p/empty', []),
  file('/p/a.md'),
  file('/p/readme.md'),
];

interface Emitted {
  created: string[];
  createCancelled: number;
  renamed: RenameRequest[];
  renameCancelled: number;
  selected: string[];
  toggled: string[];
}

async function mount(inputs: Record<string, unknown>): Promise<{ fixture: ComponentFixture<FileTreeComponent>; emitted: Emitted }> {
  TestBed.configureTestingModule({ providers: [provideEnglish()] });
  const fixture = TestBed.createComponent(FileTreeComponent);
  fixture.componentRef.setInput('tree', tree);
  fixture.componentRef.setInput('expandedDirs', new Set<string>());
  for (const [key, value] of Object.entries(inputs)) fixture.componentRef.setInput(key, value);
  const emitted: Emitted = { created: [], createCancelled: 0, renamed: [], renameCancelled: 0, selected: [], toggled: [] };
  const tree$ = fixture.componentInstance;
  tree$.createConfirmed.subscribe((name) => emitted.created.push(name));
  tree$.createCancelled.subscribe(() => emitted.createCancelled++);
  tree$.renameConfirmed.subscribe((request) => emitted.renamed.push(request));
  tree$.renameCancelled.subscribe(() => emitted.renameCancelled++);
  tree$.fileSelected.subscribe((path) => emitted.selected.push(path));
  tree$.dirToggled.subscribe((path) => emitted.toggled.push(path));
  document.body.appendChild(fixture.nativeElement);
  await settle(fixture);
  return { fixture, emitted };
}

/** The rows from top to bottom as they are drawn. */
function rowPaths(fixture: ComponentFixture<FileTreeComponent>): string[] {
  const root = fixture.nativeElement as HTMLElement;
  return [...root.querySelectorAll('[data-path], [data-row="create"], [data-row="rename"]')]
    .map((element) => ({ element, top: element.getBoundingClientRect().top }))
    .sort((a, b) => a.top - b.top)
    .map(({ element }) => element.getAttribute('data-path') ?? `<${element.getAttribute('data-row')}>`);
}

function typeInto(field: HTMLInputElement, text: string, key?: string): void {
  field.value = text;
  field.dispatchEvent(new Event('input'));
  if (key) field.dispatchEvent(new KeyboardEvent('keydown', { key }));
}

describe('FileTreeComponent rows', () => {
  const cases = [
    { name: 'collapsed folders show only the top level', inputs: {}, rows: ['/p/docs', '/p/empty', '/p/a.md', '/p/readme.md'] },
    {
      name: 'an expanded folder is followed by its children',
      inputs: { expandedDirs: new Set(['/p/docs']) },
      rows: ['/p/docs', '/p/docs/Notes.md', '/p/docs/b.txt', '/p/empty', '/p/a.md', '/p/readme.md'],
    },
    {
      name: 'a create row without a folder comes first',
      inputs: { createMode: 'file' },
      rows: ['<create>', '/p/docs', '/p/empty', '/p/a.md', '/p/readme.md'],
    },
    {
      name: 'a create row in an expanded folder is its first child',
      inputs: { createMode: 'folder', createInDir: '/p/docs', expandedDirs: new Set(['/p/docs']) },
      rows: ['/p/docs', '<create>', '/p/docs/Notes.md', '/p/docs/b.txt', '/p/empty', '/p/a.md', '/p/readme.md'],
    },
    {
      name: 'the rename row takes the place of its entry',
      inputs: { renamePath: '/p/a.md' },
      rows: ['/p/docs', '/p/empty', '<rename>', '/p/readme.md'],
    },
  ];
  for (const { name, inputs, rows } of cases) {
    it(name, async () => {
      const { fixture } = await mount(inputs);
      expect(rowPaths(fixture)).toEqual(rows);
    });
  }

  it('marks the active file, the selected folder and the cut entry', async () => {
    const { fixture } = await mount({ activePath: '/p/a.md', selectedDir: '/p/docs', cutPath: '/p/readme.md' });
    const row = (path: string) => (fixture.nativeElement as HTMLElement).querySelector(`[data-path="${path}"]`)!;
    expect(row('/p/a.md').getAttribute('aria-current')).toBe('true');
    expect(row('/p/a.md').className).toContain('tw:bg-ruvo-selection');
    expect(row('/p/docs').className).toContain('tw:bg-ruvo-selection/50');
    expect(row('/p/readme.md').className).toContain('tw:opacity-50');
    expect(row('/p/docs').getAttribute('aria-expanded')).toBe('false');
  });

  it('reports clicks on folders as toggles and on files as selections', async () => {
    const { fixture, emitted } = await mount({});
    const root = fixture.nativeElement as HTMLElement;
    (root.querySelector('[data-path="/p/docs"]') as HTMLElement).click();
    (root.querySelector('[data-path="/p/a.md"]') as HTMLElement).click();
    expect(emitted.toggled).toEqual(['/p/docs']);
    expect(emitted.selected).toEqual(['/p/a.md']);
  });

  it('shows a name with runs of spaces as it is', async () => {
    const { fixture } = await mount({ tree: [file('/p/my  file  name.md')] });
    const name = (fixture.nativeElement as HTMLElement).querySelector('[data-path="/p/my  file  name.md"] span:last-child')!;
    expect(name.textContent).toBe('my  file  name.md');
    expect(keepsSpaces(name)).toBe(true);
  });

  it('asks for the menu of a row at the pointer', async () => {
    const { fixture } = await mount({});
    const requests: unknown[] = [];
    fixture.componentInstance.nodeMenuRequested.subscribe((request) => requests.push(request));
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 40, clientY: 60 });
    (fixture.nativeElement as HTMLElement).querySelector('[data-path="/p/a.md"]')!.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(requests).toEqual([{ node: tree[2], x: 40, y: 60 }]);
  });
});

describe('FileTreeComponent create row', () => {
  const longName = 'x'.repeat(256);
  const cases = [
    { name: 'a slash is refused', mode: 'file', dir: null, text: 'a/b', hint: en.errors.invalidName },
    { name: 'a backslash is refused', mode: 'file', dir: null, text: 'a\\b', hint: en.errors.invalidName },
    { name: 'a lone dot is refused', mode: 'folder', dir: null, text: '.', hint: en.errors.invalidName },
    { name: 'two dots are refused', mode: 'folder', dir: null, text: '..', hint: en.errors.invalidName },
    { name: 'a leading dot is refused', mode: 'file', dir: null, text: '.secret', hint: en.errors.invalidName },
    { name: 'a leading dot after blanks is refused', mode: 'folder', dir: null, text: '  .config', hint: en.errors.invalidName },
    { name: 'more than 255 characters are refused', mode: 'file', dir: null, text: longName, hint: en.errors.invalidName },
    { name: 'blanks show no hint', mode: 'file', dir: null, text: '   ', hint: null },
    { name: 'a file named like another without case, after .md, collides', mode: 'file', dir: '/p/docs', text: 'notes', hint: en.errors.alreadyExists },
    { name: 'a folder named notes beside Notes.md is fine', mode: 'folder', dir: '/p/docs', text: 'notes', hint: null },
    { name: 'a top-level name collides with a top-level entry', mode: 'file', dir: null, text: 'A.MD', hint: en.errors.alreadyExists },
  ] as const;
  for (const { name, mode, dir: inDir, text, hint } of cases) {
    it(name, async () => {
      const { fixture } = await mount({ createMode: mode, createInDir: inDir, expandedDirs: new Set(['/p/docs']) });
      const field = (fixture.nativeElement as HTMLElement).querySelector('[data-row="create"]') as HTMLInputElement;
      typeInto(field, text);
      await settle(fixture);
      const shown = (fixture.nativeElement as HTMLElement).querySelector('[data-row="hint"]');
      expect(shown?.textContent?.trim() ?? null).toBe(hint);
      expect(field.getAttribute('aria-invalid')).toBe(String(hint !== null));
    });
  }

  const enterCases = [
    { name: 'Enter on an acceptable name confirms it as typed', text: ' new ', created: [' new '], cancelled: 0 },
    { name: 'Enter on blanks cancels', text: '  ', created: [], cancelled: 1 },
    { name: 'Enter on a colliding name keeps the row', text: 'readme', created: [], cancelled: 0 },
  ];
  for (const { name, text, created, cancelled } of enterCases) {
    it(name, async () => {
      const { fixture, emitted } = await mount({ createMode: 'file' });
      const field = (fixture.nativeElement as HTMLElement).querySelector('[data-row="create"]') as HTMLInputElement;
      expect(document.activeElement).toBe(field);
      typeInto(field, text, 'Enter');
      expect(emitted.created).toEqual(created);
      expect(emitted.createCancelled).toBe(cancelled);
    });
  }

  it('Escape and leaving the field cancel', async () => {
    const { fixture, emitted } = await mount({ createMode: 'folder' });
    const field = (fixture.nativeElement as HTMLElement).querySelector('[data-row="create"]') as HTMLInputElement;
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    field.dispatchEvent(new FocusEvent('blur'));
    expect(emitted.createCancelled).toBe(2);
  });
});

describe('FileTreeComponent rename row', () => {
  const cases = [
    { name: 'the unchanged name cancels', text: 'a.md', renamed: [] as string[], cancelled: 1 },
    { name: 'a change of case only is accepted', text: 'A.md', renamed: ['A.md'], cancelled: 0 },
    { name: 'the name of a sibling is refused', text: 'readme.md', renamed: [], cancelled: 0 },
    { name: 'blanks cancel', text: ' ', renamed: [], cancelled: 1 },
    { name: 'a new name is confirmed as typed', text: 'b.md ', renamed: ['b.md '], cancelled: 0 },
    { name: 'a name with a leading dot is refused', text: '.a.md', renamed: [], cancelled: 0 },
  ];
  for (const { name, text, renamed, cancelled } of cases) {
    it(name, async () => {
      const { fixture, emitted } = await mount({ renamePath: '/p/a.md' });
      const field = (fixture.nativeElement as HTMLElement).querySelector('[data-row="rename"]') as HTMLInputElement;
      expect(field.value).toBe('a.md');
      expect(document.activeElement).toBe(field);
      expect([field.selectionStart, field.selectionEnd]).toEqual([0, 4]);
      typeInto(field, text, 'Enter');
      expect(emitted.renamed.map((request) => request.name)).toEqual(renamed);
      expect(emitted.renameCancelled).toBe(cancelled);
    });
  }

  it('renames a dot-named entry to a name without the dot', async () => {
    const hidden = [...tree, file('/p/.env')];
    const { fixture, emitted } = await mount({ tree: hidden, renamePath: '/p/.env' });
    const field = (fixture.nativeElement as HTMLElement).querySelector('[data-row="rename"]') as HTMLInputElement;
    typeInto(field, '.env2', 'Enter');
    typeInto(field, 'env.md', 'Enter');
    expect(emitted.renamed).toEqual([{ path: '/p/.env', isDir: false, name: 'env.md' }]);
  });

  it('checks a nested entry against its own folder only', async () => {
    const { fixture, emitted } = await mount({ renamePath: '/p/docs/b.txt', expandedDirs: new Set(['/p/docs']) });
    const field = (fixture.nativeElement as HTMLElement).querySelector('[data-row="rename"]') as HTMLInputElement;
    typeInto(field, 'a.md', 'Enter');
    expect(emitted.renamed).toEqual([{ path: '/p/docs/b.txt', isDir: false, name: 'a.md' }]);
  });
});

describe('FileTreeComponent inline rows during an input-method composition', () => {
  const rows = [
    { row: 'create', inputs: { createMode: 'file' }, submitted: (e: Emitted) => e.created.length, cancelled: (e: Emitted) => e.createCancelled },
    { row: 'rename', inputs: { renamePath: '/p/a.md' }, submitted: (e: Emitted) => e.renamed.length, cancelled: (e: Emitted) => e.renameCancelled },
  ];
  const press = (field: HTMLElement, init: KeyboardEventInit) => field.dispatchEvent(new KeyboardEvent('keydown', init));
  const compose = (field: HTMLElement, type: 'compositionstart' | 'compositionend') =>
    field.dispatchEvent(new CompositionEvent(type, { bubbles: true }));
  for (const { row, inputs, submitted, cancelled } of rows) {
    it(`the ${row} row ignores Enter and Escape that belong to a composition`, async () => {
      const { fixture, emitted } = await mount(inputs);
      const field = (fixture.nativeElement as HTMLElement).querySelector(`[data-row="${row}"]`) as HTMLInputElement;
      typeInto(field, 'にほんご');
      compose(field, 'compositionstart');
      press(field, { key: 'Escape', isComposing: true });
      press(field, { key: 'Enter', keyCode: 229 } as KeyboardEventInit);
      compose(field, 'compositionend');
      expect([submitted(emitted), cancelled(emitted)]).toEqual([0, 0]);
      press(field, { key: 'Enter' });
      expect([submitted(emitted), cancelled(emitted)]).toEqual([1, 0]);
    });

    it(`the ${row} row ignores the first press after a composition that ended without Enter`, async () => {
      const { fixture, emitted } = await mount(inputs);
      const field = (fixture.nativeElement as HTMLElement).querySelector(`[data-row="${row}"]`) as HTMLInputElement;
      typeInto(field, 'ことば');
      compose(field, 'compositionstart');
      compose(field, 'compositionend');
      press(field, { key: 'Enter' });
      expect(submitted(emitted)).toBe(0);
      press(field, { key: 'Enter' });
      expect(submitted(emitted)).toBe(1);
    });
  }
});

describe('findSiblingList', () => {
  const cases = [
    { name: 'a nested entry answers its folder', path: '/p/docs/b.txt', want: tree[0].children },
    { name: 'a top-level entry answers nothing', path: '/p/a.md', want: null },
  ];
  for (const { name, path, want } of cases) {
    it(name, () => expect(findSiblingList(tree, path)).toEqual(want));
  }
});

describe('FileTreeComponent in a large folder', () => {
  const big = Array.from({ length: 5000 }, (_, index) => file(`/p/entry-${String(index).padStart(4, '0')}.md`));

  async function mountScrolled(inputs: Record<string, unknown> = {}) {
    TestBed.configureTestingModule({ providers: [provideEnglish()] });
    const box = document.createElement('div');
    box.style.cssText = 'height: 240px; overflow: auto';
    document.body.appendChild(box);
    const fixture = TestBed.createComponent(FileTreeComponent);
    fixture.componentRef.setInput('tree', big);
    fixture.componentRef.setInput('expandedDirs', new Set<string>());
    for (const [key, value] of Object.entries(inputs)) fixture.componentRef.setInput(key, value);
    box.appendChild(fixture.nativeElement);
    await settle(fixture);
    await frame();
    await settle(fixture);
    return { fixture, box };
  }
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
  const paths = (root: HTMLElement) => [...root.querySelectorAll('[data-path]')].map((row) => row.getAttribute('data-path'));

  it('creates only the rows in view, and the tree keeps its full height', async () => {
    const { fixture, box } = await mountScrolled();
    const shown = paths(fixture.nativeElement);
    expect(shown.length).toBeLessThan(60);
    expect(shown[0]).toBe('/p/entry-0000.md');
    expect(box.scrollHeight).toBeGreaterThanOrEqual(5000 * 24);
    box.scrollTop = 2500 * 24;
    await frame();
    await settle(fixture);
    expect(paths(fixture.nativeElement)).toContain('/p/entry-2500.md');
    expect(paths(fixture.nativeElement)).not.toContain('/p/entry-0000.md');
  });

  it('Tab moves the focus to the next row even when it did not exist yet', async () => {
    const { fixture, box } = await mountScrolled();
    const root = fixture.nativeElement as HTMLElement;
    const last = root.querySelectorAll<HTMLElement>('[data-path]');
    const from = last[last.length - 1];
    const next = `/p/entry-${String(last.length).padStart(4, '0')}.md`;
    from.focus();
    from.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true, cancelable: true }));
    await settle(fixture);
    await frame();
    expect(document.activeElement?.getAttribute('data-path')).toBe(next);
    // The focused row stays while it is scrolled far out of view.
    box.scrollTop = 4000 * 24;
    await frame();
    await settle(fixture);
    expect(paths(root)).toContain(next);
  });

  it('a rename row far down exists and takes the focus', async () => {
    const { fixture } = await mountScrolled({ renamePath: '/p/entry-4321.md' });
    const field = (fixture.nativeElement as HTMLElement).querySelector('[data-row="rename"]') as HTMLInputElement;
    expect(field.value).toBe('entry-4321.md');
    expect(document.activeElement).toBe(field);
  });
});
