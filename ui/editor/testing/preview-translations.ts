import { EnvironmentProviders, importProvidersFrom } from '@angular/core';
import { TranslocoTestingModule } from '@jsverse/transloco';

/** The English catalogue texts the preview uses, for component and renderer tests. */
export function provideTestTranslations(): EnvironmentProviders {
  return importProvidersFrom(
    TranslocoTestingModule.forRoot({
      langs: {
        en: { preview: { copy: 'Copy', copied: 'Copied', imageBlocked: 'Image not loaded: {{alt}}', tooLarge: 'Too large' } },
      },
      translocoConfig: { availableLangs: ['en'], defaultLang: 'en' },
      preloadLangs: true,
    }),
  );
}
