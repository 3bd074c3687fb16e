import { HttpClient } from '@angular/common/http';
import { inject } from '@angular/core';
import { patchState, signalStore, withMethods, withState } from '@ngrx/signals';
import { firstValueFrom } from 'rxjs';

/** The generated notices file, relative to the page's base address. */
export const licensesAsset = 'licenses/third-party-licenses.txt';

export interface LicensesState {
  open: boolean;
  loading: boolean;
  content: string | null;
  error: boolean;
}

/** The third-party licence text: fetched on the first opening, then kept while the page lives. */
export const LicensesStore = signalStore(
  { providedIn: 'root' },
  withState<LicensesState>({ open: false, loading: false, content: null, error: false }),
  withMethods((store, http = inject(HttpClient)) => ({
    async show(): Promise<void> {
      patchState(store, { open: true });
      if (store.content() !== null || store.loading()) return;
      patchState(store, { loading: true, error: false });
      try {
        const content = await firstValueFrom(http.get(licensesAsset, { responseType: 'text' }));
        patchState(store, { content, loading: false });
      } catch {
        patchState(store, { loading: false, error: true });
      }
    },
    dismiss(): void {
      patchState(store, { open: false });
    },
  })),
);

export type LicensesStore = InstanceType<typeof LicensesStore>;
