import { Injectable } from '@angular/core';

/**
 * Whether the start-up inside the shell (the session restore, the files handed over) is still deciding
 * what the window shows first. Until it has, the welcome page waits: drawn first and replaced at once by
 * the document or folder the start-up opens, it cost a start a whole page's layout for nothing.
 */
@Injectable({ providedIn: 'root' })
export class StartUpState {
  private current: Promise<void> = Promise.resolve();

  /** Settles once no start-up is under way (at once when none began). */
  get settled(): Promise<void> {
    return this.current;
  }

  /** A start-up begins; answers what ends it, which may be called more than once. */
  begin(): () => void {
    let end!: () => void;
    this.current = new Promise<void>((resolve) => (end = resolve));
    return end;
  }
}
