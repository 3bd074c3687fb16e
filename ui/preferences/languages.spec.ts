import { LanguageSetting, monacoLocale, resolveLanguage } from './languages';

describe('resolveLanguage', () => {
  const cases: { name: string; setting: LanguageSetting; browser: string; expected: string }[] = [
    { name: 'system follows a Korean browser', setting: 'system', browser: 'ko-KR', expected: 'ko' },
    { name: 'an unsupported browser language gives English', setting: 'system', browser: 'pt-BR', expected: 'en' },
    { name: 'the comparison ignores case', setting: 'system', browser: 'EN-us', expected: 'en' },
    { name: 'a prefix counts only before a dash', setting: 'system', browser: 'zhx', expected: 'en' },
    { name: 'Taiwanese Chinese is Chinese', setting: 'system', browser: 'zh-TW', expected: 'zh' },
    { name: 'a region code with digits', setting: 'system', browser: 'es-419', expected: 'es' },
    { name: 'a bare language code', setting: 'system', browser: 'ja', expected: 'ja' },
    { name: 'an empty browser language', setting: 'system', browser: '', expected: 'en' },
    { name: 'a fixed setting ignores the browser', setting: 'ja', browser: 'ko-KR', expected: 'ja' },
  ];
  for (const c of cases) {
    it(c.name, () => expect(resolveLanguage(c.setting, c.browser)).toBe(c.expected));
  }
});

describe('monacoLocale', () => {
  const cases: [string, string | null][] = [
    ['en', null],
    ['ja', 'ja'],
    ['zh', 'zh-cn'],
    ['ko', 'ko'],
    ['es', 'es'],
  ];
  for (const [language, locale] of cases) {
    it(`maps ${language} to ${locale}`, () => expect(monacoLocale(language)).toBe(locale));
  }
});
