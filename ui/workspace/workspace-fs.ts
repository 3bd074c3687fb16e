import { Injectable, inject } from '@angular/core';

import { ReplaceResponse, SearchOptions, SearchResponse } from '../search/search-types';
import { DesktopBridge } from '../shell/desktop-bridge';
import { nextTask } from '../shell/frames';
import { FlatTree, openedFolderOf, treeOfFlat } from './flat-tree';
import { FileNode, OpenedFile, OpenedFolder } from './workspace-types';

/** One method per backend command of the workspace, documents, viewers and search. */
@Injectable({ providedIn: 'root' })
export class WorkspaceFs {
  private readonly desktop = inject(DesktopBridge);

  /** The tree travels in its flat form, which a large folder reads and parses many times faster. */
  setRootDir(path: string, showHidden: boolean): Promise<OpenedFolder> {
    return this.desktop
      .invoke<FlatTree>('set_root_dir', { path, showHidden, flat: true })
      .then(inTasksOfTheirOwn(openedFolderOf));
  }

  listTree(showHidden: boolean): Promise<FileNode[]> {
    return this.desktop.invoke<FlatTree>('list_tree', { showHidden, flat: true }).then(inTasksOfTheirOwn(treeOfFlat));
  }

  openFile(path: string): Promise<OpenedFile> {
    return this.desktop.invoke('open_file', { path });
  }

  /** Answers the canonical path. */
  openFileBinary(path: string): Promise<string> {
    return this.desktop.invoke('open_file_binary', { path });
  }

  readFile(path: string): Promise<string> {
    return this.desktop.invoke('read_file', { path });
  }

  /** The file's raw bytes. */
  readFileBinary(path: string): Promise<ArrayBuffer> {
    return this.desktop.invoke('read_file_binary', { path });
  }

  writeFile(path: string, content: string): Promise<null> {
    return this.desktop.invoke('write_file', { path, content });
  }

  /** Answers the canonical path written. */
  saveFileAs(path: string, content: string): Promise<string> {
    return this.desktop.invoke('save_file_as', { path, content });
  }

  /** Answers the canonical path created. */
  createFile(path: string): Promise<string> {
    return this.desktop.invoke('create_file', { path });
  }

  createDir(path: string): Promise<null> {
    return this.desktop.invoke('create_dir', { path });
  }

  /** Answers the canonical new path. */
  moveEntry(from: string, to: string): Promise<string> {
    return this.desktop.invoke('move_entry', { from, to });
  }

  copyEntry(from: string, to: string): Promise<null> {
    return this.desktop.invoke('copy_entry', { from, to });
  }

  /** Moves the entry to the Trash. */
  deleteEntry(path: string): Promise<null> {
    return this.desktop.invoke('delete_entry', { path });
  }

  searchInFolder(options: SearchOptions, showHidden: boolean): Promise<SearchResponse> {
    return this.desktop.invoke('search_in_folder', { ...searchArguments(options), showHidden });
  }

  /** `occurrences`: 1-based match ordinals, or null for every match. */
  replaceInFile(
    path: string,
    options: SearchOptions,
    replacement: string,
    occurrences: readonly number[] | null,
  ): Promise<ReplaceResponse> {
    return this.desktop.invoke('replace_in_file', { path, ...searchArguments(options), replacement, occurrences });
  }

  closeFile(): Promise<null> {
    return this.desktop.invoke('close_file', {});
  }

  clearWorkspace(): Promise<null> {
    return this.desktop.invoke('clear_workspace', {});
  }
}

/**
 * Builds a large folder's entries in a task of its own, between the one that parsed the answer and the one
 * that shows them, so that a frame can come between each of them.
 */
function inTasksOfTheirOwn<T>(build: (flat: FlatTree) => T): (flat: FlatTree) => Promise<T> {
  return async (flat) => {
    await nextTask();
    const built = build(flat);
    await nextTask();
    return built;
  };
}

function searchArguments(options: SearchOptions): SearchOptions {
  return {
    query: options.query,
    caseSensitive: options.caseSensitive,
    wholeWord: options.wholeWord,
    isRegex: options.isRegex,
    includeGlobs: options.includeGlobs,
    excludeGlobs: options.excludeGlobs,
  };
}
