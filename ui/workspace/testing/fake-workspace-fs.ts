import { isHiddenPath, parseGlobList, passesFilters } from '../../search/glob-list';
import { buildSearchRegex, replaceInText, searchText } from '../../search/search-memory';
import { ReplaceResponse, SearchFileResult, SearchOptions, SearchResponse } from '../../search/search-types';
import { FileNode, OpenedFile, OpenedFolder } from '../workspace-types';

interface Entry {
  readonly isDir: boolean;
  content: string;
}

export interface FsCall {
  readonly cmd: string;
  readonly args: readonly unknown[];
}

/** A held command: it answers only once `release` is called. */
export interface Gate {
  release(): void;
}

const maxDocumentBytes = 2097152;
const maxSearchMatches = 10000;
const documentExtensions = ['md', 'markdown', 'txt', 'json', 'toml', 'yaml', 'yml'];
const skippedDirNames = ['.git', 'node_modules', 'dist', 'target'];

function parentOf(path: string): string {
  return path.slice(0, path.lastIndexOf('/')) || '/';
}

function nameOf(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

function under(path: string, dir: string): boolean {
  return path === dir || path.startsWith(`${dir}/`);
}

function compareNames(a: FileNode, b: FileNode): number {
  if (a.isDir !== b.isDir) return a.isDir ? -1 : 1;
  const lower = a.name.toLowerCase().localeCompare(b.name.toLowerCase());
  return lower !== 0 ? lower : a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
}

/**
 * An in-memory backend for the workspace commands: files and folders by absolute path, the folder or
 * file the backend has open, a Trash, and failures or holds that a test arranges per command.
 */
export class FakeWorkspaceFs {
  readonly entries = new Map<string, Entry>();
  readonly calls: FsCall[] = [];
  readonly trash: string[] = [];
  /** Links: a path that the backend answers as another (canonical) path. */
  readonly links = new Map<string, string>();
  /** What the backend has open: a folder root, a single file, or nothing. */
  backendRoot: string | null = null;
  backendFile: string | null = null;
  /** When set, the answer of every search instead of searching the files. */
  searchResponse: SearchResponse | null = null;

  private readonly failures: { cmd: string; path: string | null; error: unknown; once: boolean }[] = [];
  private readonly holds = new Map<string, Promise<void>[]>();

  addFile(path: string, content = ''): this {
    this.addDir(parentOf(path));
    this.entries.set(path, { isDir: false, content });
    return this;
  }

  addDir(path: string): this {
    for (let dir = path; dir !== '/' && dir !== ''; dir = parentOf(dir)) {
      if (!this.entries.has(dir)) this.entries.set(dir, { isDir: true, content: '' });
    }
    return this;
  }

  content(path: string): string | undefined {
    return this.entries.get(path)?.content;
  }

  /** Every later call of the command (for the path, when given) fails with the error. */
  fail(cmd: string, error: unknown, path: string | null = null): void {
    this.failures.push({ cmd, path, error, once: false });
  }

  /** The next call of the command (for the path, when given) fails with the error. */
  failOnce(cmd: string, error: unknown, path: string | null = null): void {
    this.failures.push({ cmd, path, error, once: true });
  }

  /** The next call of the command waits until the gate is released. */
  hold(cmd: string): Gate {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    this.holds.set(cmd, [...(this.holds.get(cmd) ?? []), gate]);
    return { release };
  }

  commands(): string[] {
    return this.calls.map((call) => call.cmd);
  }

  callsOf(cmd: string): FsCall[] {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  private async run<T>(cmd: string, args: unknown[], work: () => T): Promise<T> {
    this.calls.push({ cmd, args });
    const gate = this.holds.get(cmd)?.shift();
    if (gate !== undefined) await gate;
    await Promise.resolve();
    const path = typeof args[0] === 'string' ? args[0] : null;
    const index = this.failures.findIndex((f) => f.cmd === cmd && (f.path === null || f.path === path));
    if (index >= 0) {
      const failure = this.failures[index];
      if (failure.once) this.failures.splice(index, 1);
      throw failure.error;
    }
    return work();
  }

  private canonical(path: string): string {
    return this.links.get(path) ?? path;
  }

  private file(path: string): Entry {
    const entry = this.entries.get(this.canonical(path));
    if (entry === undefined) throw 'notFound';
    if (entry.isDir) throw 'isDirectory';
    return entry;
  }

  private documentText(path: string): string {
    const { content } = this.file(path);
    if (content.length > maxDocumentBytes) throw `tooLarge: ${content.length} > ${maxDocumentBytes} bytes`;
    return content;
  }

  private treeOf(dir: string, showHidden: boolean): FileNode[] {
    const nodes: FileNode[] = [];
    for (const [path, entry] of this.entries) {
      if (parentOf(path) !== dir || path === dir) continue;
      if (!showHidden && nameOf(path).startsWith('.')) continue;
      nodes.push({ name: nameOf(path), path, isDir: entry.isDir, children: entry.isDir ? this.treeOf(path, showHidden) : [] });
    }
    return nodes.sort(compareNames);
  }

  private requireFree(path: string): void {
    if (this.entries.has(path)) throw 'alreadyExists';
  }

  setRootDir(path: string, showHidden: boolean): Promise<OpenedFolder> {
    return this.run('set_root_dir', [path, showHidden], () => {
      const root = this.canonical(path);
      if (!this.entries.get(root)?.isDir) throw `resolveFailed: No such file or directory (os error 2)`;
      this.backendRoot = root;
      this.backendFile = null;
      return { root, tree: this.treeOf(root, showHidden) };
    });
  }

  listTree(showHidden: boolean): Promise<FileNode[]> {
    return this.run('list_tree', [showHidden], () => {
      if (this.backendRoot === null) throw 'noWorkspace';
      return this.treeOf(this.backendRoot, showHidden);
    });
  }

  openFile(path: string): Promise<OpenedFile> {
    return this.run('open_file', [path], () => {
      const content = this.documentText(path);
      this.backendRoot = null;
      this.backendFile = this.canonical(path);
      return { path: this.canonical(path), content };
    });
  }

  openFileBinary(path: string): Promise<string> {
    return this.run('open_file_binary', [path], () => {
      this.file(path);
      this.backendRoot = null;
      this.backendFile = this.canonical(path);
      return this.canonical(path);
    });
  }

  readFile(path: string): Promise<string> {
    return this.run('read_file', [path], () => this.documentText(path));
  }

  readFileBinary(path: string): Promise<ArrayBuffer> {
    return this.run('read_file_binary', [path], () => new TextEncoder().encode(this.file(path).content).buffer);
  }

  writeFile(path: string, content: string): Promise<null> {
    return this.run('write_file', [path, content], () => {
      this.file(path).content = content;
      return null;
    });
  }

  saveFileAs(path: string, content: string): Promise<string> {
    return this.run('save_file_as', [path, content], () => {
      const written = this.canonical(path);
      this.addFile(written, content);
      return written;
    });
  }

  createFile(path: string): Promise<string> {
    return this.run('create_file', [path], () => {
      this.requireFree(path);
      this.addFile(path, '');
      return path;
    });
  }

  createDir(path: string): Promise<null> {
    return this.run('create_dir', [path], () => {
      this.requireFree(path);
      this.addDir(path);
      return null;
    });
  }

  moveEntry(from: string, to: string): Promise<string> {
    return this.run('move_entry', [from, to], () => {
      if (!this.entries.has(from)) throw 'notFound';
      this.requireFree(to);
      for (const [path, entry] of [...this.entries]) {
        if (!under(path, from)) continue;
        this.entries.delete(path);
        this.entries.set(to + path.slice(from.length), entry);
      }
      return to;
    });
  }

  copyEntry(from: string, to: string): Promise<null> {
    return this.run('copy_entry', [from, to], () => {
      if (!this.entries.has(from)) throw 'notFound';
      this.requireFree(to);
      for (const [path, entry] of [...this.entries]) {
        if (under(path, from)) this.entries.set(to + path.slice(from.length), { ...entry });
      }
      return null;
    });
  }

  deleteEntry(path: string): Promise<null> {
    return this.run('delete_entry', [path], () => {
      if (!this.entries.has(path)) throw 'notFound';
      for (const entry of [...this.entries.keys()]) if (under(entry, path)) this.entries.delete(entry);
      this.trash.push(path);
      return null;
    });
  }

  closeFile(): Promise<null> {
    return this.run('close_file', [], () => {
      this.backendFile = null;
      return null;
    });
  }

  /** The files a search walks: sub-folders' files first, then the folder's own, each sorted by name. */
  private searchFiles(dir: string, showHidden: boolean): string[] {
    const files: string[] = [];
    for (const node of this.treeOf(dir, showHidden)) {
      if (node.isDir && !skippedDirNames.includes(node.name)) files.push(...this.searchFiles(node.path, showHidden));
    }
    for (const node of this.treeOf(dir, showHidden)) {
      const extension = node.name.includes('.') ? node.name.slice(node.name.lastIndexOf('.') + 1).toLowerCase() : '';
      if (!node.isDir && documentExtensions.includes(extension)) files.push(node.path);
    }
    return files;
  }

  /** The backend's search over the files on record, by the page's engine; the match budget included. */
  searchInFolder(options: SearchOptions, showHidden: boolean): Promise<SearchResponse> {
    return this.run('search_in_folder', [options, showHidden], () => {
      const root = this.backendRoot;
      if (root === null) throw 'noWorkspace';
      if (options.query === '') return { files: [], matchCount: 0, truncated: false };
      if (this.searchResponse !== null) return this.searchResponse;
      const expression = buildSearchRegex(options);
      if (expression.kind !== 'regex') throw `invalidRegex: ${expression.construct}`;
      const include = parseGlobList(options.includeGlobs);
      const exclude = parseGlobList(options.excludeGlobs);
      if (!include.ok) throw include.error;
      if (!exclude.ok) throw exclude.error;
      const files: SearchFileResult[] = [];
      let matchCount = 0;
      for (const path of this.searchFiles(root, showHidden)) {
        const relative = path.slice(root.length + 1);
        if (!showHidden && isHiddenPath(relative)) continue;
        if (!passesFilters(relative, include.set, exclude.set)) continue;
        let budget = maxSearchMatches - matchCount;
        const lines = searchText(this.file(path).content, expression.regex).map((line) => {
          const ranges = line.ranges.slice(0, budget);
          budget -= ranges.length;
          return { ...line, ranges };
        });
        const found = lines.reduce((sum, line) => sum + line.ranges.length, 0);
        if (found === 0) continue;
        files.push({ path, lines });
        matchCount += found;
        if (matchCount >= maxSearchMatches) return { files, matchCount, truncated: true };
      }
      return { files, matchCount, truncated: false };
    });
  }

  replaceInFile(path: string, options: SearchOptions, replacement: string, occurrences: readonly number[] | null): Promise<ReplaceResponse> {
    return this.run('replace_in_file', [path, options, replacement, occurrences], () => {
      if (this.backendRoot === null) throw 'noWorkspace';
      if (options.query === '') return { replacedCount: 0 };
      const entry = this.file(path);
      const expression = buildSearchRegex(options);
      if (expression.kind !== 'regex') throw `invalidRegex: ${expression.construct}`;
      const outcome = replaceInText(entry.content, expression.regex, replacement, options.isRegex, occurrences);
      if (outcome.count > 0) entry.content = outcome.text;
      return { replacedCount: outcome.count };
    });
  }

  clearWorkspace(): Promise<null> {
    return this.run('clear_workspace', [], () => {
      this.backendRoot = null;
      this.backendFile = null;
      return null;
    });
  }
}
