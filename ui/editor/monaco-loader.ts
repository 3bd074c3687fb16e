import { DOCUMENT, Injectable, inject } from '@angular/core';
import type * as Monaco from 'monaco-editor';

import { darkEditorTheme, darkEditorThemeName, lightEditorTheme, lightEditorThemeName } from './editor-themes';
import { LineBreaksFactoryClass, ProjectionClass, wrapLongLinesIncrementally } from './long-line-wrap';

/** The editor namespace, as the library's `editor.main` module publishes it. */
export type MonacoNamespace = typeof Monaco;

/** Where the editor library's AMD build is published, relative to the page's base. */
export const monacoAssetsPath = 'assets/monaco/vs';

/** The library's AMD `require`, as its loader script installs it on the window. */
interface AmdRequire {
  (modules: string[], onLoad: (...loaded: unknown[]) => void, onError?: (error: unknown) => void): void;
  config(options: { paths: Record<string, string> }): void;
}

interface MonacoWindow {
  require?: AmdRequire;
  monaco?: MonacoNamespace;
}

/** The library's own cancellation error. */
export function isCancellation(reason: unknown): boolean {
  return reason instanceof Error && reason.name === 'Canceled' && reason.message === 'Canceled';
}

/**
 * Loads the code-editor library once per page life, through its AMD loader from the embedded assets,
 * with the message pack of the interface language, and registers the two editor themes.
 */
@Injectable({ providedIn: 'root' })
export class MonacoLoader {
  private readonly document = inject(DOCUMENT);
  private monacoInstance: MonacoNamespace | undefined;
  private loadingPromise: Promise<MonacoNamespace> | null = null;
  private locale: string | null = null;

  /** The loaded editor namespace; undefined until the first load has completed. */
  get instance(): MonacoNamespace | undefined {
    return this.monacoInstance;
  }

  /** The editor's message locale ("ja", "zh-cn", "ko", "es"), or null for its built-in English. */
  get uiLocale(): string | null {
    return this.locale;
  }

  /** Affects only a load that has not started yet. */
  setUiLocale(locale: string | null): void {
    this.locale = locale;
  }

  load(): Promise<MonacoNamespace> {
    if (this.monacoInstance) {
      return Promise.resolve(this.monacoInstance);
    }
    this.loadingPromise ??= this.startLoad();
    return this.loadingPromise;
  }

  private async startLoad(): Promise<MonacoNamespace> {
    const locale = this.locale;
    let amdRequire: AmdRequire;
    try {
      amdRequire = await this.amdLoader();
    } catch (error) {
      this.loadingPromise = null;
      throw error;
    }
    // The worker breaks on a relative path, so the mapping is made absolute against the page's base.
    amdRequire.config({ paths: { vs: new URL(monacoAssetsPath, this.document.baseURI).href } });
    if (locale) {
      await this.loadNlsMessages(amdRequire, locale);
    }
    await new Promise<void>((resolve) => amdRequire(['vs/editor/editor.main'], () => resolve()));
    await this.wrapLongLinesIncrementally(amdRequire);
    this.ignoreCancellations();
    const monaco = this.window().monaco as MonacoNamespace;
    monaco.editor.defineTheme(lightEditorThemeName, lightEditorTheme);
    monaco.editor.defineTheme(darkEditorThemeName, darkEditorTheme);
    this.monacoInstance = monaco;
    return monaco;
  }

  /**
   * Has long lines wrapped again from their wrap before an edit (the modules are in the main one, loaded
   * already); without them the library wraps every line itself.
   */
  private wrapLongLinesIncrementally(amdRequire: AmdRequire): Promise<void> {
    const modules = ['vs/editor/common/viewModel/monospaceLineBreaksComputer', 'vs/editor/common/modelLineProjectionData'];
    return new Promise((resolve) => {
      amdRequire(
        modules,
        (breaks, projections) => {
          const factory = (breaks as { MonospaceLineBreaksComputerFactory?: LineBreaksFactoryClass }).MonospaceLineBreaksComputerFactory;
          const projection = (projections as { ModelLineProjectionData?: ProjectionClass }).ModelLineProjectionData;
          if (typeof factory?.prototype?.createLineBreaksComputer === 'function' && typeof projection === 'function') {
            wrapLongLinesIncrementally(factory, projection);
          } else {
            console.warn('ruvo: the code editor has no monospace line breaks to wrap long lines from');
          }
          resolve();
        },
        () => resolve(),
      );
    });
  }

  /** The message packs are AMD modules: they must go through the loader before `editor.main`. */
  private loadNlsMessages(amdRequire: AmdRequire, locale: string): Promise<void> {
    return new Promise((resolve) => {
      amdRequire([`vs/nls/lang/${locale}`], () => resolve(), (error: unknown) => {
        console.warn(`ruvo: failed to load Monaco NLS messages for "${locale}"`, error);
        resolve();
      });
    });
  }

  private amdLoader(): Promise<AmdRequire> {
    const present = this.window().require;
    if (typeof present === 'function') {
      return Promise.resolve(present);
    }
    return new Promise((resolve, reject) => {
      // A script still loading for another caller is waited for: the loader must run only once.
      let script = this.document.querySelector<HTMLScriptElement>('script[data-ruvo-monaco-loader]');
      if (!script) {
        script = this.document.createElement('script');
        script.dataset['ruvoMonacoLoader'] = '';
        script.src = new URL(`${monacoAssetsPath}/loader.js`, this.document.baseURI).href;
        this.document.body.appendChild(script);
      }
      const failed = script;
      script.addEventListener('load', () => {
        const loaded = this.window().require;
        if (typeof loaded === 'function') {
          resolve(loaded);
        } else {
          reject(new Error('Monaco loader script failed to load'));
        }
      });
      script.addEventListener('error', () => {
        failed.remove();
        reject(new Error('Monaco loader script failed to load'));
      });
    });
  }

  /**
   * Disposing an editor cancels the library's pending background work (word highlights, hovers), whose
   * promises then reject with a "Canceled" error nobody awaits. That is not a failure of the page.
   */
  private ignoreCancellations(): void {
    this.document.defaultView?.addEventListener(
      'unhandledrejection',
      (event: PromiseRejectionEvent) => {
        if (isCancellation(event.reason)) {
          event.preventDefault();
          event.stopImmediatePropagation();
        }
      },
      { capture: true },
    );
  }

  private window(): MonacoWindow {
    return (this.document.defaultView ?? {}) as MonacoWindow;
  }
}
