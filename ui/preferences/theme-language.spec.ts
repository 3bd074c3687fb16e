import { TestBed } from '@angular/core/testing';
import { TRANSLOCO_LOADER, TranslocoService, provideTransloco } from '@jsverse/transloco';
import { of } from 'rxjs';

import { MonacoLoader } from '../editor/monaco-loader';
import { DesktopBridge } from '../shell/desktop-bridge';
import { LanguageSetting } from './languages';
import { LanguageService } from './language.service';
import { SettingsStore } from './settings.store';
import { ThemeService, themeNameOf } from './theme.service';

const loader = {
  requested: [] as string[],
  getTranslation(language: string) {
    this.requested.push(language);
    return of({ app: { tagline: `tagline ${language}` } });
  },
};

function configure(): void {
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({
    providers: [
      { provide: DesktopBridge, useValue: { isDesktop: false } },
      provideTransloco({ config: { availableLangs: ['en', 'ja', 'zh', 'ko', 'es'], defaultLang: 'en' } }),
      { provide: TRANSLOCO_LOADER, useValue: loader },
    ],
  });
}

async function settle(): Promise<void> {
  for (let i = 0; i < 3; i++) {
    TestBed.tick();
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
}

describe('ThemeService', () => {
  afterEach(() => delete document.documentElement.dataset['theme']);

  const names: [string, string][] = [
    ['dark', 'ruvo-dark'],
    ['light', 'ruvo-light'],
    ['system', 'ruvo-light'],
  ];
  for (const [setting, name] of names) {
    it(`names the theme ${setting} ${name}`, () => expect(themeNameOf(setting)).toBe(name));
  }

  it('writes the theme name on the document element and follows a change at once', async () => {
    configure();
    TestBed.inject(ThemeService);
    const settings = TestBed.inject(SettingsStore);
    await settle();
    expect(document.documentElement.dataset['theme']).toBe('ruvo-light');
    settings.setTheme('dark');
    await settle();
    expect(document.documentElement.dataset['theme']).toBe('ruvo-dark');
    expect(document.body.dataset['theme']).toBeUndefined();
    localStorage.clear();
  });

  it('recolours the canvas, the text and the utility colours from the style sheet', () => {
    const probe = document.createElement('div');
    probe.className = 'tw:bg-ruvo-surface';
    document.body.append(probe);
    const themes: { name: string; canvas: string; text: string; surface: string }[] = [
      { name: 'ruvo-light', canvas: 'rgb(250, 244, 236)', text: 'rgb(15, 30, 50)', surface: 'rgb(255, 252, 247)' },
      { name: 'ruvo-dark', canvas: 'rgb(11, 20, 34)', text: 'rgb(250, 244, 236)', surface: 'rgb(15, 30, 50)' },
    ];
    for (const theme of themes) {
      document.documentElement.dataset['theme'] = theme.name;
      expect(getComputedStyle(document.body).backgroundColor).toBe(theme.canvas);
      expect(getComputedStyle(document.body).color).toBe(theme.text);
      expect(getComputedStyle(probe).backgroundColor).toBe(theme.surface);
    }
    probe.remove();
  });
});

describe('LanguageService', () => {
  afterEach(() => {
    loader.requested = [];
    localStorage.clear();
  });

  const cases: { name: string; setting: LanguageSetting; language: string; locale: string | null }[] = [
    { name: 'Chinese gives the editor zh-cn', setting: 'zh', language: 'zh', locale: 'zh-cn' },
    { name: 'English leaves the editor in English', setting: 'en', language: 'en', locale: null },
    { name: 'Spanish is fetched and made active', setting: 'es', language: 'es', locale: 'es' },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      configure();
      const language = TestBed.inject(LanguageService);
      const settings = TestBed.inject(SettingsStore);
      await settings.setLanguage(c.setting);
      await settle();
      expect(language.activeLanguage()).toBe(c.language);
      expect(TestBed.inject(MonacoLoader).uiLocale).toBe(c.locale);
      expect(loader.requested).toContain(c.language);
      expect(TestBed.inject(TranslocoService).getActiveLang()).toBe(c.language);
    });
  }
});
