import { Component, signal, viewChild } from '@angular/core';
import { ComponentFixture, TestBed } from '@angular/core/testing';

import { CursorPosition } from '../workspace/workspace-types';
import { ModelRegistry } from './model-registry';
import { MonacoEditorComponent, scrollProgressOf } from './monaco-editor.component';
import { MonacoLoader } from './monaco-loader';

describe('scrollProgressOf', () => {
  const cases: { name: string; top: number; content: number; visible: number; progress: number }[] = [
    { name: 'a document shorter than the editor reports 0', top: 0, content: 200, visible: 400, progress: 0 },
    { name: 'a document exactly as high as the editor reports 0', top: 0, content: 400, visible: 400, progress: 0 },
    { name: 'the top reports 0', top: 0, content: 1400, visible: 400, progress: 0 },
    { name: 'half way reports one half', top: 500, content: 1400, visible: 400, progress: 0.5 },
    { name: 'the very end reports 1', top: 1000, content: 1400, visible: 400, progress: 1 },
    { name: 'past the end is capped at 1', top: 1200, content: 1400, visible: 400, progress: 1 },
  ];
  for (const c of cases) {
    it(c.name, () => expect(scrollProgressOf(c.top, c.content, c.visible)).toBe(c.progress));
  }
});

@Component({
  imports: [MonacoEditorComponent],
  template: `
    @if (shown()) {
      <div style="width: 600px; height: 300px">
        <app-monaco-editor
          [(value)]="text"
          [documentKey]="key()"
          [language]="language()"
          [restorePosition]="pending()"
          [loadHeld]="held()"
          (cursorPosition)="cursors.push($event)"
          (scrollProgress)="progress.push($event)"
        />
      </div>
    }
  `,
})
class EditorHost {
  readonly shown = signal(true);
  readonly text = signal('');
  readonly key = signal('/w/a.md');
  readonly language = signal('markdown');
  readonly pending = signal<CursorPosition | null>(null);
  readonly held = signal(false);
  readonly cursors: CursorPosition[] = [];
  readonly progress: number[] = [];
  readonly editorComponent = viewChild(MonacoEditorComponent);
}

/** A large document is shown over the frames after the one that opens it. */
const frames = async (count: number): Promise<void> => {
  for (let i = 0; i < count; i++) await new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
};

const lines = (count: number, prefix: string): string =>
  Array.from({ length: count }, (_, i) => `${prefix} line ${i + 1}`).join('\n');

describe('MonacoEditorComponent', () => {
  let fixture: ComponentFixture<EditorHost>;
  let host: EditorHost;
  let registry: ModelRegistry;

  const editor = () => host.editorComponent()!.instance!;
  const model = () => editor().getModel()!;

  /** Moves to another document in one pass, as the page does on a tab switch. */
  function switchTo(key: string, text: string, pending: CursorPosition | null = null): void {
    host.key.set(key);
    host.text.set(text);
    host.pending.set(pending);
    fixture.detectChanges();
  }

  async function showEditor(): Promise<void> {
    fixture.detectChanges();
    await TestBed.inject(MonacoLoader).load();
    await fixture.whenStable();
    fixture.detectChanges();
  }

  beforeEach(async () => {
    fixture = TestBed.createComponent(EditorHost);
    host = fixture.componentInstance;
    registry = TestBed.inject(ModelRegistry);
    host.text.set(lines(100, 'A'));
    await showEditor();
  });

  afterEach(() => {
    fixture.destroy();
    registry.sync([]);
  });

  it('typing reports the whole text once and the text written back does not rewrite the model', () => {
    const version = model().getVersionId();
    editor().executeEdits('test', [{ range: { startLineNumber: 1, startColumn: 1, endLineNumber: 1, endColumn: 1 }, text: 'X' }]);
    expect(host.text()).toBe('X' + lines(100, 'A'));
    fixture.detectChanges();
    expect(model().getVersionId()).toBe(version + 1);
  });

  it('a large document is edited without the helpers that go over its whole text, and a small one gets them back', async () => {
    const monaco = await TestBed.inject(MonacoLoader).load();
    const option = monaco.editor.EditorOption;
    const helpers = () => [
      editor().getOption(option.folding),
      editor().getOption(option.stickyScroll).enabled,
      editor().getOption(option.guides).indentation,
      editor().getOption(option.links),
      editor().getOption(option.unicodeHighlighting).invisibleCharacters,
      editor().getOption(option.matchBrackets) !== 'never',
    ];
    const ordinary = helpers();
    expect(ordinary).toEqual([true, true, true, true, true, true]);
    switchTo('/w/large.md', lines(60000, 'L'));
    await frames(3);
    expect(helpers()).toEqual([false, false, false, false, false, false]);
    expect(registry.getOrCreate(monaco, '/w/large.md', '', 'markdown').getOptions().bracketPairColorizationOptions.enabled).toBe(false);
    expect(editor().getOption(option.quickSuggestions)).toEqual({ other: 'off', comments: 'off', strings: 'off' });
    // The helpers come back with the large document gone: turned on over it, they would fold, colour and
    // guide all of its text on the way out.
    const updateOptions = editor().updateOptions.bind(editor());
    const shownWhenTurnedOn: (string | undefined)[] = [];
    vi.spyOn(editor(), 'updateOptions').mockImplementation((options) => {
      shownWhenTurnedOn.push(editor().getModel()?.uri.path);
      updateOptions(options);
    });
    switchTo('/w/a.md', lines(100, 'A'));
    expect(helpers()).toEqual(ordinary);
    expect(shownWhenTurnedOn).toEqual([undefined]);
  });

  it('Enter never takes a suggestion; prose gets no word suggestions while typing and no box around look-alike characters, code does', async () => {
    const option = (await TestBed.inject(MonacoLoader).load()).editor.EditorOption;
    const off = { other: 'off', comments: 'off', strings: 'off' };
    const suggesting = () => JSON.stringify(editor().getOption(option.quickSuggestions)) !== JSON.stringify(off);
    const seen: [string, string, boolean, boolean][] = [];
    const look = (step: string) =>
      seen.push([step, editor().getOption(option.acceptSuggestionOnEnter), suggesting(), editor().getOption(option.unicodeHighlighting).ambiguousCharacters === true]);
    look('markdown at start');
    host.language.set('json');
    switchTo('/w/data.json', '{}');
    look('json');
    host.language.set('markdown');
    switchTo('/w/a.md', lines(100, 'A'));
    look('markdown again');
    switchTo('/w/large.md', lines(60000, 'L'));
    await frames(3);
    switchTo('/w/a.md', lines(100, 'A'));
    look('markdown after a large document');
    expect(seen).toEqual([
      ['markdown at start', 'off', false, false],
      ['json', 'off', true, true],
      ['markdown again', 'off', false, false],
      ['markdown after a large document', 'off', false, false],
    ]);
  });

  it('large documents keep their own options and settings through every switch between documents', async () => {
    const monaco = await TestBed.inject(MonacoLoader).load();
    const modelOf = (key: string) => registry.getOrCreate(monaco, key, '', 'markdown');
    // Indented by four spaces, as a fresh look at the text would find; the models are told tabs of two.
    const indented = (prefix: string) => lines(60000, prefix).replace(/\n/g, '\n    ');
    switchTo('/w/large-1.md', indented('L'));
    await frames(3);
    switchTo('/w/large-2.md', indented('M'));
    await frames(3);
    for (const key of ['/w/large-1.md', '/w/large-2.md']) modelOf(key).updateOptions({ tabSize: 2, insertSpaces: false });
    switchTo('/w/a.md', lines(100, 'A'));
    switchTo('/w/b.md', lines(10, 'B'));
    switchTo('/w/large-1.md', indented('L'));
    await frames(3);
    switchTo('/w/a.md', lines(100, 'A'));
    const kept = ['/w/large-1.md', '/w/large-2.md'].map((key) => {
      const options = modelOf(key).getOptions();
      return [options.bracketPairColorizationOptions.enabled, options.tabSize, options.insertSpaces];
    });
    expect(kept).toEqual([
      [false, 2, false],
      [false, 2, false],
    ]);
  });

  it('a large document is attached frames later with its pending cursor; a switch away before then wins', async () => {
    const large = lines(60000, 'L');
    switchTo('/w/large.md', large, { line: 500, column: 3 });
    expect(editor().getModel()).toBeNull();
    await frames(3);
    expect(model().getValue()).toBe(large);
    expect(editor().getPosition()).toMatchObject({ lineNumber: 500, column: 3 });
    switchTo('/w/b.md', 'B');
    switchTo('/w/large.md', large);
    switchTo('/w/c.md', 'C');
    await frames(3);
    expect(model().getValue()).toBe('C');
    expect(host.text()).toBe('C');
  });

  it('a large document opens with the text it has by the time its model is made', async () => {
    switchTo('/w/large.md', lines(60000, 'L'));
    // A replace from the search panel, say, before the model is made.
    switchTo('/w/large.md', lines(60000, 'M'));
    await frames(3);
    expect(model().getValue()).toBe(lines(60000, 'M'));
    expect(host.text()).toBe(lines(60000, 'M'));
  });

  it('a late echo of an earlier text never overwrites keys typed after it', () => {
    const type = (text: string) => editor().trigger('keyboard', 'type', { text });
    editor().setPosition({ lineNumber: 1, column: 1 });
    type('a');
    const first = model().getValue();
    type('b');
    type('c');
    host.text.set(first);
    fixture.detectChanges();
    expect(model().getValue()).toBe('abc' + lines(100, 'A'));
    host.text.set(model().getValue());
    fixture.detectChanges();
    host.text.set('outside');
    fixture.detectChanges();
    expect(model().getValue()).toBe('outside');
  });

  it('switching to another document and back keeps each text, cursor, scroll position and undo history', () => {
    editor().executeEdits('test', [{ range: { startLineNumber: 2, startColumn: 1, endLineNumber: 2, endColumn: 1 }, text: 'typed ' }]);
    fixture.detectChanges();
    const typed = host.text();
    editor().setPosition({ lineNumber: 50, column: 4 });
    editor().setScrollTop(600);
    const first = model();

    switchTo('/w/b.md', lines(10, 'B'));
    expect(model()).not.toBe(first);
    expect(model().getValue()).toBe(lines(10, 'B'));
    expect(first.getValue()).toBe(typed);

    switchTo('/w/a.md', typed);
    expect(model()).toBe(first);
    expect(editor().getPosition()!.lineNumber).toBe(50);
    expect(editor().getPosition()!.column).toBe(4);
    expect(editor().getScrollTop()).toBe(600);
    editor().trigger('test', 'undo', null);
    expect(model().getValue()).toBe(lines(100, 'A'));
  });

  it('a tab switch never writes the old text into the new document', () => {
    switchTo('/w/b.md', 'B text');
    switchTo('/w/a.md', lines(100, 'A'));
    expect(registry.getOrCreate(host.editorComponent()!['monaco']!, '/w/b.md', '', 'markdown').getValue()).toBe('B text');
    expect(model().getValue()).toBe(lines(100, 'A'));
  });

  it('an outside change of the whole text rewrites the model once and can be undone', () => {
    const version = model().getVersionId();
    host.text.set('replaced');
    fixture.detectChanges();
    expect(model().getValue()).toBe('replaced');
    expect(model().getVersionId()).toBe(version + 1);
    editor().trigger('test', 'undo', null);
    expect(model().getValue()).toBe(lines(100, 'A'));
  });

  it('a document changed while another one is shown comes back with that change undoable, and the typing before it', () => {
    editor().executeEdits('test', [{ range: { startLineNumber: 1, startColumn: 1, endLineNumber: 1, endColumn: 1 }, text: 'typed ' }]);
    fixture.detectChanges();
    const typed = host.text();
    switchTo('/w/b.md', lines(10, 'B'));
    switchTo('/w/a.md', 'replaced while away');
    expect(model().getValue()).toBe('replaced while away');
    editor().trigger('test', 'undo', null);
    expect(model().getValue()).toBe(typed);
    editor().trigger('test', 'undo', null);
    expect(model().getValue()).toBe(lines(100, 'A'));
  });

  it('a pending cursor delivered with a tab switch wins over the restored view state', () => {
    switchTo('/w/b.md', lines(80, 'B'));
    editor().setPosition({ lineNumber: 5, column: 1 });
    switchTo('/w/a.md', lines(100, 'A'));
    switchTo('/w/b.md', lines(80, 'B'), { line: 40, column: 3 });
    expect(editor().getPosition()).toMatchObject({ lineNumber: 40, column: 3 });
    const visible = editor().getVisibleRanges()[0];
    expect(visible.startLineNumber).toBeLessThan(40);
    expect(visible.endLineNumber).toBeGreaterThan(40);
  });

  it('an equal pending cursor delivered again is applied again', () => {
    host.pending.set({ line: 30, column: 2 });
    fixture.detectChanges();
    editor().setPosition({ lineNumber: 1, column: 1 });
    host.pending.set({ line: 30, column: 2 });
    fixture.detectChanges();
    expect(editor().getPosition()).toMatchObject({ lineNumber: 30, column: 2 });
  });

  it('reports cursor moves and scroll progress', () => {
    editor().setPosition({ lineNumber: 7, column: 2 });
    expect(host.cursors.at(-1)).toEqual({ line: 7, column: 2 });
    editor().setScrollTop(editor().getContentHeight());
    expect(host.progress.at(-1)).toBe(1);
  });

  it('reports the cursor of every document it shows, one new to it (a renamed one) and one shown again', () => {
    editor().setPosition({ lineNumber: 7, column: 2 });
    switchTo('/w/renamed.md', lines(100, 'A'));
    const renamed = host.cursors.at(-1);
    editor().setPosition({ lineNumber: 3, column: 4 });
    switchTo('/w/a.md', lines(100, 'A'));
    expect([renamed, host.cursors.at(-1)]).toEqual([
      { line: 1, column: 1 },
      { line: 7, column: 2 },
    ]);
  });

  it('closing a document disposes its model at the next sync; opening it again starts fresh', () => {
    editor().setPosition({ lineNumber: 20, column: 5 });
    const first = model();
    switchTo('/w/b.md', 'B');
    registry.sync(['/w/b.md']);
    expect(first.isDisposed()).toBe(true);
    expect(registry.viewState('/w/a.md')).toBeNull();
    switchTo('/w/a.md', 'A again');
    expect(model()).not.toBe(first);
    expect(model().getValue()).toBe('A again');
    expect(editor().getPosition()).toMatchObject({ lineNumber: 1, column: 1 });
  });

  it('a sync keeps the model still attached to the editor until a later sync', () => {
    const attached = model();
    registry.sync([]);
    expect(attached.isDisposed()).toBe(false);
    host.shown.set(false);
    fixture.detectChanges();
    registry.sync([]);
    expect(attached.isDisposed()).toBe(true);
  });

  it('an editor shown again continues where the user left off', async () => {
    editor().setPosition({ lineNumber: 60, column: 3 });
    const first = model();
    host.shown.set(false);
    fixture.detectChanges();
    expect(first.isDisposed()).toBe(false);
    host.shown.set(true);
    await showEditor();
    expect(model()).toBe(first);
    expect(editor().getPosition()).toMatchObject({ lineNumber: 60, column: 3 });
  });

  it('a held load of the library waits until it is released, drawing a frame first; once loaded, nothing is held', async () => {
    host.shown.set(false);
    fixture.detectChanges();
    const loader = TestBed.inject(MonacoLoader);
    const loaded = loader.instance!;
    // As in a page that has not loaded the library yet.
    const instance = vi.spyOn(loader, 'instance', 'get').mockReturnValue(undefined);
    const load = vi.spyOn(loader, 'load').mockResolvedValue(loaded);
    host.held.set(true);
    host.shown.set(true);
    fixture.detectChanges();
    await frames(2);
    expect(load).not.toHaveBeenCalled();
    host.held.set(false);
    fixture.detectChanges();
    expect(load).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(host.editorComponent()!.instance).toBeDefined());
    expect(load).toHaveBeenCalledTimes(1);
    instance.mockRestore();
    host.shown.set(false);
    fixture.detectChanges();
    host.held.set(true);
    host.shown.set(true);
    fixture.detectChanges();
    await vi.waitFor(() => expect(host.editorComponent()!.instance).toBeDefined());
    expect(load).toHaveBeenCalledTimes(2);
    load.mockRestore();
  });

  it('an editor destroyed while the library loads creates no editor', async () => {
    host.shown.set(false);
    fixture.detectChanges();
    const loader = TestBed.inject(MonacoLoader);
    let finish!: () => void;
    const gate = new Promise<void>((resolve) => (finish = resolve));
    const load = vi.spyOn(loader, 'load').mockImplementation(async () => {
      await gate;
      return loader.instance!;
    });
    host.shown.set(true);
    fixture.detectChanges();
    const component = host.editorComponent()!;
    host.shown.set(false);
    fixture.detectChanges();
    finish();
    await gate;
    await Promise.resolve();
    expect(component.instance).toBeUndefined();
    expect(loader.instance!.editor.getEditors().length).toBe(0);
    load.mockRestore();
  });
});
