/** The interface languages, in the order every picker lists them. */
export const languages = ['en', 'ja', 'zh', 'ko', 'es'] as const;

export type UiLanguage = (typeof languages)[number];

/** The `language` setting: one of the languages, or "system" to follow the browser. */
export type LanguageSetting = 'system' | UiLanguage;

/** Each language's name in its own language. */
export const languageLabels: Readonly<Record<UiLanguage, string>> = {
  en: 'English',
  ja: '日本語',
  zh: '中文',
  ko: '한국어',
  es: 'Español',
};

export function isUiLanguage(value: unknown): value is UiLanguage {
  return typeof value === 'string' && (languages as readonly string[]).includes(value);
}

export function isLanguageSetting(value: unknown): value is LanguageSetting {
  return value === 'system' || isUiLanguage(value);
}

/** The active language for a setting; "system" follows the browser's language, else English. */
export function resolveLanguage(setting: LanguageSetting, browserLanguage: string): UiLanguage {
  if (setting !== 'system') return setting;
  const browser = browserLanguage.toLowerCase();
  return languages.find((language) => browser === language || browser.startsWith(`${language}-`)) ?? 'en';
}

/** The code editor's message locale; null keeps its built-in English. */
export function monacoLocale(language: string): string | null {
  switch (language) {
    case 'ja':
      return 'ja';
    case 'zh':
      return 'zh-cn';
    case 'ko':
      return 'ko';
    case 'es':
      return 'es';
    default:
      return null;
  }
}
