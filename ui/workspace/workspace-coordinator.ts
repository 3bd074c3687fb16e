import { Injectable, signal } from '@angular/core';

import { LanguageSetting } from '../preferences/languages';
import { CursorPosition } from './workspace-types';

export interface UnsavedPrompt {
  readonly fileName: string;
}

export interface DeletePrompt {
  readonly path: string;
  readonly isDir: boolean;
  readonly name: string;
}

export type UnsavedChoice = 'save' | 'discard' | 'cancel';

/**
 * The surface of the document workflows that the views call. The workflows themselves are built
 * on their own branch; until it is merged every call is accepted and does nothing.
 */
@Injectable({ providedIn: 'root' })
export class WorkspaceCoordinator {
  readonly unsavedPrompt = signal<UnsavedPrompt | null>(null);
  readonly deletePrompt = signal<DeletePrompt | null>(null);

  async newDocument(): Promise<void> {}
  async openFile(): Promise<void> {}
  async openRecentFile(_path: string): Promise<void> {}
  async openFolder(): Promise<void> {}
  async openRecentFolder(_path: string): Promise<void> {}
  async selectTreeFile(_path: string): Promise<void> {}
  async activateTab(_key: string): Promise<void> {}
  async openFileAtPosition(_path: string, _position: CursorPosition): Promise<void> {}
  async activateAdjacentTab(_delta: number): Promise<void> {}
  moveTab(_from: number, _to: number): void {}
  async closeTab(_key: string): Promise<void> {}
  async closeActiveTab(): Promise<void> {}
  async closeOtherTabs(_key: string): Promise<void> {}
  async closeAllTabs(): Promise<void> {}
  dismissError(): void {}
  async save(): Promise<boolean> {
    return false;
  }
  async saveAs(): Promise<boolean> {
    return false;
  }
  async saveAll(): Promise<boolean> {
    return false;
  }
  resolveUnsavedPrompt(_choice: UnsavedChoice): void {}
  async createFile(_name: string): Promise<boolean> {
    return false;
  }
  async createFolder(_name: string): Promise<boolean> {
    return false;
  }
  async renameEntry(_path: string, _isDir: boolean, _name: string): Promise<boolean> {
    return false;
  }
  copyEntry(_path: string, _isDir: boolean): void {}
  cutEntry(_path: string, _isDir: boolean): void {}
  async pasteInto(_target: string): Promise<boolean> {
    return false;
  }
  async copyAbsolutePath(_path: string): Promise<void> {}
  async refreshTree(): Promise<void> {}
  requestDelete(_path: string, _isDir: boolean): void {}
  cancelDelete(): void {}
  async confirmDelete(): Promise<void> {}
  async closeFolder(): Promise<void> {}
  async quitApplication(): Promise<void> {}
  async changeLanguage(_language: LanguageSetting): Promise<void> {}
  async handleWindowCloseRequest(): Promise<boolean> {
    return true;
  }
}
