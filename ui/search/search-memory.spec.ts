import table from '../../tests/ruvo/search_cases.json';
import { parseGlobList } from './glob-list';
import { groupBlocks, splitLines } from './search-memory';
import { SearchLine } from './search-types';
import { expandTemplate } from './search-template';
import { SearchTable, replaceOutcome, replaceRows, searchOutcome, searchRows } from './testing/search-table';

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

const cases = table as unknown as SearchTable & { globs?: GlobCase[]; lines?: LinesCase[] };

describe('the shared search table in memory', () => {
  for (const c of searchRows(cases)) {
    it(c.name, () => {
      const outcome = searchOutcome(c);
      expect(outcome.got).toEqual(outcome.want);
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
  for (const c of replaceRows(cases)) {
    it(c.name, () => {
      const outcome = replaceOutcome(c);
      expect(outcome.got).toEqual(outcome.want);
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
