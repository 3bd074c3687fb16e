import { computed } from '@angular/core';
import { patchState, signalStore, withComputed, withMethods, withState } from '@ngrx/signals';

import { SearchFileResult, SearchLine, SearchMatch, SearchOptions, UnsearchedDocuments, matchKey } from './search-types';

/** What a run leaves besides its files: its options, and the unsaved documents it could not search. */
export interface ShownRun {
  readonly options: SearchOptions | null;
  readonly unsearched: UnsearchedDocuments | null;
  /** The backend left lines or files out of the run. */
  readonly incomplete?: boolean;
}

const noRun: ShownRun = { options: null, unsearched: null };

/** The box that the newest focus request named. */
export type FocusTarget = 'query' | 'replace' | 'filter';

export interface SearchState {
  query: string;
  /** The query of the last run; null before the first run. */
  submittedQuery: string | null;
  caseSensitive: boolean;
  wholeWord: boolean;
  isRegex: boolean;
  files: readonly SearchFileResult[];
  truncated: boolean;
  incomplete: boolean;
  searching: boolean;
  error: string | null;
  collapsedPaths: ReadonlySet<string>;
  activeMatchIndex: number;
  focusRequest: number;
  replaceVisible: boolean;
  replaceText: string;
  replacing: boolean;
  replaceFocusRequest: number;
  filtersVisible: boolean;
  includeText: string;
  excludeText: string;
  filterFocusRequest: number;
  fileLineCounts: ReadonlyMap<string, number>;
  dismissedKeys: ReadonlySet<string>;
  /** The box of the newest of the three focus requests: the one a panel made now focuses. */
  focusTarget: FocusTarget;
  /** The options of the run whose results are shown; replaces use these, not the boxes' current ones. */
  resultOptions: SearchOptions | null;
  /** Unsaved documents of the shown run whose text the page could not search. */
  unsearched: UnsearchedDocuments | null;
}

function initialSearchState(): SearchState {
  return {
    query: '',
    submittedQuery: null,
    caseSensitive: false,
    wholeWord: false,
    isRegex: false,
    files: [],
    truncated: false,
    incomplete: false,
    searching: false,
    error: null,
    collapsedPaths: new Set<string>(),
    activeMatchIndex: -1,
    focusRequest: 0,
    replaceVisible: false,
    replaceText: '',
    replacing: false,
    replaceFocusRequest: 0,
    filtersVisible: false,
    includeText: '',
    excludeText: '',
    filterFocusRequest: 0,
    fileLineCounts: new Map<string, number>(),
    dismissedKeys: new Set<string>(),
    focusTarget: 'query',
    resultOptions: null,
    unsearched: null,
  };
}

/** Every match of the files in order, leaving out the dismissed ones. */
export function flattenMatches(files: readonly SearchFileResult[], dismissed: ReadonlySet<string>): SearchMatch[] {
  const matches: SearchMatch[] = [];
  for (const file of files) {
    for (const line of file.lines) {
      line.ranges.forEach(([start, end], rangeIndex) => {
        if (dismissed.size === 0 || !dismissed.has(matchKey(file.path, line.line, rangeIndex))) {
          matches.push({ path: file.path, line: line.line, rangeIndex, start, end });
        }
      });
    }
  }
  return matches;
}

function remainingIn(file: SearchFileResult, dismissed: ReadonlySet<string>): number {
  let count = 0;
  for (const line of file.lines) {
    if (dismissed.size === 0) {
      count += line.ranges.length;
      continue;
    }
    line.ranges.forEach((_, rangeIndex) => {
      if (!dismissed.has(matchKey(file.path, line.line, rangeIndex))) count++;
    });
  }
  return count;
}

/** The project search panel's state: query, options, results, active match, dismissed matches. */
export const SearchStore = signalStore(
  { providedIn: 'root' },
  withState(initialSearchState()),
  withComputed((store) => {
    const flatMatches = computed(() => flattenMatches(store.files(), store.dismissedKeys()));
    return {
      options: computed<SearchOptions>(() => ({
        query: store.query(),
        caseSensitive: store.caseSensitive(),
        wholeWord: store.wholeWord(),
        isRegex: store.isRegex(),
        includeGlobs: store.includeText(),
        excludeGlobs: store.excludeText(),
      })),
      hasSearched: computed(() => store.submittedQuery() !== null),
      flatMatches,
      visibleFiles: computed(() => store.files().filter((file) => remainingIn(file, store.dismissedKeys()) > 0)),
      totalMatches: computed(() => flatMatches().length),
      activeMatch: computed<SearchMatch | null>(() => flatMatches()[store.activeMatchIndex()] ?? null),
    };
  }),
  withMethods((store) => {
    const fileOf = (path: string): SearchFileResult | undefined => store.files().find((file) => file.path === path);
    const dismiss = (path: string, lines: readonly SearchLine[]): void => {
      const keys = new Set(store.dismissedKeys());
      for (const line of lines) line.ranges.forEach((_, index) => keys.add(matchKey(path, line.line, index)));
      patchState(store, { dismissedKeys: keys });
      const total = store.totalMatches();
      const index = store.activeMatchIndex();
      patchState(store, { activeMatchIndex: total === 0 ? -1 : index >= total ? total - 1 : index });
    };
    return {
      setQuery(query: string): void {
        patchState(store, { query });
      },
      toggleCaseSensitive(): void {
        patchState(store, { caseSensitive: !store.caseSensitive() });
      },
      toggleWholeWord(): void {
        patchState(store, { wholeWord: !store.wholeWord() });
      },
      toggleRegex(): void {
        patchState(store, { isRegex: !store.isRegex() });
      },
      startSearch(query: string): void {
        patchState(store, { submittedQuery: query, searching: true, error: null });
      },
      setResults(files: readonly SearchFileResult[], truncated: boolean, run: ShownRun = noRun): void {
        patchState(store, {
          files,
          truncated,
          incomplete: run.incomplete ?? false,
          resultOptions: run.options,
          unsearched: run.unsearched,
          searching: false,
          error: null,
          collapsedPaths: new Set<string>(),
          fileLineCounts: new Map<string, number>(),
          dismissedKeys: new Set<string>(),
          activeMatchIndex: files.length > 0 ? 0 : -1,
        });
      },
      mergeContextLines(path: string, lines: readonly SearchLine[], totalLines: number): void {
        const file = fileOf(path);
        if (file === undefined) return;
        const byNumber = new Map<number, SearchLine>();
        for (const line of file.lines) byNumber.set(line.line, line);
        for (const line of lines) if (!byNumber.has(line.line)) byNumber.set(line.line, line);
        const merged = [...byNumber.values()].sort((a, b) => a.line - b.line);
        const counts = new Map(store.fileLineCounts());
        counts.set(path, totalLines);
        patchState(store, {
          files: store.files().map((entry) => (entry.path === path ? { path, lines: merged } : entry)),
          fileLineCounts: counts,
        });
      },
      setError(text: string): void {
        patchState(store, {
          error: text,
          searching: false,
          files: [],
          truncated: false,
          incomplete: false,
          activeMatchIndex: -1,
          resultOptions: null,
          unsearched: null,
        });
      },
      toggleCollapsed(path: string): void {
        const next = new Set(store.collapsedPaths());
        if (!next.delete(path)) next.add(path);
        patchState(store, { collapsedPaths: next });
      },
      setActiveMatch(index: number): void {
        patchState(store, { activeMatchIndex: index >= 0 && index < store.totalMatches() ? index : -1 });
      },
      stepActiveMatch(delta: 1 | -1): void {
        const total = store.totalMatches();
        if (total === 0) return;
        const current = store.activeMatchIndex();
        const start = current === -1 ? (delta > 0 ? -1 : 0) : current;
        patchState(store, { activeMatchIndex: (((start + delta) % total) + total) % total });
      },
      isMatchDismissed(path: string, line: number, rangeIndex: number): boolean {
        return store.dismissedKeys().has(matchKey(path, line, rangeIndex));
      },
      remainingFileMatches(file: SearchFileResult): number {
        return remainingIn(file, store.dismissedKeys());
      },
      /** The 1-based number of the match among all of its file's ranges, dismissed ones included. */
      occurrenceOfMatch(match: SearchMatch): number {
        const file = fileOf(match.path);
        if (file === undefined) return 0;
        let ordinal = 0;
        for (const line of file.lines) {
          for (let index = 0; index < line.ranges.length; index++) {
            ordinal++;
            if (line.line === match.line && index === match.rangeIndex) return ordinal;
          }
        }
        return 0;
      },
      /**
       * Ordinals of the file's matches still to replace, numbered as the results number them; a list even
       * when nothing was dismissed, as every match of the file's text (null) can be more than were shown.
       * Null only for a file not among the results.
       */
      occurrencesForReplace(path: string): number[] | null {
        const file = fileOf(path);
        if (file === undefined) return null;
        const kept: number[] = [];
        let ordinal = 0;
        for (const line of file.lines) {
          line.ranges.forEach((_, index) => {
            ordinal++;
            if (!store.dismissedKeys().has(matchKey(path, line.line, index))) kept.push(ordinal);
          });
        }
        return kept;
      },
      dismissLine(path: string, lineNumber: number): void {
        const line = fileOf(path)?.lines.find((entry) => entry.line === lineNumber);
        if (line === undefined || line.ranges.length === 0) return;
        dismiss(path, [line]);
      },
      dismissFile(path: string): void {
        const file = fileOf(path);
        if (file === undefined) return;
        dismiss(path, file.lines);
      },
      requestFocus(): void {
        patchState(store, { focusRequest: store.focusRequest() + 1, focusTarget: 'query' });
      },
      setReplaceText(replaceText: string): void {
        patchState(store, { replaceText });
      },
      showReplace(): void {
        patchState(store, { replaceVisible: true, replaceFocusRequest: store.replaceFocusRequest() + 1, focusTarget: 'replace' });
      },
      toggleReplaceVisible(): void {
        if (store.replaceVisible()) patchState(store, { replaceVisible: false });
        else patchState(store, { replaceVisible: true, replaceFocusRequest: store.replaceFocusRequest() + 1, focusTarget: 'replace' });
      },
      setReplacing(replacing: boolean): void {
        patchState(store, { replacing });
      },
      setIncludeText(includeText: string): void {
        patchState(store, { includeText });
      },
      setExcludeText(excludeText: string): void {
        patchState(store, { excludeText });
      },
      toggleFiltersVisible(): void {
        if (store.filtersVisible()) patchState(store, { filtersVisible: false });
        else patchState(store, { filtersVisible: true, filterFocusRequest: store.filterFocusRequest() + 1, focusTarget: 'filter' });
      },
      reset(): void {
        patchState(store, initialSearchState());
      },
    };
  }),
);

export type SearchStore = InstanceType<typeof SearchStore>;
