import table from '../../tests/ruvo/search_cases.json';
import { parseGlobList } from './glob-list';
import { buildSearchRegex, groupBlocks, replaceInText, searchText, splitLines } from './search-memory';
import { SearchLine, SearchOptions } from './search-types';
import { expandTemplate } from './search-template';

/**
 * The shared table of search cases drives the in-memory search as it drives the backend's. A case
 * marked `"engine": "backend"` cannot reach the panel (a compile error answers before any
 * in-memory search runs); a case with `ui` lists what the panel keeps different on purpose.
 */

interface Differences {
  readonly why: string;
  readonly lines?: unknown[][];
  readonly unsupported?: string;
  readonly result?: string;
  readonly replacedCount?: number;
}

interface SharedCase {
  readonly name: string;
  readonly query: string;
  readonly caseSensitive: boolean;
  readonly wholeWord: boolean;
  readonly isRegex: boolean;
  readonly text: string;
  readonly engine?: string;
  readonly error?: string;
  readonly ui?: Differences;
}

interface SearchCase extends SharedCase {
  readonly lines?: unknown[][];
}

interface ReplaceCase extends SharedCase {
  readonly replacement: string;
  readonly occurrences: number[] | null;
  readonly result?: string;
  readonly replacedCount?: number;
}

interface GlobCase {
  readonly name: string;
  readonly patterns: string;
  readonly paths?: Record<string, boolean>;
  readonly error?: string;
  readonly none?: boolean;
}

interface LinesCase {
  readonly name: string;
  readonly text: string;
  readonly lines: string[];
  readonly ui?: { readonly why: string; readonly lines: string[] };
}

const cases = table as unknown as {
  search: SearchCase[];
  searchDialect?: SearchCase[];
  replace: ReplaceCase[];
  replaceDialect?: ReplaceCase[];
  globs?: GlobCase[];
  lines?: LinesCase[];
};

function optionsOf(c: SharedCase): SearchOptions {
  return { query: c.query, caseSensitive: c.caseSensitive, wholeWord: c.wholeWord, isRegex: c.isRegex, includeGlobs: '', excludeGlobs: '' };
}

function shown(lines: readonly SearchLine[]): unknown[] {
  return lines.map((line) => [line.line, line.ranges.map(([start, end]) => [start, end])]);
}

function compiled(c: SharedCase): RegExp | null {
  const expression = buildSearchRegex(optionsOf(c));
  if (c.ui?.unsupported !== undefined) {
    expect(expression).toEqual({ kind: 'unsupported', construct: c.ui.unsupported });
    return null;
  }
  if (expression.kind === 'unsupported') throw new Error(`unsupported: ${expression.construct}`);
  return expression.regex;
}

describe('the shared search table in memory', () => {
  for (const c of [...cases.search, ...(cases.searchDialect ?? [])]) {
    if (c.engine === 'backend') continue;
    it(c.name, () => {
      const regex = compiled(c);
      if (regex === null) return;
      const lines = searchText(c.text, regex);
      const expected = c.ui?.lines ?? c.lines ?? [];
      expect(shown(lines)).toEqual(expected.map((line) => [line[0], line[1]]));
      for (const line of expected) {
        if (line.length > 2) expect(lines.find((entry) => entry.line === line[0])?.text).toBe(line[2]);
      }
    });
  }

  it('marks every case it leaves to the backend as a compile error', () => {
    const backendOnly = [...cases.search, ...(cases.searchDialect ?? []), ...cases.replace, ...(cases.replaceDialect ?? [])].filter(
      (c) => c.engine === 'backend',
    );
    expect(backendOnly.filter((c) => c.error === undefined).map((c) => c.name)).toEqual([]);
  });
});

describe('the shared replace table in memory', () => {
  for (const c of [...cases.replace, ...(cases.replaceDialect ?? [])]) {
    if (c.engine === 'backend') continue;
    it(c.name, () => {
      const regex = compiled(c);
      if (regex === null) return;
      const outcome = replaceInText(c.text, regex, c.replacement, c.isRegex, c.occurrences);
      expect(outcome).toEqual({ text: c.ui?.result ?? c.result, count: c.ui?.replacedCount ?? c.replacedCount });
    });
  }
});

describe('the shared glob table in memory', () => {
  for (const c of cases.globs ?? []) {
    it(c.name, () => {
      const list = parseGlobList(c.patterns);
      if (c.error !== undefined) {
        expect(list).toEqual({ ok: false, error: c.error });
        return;
      }
      if (!list.ok) throw new Error(list.error);
      if (c.none === true) expect(list.set).toBeNull();
      for (const [path, selected] of Object.entries(c.paths ?? {})) {
        expect([path, list.set?.test(path) ?? true]).toEqual([path, selected]);
      }
    });
  }
});

describe('the shared line table in memory', () => {
  for (const c of cases.lines ?? []) {
    it(c.name, () => expect(splitLines(c.text)).toEqual(c.ui?.lines ?? c.lines));
  }
});

describe('groupBlocks', () => {
  it('starts a new block wherever a line number is skipped', () => {
    const line = (n: number): SearchLine => ({ line: n, text: '', ranges: [] });
    expect(groupBlocks([1, 2, 3, 7, 8, 10].map(line)).map((block) => block.map((entry) => entry.line))).toEqual([[1, 2, 3], [7, 8], [10]]);
  });
});

describe('expandTemplate', () => {
  const groups = (name: string): string | undefined => ({ '0': 'ab', '1': 'a' })[name];
  const cases: [string, string][] = [
    ['[$1]', '[a]'],
    ['$$&', '$&'],
    ['$&', '$&'],
    ['$9', ''],
    ['${1}1', 'a1'],
    ['$0$', 'ab$'],
  ];
  for (const [template, expected] of cases) {
    it(`${template} gives ${expected}`, () => expect(expandTemplate(template, groups)).toBe(expected));
  }
});
