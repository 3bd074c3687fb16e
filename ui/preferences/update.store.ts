import { computed, inject } from '@angular/core';
import { patchState, signalStore, withComputed, withMethods, withState } from '@ngrx/signals';

import { DesktopBridge } from '../shell/desktop-bridge';
import { WorkspaceCoordinator } from '../workspace/workspace-coordinator';
import { UpdateInfo, UpdaterService } from './updater.service';

export type UpdatePhase = 'checking' | 'available' | 'upToDate' | 'downloading' | 'installed' | 'error';

export interface UpdateState {
  open: boolean;
  phase: UpdatePhase;
  version: string | null;
  currentVersion: string | null;
  notes: string | null;
  downloaded: number;
  total: number | null;
  error: string | null;
}

export const initialUpdateState: UpdateState = {
  open: false,
  phase: 'checking',
  version: null,
  currentVersion: null,
  notes: null,
  downloaded: 0,
  total: null,
  error: null,
};

/** A failure as text: itself when a string, its message when an error, otherwise empty. */
export function errorText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return '';
}

/** The whole-number percentage of a download, or null while its size is unknown. */
export function progressPercentOf(downloaded: number, total: number | null): number | null {
  if (total === null || !(total > 0)) return null;
  return Math.min(100, Math.round((downloaded * 100) / total));
}

const offered = (update: UpdateInfo): Partial<UpdateState> => ({
  version: update.version,
  currentVersion: update.currentVersion,
  notes: update.notes,
});

/** The update flow behind the update dialog: check, download and install, restart. */
export const UpdateStore = signalStore(
  { providedIn: 'root' },
  withState<UpdateState>(initialUpdateState),
  withComputed((store) => ({
    progressPercent: computed(() => progressPercentOf(store.downloaded(), store.total())),
    busy: computed(() => store.phase() === 'checking' || store.phase() === 'downloading'),
  })),
  withMethods(
    (
      store,
      updater = inject(UpdaterService),
      desktop = inject(DesktopBridge),
      coordinator = inject(WorkspaceCoordinator),
    ) => {
      let checkToken = 0;
      const release = (): void => void updater.clear().catch(() => undefined);

      const runCheck = async (): Promise<void> => {
        const token = ++checkToken;
        try {
          const update = await updater.check();
          if (token !== checkToken) return;
          patchState(store, update ? { phase: 'available', ...offered(update) } : { phase: 'upToDate' });
          // Dismissed while it ran: the outcome is kept, the update it holds is not.
          if (update && !store.open()) release();
        } catch (failure) {
          if (token === checkToken) patchState(store, { phase: 'error', error: errorText(failure) });
        }
      };

      return {
        async checkInteractive(): Promise<void> {
          if (!desktop.isDesktop) return;
          if (store.open() && store.busy()) return;
          patchState(store, { ...initialUpdateState, open: true, phase: 'checking' });
          await runCheck();
        },

        async checkOnStartup(): Promise<void> {
          if (!desktop.isDesktop || store.open()) return;
          try {
            const update = await updater.check();
            if (update === null) return;
            if (store.open()) {
              release();
              return;
            }
            checkToken++;
            patchState(store, { ...initialUpdateState, open: true, phase: 'available', ...offered(update) });
          } catch (failure) {
            console.warn('ruvo: startup update check failed', failure);
          }
        },

        async download(): Promise<void> {
          if (store.phase() !== 'available') return;
          patchState(store, { phase: 'downloading', downloaded: 0, total: null });
          try {
            await updater.downloadAndInstall(({ downloaded, total }) => patchState(store, { downloaded, total }));
            patchState(store, { phase: 'installed' });
          } catch (failure) {
            patchState(store, { phase: 'error', error: errorText(failure) });
            release();
          }
        },

        /** Unsaved text is resolved (and the session written) first, as quitting does; Cancel stays here. */
        async restart(): Promise<void> {
          try {
            if (!(await coordinator.prepareRestart())) return;
            await updater.relaunch();
          } catch (failure) {
            patchState(store, { phase: 'error', error: errorText(failure) });
          }
        },

        dismiss(): void {
          if (store.phase() === 'downloading') return;
          patchState(store, { open: false });
          release();
        },
      };
    },
  ),
);

export type UpdateStore = InstanceType<typeof UpdateStore>;
