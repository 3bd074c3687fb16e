import { DocumentKind, EditorLanguage, FileNode } from './workspace-types';

// Document keys are absolute file paths or one of these pseudo-paths; pseudo-paths never reach the
// backend and are never persisted. Paths are split only at "/": on Linux a backslash is an ordinary
// character of a file name.

export const untitledKey = 'ruvo://untitled';
export const searchKey = 'ruvo://search';
export const pseudoPathPrefix = 'ruvo://';

export const TEXT_EXTENSIONS: readonly string[] = ['md', 'markdown', 'txt'];
export const DATA_EXTENSIONS: readonly string[] = ['json', 'toml', 'yaml', 'yml'];
export const DOCUMENT_EXTENSIONS: readonly string[] = [...TEXT_EXTENSIONS, ...DATA_EXTENSIONS];
export const IMAGE_EXTENSIONS: readonly string[] = ['png', 'jpg', 'jpeg', 'svg', 'gif', 'webp'];
export const PDF_EXTENSION = 'pdf';
export const BINARY_EXTENSIONS: readonly string[] = [...IMAGE_EXTENSIONS, PDF_EXTENSION];

export const untitledName = 'Untitled';
export const maxEntryNameLength = 255;

const mimeTypes: Readonly<Record<string, string>> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  svg: 'image/svg+xml',
  gif: 'image/gif',
  webp: 'image/webp',
  pdf: 'application/pdf',
};

const typeLabels: Readonly<Record<string, string>> = {
  json: 'JSON',
  toml: 'TOML',
  yaml: 'YAML',
  yml: 'YAML',
  txt: 'Plain Text',
  pdf: 'PDF',
};

function segmentsOf(path: string): string[] {
  return path.split('/').filter((segment) => segment !== '');
}

/** The last path segment; the path itself when it has none ('' or '/'). */
export function baseName(path: string): string {
  const segments = segmentsOf(path);
  return segments.length === 0 ? path : segments[segments.length - 1];
}

/** The name of the folder holding the entry, or null at the top. */
export function parentName(path: string): string | null {
  const segments = segmentsOf(path);
  return segments.length >= 2 ? segments[segments.length - 2] : null;
}

/** Lower-case text after the last dot of the base name; '' when none or when the dot starts the name. */
export function extensionOf(path: string | null): string {
  const name = baseName(path ?? '');
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export function documentKind(key: string | null): DocumentKind {
  if (key === searchKey) return 'search';
  const extension = extensionOf(key);
  if (IMAGE_EXTENSIONS.includes(extension)) return 'image';
  if (extension === PDF_EXTENSION) return 'pdf';
  return 'text';
}

export function editorLanguageOf(key: string | null): EditorLanguage {
  switch (extensionOf(key)) {
    case 'json':
      return 'json';
    case 'yaml':
    case 'yml':
      return 'yaml';
    case 'toml':
      return 'ini';
    default:
      return 'markdown';
  }
}

/** Whether the preview can show the document; null is the untitled document. */
export function supportsPreviewOf(key: string | null): boolean {
  return key === null || TEXT_EXTENSIONS.includes(extensionOf(key));
}

export function mimeTypeOf(path: string): string {
  return mimeTypes[extensionOf(path)] ?? 'application/octet-stream';
}

/** The status bar's fixed (untranslated) type label. */
export function typeLabelOf(key: string | null): string {
  if (key === searchKey) return 'Search';
  const label = typeLabels[extensionOf(key)];
  if (label !== undefined) return label;
  return documentKind(key) === 'image' ? 'Image' : 'Markdown';
}

function lastDotExtension(nameOrPath: string): string | null {
  const dot = nameOrPath.lastIndexOf('.');
  return dot < 0 ? null : nameOrPath.slice(dot + 1).toLowerCase();
}

/** Unlike `extensionOf`, a dot in the first position counts: '.md' passes. */
export function hasEditableExtension(nameOrPath: string): boolean {
  const extension = lastDotExtension(nameOrPath);
  return extension !== null && DOCUMENT_EXTENSIONS.includes(extension);
}

export function hasOpenableExtension(nameOrPath: string): boolean {
  const extension = lastDotExtension(nameOrPath);
  return extension !== null && (DOCUMENT_EXTENSIONS.includes(extension) || BINARY_EXTENSIONS.includes(extension));
}

/**
 * The trimmed name, or null when it cannot name an entry. A leading dot is refused: such an entry
 * would vanish from the tree while hidden files are not shown.
 */
export function validEntryName(typed: string): string | null {
  const name = typed.trim();
  if (name === '' || name.length > maxEntryNameLength) return null;
  if (name.startsWith('.')) return null;
  if (name.includes('/') || name.includes('\\')) return null;
  return name;
}

export type NewNameProblem = 'invalidName' | 'alreadyExists';

/**
 * The live check of the tree's create and rename rows. `siblings` holds the lower-cased names
 * of the entries beside the new one.
 */
export function checkNewName(
  typed: string,
  kind: 'file' | 'folder',
  siblings: ReadonlySet<string>,
): NewNameProblem | null {
  if (typed.trim() === '') return null;
  const name = validEntryName(typed);
  if (name === null) return 'invalidName';
  const effective = kind === 'file' && !hasEditableExtension(name) ? `${name}.md` : name;
  return siblings.has(effective.toLowerCase()) ? 'alreadyExists' : null;
}

/** A name for a pasted copy that none of the (lower-cased) siblings has. */
export function uniqueCopyName(name: string, siblings: ReadonlySet<string>): string {
  if (!siblings.has(name.toLowerCase())) return name;
  const dot = name.lastIndexOf('.');
  const split = hasOpenableExtension(name) && dot >= 0;
  const stem = split ? name.slice(0, dot) : name;
  const suffix = split ? name.slice(dot) : '';
  for (let n = 1; ; n++) {
    const candidate = n === 1 ? `${stem} copy${suffix}` : `${stem} copy ${n}${suffix}`;
    if (!siblings.has(candidate.toLowerCase())) return candidate;
  }
}

/** Depth-first search for the folder node with the path; file nodes never match. */
export function findDirNode(nodes: readonly FileNode[], dirPath: string): FileNode | null {
  for (const node of nodes) {
    if (!node.isDir) continue;
    if (node.path === dirPath) return node;
    const found = findDirNode(node.children, dirPath);
    if (found !== null) return found;
  }
  return null;
}

/** The folder holding a tree entry, or the root for anything that cannot be placed under it. */
export function parentDirWithin(path: string, root: string): string {
  const slash = path.lastIndexOf('/');
  if (slash <= 0) return root;
  const parent = path.slice(0, slash);
  return parent.startsWith(root) ? parent : root;
}

export function breadcrumbsOf(root: string | null, activePath: string | null, untitled: boolean): string[] {
  if (untitled) return [untitledName];
  if (activePath === searchKey) return [];
  if (activePath === null) return root !== null ? [baseName(root)] : [];
  if (root !== null) {
    const trimmedRoot = root.replace(/\/+$/, '');
    if (activePath.startsWith(`${trimmedRoot}/`)) {
      return [baseName(root), ...segmentsOf(activePath.slice(trimmedRoot.length + 1))];
    }
  }
  return [baseName(activePath)];
}
