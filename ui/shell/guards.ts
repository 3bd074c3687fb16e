import { inject } from '@angular/core';
import { CanActivateFn, Router } from '@angular/router';

import { WorkspaceStore } from '../workspace/workspace.store';

export const hasWorkspaceGuard: CanActivateFn = () =>
  inject(WorkspaceStore).hasWorkspace() || inject(Router).parseUrl('/welcome');

export const hasDocumentGuard: CanActivateFn = () =>
  inject(WorkspaceStore).hasDocument() || inject(Router).parseUrl('/empty');
