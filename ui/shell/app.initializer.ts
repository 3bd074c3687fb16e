import { inject } from '@angular/core';
import { TranslocoService } from '@jsverse/transloco';

import { LanguageService } from '../preferences/language.service';
import { SettingsStore } from '../preferences/settings.store';
import { ThemeService } from '../preferences/theme.service';

/**
 * Runs before the root component exists: loads the settings, then the active language's catalogue,
 * so the first page is drawn with its settings, theme and texts. It never fails.
 */
export async function initializeApp(): Promise<void> {
  const settings = inject(SettingsStore);
  const language = inject(LanguageService);
  const transloco = inject(TranslocoService);
  inject(ThemeService);

  await settings.initialize();
  const active = language.activeLanguage();
  await language.loadCatalogue(active);
  transloco.setActiveLang(active);
}
