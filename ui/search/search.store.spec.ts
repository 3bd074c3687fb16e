import { TestBed } from '@angular/core/testing';

import { SearchStore } from './search.store';
import { SearchFileResult } from './search-types';

const line = (number: number, ranges: [number, number][]) => ({ line: number, text: 'x'.repeat(20), ranges });

// a.md: line 1 has two matches, line 2 is context, line 3 has one; b.md: line 5 has two.
const files: SearchFileResult[] = [
  { path: '/w/a.md', lines: [line(1, [[0, 1], [4, 5]]), line(2, []), line(3, [[2, 3]])] },
  { path: '/w/b.md', lines: [line(5, [[0, 2], [6, 8]])] },
];

describe('SearchStore', () => {
  let store: SearchStore;

  beforeEach(() => {
    TestBed.resetTestingModule();
    store = TestBed.inject(SearchStore);
    store.startSearch('x');
    store.setResults(files, false);
  });

  const steps: { name: string; from: number; delta: 1 | -1; expected: number }[] = [
    { name: 'next from the last wraps to the first', from: 4, delta: 1, expected: 0 },
    { name: 'previous from none is the last', from: -1, delta: -1, expected: 4 },
    { name: 'next from none is the first', from: -1, delta: 1, expected: 0 },
    { name: 'previous from the first wraps to the last', from: 0, delta: -1, expected: 4 },
  ];
  for (const c of steps) {
    it(`stepActiveMatch: ${c.name}`, () => {
      store.setActiveMatch(c.from);
      store.stepActiveMatch(c.delta);
      expect(store.activeMatchIndex()).toBe(c.expected);
    });
  }

  it('dismissing the line of the active last match moves to the new last match', () => {
    store.setActiveMatch(4);
    store.dismissLine('/w/b.md', 5);
    expect(store.totalMatches()).toBe(3);
    expect(store.activeMatchIndex()).toBe(2);
    expect(store.visibleFiles().map((file) => file.path)).toEqual(['/w/a.md']);
  });

  it('dismissing every match leaves none active', () => {
    store.dismissFile('/w/a.md');
    store.dismissFile('/w/b.md');
    expect(store.activeMatchIndex()).toBe(-1);
    expect(store.activeMatch()).toBeNull();
  });

  it('numbers occurrences over all ranges, dismissed ones included', () => {
    expect(store.occurrencesForReplace('/w/a.md')).toEqual([1, 2, 3]);
    store.dismissedKeys();
    store.dismissLine('/w/a.md', 3);
    expect(store.occurrencesForReplace('/w/a.md')).toEqual([1, 2]);
    expect(store.occurrenceOfMatch({ path: '/w/a.md', line: 1, rangeIndex: 1, start: 4, end: 5 })).toBe(2);
    expect(store.occurrenceOfMatch({ path: '/w/c.md', line: 1, rangeIndex: 0, start: 0, end: 1 })).toBe(0);
    expect(store.remainingFileMatches(files[0])).toBe(2);
  });

  it('merging context lines never replaces a line already there', () => {
    store.mergeContextLines('/w/a.md', [line(1, []), line(4, []), line(0, [])], 40);
    const merged = store.files()[0].lines;
    expect(merged.map((entry) => entry.line)).toEqual([0, 1, 2, 3, 4]);
    expect(merged[1].ranges).toHaveLength(2);
    expect(store.fileLineCounts().get('/w/a.md')).toBe(40);
  });

  it('reset restores the first state, the submitted query included', () => {
    store.setQuery('y');
    store.toggleRegex();
    store.showReplace();
    store.reset();
    expect(store.submittedQuery()).toBeNull();
    expect(store.hasSearched()).toBe(false);
    expect(store.isRegex()).toBe(false);
    expect(store.files()).toEqual([]);
    expect(store.replaceFocusRequest()).toBe(0);
  });

  it('an error clears the results', () => {
    store.setError('bad pattern');
    expect([store.files().length, store.activeMatchIndex(), store.searching()]).toEqual([0, -1, false]);
  });

  it('builds the options sent to the backend from the query box and the pattern rows', () => {
    store.setQuery('q');
    store.toggleWholeWord();
    store.setIncludeText('docs/**');
    expect(store.options()).toEqual({
      query: 'q',
      caseSensitive: false,
      wholeWord: true,
      isRegex: false,
      includeGlobs: 'docs/**',
      excludeGlobs: '',
    });
  });
});
