import { EnvironmentProviders, Provider, importProvidersFrom, signal } from '@angular/core';
import { ComponentFixture } from '@angular/core/testing';
import { TranslocoTestingModule } from '@jsverse/transloco';

import en from '../../public/i18n/en.json';
import { DeletePrompt, OverwritePrompt, UnsavedPrompt, WorkspaceCoordinator } from '../workspace-coordinator';

/** The English catalogue, loaded before the first view. */
export function provideEnglish(): EnvironmentProviders {
  return importProvidersFrom(
    TranslocoTestingModule.forRoot({
      langs: { en },
      translocoConfig: { availableLangs: ['en'], defaultLang: 'en' },
      preloadLangs: true,
    }),
  );
}

const coordinatorMethods = [
  'newDocument',
  'openFile',
  'openFolder',
  'openRecentFile',
  'openRecentFolder',
  'selectTreeFile',
  'activateTab',
  'activateAdjacentTab',
  'moveTab',
  'closeTab',
  'closeActiveTab',
  'closeOtherTabs',
  'closeAllTabs',
  'dismissError',
  'save',
  'saveAs',
  'resolveUnsavedPrompt',
  'resolveOverwritePrompt',
  'createFile',
  'createFolder',
  'renameEntry',
  'copyEntry',
  'cutEntry',
  'pasteInto',
  'copyAbsolutePath',
  'refreshTree',
  'requestDelete',
  'cancelDelete',
  'confirmDelete',
  'changeLanguage',
  'restoreSessionOnStartup',
  'setShowHiddenFiles',
] as const;

export type CoordinatorMethod = (typeof coordinatorMethods)[number];

/** Records every call the views make; the prompts show whatever the test puts into the signals. */
export class FakeCoordinator {
  readonly unsavedPrompt = signal<UnsavedPrompt | null>(null);
  readonly deletePrompt = signal<DeletePrompt | null>(null);
  readonly overwritePrompt = signal<OverwritePrompt | null>(null);
  readonly calls: { method: CoordinatorMethod; args: unknown[] }[] = [];

  constructor() {
    for (const method of coordinatorMethods) {
      (this as unknown as Record<string, unknown>)[method] = (...args: unknown[]) => {
        this.calls.push({ method, args });
        return Promise.resolve(true);
      };
    }
  }

  callsOf(method: CoordinatorMethod): unknown[][] {
    return this.calls.filter((call) => call.method === method).map((call) => call.args);
  }
}

export function provideFakeCoordinator(fake: FakeCoordinator): Provider {
  return { provide: WorkspaceCoordinator, useValue: fake };
}

export async function settle(fixture: ComponentFixture<unknown>): Promise<void> {
  fixture.detectChanges();
  await fixture.whenStable();
  fixture.detectChanges();
}

export function textOf(element: Element | null): string {
  return (element?.textContent ?? '').replace(/\s+/g, ' ').trim();
}

/** Whether runs of spaces in the element's text show as they are, not folded into one (it must be in the page). */
export function keepsSpaces(element: Element): boolean {
  return getComputedStyle(element).getPropertyValue('white-space-collapse') === 'preserve';
}
