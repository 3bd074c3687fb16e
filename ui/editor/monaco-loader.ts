import { Injectable } from '@angular/core';

/** Loads the code editor once from the embedded assets, in the interface's message locale. */
@Injectable({ providedIn: 'root' })
export class MonacoLoader {
  private locale: string | null = null;

  /** The editor's message locale ("ja", "zh-cn", "ko", "es"), or null for its built-in English. */
  get uiLocale(): string | null {
    return this.locale;
  }

  /** Affects only a load that has not started yet. */
  setUiLocale(locale: string | null): void {
    this.locale = locale;
  }
}
