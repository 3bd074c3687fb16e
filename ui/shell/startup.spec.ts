import { ApplicationInitStatus } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import { TRANSLOCO_LOADER, Translation, TranslocoService } from '@jsverse/transloco';
import { of, throwError } from 'rxjs';

import en from '../public/i18n/en.json';
import ja from '../public/i18n/ja.json';
import { settingsKey } from '../preferences/settings-record';
import { appConfig } from './app.config';
import { DesktopBridge } from './desktop-bridge';
import { RootComponent } from './root.component';

const catalogues: Record<string, Translation> = { en, ja };

/** Serves the catalogues from the repository; a language without one fails to load. */
const loader = {
  requested: [] as string[],
  getTranslation(language: string) {
    this.requested.push(language);
    const catalogue = catalogues[language];
    return catalogue ? of(catalogue) : throwError(() => new Error(`no ${language}`));
  },
};

async function boot(): Promise<{ root: HTMLElement; invoke: ReturnType<typeof vi.spyOn> }> {
  const invoke = vi.spyOn(DesktopBridge.prototype, 'invoke');
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({ providers: [...appConfig.providers, { provide: TRANSLOCO_LOADER, useValue: loader }] });
  await TestBed.inject(ApplicationInitStatus).donePromise;
  const fixture = TestBed.createComponent(RootComponent);
  for (let i = 0; i < 5; i++) {
    await fixture.whenStable();
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  return { root: fixture.nativeElement as HTMLElement, invoke };
}

describe('start-up in a browser', () => {
  afterEach(() => {
    localStorage.removeItem(settingsKey);
    delete document.documentElement.dataset['theme'];
    vi.restoreAllMocks();
    loader.requested = [];
  });

  it('reaches the welcome page with the saved theme and language and sends no backend command', async () => {
    localStorage.setItem(settingsKey, JSON.stringify({ theme: 'dark', language: 'ja' }));
    const { root, invoke } = await boot();
    expect(TestBed.inject(DesktopBridge).isDesktop).toBe(false);
    expect(TestBed.inject(Router).url).toBe('/welcome');
    expect(document.documentElement.dataset['theme']).toBe('ruvo-dark');
    expect(TestBed.inject(TranslocoService).getActiveLang()).toBe('ja');
    expect(root.textContent).toContain(ja.app.tagline);
    expect(invoke).not.toHaveBeenCalled();
  });

  it('starts in English when the chosen catalogue cannot be loaded', async () => {
    localStorage.setItem(settingsKey, JSON.stringify({ language: 'ko' }));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { root } = await boot();
    expect(loader.requested).toContain('ko');
    expect(TestBed.inject(Router).url).toBe('/welcome');
    expect(document.documentElement.dataset['theme']).toBe('ruvo-light');
    expect(root.textContent).toContain(en.app.tagline);
  });
});
