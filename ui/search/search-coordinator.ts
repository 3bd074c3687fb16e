import { Injectable, computed, inject, signal } from '@angular/core';
import { TranslocoService } from '@jsverse/transloco';

import { SettingsStore } from '../preferences/settings.store';
import { EditorStore } from '../workspace/editor.store';
import { documentKind, searchKey } from '../workspace/path-kinds';
import { WorkspaceCoordinator } from '../workspace/workspace-coordinator';
import { describeErrorWith } from '../workspace/workspace-errors';
import { WorkspaceFs } from '../workspace/workspace-fs';
import { WorkspaceStore } from '../workspace/workspace.store';
import { isHiddenPath, parseGlobList, passesFilters } from './glob-list';
import { buildSearchRegex, replaceInText, searchText, splitLines } from './search-memory';
import { SearchFileResult, SearchLine, SearchMatch, SearchOptions, UnsearchedDocuments } from './search-types';
import { SearchStore } from './search.store';

/** The replace-all confirmation: what it will change, counted when it opened. */
export interface ReplaceAllPrompt {
  readonly files: number;
  readonly matches: number;
}

export type ExpandDirection = 'up' | 'down';

/** What one replace workflow replaces with, fixed when the user asks for it. */
export interface ReplaceSettings {
  readonly options: SearchOptions;
  readonly replacement: string;
}

/** The answer of a run with the unsaved documents laid over it. */
export interface OverlaidResults {
  readonly files: SearchFileResult[];
  readonly unsearched: UnsearchedDocuments | null;
}

/** The part of the path after the root and its "/", or the whole path when it is not below the root. */
export function pathWithinRoot(path: string, root: string | null): string {
  if (root === null) return path;
  const prefix = root.endsWith('/') ? root : `${root}/`;
  return path.startsWith(prefix) ? path.slice(prefix.length) : path;
}

/**
 * Every project-search workflow: the search tab, runs on the backend with the unsaved documents laid
 * over the answer, jumps to results, more context, and replacing in open tabs (in memory) and in
 * files on disk. What the panel shows lives in `SearchStore`.
 */
@Injectable({ providedIn: 'root' })
export class SearchCoordinator {
  private readonly fs = inject(WorkspaceFs);
  private readonly store = inject(SearchStore);
  private readonly workspace = inject(WorkspaceStore);
  private readonly editor = inject(EditorStore);
  private readonly documents = inject(WorkspaceCoordinator);
  private readonly settings = inject(SettingsStore);
  private readonly transloco = inject(TranslocoService);

  private readonly searchTokenState = signal(0);
  /** The prompt and the results it counted. */
  private readonly replaceAllPromptState = signal<{ prompt: ReplaceAllPrompt; files: readonly SearchFileResult[] } | null>(null);

  /** The replace workflow under way, its search again and a search typed meanwhile included. */
  private replaceWork: Promise<void> | null = null;
  /** The options of the newest search asked for while a replace ran; it runs once the replace has ended. */
  private deferredRun: SearchOptions | null = null;

  /** The number of the newest run; answers of older runs are dropped. */
  readonly searchToken = this.searchTokenState.asReadonly();
  /**
   * While set, the panel shows the replace-all confirmation. It belongs to the results it counted: once
   * the store holds others (the workspace reset it for another folder, or it was closed), it is gone.
   */
  readonly replaceAllPrompt = computed(() => {
    const state = this.replaceAllPromptState();
    return state !== null && state.files === this.store.files() ? state.prompt : null;
  });

  /**
   * The result files open in a tab while the page cannot run the expression of the run on screen: a
   * replace leaves their text alone, so the prompt does not count them.
   */
  readonly unreplaceable = computed<UnsearchedDocuments | null>(() => {
    const options = this.store.resultOptions();
    if (options === null) return null;
    const expression = buildSearchRegex(options);
    if (expression.kind === 'regex') return null;
    const open = new Set(this.workspace.openTabs());
    const paths = this.store.visibleFiles().map((file) => file.path).filter((path) => open.has(path));
    return paths.length > 0 ? { paths, construct: expression.construct } : null;
  });

  /** Opens the search tab and focuses the query box. */
  async open(): Promise<void> {
    if (await this.openTab()) this.store.requestFocus();
  }

  /** Opens the search tab and shows and focuses the replace box. */
  async openReplace(): Promise<void> {
    if (await this.openTab()) this.store.showReplace();
  }

  close(): Promise<void> {
    return this.documents.closeTab(searchKey);
  }

  private async openTab(): Promise<boolean> {
    if (!this.workspace.isFolderOpen()) return false;
    await this.documents.openProjectSearchTab();
    return this.workspace.activePath() === searchKey;
  }

  /**
   * Searches with the options in the panel, or with the given ones. While a replace runs, the search
   * waits until it (and its own search again) has ended: its answer would change the results that the
   * replace's search again then throws away.
   */
  async run(options: SearchOptions = this.store.options()): Promise<void> {
    if (this.replaceWork === null) return this.search(options);
    if (!this.workspace.isFolderOpen() || options.query === '') return;
    this.deferredRun = options;
    await this.replaceWork;
  }

  private async search(options: SearchOptions): Promise<void> {
    if (!this.workspace.isFolderOpen() || options.query === '') return;
    const token = this.searchTokenState() + 1;
    this.searchTokenState.set(token);
    this.store.startSearch(options.query);
    const showHidden = this.settings.showHiddenFiles();
    try {
      const answer = await this.fs.searchInFolder(options, showHidden);
      if (token !== this.searchTokenState()) return;
      const overlaid = this.overlayDirtyBuffers(answer.files, options, showHidden);
      this.store.setResults(overlaid.files, answer.truncated, {
        options,
        unsearched: overlaid.unsearched,
        incomplete: answer.incomplete,
      });
    } catch (failure) {
      if (token === this.searchTokenState()) this.store.setError(this.describeError(failure));
    }
  }

  /** Selects the match and opens its file at it (the column is 1-based, in UTF-16 units). */
  async jumpTo(match: SearchMatch, index: number): Promise<void> {
    this.store.setActiveMatch(index);
    await this.documents.openFileAtPosition(match.path, { line: match.line, column: match.start + 1 });
  }

  /** Opens a result file at its first matching line. */
  async openFile(file: SearchFileResult): Promise<void> {
    const line = file.lines.find((entry) => entry.ranges.length > 0);
    const position = line === undefined ? { line: 1, column: 1 } : { line: line.line, column: line.ranges[0][0] + 1 };
    await this.documents.openFileAtPosition(file.path, position);
  }

  /** Adds up to two lines of the file's newest text above or below the block. */
  async expandContext(file: SearchFileResult, block: readonly SearchLine[], direction: ExpandDirection): Promise<void> {
    if (block.length === 0) return;
    try {
      const lines = splitLines(await this.currentFileContent(file.path));
      const first = block[0].line;
      const last = block[block.length - 1].line;
      const [from, to] = direction === 'up' ? [Math.max(1, first - 2), first - 1] : [last + 1, Math.min(lines.length, last + 2)];
      const added: SearchLine[] = [];
      for (let number = from; number <= to; number++) added.push({ line: number, text: lines[number - 1] ?? '', ranges: [] });
      this.store.mergeContextLines(file.path, added, lines.length);
    } catch (failure) {
      this.store.setError(this.describeError(failure));
    }
  }

  /** The newest text of a file: the editor's, an open tab's buffer, else the file on disk. */
  async currentFileContent(path: string): Promise<string> {
    if (path === this.workspace.activePath()) return this.editor.content();
    const buffer = this.editor.buffers().get(path);
    return buffer !== undefined ? buffer.content : this.fs.readFile(path);
  }

  /** Replaces the active match, runs again and selects the same position. */
  async replaceNext(): Promise<void> {
    const active = this.store.activeMatch();
    if (active === null || this.store.replacing() || this.store.searching()) return;
    if (this.unreplaceable()?.paths.includes(active.path)) return;
    const ordinal = this.store.occurrenceOfMatch(active);
    if (ordinal === 0) return;
    const index = this.store.activeMatchIndex();
    const settings = this.replaceSettings();
    await this.exclusively(async () => {
      try {
        await this.replaceInTarget(active.path, [ordinal], settings);
        await this.rerunKeepingSelection(index, settings.options);
      } catch (failure) {
        this.store.setError(this.describeError(failure));
      }
    });
  }

  /** The options of the run on screen and the replacement in its box, as they are now. */
  private replaceSettings(): ReplaceSettings {
    return { options: this.store.resultOptions() ?? this.store.options(), replacement: this.store.replaceText() };
  }

  /** Runs one replace workflow with `replacing` set, then the newest search asked for meanwhile. */
  private async exclusively(workflow: () => Promise<void>): Promise<void> {
    this.store.setReplacing(true);
    const work = (async () => {
      try {
        await workflow();
      } finally {
        this.store.setReplacing(false);
        this.replaceWork = null;
      }
      const deferred = this.deferredRun;
      this.deferredRun = null;
      if (deferred !== null) await this.search(deferred);
    })();
    this.replaceWork = work;
    await work;
  }

  /** The visible result files that a replace changes. */
  private replaceableFiles(): SearchFileResult[] {
    const left = new Set(this.unreplaceable()?.paths);
    return this.store.visibleFiles().filter((file) => !left.has(file.path));
  }

  requestReplaceAll(): void {
    if (this.store.totalMatches() === 0 || this.store.replacing() || this.store.searching()) return;
    const files = this.replaceableFiles();
    const matches = files.reduce((sum, file) => sum + this.store.remainingFileMatches(file), 0);
    if (matches === 0) return;
    this.replaceAllPromptState.set({ prompt: { files: files.length, matches }, files: this.store.files() });
  }

  cancelReplaceAll(): void {
    this.replaceAllPromptState.set(null);
  }

  /** Replaces every match shown, file after file; a failing file does not stop the others. */
  async confirmReplaceAll(): Promise<void> {
    const prompt = this.replaceAllPrompt();
    this.replaceAllPromptState.set(null);
    if (prompt === null || this.store.replacing()) return;
    const settings = this.replaceSettings();
    const targets = this.replaceableFiles().map((file) => ({
      path: file.path,
      ordinals: this.store.occurrencesForReplace(file.path),
    }));
    await this.exclusively(async () => {
      let firstFailure: { failure: unknown } | null = null;
      for (const target of targets) {
        try {
          await this.replaceInTarget(target.path, target.ordinals, settings);
        } catch (failure) {
          firstFailure ??= { failure };
        }
      }
      await this.rerunKeepingSelection(0, settings.options);
      if (firstFailure !== null) this.store.setError(this.describeError(firstFailure.failure));
    });
  }

  /**
   * Replaces in one file, by default with the options of the run on screen and the replacement in its
   * box: an open tab in memory (it becomes unsaved), any other file on disk. `ordinals` null is every
   * match.
   */
  async replaceInTarget(path: string, ordinals: readonly number[] | null, settings = this.replaceSettings()): Promise<void> {
    const { options, replacement } = settings;
    if (!this.workspace.openTabs().includes(path)) {
      await this.fs.replaceInFile(path, options, replacement, ordinals);
      return;
    }
    const expression = buildSearchRegex(options);
    if (expression.kind !== 'regex') return;
    if (path === this.workspace.activePath()) {
      const outcome = replaceInText(this.editor.content(), expression.regex, replacement, options.isRegex, ordinals);
      if (outcome.count > 0) this.editor.setContent(outcome.text);
      return;
    }
    const buffer = this.editor.buffers().get(path);
    if (buffer === undefined) return;
    const outcome = replaceInText(buffer.content, expression.regex, replacement, options.isRegex, ordinals);
    if (outcome.count > 0) this.editor.updateBufferContent(path, outcome.text);
  }

  /** Runs the search of the results on screen (or the given one) again and selects the same position. */
  async rerunKeepingSelection(index: number, options = this.store.resultOptions() ?? this.store.options()): Promise<void> {
    await this.search(options);
    const total = this.store.totalMatches();
    if (total > 0) this.store.setActiveMatch(Math.min(Math.max(index, 0), total - 1));
  }

  /**
   * The answer with every unsaved open document searched in its unsaved text instead: a reported
   * file is replaced by (or dropped for) its in-memory result, documents found only in memory come
   * last. When the expression cannot be run in the page, the unsaved documents are left out and named.
   */
  overlayDirtyBuffers(files: readonly SearchFileResult[], options: SearchOptions, showHidden: boolean): OverlaidResults {
    const unsaved = this.unsavedDocuments();
    if (unsaved.size === 0) return { files: [...files], unsearched: null };
    const expression = buildSearchRegex(options);
    const search = (text: string): SearchLine[] => (expression.kind === 'regex' ? searchText(text, expression.regex) : []);
    const left: string[] = [];
    const result: SearchFileResult[] = [];
    for (const file of files) {
      const text = unsaved.get(file.path);
      if (text === undefined) {
        result.push(file);
        continue;
      }
      unsaved.delete(file.path);
      left.push(file.path);
      const lines = search(text);
      if (lines.length > 0) result.push({ path: file.path, lines });
    }
    const include = parseGlobList(options.includeGlobs);
    const exclude = parseGlobList(options.excludeGlobs);
    for (const [path, text] of unsaved) {
      const relative = pathWithinRoot(path, this.workspace.rootPath());
      if (!showHidden && isHiddenPath(relative)) continue;
      if (!include.ok || !exclude.ok || !passesFilters(relative, include.set, exclude.set)) continue;
      left.push(path);
      const lines = search(text);
      if (lines.length > 0) result.push({ path, lines });
    }
    if (expression.kind === 'regex') return { files: result, unsearched: null };
    return { files: result, unsearched: left.length > 0 ? { paths: left, construct: expression.construct } : null };
  }

  /** The open text documents whose text differs from the saved one, in tab order. */
  private unsavedDocuments(): Map<string, string> {
    const documents = new Map<string, string>();
    const active = this.workspace.activePath();
    for (const path of this.workspace.openTabs()) {
      if (documentKind(path) !== 'text') continue;
      if (path === active) {
        if (this.editor.isDirty()) documents.set(path, this.editor.content());
        continue;
      }
      const buffer = this.editor.buffers().get(path);
      if (buffer !== undefined && buffer.content !== buffer.savedContent) documents.set(path, buffer.content);
    }
    return documents;
  }

  describeError(failure: unknown): string {
    return describeErrorWith((key, params) => this.transloco.translate(key, params), failure);
  }
}
