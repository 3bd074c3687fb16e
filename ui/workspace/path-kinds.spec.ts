import {
  baseName,
  breadcrumbsOf,
  checkNewName,
  documentKind,
  editorLanguageOf,
  extensionOf,
  findDirNode,
  hasEditableExtension,
  hasOpenableExtension,
  mimeTypeOf,
  parentDirWithin,
  parentName,
  searchKey,
  supportsPreviewOf,
  typeLabelOf,
  uniqueCopyName,
  untitledKey,
  validEntryName,
} from './path-kinds';
import { FileNode } from './workspace-types';

describe('path kinds', () => {
  const kinds: {
    name: string;
    key: string | null;
    kind: string;
    language: string;
    preview: boolean;
    label: string;
  }[] = [
    { name: 'no path is the untitled document', key: null, kind: 'text', language: 'markdown', preview: true, label: 'Markdown' },
    { name: 'the search key', key: searchKey, kind: 'search', language: 'markdown', preview: false, label: 'Search' },
    { name: 'markdown', key: '/w/a.md', kind: 'text', language: 'markdown', preview: true, label: 'Markdown' },
    { name: 'long markdown extension', key: '/w/a.MARKDOWN', kind: 'text', language: 'markdown', preview: true, label: 'Markdown' },
    { name: 'plain text uses the markdown editor', key: '/w/a.txt', kind: 'text', language: 'markdown', preview: true, label: 'Plain Text' },
    { name: 'json has no preview', key: '/w/a.json', kind: 'text', language: 'json', preview: false, label: 'JSON' },
    { name: 'toml is edited as ini', key: '/w/a.toml', kind: 'text', language: 'ini', preview: false, label: 'TOML' },
    { name: 'yml is yaml', key: '/w/a.yml', kind: 'text', language: 'yaml', preview: false, label: 'YAML' },
    { name: 'upper-case image extension', key: '/w/Photo.PNG', kind: 'image', language: 'markdown', preview: false, label: 'Image' },
    { name: 'pdf', key: '/w/doc.pdf', kind: 'pdf', language: 'markdown', preview: false, label: 'PDF' },
    { name: 'a dot file has no extension', key: '/w/.gitignore', kind: 'text', language: 'markdown', preview: false, label: 'Markdown' },
    { name: 'a backslash is part of the name', key: '/w/a\\b.png', kind: 'image', language: 'markdown', preview: false, label: 'Image' },
  ];
  for (const c of kinds) {
    it(`classifies ${c.name}`, () => {
      expect(documentKind(c.key)).toBe(c.kind);
      expect(editorLanguageOf(c.key)).toBe(c.language);
      expect(supportsPreviewOf(c.key)).toBe(c.preview);
      expect(typeLabelOf(c.key)).toBe(c.label);
    });
  }

  const names: { name: string; path: string; base: string; parent: string | null; extension: string }[] = [
    { name: 'a nested file', path: '/w/docs/a.md', base: 'a.md', parent: 'docs', extension: 'md' },
    { name: 'the root folder', path: '/', base: '/', parent: null, extension: '' },
    { name: 'an empty path', path: '', base: '', parent: null, extension: '' },
    { name: 'a file at the top', path: '/a.md', base: 'a.md', parent: null, extension: 'md' },
    { name: 'a trailing slash', path: '/w/docs/', base: 'docs', parent: 'w', extension: '' },
    { name: 'a trailing dot', path: '/w/a.', base: 'a.', parent: 'w', extension: '' },
    { name: 'a backslash does not split', path: '/w/C:\\dir\\a.md', base: 'C:\\dir\\a.md', parent: 'w', extension: 'md' },
  ];
  for (const c of names) {
    it(`names ${c.name}`, () => {
      expect(baseName(c.path)).toBe(c.base);
      expect(parentName(c.path)).toBe(c.parent);
      expect(extensionOf(c.path)).toBe(c.extension);
    });
  }

  const mimes: [string, string][] = [
    ['/w/a.jpg', 'image/jpeg'],
    ['/w/a.JPEG', 'image/jpeg'],
    ['/w/a.svg', 'image/svg+xml'],
    ['/w/a.webp', 'image/webp'],
    ['/w/a.pdf', 'application/pdf'],
    ['/w/a.md', 'application/octet-stream'],
    ['/w/noext', 'application/octet-stream'],
  ];
  for (const [path, mime] of mimes) {
    it(`gives ${path} the type ${mime}`, () => expect(mimeTypeOf(path)).toBe(mime));
  }

  const extensions: { name: string; input: string; editable: boolean; openable: boolean }[] = [
    { name: 'a leading-dot name counts', input: '.md', editable: true, openable: true },
    { name: 'a whole path', input: '/w/x.YAML', editable: true, openable: true },
    { name: 'an image opens but is not editable', input: 'a.gif', editable: false, openable: true },
    { name: 'no dot at all', input: 'readme', editable: false, openable: false },
    { name: 'an unknown extension', input: 'archive.tar', editable: false, openable: false },
  ];
  for (const c of extensions) {
    it(`tests extensions: ${c.name}`, () => {
      expect(hasEditableExtension(c.input)).toBe(c.editable);
      expect(hasOpenableExtension(c.input)).toBe(c.openable);
    });
  }
});

describe('entry names', () => {
  const valid: { name: string; input: string; expected: string | null }[] = [
    { name: 'trims white space', input: '  notes.md ', expected: 'notes.md' },
    { name: 'refuses a slash', input: 'a/b', expected: null },
    { name: 'refuses a backslash', input: 'a\\b', expected: null },
    { name: 'refuses a dot', input: '.', expected: null },
    { name: 'refuses two dots', input: '..', expected: null },
    { name: 'refuses blanks', input: '   ', expected: null },
    { name: 'accepts 255 characters', input: 'a'.repeat(255), expected: 'a'.repeat(255) },
    { name: 'refuses 256 characters', input: 'a'.repeat(256), expected: null },
    { name: 'refuses a leading dot', input: '.env', expected: null },
    { name: 'refuses a leading dot after blanks', input: '  .md', expected: null },
    { name: 'accepts a dot inside the name', input: 'a.b.md', expected: 'a.b.md' },
  ];
  for (const c of valid) {
    it(`validEntryName ${c.name}`, () => expect(validEntryName(c.input)).toBe(c.expected));
  }

  const siblings = new Set(['readme.md', 'docs']);
  const checks: { name: string; input: string; kind: 'file' | 'folder'; expected: string | null }[] = [
    { name: 'a file name gets .md before the comparison', input: 'readme', kind: 'file', expected: 'alreadyExists' },
    { name: 'a folder name is compared as typed', input: 'readme', kind: 'folder', expected: null },
    { name: 'the comparison ignores case', input: 'README.MD', kind: 'file', expected: 'alreadyExists' },
    { name: 'blanks show no hint', input: '   ', kind: 'file', expected: null },
    { name: 'a slash is invalid', input: 'a/b', kind: 'file', expected: 'invalidName' },
    { name: 'a free name passes', input: 'notes', kind: 'file', expected: null },
    { name: 'a taken folder name', input: 'Docs', kind: 'folder', expected: 'alreadyExists' },
  ];
  for (const c of checks) {
    it(`checkNewName: ${c.name}`, () => expect(checkNewName(c.input, c.kind, siblings)).toBe(c.expected));
  }

  const copies: { name: string; input: string; siblings: string[]; expected: string }[] = [
    { name: 'a free name stays', input: 'a.md', siblings: ['b.md'], expected: 'a.md' },
    { name: 'the second copy is numbered', input: 'a.md', siblings: ['a.md', 'a copy.md'], expected: 'a copy 2.md' },
    { name: 'the extension keeps its case', input: 'Pic.PNG', siblings: ['pic.png'], expected: 'Pic copy.PNG' },
    { name: 'an unknown extension is part of the stem', input: 'archive.tar', siblings: ['archive.tar'], expected: 'archive.tar copy' },
    { name: 'a folder', input: 'docs', siblings: ['docs'], expected: 'docs copy' },
    { name: 'numbers go on past 2', input: 'a.md', siblings: ['a.md', 'a copy.md', 'a copy 2.md'], expected: 'a copy 3.md' },
  ];
  for (const c of copies) {
    it(`uniqueCopyName: ${c.name}`, () => expect(uniqueCopyName(c.input, new Set(c.siblings))).toBe(c.expected));
  }
});

describe('tree placement', () => {
  const file = (path: string): FileNode => ({ name: baseName(path), path, isDir: false, children: [] });
  const dir = (path: string, children: FileNode[]): FileNode => ({ name: baseName(path), path, isDir: true, children });
  const tree = [dir('/w/a', [dir('/w/a/b', [file('/w/a/b/c.md')])]), file('/w/x'), dir('/w/x2', [])];

  const finds: { name: string; path: string; expected: string | null }[] = [
    { name: 'a nested folder', path: '/w/a/b', expected: '/w/a/b' },
    { name: 'a top folder', path: '/w/x2', expected: '/w/x2' },
    { name: 'never a file', path: '/w/x', expected: null },
    { name: 'nothing for an unknown path', path: '/w/zz', expected: null },
  ];
  for (const c of finds) {
    it(`findDirNode finds ${c.name}`, () => expect(findDirNode(tree, c.path)?.path ?? null).toBe(c.expected));
  }

  const parents: { name: string; path: string; expected: string }[] = [
    { name: 'the holding folder', path: '/w/docs/a.md', expected: '/w/docs' },
    { name: 'the root for a bare name', path: 'a.md', expected: '/w' },
    { name: 'the root for a top-level slash', path: '/a.md', expected: '/w' },
    { name: 'the root for a path outside it', path: '/x/a.md', expected: '/w' },
  ];
  for (const c of parents) {
    it(`parentDirWithin gives ${c.name}`, () => expect(parentDirWithin(c.path, '/w')).toBe(c.expected));
  }

  const crumbs: { name: string; root: string | null; active: string | null; untitled: boolean; expected: string[] }[] = [
    { name: 'the untitled document', root: '/w', active: null, untitled: true, expected: ['Untitled'] },
    { name: 'the search tab', root: '/w', active: searchKey, untitled: false, expected: [] },
    { name: 'no active path', root: '/w', active: null, untitled: false, expected: ['w'] },
    { name: 'neither root nor path', root: null, active: null, untitled: false, expected: [] },
    { name: 'a file under the root', root: '/w', active: '/w/docs/a.md', untitled: false, expected: ['w', 'docs', 'a.md'] },
    { name: 'a root with a trailing slash', root: '/w/', active: '/w/a.md', untitled: false, expected: ['w', 'a.md'] },
    { name: 'a file outside the root', root: '/w', active: '/x/b.md', untitled: false, expected: ['b.md'] },
    { name: 'a sibling folder with the root as prefix', root: '/w', active: '/w2/b.md', untitled: false, expected: ['b.md'] },
    { name: 'a single file', root: null, active: '/x/b.md', untitled: false, expected: ['b.md'] },
  ];
  for (const c of crumbs) {
    it(`breadcrumbsOf ${c.name}`, () => expect(breadcrumbsOf(c.root, c.active, c.untitled)).toEqual(c.expected));
  }
});
