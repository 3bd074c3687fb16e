/** One entry of the folder tree as the backend answers it. */
export interface FileNode {
  readonly name: string;
  readonly path: string;
  readonly isDir: boolean;
  readonly children: readonly FileNode[];
}

/** The answer of `set_root_dir`. */
export interface OpenedFolder {
  readonly root: string;
  readonly tree: readonly FileNode[];
}

/** The answer of `open_file`. */
export interface OpenedFile {
  readonly path: string;
  readonly content: string;
}

/** A 1-based cursor position. */
export interface CursorPosition {
  readonly line: number;
  readonly column: number;
}

export type DocumentKind = 'text' | 'image' | 'pdf' | 'search';

export type EditorLanguage = 'markdown' | 'json' | 'yaml' | 'ini';

/** The file tree's own clipboard (not the system clipboard). */
export interface ClipboardEntry {
  readonly path: string;
  readonly isDir: boolean;
  readonly mode: 'copy' | 'cut';
}
