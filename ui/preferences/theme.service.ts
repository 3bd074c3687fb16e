import { DOCUMENT, Injectable, computed, effect, inject } from '@angular/core';

import { ThemeSetting } from './settings-record';
import { SettingsStore } from './settings.store';

export type ThemeName = 'ruvo-light' | 'ruvo-dark';

export function themeNameOf(theme: ThemeSetting | string): ThemeName {
  return theme === 'dark' ? 'ruvo-dark' : 'ruvo-light';
}

/** Writes the theme setting's name into `data-theme` of the document element. */
@Injectable({ providedIn: 'root' })
export class ThemeService {
  private readonly settings = inject(SettingsStore);
  private readonly document = inject(DOCUMENT);

  readonly resolvedTheme = computed<ThemeSetting>(() => this.settings.theme());
  readonly themeName = computed<ThemeName>(() => themeNameOf(this.resolvedTheme()));

  constructor() {
    effect(() => {
      this.document.documentElement.dataset['theme'] = this.themeName();
    });
  }
}
