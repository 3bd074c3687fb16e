import { Injectable, computed, effect, inject } from '@angular/core';
import { TranslocoService } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { MonacoLoader } from '../editor/monaco-loader';
import { UiLanguage, monacoLocale, resolveLanguage } from './languages';
import { SettingsStore } from './settings.store';

function browserLanguage(): string {
  return (typeof navigator !== 'undefined' && navigator.language) || 'en';
}

/** Turns the language setting into the active language of the translations and the code editor. */
@Injectable({ providedIn: 'root' })
export class LanguageService {
  private readonly settings = inject(SettingsStore);
  private readonly transloco = inject(TranslocoService);
  private readonly monacoLoader = inject(MonacoLoader);

  /** The browser's language is read again only when the setting changes. */
  readonly activeLanguage = computed<UiLanguage>(() => resolveLanguage(this.settings.language(), browserLanguage()));

  constructor() {
    effect(() => {
      const language = this.activeLanguage();
      this.monacoLoader.setUiLocale(monacoLocale(language));
      void this.loadCatalogue(language).then(() => this.transloco.setActiveLang(language));
    });
  }

  /** Loads a catalogue; a failure is swallowed, the English fallback then supplies the texts. */
  async loadCatalogue(language: UiLanguage): Promise<void> {
    try {
      await firstValueFrom(this.transloco.load(language));
    } catch {
      // Missing keys fall back to English.
    }
  }
}
