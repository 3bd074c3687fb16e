import { Injectable } from '@angular/core';
import type { editor } from 'monaco-editor';

import type { MonacoNamespace } from './monaco-loader';
import { timeEditorPhase } from './render-timing';

/**
 * One text model and one saved view state per document key, so that each open tab keeps its own text,
 * undo history, selection and scroll position. The registry owns the models: editors never dispose them.
 */
@Injectable({ providedIn: 'root' })
export class ModelRegistry {
  private readonly models = new Map<string, editor.ITextModel>();
  private readonly viewStates = new Map<string, editor.ICodeEditorViewState>();
  /** The number in the name of the last model this registry made. */
  private lastNumber = 0;

  getOrCreate(monaco: MonacoNamespace, key: string, value: string, language: string): editor.ITextModel {
    const existing = this.models.get(key);
    if (existing && !existing.isDisposed()) {
      return existing;
    }
    // Each model is named when it is made. Left to the library to name, it would be listed under no name by
    // the service that keeps each model's settings, which would then, at the next change of the editor's
    // options, look at its indentation again and give it its default options back.
    let uri;
    do uri = monaco.Uri.from({ scheme: 'inmemory', path: `/document/${++this.lastNumber}` });
    while (monaco.editor.getModel(uri));
    const model = timeEditorPhase('create-model', () => monaco.editor.createModel(value, language, uri));
    this.models.set(key, model);
    return model;
  }

  /** Whether `key` has a model already. */
  has(key: string): boolean {
    const model = this.models.get(key);
    return model !== undefined && !model.isDisposed();
  }

  saveViewState(key: string, state: editor.ICodeEditorViewState | null): void {
    if (state) {
      this.viewStates.set(key, state);
    }
  }

  viewState(key: string): editor.ICodeEditorViewState | null {
    return this.viewStates.get(key) ?? null;
  }

  /** Keeps the models and view states of `keys`; a model still attached to an editor waits for a later call. */
  sync(keys: readonly string[]): void {
    const keep = new Set(keys);
    for (const [key, model] of this.models) {
      if (keep.has(key)) continue;
      if (!model.isDisposed() && model.isAttachedToEditor()) continue;
      if (!model.isDisposed()) model.dispose();
      this.models.delete(key);
    }
    for (const key of [...this.viewStates.keys()]) {
      if (!keep.has(key)) this.viewStates.delete(key);
    }
  }
}
