import { patchState, signalStore, withMethods, withState } from '@ngrx/signals';

export interface ViewerState {
  /** Blob object URL of the image or PDF on show. */
  objectUrl: string | null;
}

export function revokeObjectUrl(url: string | null): void {
  if (url !== null) URL.revokeObjectURL(url);
}

/** Owns the object URL of the image or PDF on show: replacing or clearing it revokes the old one. */
export const ViewerStore = signalStore(
  { providedIn: 'root' },
  withState<ViewerState>({ objectUrl: null }),
  withMethods((store) => ({
    show(url: string): void {
      revokeObjectUrl(store.objectUrl());
      patchState(store, { objectUrl: url });
    },
    reset(): void {
      revokeObjectUrl(store.objectUrl());
      patchState(store, { objectUrl: null });
    },
  })),
);

export type ViewerStore = InstanceType<typeof ViewerStore>;
