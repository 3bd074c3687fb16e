// The production Markdown renderer, bundled alone so the benchmark page can call it directly.
import '@angular/compiler';
import { DOCUMENT, Injector, runInInjectionContext } from '@angular/core';
import { TranslocoService } from '@jsverse/transloco';

import { MarkdownRenderer, PreviewTheme } from '../../ui/editor/markdown-renderer';

const texts: Record<string, string> = { 'preview.copy': 'Copy', 'preview.imageBlocked': 'Image not loaded' };
const injector = Injector.create({
  providers: [
    { provide: DOCUMENT, useValue: document },
    { provide: TranslocoService, useValue: { translate: (key: string) => texts[key] ?? key } },
  ],
});
const renderer = runInInjectionContext(injector, () => new MarkdownRenderer());
const content = document.getElementById('content') as HTMLElement;

/** Renders and shows the result as the preview does (one inner-HTML assignment); answers the HTML length. */
(window as unknown as { ruvoRender: unknown }).ruvoRender = async (source: string, theme: PreviewTheme) => {
  const result = await renderer.render(source, theme);
  content.innerHTML = result.html;
  return result.html.length;
};
