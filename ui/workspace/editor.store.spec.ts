import { TestBed } from '@angular/core/testing';

import { EditorStore } from './editor.store';

describe('EditorStore', () => {
  let store: EditorStore;

  beforeEach(() => {
    TestBed.resetTestingModule();
    store = TestBed.inject(EditorStore);
  });

  const counts: { name: string; text: string; chars: number; lines: number }[] = [
    { name: 'the empty text', text: '', chars: 0, lines: 1 },
    { name: 'a text ending in a newline', text: 'a\n', chars: 2, lines: 2 },
    { name: 'a character outside the BMP', text: '😀x', chars: 2, lines: 1 },
    { name: 'carriage returns are characters', text: 'a\r\nb', chars: 4, lines: 2 },
    { name: 'a lone surrogate counts once', text: '\ud800', chars: 1, lines: 1 },
  ];
  for (const c of counts) {
    it(`counts ${c.name}`, () => {
      store.setContent(c.text);
      expect(store.charCount()).toBe(c.chars);
      expect(store.lineCount()).toBe(c.lines);
    });
  }

  it('counts each text of a run of edits as it counts the text alone', () => {
    const texts = ['a\nb', 'a\nb😀', 'a\n\nb😀', '😀', '', 'x\ny\nz'];
    for (const text of texts) {
      store.setContent(text);
      expect([store.charCount(), store.lineCount()]).toEqual([[...text].length, text.split('\n').length]);
    }
  });

  const scrolls: [number, number][] = [
    [1.5, 1],
    [-0.2, 0],
    [0.25, 0.25],
  ];
  for (const [value, expected] of scrolls) {
    it(`clamps the scroll progress ${value} to ${expected}`, () => {
      store.setScrollProgress(value);
      expect(store.scrollProgress()).toBe(expected);
    });
  }

  it('stashes the active document and brings it back with its cursor', () => {
    store.loadDocument('saved');
    store.setContent('edited');
    store.setCursor(3, 7);
    store.stashBuffer('/w/a.md');
    expect(store.dirtyBufferPaths()).toEqual(new Set(['/w/a.md']));
    store.loadDocument('other', { line: 2, column: 2 });
    expect(store.activateBuffer('/w/a.md')).toBe(true);
    expect(store.content()).toBe('edited');
    expect(store.savedContent()).toBe('saved');
    expect([store.cursorLine(), store.cursorColumn()]).toEqual([3, 7]);
    expect(store.hasBuffer('/w/a.md')).toBe(false);
  });

  it('activateBuffer without a buffer answers false and changes nothing', () => {
    store.loadDocument('text');
    const before = store.buffers();
    expect(store.activateBuffer('/none')).toBe(false);
    expect(store.content()).toBe('text');
    expect(store.buffers()).toBe(before);
  });

  it('a restored buffer carries its cursor as the one to reveal', () => {
    store.setRestoredBuffer('/w/b.md', 'b', { line: 4, column: 1 });
    store.activateBuffer('/w/b.md');
    expect(store.pendingCursor()).toEqual({ line: 4, column: 1 });
    expect(store.isDirty()).toBe(false);
  });

  it('buffer updates only touch existing buffers', () => {
    store.updateBufferContent('/none', 'x');
    store.markBufferSaved('/none', 'x');
    expect(store.buffers().size).toBe(0);
    store.setRestoredBuffer('/w/b.md', 'b', { line: 1, column: 1 });
    store.updateBufferContent('/w/b.md', 'b2');
    expect(store.dirtyBufferPaths()).toEqual(new Set(['/w/b.md']));
    store.markBufferSaved('/w/b.md', 'b2');
    expect(store.dirtyBufferPaths().size).toBe(0);
  });

  it('renameBufferPaths moves the keys under a renamed folder and leaves the map alone otherwise', () => {
    store.setRestoredBuffer('/w/docs/a.md', 'a', { line: 1, column: 1 });
    store.setRestoredBuffer('/w/docs2/b.md', 'b', { line: 1, column: 1 });
    const before = store.buffers();
    store.renameBufferPaths('/w/other', '/w/x');
    expect(store.buffers()).toBe(before);
    store.renameBufferPaths('/w/docs', '/w/notes');
    expect([...store.buffers().keys()].sort()).toEqual(['/w/docs2/b.md', '/w/notes/a.md']);
  });

  it('resetActive keeps the buffers and reset empties them', () => {
    store.setRestoredBuffer('/w/b.md', 'b', { line: 1, column: 1 });
    store.loadDocument('a', { line: 5, column: 5 });
    store.setSaving(true);
    store.resetActive();
    expect([store.content(), store.cursorLine(), store.saving(), store.pendingCursor()]).toEqual(['', 1, false, null]);
    expect(store.hasBuffer('/w/b.md')).toBe(true);
    store.reset();
    expect(store.buffers().size).toBe(0);
  });
});
