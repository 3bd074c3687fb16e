import { inject } from '@angular/core';
import { CanActivateFn, Router } from '@angular/router';

import { WorkspaceStore } from '../workspace/workspace.store';
import { StartUpState } from './start-up-state';

export const hasWorkspaceGuard: CanActivateFn = () =>
  inject(WorkspaceStore).hasWorkspace() || inject(Router).parseUrl('/welcome');

export const hasDocumentGuard: CanActivateFn = () =>
  inject(WorkspaceStore).hasDocument() || inject(Router).parseUrl('/empty');

/** The welcome page waits for the start-up, which may open a document or a folder in its place. */
export const startUpSettledGuard: CanActivateFn = () => inject(StartUpState).settled.then(() => true);
