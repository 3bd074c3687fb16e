import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  NgZone,
  OnChanges,
  OnDestroy,
  SimpleChanges,
  AfterViewInit,
  inject,
  input,
  model,
  output,
  viewChild,
} from '@angular/core';
import type { IDisposable, editor } from 'monaco-editor';

import { afterFrame } from '../shell/frames';
import { untitledKey } from '../workspace/path-kinds';
import { CursorPosition } from '../workspace/workspace-types';
import { ModelRegistry } from './model-registry';
import { MonacoLoader, MonacoNamespace } from './monaco-loader';
import { registerEditorForMenu } from './editor-menu-commands';
import { timeEditorPhase } from './render-timing';

/** The progress of a scroll position through its scrollable extent, 0 when nothing can scroll. */
export function scrollProgressOf(scrollTop: number, contentHeight: number, visibleHeight: number): number {
  const extent = contentHeight - visibleHeight;
  return extent > 0 ? Math.min(1, scrollTop / extent) : 0;
}

/** Above this many characters a document is large: the editor leaves out what works over its whole text. */
export const largeDocument = 512 * 1024;

/**
 * For a large document, the helpers that go over its whole text are off, so that opening it and typing
 * stay within a frame: folding regions and the sticky headings built from them, suggestions while typing,
 * highlights of the word or selection under the cursor, bracket-pair colours and guides (which parse the
 * whole text on first paint), the match of the bracket at the cursor (which parses it all at the cursor's
 * first move), indentation guides (which scan far around the cursor in deeply indented text), and link
 * detection and unusual-character highlights (which copy the whole text to the editor's worker and scan it
 * there after every change). Bracket-pair colours are the model's own option and are turned off on the
 * large document's model alone: the editor's option of that name is a setting shared by every model, and
 * changing it re-colours and re-measures the indentation of every open document.
 */
const largeDocumentOptions: editor.IEditorOptions = {
  folding: false,
  stickyScroll: { enabled: false },
  quickSuggestions: false,
  occurrencesHighlight: 'off',
  selectionHighlight: false,
  matchBrackets: 'never',
  guides: { bracketPairs: false, indentation: false, highlightActiveIndentation: false },
  links: false,
  unicodeHighlight: { nonBasicASCII: false, ambiguousCharacters: false, invisibleCharacters: false },
};

/** Prose is written in Markdown (plain text opens as Markdown too). */
const proseLanguage = 'markdown';

/**
 * The options of ordinary documents in `language`: the editor's own, except that prose gets no word
 * suggestions while typing, and no box around characters that only look like ASCII ones (the
 * full-width colon of Japanese text, say), which are ordinary in prose.
 */
function ordinaryOptionsIn(ordinary: editor.IEditorOptions, language: string): editor.IEditorOptions {
  if (language !== proseLanguage) return ordinary;
  return { ...ordinary, quickSuggestions: false, unicodeHighlight: { ...ordinary.unicodeHighlight, ambiguousCharacters: false } };
}

/**
 * A large document on its way into the editor: its model once made, how to call off the next step, and
 * whether its pending cursor is to be applied once it is shown.
 */
interface PendingAttachment {
  model: editor.ITextModel | null;
  cancel: () => void;
  position: boolean;
}

/** Puts a change of the whole text that came from outside the editor on the undo stack as one edit. */
function replaceUndoably(model: editor.ITextModel, text: string): void {
  model.pushStackElement();
  model.pushEditOperations([], [{ range: model.getFullModelRange(), text }], () => null);
  model.pushStackElement();
}

/** One code-editor instance that shows the model of `documentKey` and reports edits, cursor and scroll. */
@Component({
  selector: 'app-monaco-editor',
  template: '<div #container class="tw:relative tw:h-full tw:w-full"></div>',
  host: { class: 'tw:block tw:h-full tw:w-full' },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MonacoEditorComponent implements AfterViewInit, OnChanges, OnDestroy {
  readonly value = model('');
  readonly documentKey = input(untitledKey);
  readonly language = input('markdown');
  readonly theme = input('vs-dark');
  readonly readOnly = input(false);
  readonly options = input<editor.IStandaloneEditorConstructionOptions>({});
  readonly restorePosition = input<CursorPosition | null>(null);
  /**
   * While true, the editor library's first load in this page waits (once it is loaded, nothing waits).
   * Its evaluation holds the page for a long task, so the preview beside it shows its first render first.
   */
  readonly loadHeld = input(false);
  /** The editor is to take the keyboard focus once it shows a document; `focusTaken` says it has. */
  readonly focusPending = input(false);
  readonly focusTaken = output<void>();
  readonly cursorPosition = output<CursorPosition>();
  readonly scrollProgress = output<number>();

  private readonly container = viewChild.required<ElementRef<HTMLElement>>('container');
  private readonly loader = inject(MonacoLoader);
  private readonly registry = inject(ModelRegistry);
  private readonly zone = inject(NgZone);

  private monaco: MonacoNamespace | undefined;
  /** The editor's own values of the options a large document changes. */
  private ordinaryOptions: editor.IEditorOptions = {};
  /** Whether the editor has the options of a large document on. */
  private largeOptionsOn = false;
  private editor: editor.IStandaloneCodeEditor | undefined;
  private currentKey: string | null = null;
  private destroyed = false;
  private viewReady = false;
  private loadStarted = false;
  /** The library's load waited for `loadHeld` to be released. */
  private loadWaited = false;
  /**
   * Texts this editor reported since the parent last handed back the text it shows. The parent may
   * hand back one of them late, after newer keys arrived; such an echo never overwrites the newer text.
   */
  private readonly reported: string[] = [];
  private readonly disposables: IDisposable[] = [];
  /** A large document waiting for the next frames to be attached. */
  private pending: PendingAttachment | null = null;

  /** The editor instance once created (for hosts and tests). */
  get instance(): editor.IStandaloneCodeEditor | undefined {
    return this.editor;
  }

  ngAfterViewInit(): void {
    this.viewReady = true;
    this.startLoad();
  }

  /** Loads the library and creates the editor, once, unless the load is held while the library is not loaded. */
  private startLoad(): void {
    if (!this.viewReady || this.loadStarted || this.destroyed) return;
    if (this.loadHeld() && !this.loader.instance) {
      this.loadWaited = true;
      return;
    }
    this.loadStarted = true;
    // After a hold, what went into the page meanwhile is drawn before the library's evaluation begins.
    const loading = this.loadWaited ? afterFrame().then(() => this.loader.load()) : this.loader.load();
    loading.then(
      (monaco) => {
        if (!this.destroyed) this.create(monaco);
      },
      (error: unknown) => console.error('ruvo: failed to load Monaco', error),
    );
  }

  ngOnChanges(changes: SimpleChanges): void {
    if (changes['loadHeld']) this.startLoad();
    if (!this.editor) return;
    // One pass: the key and the text are read together, so a tab switch never writes one document's
    // text into another document's model.
    if (changes['documentKey'] || changes['value']) this.syncDocument();
    if (changes['language']) {
      const attached = this.shownModel();
      if (attached) this.monaco?.editor.setModelLanguage(attached, this.language());
      if (!this.largeOptionsOn) this.editor.updateOptions(ordinaryOptionsIn(this.ordinaryOptions, this.language()));
    }
    if (changes['theme']) this.monaco?.editor.setTheme(this.theme());
    if (changes['readOnly']) this.editor.updateOptions({ readOnly: this.readOnly() });
    if (changes['restorePosition']) this.applyRestorePosition();
    this.takeFocusIfPending();
  }

  private takeFocusIfPending(): void {
    if (!this.focusPending() || !this.editor?.getModel()) return;
    this.editor.focus();
    this.focusTaken.emit();
  }

  ngOnDestroy(): void {
    this.destroyed = true;
    this.cancelPending();
    for (const disposable of this.disposables.splice(0)) disposable.dispose();
    if (this.editor) {
      if (this.currentKey !== null) this.registry.saveViewState(this.currentKey, this.editor.saveViewState());
      this.editor.dispose();
      this.editor = undefined;
    }
    this.currentKey = null;
  }

  private create(monaco: MonacoNamespace): void {
    this.monaco = monaco;
    const created = monaco.editor.create(this.container().nativeElement, {
      model: null,
      language: this.language(),
      theme: this.theme(),
      readOnly: this.readOnly(),
      automaticLayout: true,
      lineNumbers: 'on',
      // Section headers are drawn only in the minimap; finding them copies the text to the worker.
      minimap: { enabled: false, showRegionSectionHeaders: false, showMarkSectionHeaders: false },
      // Words are suggested from the document being edited: taken from every open document of its
      // language, the first suggestion copies each of them, megabytes perhaps, to the editor's worker.
      wordBasedSuggestions: 'currentDocument',
      // Enter ends the line: a suggestion is taken with Tab only, or Enter would turn "goal" into "Goals".
      acceptSuggestionOnEnter: 'off',
      scrollBeyondLastLine: false,
      fontSize: 13,
      tabSize: 2,
      ...this.options(),
    });
    this.editor = created;
    const option = monaco.editor.EditorOption;
    this.ordinaryOptions = {
      folding: created.getOption(option.folding),
      stickyScroll: created.getOption(option.stickyScroll),
      quickSuggestions: created.getOption(option.quickSuggestions),
      occurrencesHighlight: created.getOption(option.occurrencesHighlight),
      selectionHighlight: created.getOption(option.selectionHighlight),
      matchBrackets: created.getOption(option.matchBrackets),
      guides: created.getOption(option.guides),
      links: created.getOption(option.links),
      unicodeHighlight: created.getOption(option.unicodeHighlighting),
    };
    created.updateOptions(ordinaryOptionsIn(this.ordinaryOptions, this.language()));
    const unregister = registerEditorForMenu(created);
    this.disposables.push({ dispose: unregister });
    this.disposables.push(
      created.onDidChangeModelContent(() =>
        this.zone.run(() => {
          const text = created.getModel()?.getValue() ?? '';
          this.reported.push(text);
          if (text !== this.value()) this.value.set(text);
        }),
      ),
      created.onDidChangeCursorPosition((event) =>
        this.zone.run(() =>
          this.cursorPosition.emit({ line: event.position.lineNumber, column: event.position.column }),
        ),
      ),
      created.onDidScrollChange((event) =>
        this.zone.run(() =>
          this.scrollProgress.emit(
            scrollProgressOf(event.scrollTop, created.getContentHeight(), created.getLayoutInfo().height),
          ),
        ),
      ),
    );
    this.syncDocument();
    this.applyRestorePosition();
    this.zone.run(() => this.takeFocusIfPending());
  }

  private syncDocument(): void {
    const monaco = this.monaco;
    const shown = this.editor;
    if (!monaco || !shown) return;
    const key = this.documentKey();
    const value = this.value();
    if (key !== this.currentKey) {
      this.reported.length = 0;
      this.cancelPending();
      if (this.currentKey !== null) this.registry.saveViewState(this.currentKey, shown.saveViewState());
      this.currentKey = key;
      if (value.length <= largeDocument) {
        const next = this.modelHolding(monaco, key, value);
        // The ordinary options are turned back on with no document shown: turned on while a large one
        // still is, they would fold, colour and guide all of its text before it goes.
        if (this.largeOptionsOn) shown.setModel(null);
        shown.updateOptions(ordinaryOptionsIn(this.ordinaryOptions, this.language()));
        this.largeOptionsOn = false;
        this.attach(shown, key, next);
        return;
      }
      // Creating a large document's model and laying out the model's lines each take a good part of a
      // frame, as does the arrival of its text, so each gets a frame of its own. Until then the editor shows
      // no document and takes no keys: nothing typed can reach the document left behind. The options change
      // first, in the frame after the one the document arrived in: with no model shown it costs little, and
      // that frame is the one the preview beside the editor lays out its first lines in (60-70 ms of 2 MiB
      // of ordinary sections' top), which the model's creation then does not share. The model is made with
      // the text and the language the editor has by then.
      shown.setModel(null);
      const pending: PendingAttachment = { model: null, cancel: () => undefined, position: false };
      this.pending = pending;
      this.inFrames(
        () => {
          shown.updateOptions(largeDocumentOptions);
          this.largeOptionsOn = true;
        },
        () => (pending.model = this.modelHolding(monaco, key, this.value())),
        () => {
          const next = pending.model!;
          this.pending = null;
          if (next.isDisposed()) return;
          // Left on, the first paint parses the whole text for bracket pairs.
          next.updateOptions({ bracketColorizationOptions: { enabled: false, independentColorPoolPerBracketType: false } });
          this.attach(shown, key, next);
          if (pending.position) this.applyRestorePosition();
        },
      );
      return;
    }
    const attached = this.shownModel();
    if (!attached) return;
    // The parent handing back the text this editor reported last, as it does after every keystroke: the
    // model holds it already, and no copy of the whole text is taken.
    if (this.reported.length > 0 && value === this.reported[this.reported.length - 1]) {
      this.reported.length = 0;
      return;
    }
    // The whole text is copied out of the model on every read: once per pass.
    const shownText = attached.getValue();
    if (shownText === value || !this.reported.includes(value)) this.reported.length = 0;
    // An outside change of the whole text (a replace from the search panel) stays undoable.
    if (shownText !== value && this.reported.length === 0) replaceUndoably(attached, value);
  }

  /** The model of `key`, made now or holding `value` from now on. */
  private modelHolding(monaco: MonacoNamespace, key: string, value: string): editor.ITextModel {
    const known = this.registry.has(key);
    const model = this.registry.getOrCreate(monaco, key, value, this.language());
    // A model made just now holds the text; reading two megabytes back out of it took a good part of the
    // frame the document arrived in.
    // A document changed while another one was shown (a replace from the search panel) keeps its undo history.
    if (known && model.getValue() !== value) replaceUndoably(model, value);
    return model;
  }

  private attach(shown: editor.IStandaloneCodeEditor, key: string, model: editor.ITextModel): void {
    timeEditorPhase('set-model', () => shown.setModel(model));
    const saved = this.registry.viewState(key);
    if (saved) shown.restoreViewState(saved);
    // The cursor of the document shown now: a document new to the editor (one just renamed, say) moves
    // the cursor without an event of its own.
    const position = shown.getPosition();
    if (position) this.zone.run(() => this.cursorPosition.emit({ line: position.lineNumber, column: position.column }));
  }

  /** The model the editor shows, or the one it is about to show. */
  private shownModel(): editor.ITextModel | null {
    return this.pending?.model ?? this.editor?.getModel() ?? null;
  }

  /** Runs the steps of the pending attachment one a frame, each after the one before. */
  private inFrames(...steps: (() => void)[]): void {
    const [step, ...rest] = steps;
    if (step) {
      this.afterFrame(() => {
        step();
        this.inFrames(...rest);
      });
    }
  }

  /**
   * Runs a step of the pending attachment at the next frame, or after a short wait in a hidden window,
   * which draws no frames; a tab switch before then calls it off.
   */
  private afterFrame(work: () => void): void {
    const pending = this.pending;
    if (!pending) return;
    const cancel = () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
    const run = () => {
      cancel();
      work();
    };
    const frame = requestAnimationFrame(run);
    const timer = setTimeout(run, 200);
    pending.cancel = cancel;
  }

  private cancelPending(): void {
    this.pending?.cancel();
    this.pending = null;
  }

  private applyRestorePosition(): void {
    if (this.pending) {
      this.pending.position = true;
      return;
    }
    const position = this.restorePosition();
    const shown = this.editor;
    if (!position || !shown || !shown.getModel()) return;
    shown.setPosition({ lineNumber: position.line, column: position.column });
    shown.revealPositionInCenter({ lineNumber: position.line, column: position.column });
  }
}
