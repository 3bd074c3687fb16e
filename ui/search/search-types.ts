/** The six options sent to both search commands. */
export interface SearchOptions {
  readonly query: string;
  readonly caseSensitive: boolean;
  readonly wholeWord: boolean;
  readonly isRegex: boolean;
  readonly includeGlobs: string;
  readonly excludeGlobs: string;
}

/**
 * One line of a result; `ranges` are [start, end) pairs in UTF-16 units of the whole line, empty for
 * context lines. A long line comes cut: `text` is the piece that begins at `textStart` of the line.
 */
export interface SearchLine {
  readonly line: number;
  readonly text: string;
  readonly ranges: readonly (readonly [number, number])[];
  readonly textStart?: number;
}

export interface SearchFileResult {
  readonly path: string;
  readonly lines: readonly SearchLine[];
}

export interface SearchResponse {
  readonly files: readonly SearchFileResult[];
  readonly matchCount: number;
  readonly truncated: boolean;
  /** Lines or files were left out: the expression took too long on them. */
  readonly incomplete?: boolean;
}

export interface ReplaceResponse {
  readonly replacedCount: number;
}

/** One match of the results, addressed by its file, line and position in the line's ranges. */
export interface SearchMatch {
  readonly path: string;
  readonly line: number;
  readonly rangeIndex: number;
  readonly start: number;
  readonly end: number;
}

export function matchKey(path: string, line: number, rangeIndex: number): string {
  return `${path}:${line}:${rangeIndex}`;
}

/** Unsaved documents left out of a run: the browser cannot express a construct of the expression. */
export interface UnsearchedDocuments {
  readonly paths: readonly string[];
  readonly construct: string;
}
