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

/** The same guard for one text field that handles its own keys (Enter, Escape) while it has the focus. */
export class ImeGuard {
  private state: ImeState = imeIdle;

  compositionStarted(): void {
    this.state = imeCompositionStarted();
  }

  compositionEnded(): void {
    this.state = imeCompositionEnded(this.state);
  }

  /** To be asked for every key press in the field, so that the press after a composition is the one swallowed. */
  ignores(press: KeyPress): boolean {
    const { ignore, next } = imeCheck(this.state, press);
    this.state = next;
    return ignore;
  }
}
