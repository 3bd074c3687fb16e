import { computed, linkedSignal } from '@angular/core';
import { patchState, signalStore, withComputed, withMethods, withState } from '@ngrx/signals';

import { isUnderPath, remapPathPrefix } from './path-remap';
import { TextCounts, countsAfterChange, countsOf } from './text-counts';
import { CursorPosition } from './workspace-types';

/** A stashed text tab that is not the active document. */
export interface DocumentBuffer {
  readonly content: string;
  readonly savedContent: string;
  readonly cursor: CursorPosition;
  readonly pendingCursor: CursorPosition | null;
}

export interface DocumentState {
  content: string;
  savedContent: string;
  cursorLine: number;
  cursorColumn: number;
  pendingCursor: CursorPosition | null;
  scrollProgress: number;
  saving: boolean;
  /** The code editor is to take the keyboard focus once it shows the active document. */
  focusPending: boolean;
  buffers: ReadonlyMap<string, DocumentBuffer>;
}

function initialActiveFields(): Omit<DocumentState, 'buffers'> {
  return {
    content: '',
    savedContent: '',
    cursorLine: 1,
    cursorColumn: 1,
    pendingCursor: null,
    scrollProgress: 0,
    saving: false,
    focusPending: false,
  };
}

function initialDocumentState(): DocumentState {
  return { ...initialActiveFields(), buffers: new Map<string, DocumentBuffer>() };
}

/** The text of the active document and the buffers of the other open text tabs. */
export const EditorStore = signalStore(
  { providedIn: 'root' },
  withState(initialDocumentState()),
  withComputed((store) => {
    // Counted again from the counts of the text before: a keystroke counts what it changed.
    const counts = linkedSignal({
      source: store.content,
      computation: (text: string, before?: { source: string; value: TextCounts }) =>
        before ? countsAfterChange(before.source, before.value, text) : countsOf(text),
    });
    return {
      isDirty: computed(() => store.content() !== store.savedContent()),
      charCount: computed(() => counts().chars),
      lineCount: computed(() => counts().lines),
      dirtyBufferPaths: computed(() => {
        const dirty = new Set<string>();
        for (const [key, buffer] of store.buffers()) {
          if (buffer.content !== buffer.savedContent) dirty.add(key);
        }
        return dirty as ReadonlySet<string>;
      }),
    };
  }),
  withMethods((store) => {
    const withBuffers = (change: (buffers: Map<string, DocumentBuffer>) => void): void => {
      const next = new Map(store.buffers());
      change(next);
      patchState(store, { buffers: next });
    };
    return {
      setContent(text: string): void {
        patchState(store, { content: text });
      },
      loadDocument(text: string, cursor: CursorPosition | null = null): void {
        patchState(store, {
          content: text,
          savedContent: text,
          cursorLine: cursor?.line ?? 1,
          cursorColumn: cursor?.column ?? 1,
          pendingCursor: cursor,
          scrollProgress: 0,
          focusPending: false,
        });
      },
      /** Asks the code editor to take the focus once it shows the active document. */
      requestEditorFocus(): void {
        patchState(store, { focusPending: true });
      },
      editorFocusTaken(): void {
        patchState(store, { focusPending: false });
      },
      markSaved(text: string): void {
        patchState(store, { savedContent: text });
      },
      setSaving(saving: boolean): void {
        patchState(store, { saving });
      },
      setCursor(line: number, column: number): void {
        patchState(store, { cursorLine: line, cursorColumn: column });
      },
      requestCursor(position: CursorPosition): void {
        patchState(store, {
          cursorLine: position.line,
          cursorColumn: position.column,
          pendingCursor: { line: position.line, column: position.column },
        });
      },
      setScrollProgress(value: number): void {
        patchState(store, { scrollProgress: Math.min(1, Math.max(0, value)) });
      },
      stashBuffer(key: string): void {
        const buffer: DocumentBuffer = {
          content: store.content(),
          savedContent: store.savedContent(),
          cursor: { line: store.cursorLine(), column: store.cursorColumn() },
          pendingCursor: null,
        };
        withBuffers((buffers) => buffers.set(key, buffer));
      },
      setRestoredBuffer(key: string, text: string, cursor: CursorPosition): void {
        const buffer: DocumentBuffer = { content: text, savedContent: text, cursor, pendingCursor: cursor };
        withBuffers((buffers) => buffers.set(key, buffer));
      },
      hasBuffer(key: string): boolean {
        return store.buffers().has(key);
      },
      activateBuffer(key: string): boolean {
        const buffer = store.buffers().get(key);
        if (buffer === undefined) return false;
        const buffers = new Map(store.buffers());
        buffers.delete(key);
        patchState(store, {
          content: buffer.content,
          savedContent: buffer.savedContent,
          cursorLine: buffer.cursor.line,
          cursorColumn: buffer.cursor.column,
          pendingCursor: buffer.pendingCursor,
          scrollProgress: 0,
          focusPending: false,
          buffers,
        });
        return true;
      },
      dropBuffer(key: string): void {
        if (!store.buffers().has(key)) return;
        withBuffers((buffers) => buffers.delete(key));
      },
      updateBufferContent(key: string, text: string): void {
        const buffer = store.buffers().get(key);
        if (buffer === undefined) return;
        withBuffers((buffers) => buffers.set(key, { ...buffer, content: text }));
      },
      markBufferSaved(key: string, text: string): void {
        const buffer = store.buffers().get(key);
        if (buffer === undefined) return;
        withBuffers((buffers) => buffers.set(key, { ...buffer, savedContent: text }));
      },
      renameBufferPaths(oldPath: string, newPath: string): void {
        const keys = [...store.buffers().keys()];
        if (!keys.some((key) => isUnderPath(key, oldPath))) return;
        const buffers = new Map<string, DocumentBuffer>();
        for (const [key, buffer] of store.buffers()) buffers.set(remapPathPrefix(key, oldPath, newPath), buffer);
        patchState(store, { buffers });
      },
      resetActive(): void {
        patchState(store, initialActiveFields());
      },
      reset(): void {
        patchState(store, initialDocumentState());
      },
    };
  }),
);

export type EditorStore = InstanceType<typeof EditorStore>;
