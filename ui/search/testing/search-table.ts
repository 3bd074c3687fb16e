import { buildSearchRegex, replaceInText, searchText } from '../search-memory';
import { SearchLine, SearchOptions } from '../search-types';

/**
 * The rows of the shared table of search and replace cases (tests/ruvo/search_cases.json) as the page
 * runs them: the unit tests run them in the test browser, an end-to-end case in the app's own web view,
 * whose engine differs. A row marked `"engine": "backend"` cannot reach the page (a compile error answers
 * before any in-memory search runs); a row with `ui` lists what the page keeps different on purpose.
 */

export interface PageDifferences {
  readonly why: string;
  readonly lines?: unknown[][];
  readonly unsupported?: string;
  readonly result?: string;
  readonly replacedCount?: number;
}

export interface SharedCase {
  readonly name: string;
  readonly query: string;
  readonly caseSensitive: boolean;
  readonly wholeWord: boolean;
  readonly isRegex: boolean;
  readonly text: string;
  readonly engine?: string;
  readonly error?: string;
  readonly ui?: PageDifferences;
}

export interface SearchCase extends SharedCase {
  readonly lines?: unknown[][];
}

export interface ReplaceCase extends SharedCase {
  readonly replacement: string;
  readonly occurrences: number[] | null;
  readonly result?: string;
  readonly replacedCount?: number;
}

export interface SearchTable {
  readonly search: SearchCase[];
  readonly searchDialect?: SearchCase[];
  readonly replace: ReplaceCase[];
  readonly replaceDialect?: ReplaceCase[];
}

/** What the page gave for a row and what the row expects of it. */
export interface RowOutcome {
  readonly name: string;
  readonly got: unknown;
  readonly want: unknown;
}

export function optionsOf(c: SharedCase): SearchOptions {
  return { query: c.query, caseSensitive: c.caseSensitive, wholeWord: c.wholeWord, isRegex: c.isRegex, includeGlobs: '', excludeGlobs: '' };
}

export function searchRows(table: SearchTable): SearchCase[] {
  return [...table.search, ...(table.searchDialect ?? [])].filter((c) => c.engine !== 'backend');
}

export function replaceRows(table: SearchTable): ReplaceCase[] {
  return [...table.replace, ...(table.replaceDialect ?? [])].filter((c) => c.engine !== 'backend');
}

function shown(lines: readonly SearchLine[]): unknown[] {
  return lines.map((line) => [line.line, line.ranges.map(([start, end]) => [start, end])]);
}

/** The row's expression, or the outcome of a row whose expression the page refuses. */
function compiled(c: SharedCase): RegExp | RowOutcome {
  const expression = buildSearchRegex(optionsOf(c));
  const refused = expression.kind === 'unsupported' ? { kind: 'unsupported', construct: expression.construct } : { kind: 'regex' };
  if (c.ui?.unsupported !== undefined) return { name: c.name, got: refused, want: { kind: 'unsupported', construct: c.ui.unsupported } };
  if (expression.kind === 'unsupported') return { name: c.name, got: refused, want: { kind: 'regex' } };
  return expression.regex;
}

export function searchOutcome(c: SearchCase): RowOutcome {
  const regex = compiled(c);
  if (!(regex instanceof RegExp)) return regex;
  const lines = searchText(c.text, regex);
  const expected = c.ui?.lines ?? c.lines ?? [];
  // A third entry of an expected line is its text.
  const texts = expected.filter((line) => line.length > 2).map((line) => [line[0], lines.find((entry) => entry.line === line[0])?.text]);
  return {
    name: c.name,
    got: { lines: shown(lines), texts },
    want: { lines: expected.map((line) => [line[0], line[1]]), texts: expected.filter((line) => line.length > 2).map((line) => [line[0], line[2]]) },
  };
}

export function replaceOutcome(c: ReplaceCase): RowOutcome {
  const regex = compiled(c);
  if (!(regex instanceof RegExp)) return regex;
  const outcome = replaceInText(c.text, regex, c.replacement, c.isRegex, c.occurrences);
  return { name: c.name, got: outcome, want: { text: c.ui?.result ?? c.result, count: c.ui?.replacedCount ?? c.replacedCount } };
}

/** Every search and replace row of the table that the page runs. */
export function tableOutcomes(table: SearchTable): RowOutcome[] {
  return [...searchRows(table).map(searchOutcome), ...replaceRows(table).map(replaceOutcome)];
}
