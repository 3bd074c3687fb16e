export interface KeyPress {
  readonly key: string;
  readonly isComposing: boolean;
  readonly keyCode: number;
}

export interface ImeState {
  readonly composing: boolean;
  readonly enterBlocked: boolean;
  readonly pendingGuard: boolean;
}

export const imeIdle: ImeState = { composing: false, enterBlocked: false, pendingGuard: false };

export function imeCompositionStarted(): ImeState {
  return { composing: true, enterBlocked: false, pendingGuard: false };
}

/** The first press after a composition is swallowed unless an Enter press already confirmed it. */
export function imeCompositionEnded(state: ImeState): ImeState {
  return { composing: false, enterBlocked: false, pendingGuard: !state.enterBlocked };
}

/** Whether a key press belongs to an input-method composition, and the guard's state after it. */
export function imeCheck(state: ImeState, press: KeyPress): { ignore: boolean; next: ImeState } {
  if (state.composing || press.isComposing || press.keyCode === 229) {
    return { ignore: true, next: press.key === 'Enter' ? { ...state, enterBlocked: true } : state };
  }
  if (state.pendingGuard) return { ignore: true, next: { ...state, pendingGuard: false } };
  return { ignore: false, next: state };
}
