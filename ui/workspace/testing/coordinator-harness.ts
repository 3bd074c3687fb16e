import { DOCUMENT } from '@angular/common';
import { importProvidersFrom } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { TranslocoTestingModule } from '@jsverse/transloco';

import { ModelRegistry } from '../../editor/model-registry';
import { copyOfDefaultSettings } from '../../preferences/settings-record';
import { SettingsStorage } from '../../preferences/settings-storage';
import { SettingsStore } from '../../preferences/settings.store';
import en from '../../public/i18n/en.json';
import { SearchStore } from '../../search/search.store';
import { DesktopBridge } from '../../shell/desktop-bridge';
import { ShellApi } from '../../shell/shell-api';
import { WindowService } from '../../shell/window.service';
import { DialogService } from '../dialog.service';
import { EditorStore } from '../editor.store';
import { sessionKey } from '../session-record';
import { SessionService } from '../session.service';
import { SystemClipboard } from '../system-clipboard';
import { ViewerStore } from '../viewer.store';
import { UnsavedChoice, WorkspaceCoordinator } from '../workspace-coordinator';
import { WorkspaceFs } from '../workspace-fs';
import { WorkspaceStore } from '../workspace.store';
import { FakeWorkspaceFs } from './fake-workspace-fs';

/** The native pickers, answered from lists the test fills; an empty list answers "nothing picked". */
export class FakeDialog {
  readonly files: (string | null)[] = [];
  readonly folders: (string | null)[] = [];
  readonly saveTargets: (string | null)[] = [];
  readonly offeredSavePaths: string[] = [];

  async pickFile(): Promise<string | null> {
    return this.files.shift() ?? null;
  }

  async pickFolder(): Promise<string | null> {
    return this.folders.shift() ?? null;
  }

  async pickSaveTarget(defaultPath: string): Promise<string | null> {
    this.offeredSavePaths.push(defaultPath);
    return this.saveTargets.shift() ?? null;
  }
}

/**
 * The shell's key-value store behind the real session service: one file in memory. `writes` lists every
 * value set under the session key, in order.
 */
export class FakeSessionStore {
  readonly values = new Map<string, unknown>();
  readonly writes: unknown[] = [];

  /** The stored session value; undefined when none was ever stored. */
  get stored(): unknown {
    return this.values.get(sessionKey);
  }

  set stored(value: unknown) {
    this.values.set(sessionKey, value);
  }

  async storeLoad(): Promise<number> {
    return 1;
  }

  async storeGet(_rid: number, key: string): Promise<[unknown, boolean]> {
    return [this.values.get(key) ?? null, this.values.has(key)];
  }

  async storeSet(_rid: number, key: string, value: unknown): Promise<void> {
    this.values.set(key, structuredClone(value));
    if (key === sessionKey) this.writes.push(structuredClone(value));
  }

  async storeSave(): Promise<void> {}
}

/** The real session service, with every flush noted among the exits. */
function recordingFlushes(session: SessionService, exits: string[]): SessionService {
  const flush = session.flush.bind(session);
  session.flush = async () => {
    exits.push('flush');
    await flush();
  };
  return session;
}

export interface Harness {
  readonly coordinator: WorkspaceCoordinator;
  readonly fs: FakeWorkspaceFs;
  readonly dialog: FakeDialog;
  readonly workspace: WorkspaceStore;
  readonly editor: EditorStore;
  readonly viewer: ViewerStore;
  readonly search: SearchStore;
  readonly settings: SettingsStore;
  readonly sessionStore: FakeSessionStore;
  /** The order of the final steps: "flush", "quit", "reload". */
  readonly exits: string[];
  readonly clipboardTexts: string[];
  readonly modelSyncs: string[][];
  /** Answers the unsaved-changes prompts of a workflow in turn; `asked` names each prompt's document. */
  answering<T>(work: () => Promise<T>, choices: UnsavedChoice[]): Promise<{ result: T; asked: string[] }>;
  /** Opens a folder of the fake backend as the user would. */
  openFolder(root: string): Promise<void>;
  /** Opens the files as tabs in order, the last one active. */
  openTabs(...paths: string[]): Promise<void>;
  /** Types into the active document. */
  type(text: string): void;
}

export const tick = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

/** `realDocument` keeps the page's document (for views); otherwise a reload is recorded in `exits`. */
export function setUpCoordinator(options: { desktop?: boolean; clipboardError?: unknown; realDocument?: boolean } = {}): Harness {
  const fs = new FakeWorkspaceFs();
  const dialog = new FakeDialog();
  const exits: string[] = [];
  const clipboardTexts: string[] = [];
  const modelSyncs: string[][] = [];
  const sessionStore = new FakeSessionStore();
  const fakeDocument = { location: { reload: () => exits.push('reload') } };

  TestBed.resetTestingModule();
  TestBed.configureTestingModule({
    providers: [
      importProvidersFrom(
        TranslocoTestingModule.forRoot({
          langs: { en },
          translocoConfig: { availableLangs: ['en'], defaultLang: 'en' },
          preloadLangs: true,
        }),
      ),
      { provide: WorkspaceFs, useValue: fs },
      { provide: DialogService, useValue: dialog },
      { provide: DesktopBridge, useValue: { isDesktop: options.desktop ?? true } },
      ...(options.realDocument === true ? [] : [{ provide: DOCUMENT, useValue: fakeDocument }]),
      { provide: SettingsStorage, useValue: { load: async () => copyOfDefaultSettings(), persist: async () => undefined } },
      { provide: ShellApi, useValue: sessionStore },
      { provide: SessionService, useFactory: () => recordingFlushes(new SessionService(), exits) },
      { provide: WindowService, useValue: { quitApp: async () => void exits.push('quit') } },
      { provide: ModelRegistry, useValue: { sync: (keys: readonly string[]) => modelSyncs.push([...keys]) } },
      {
        provide: SystemClipboard,
        useValue: {
          writeText: async (text: string) => {
            if (options.clipboardError !== undefined) throw options.clipboardError;
            clipboardTexts.push(text);
          },
        },
      },
    ],
  });

  const coordinator = TestBed.inject(WorkspaceCoordinator);
  const workspace = TestBed.inject(WorkspaceStore);
  const editor = TestBed.inject(EditorStore);

  async function answering<T>(work: () => Promise<T>, choices: UnsavedChoice[]) {
    const asked: string[] = [];
    const pending = [...choices];
    let finished = false;
    let result!: T;
    let failure: unknown = null;
    work().then(
      (value) => ((result = value), (finished = true)),
      (error: unknown) => ((failure = error), (finished = true)),
    );
    for (let round = 0; !finished; round++) {
      if (round > 500) throw new Error(`the workflow never ended; prompts so far: ${asked.join(', ')}`);
      await tick();
      const prompt = coordinator.unsavedPrompt();
      if (prompt === null) continue;
      asked.push(prompt.fileName);
      const choice = pending.shift();
      if (choice === undefined) throw new Error(`unexpected prompt for ${prompt.fileName}`);
      coordinator.resolveUnsavedPrompt(choice);
    }
    if (failure !== null) throw failure;
    return { result, asked };
  }

  return {
    coordinator,
    fs,
    dialog,
    workspace,
    editor,
    viewer: TestBed.inject(ViewerStore),
    search: TestBed.inject(SearchStore),
    settings: TestBed.inject(SettingsStore),
    sessionStore,
    exits,
    clipboardTexts,
    modelSyncs,
    answering,
    async openFolder(root: string) {
      await coordinator.openRecentFolder(root);
    },
    async openTabs(...paths: string[]) {
      for (const path of paths) await coordinator.selectTreeFile(path);
    },
    type(text: string) {
      editor.setContent(editor.content() + text);
    },
  };
}
