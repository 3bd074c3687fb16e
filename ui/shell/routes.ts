import { Routes } from '@angular/router';

import { hasDocumentGuard, hasWorkspaceGuard, startUpSettledGuard } from './guards';

export const routes: Routes = [
  {
    path: 'welcome',
    canActivate: [startUpSettledGuard],
    loadComponent: () => import('./pages/welcome-page.component').then((m) => m.WelcomePageComponent),
  },
  {
    path: '',
    canActivate: [hasWorkspaceGuard],
    loadComponent: () => import('./pages/workspace-page.component').then((m) => m.WorkspacePageComponent),
    children: [
      {
        path: 'empty',
        loadComponent: () => import('./pages/empty-page.component').then((m) => m.EmptyPageComponent),
      },
      {
        path: 'editor',
        canActivate: [hasDocumentGuard],
        loadComponent: () => import('../editor/editor-page.component').then((m) => m.EditorPageComponent),
      },
      { path: '', pathMatch: 'full', redirectTo: 'empty' },
    ],
  },
  { path: '**', redirectTo: 'welcome' },
];
