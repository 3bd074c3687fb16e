// The production Markdown renderer, bundled alone so the benchmark page can call it directly.
import '@angular/compiler';
import { DOCUMENT, Injector, runInInjectionContext } from '@angular/core';
import { TranslocoService } from '@jsverse/transloco';

import { MarkdownRenderer, PreviewTheme } from '../../ui/editor/markdown-renderer';
import { PreviewBlocks } from '../../ui/editor/preview-blocks';
import { recordRenderPhase, renderPhasePrefix } from '../../ui/editor/render-timing';

const texts: Record<string, string> = { 'preview.copy': 'Copy', 'preview.imageBlocked': 'Image not loaded' };
const injector = Injector.create({
  providers: [
    { provide: DOCUMENT, useValue: document },
    { provide: TranslocoService, useValue: { translate: (key: string) => texts[key] ?? key } },
  ],
});
const renderer = runInInjectionContext(injector, () => new MarkdownRenderer());
const content = document.getElementById('content') as HTMLElement;
const view = new PreviewBlocks(content);

/**
 * Renders and shows the result as the preview does (the same renderer and block view), then lays the page
 * out. Answers the times until shown and until laid out, the time of each phase, how many top-level blocks
 * were rendered anew, and the length of the HTML shown.
 */
(window as unknown as { ruvoRender: unknown }).ruvoRender = async (source: string, theme: PreviewTheme) => {
  performance.clearMeasures();
  const start = performance.now();
  const result = await renderer.render(source, theme);
  const domStart = performance.now();
  view.show(result.blocks);
  recordRenderPhase('dom', domStart);
  const shown = performance.now() - start;
  const layoutStart = performance.now();
  void content.getBoundingClientRect().height;
  recordRenderPhase('layout', layoutStart);
  const laidOut = performance.now() - start;
  const phases: Record<string, number> = {};
  for (const entry of performance.getEntriesByType('measure')) {
    if (entry.name.startsWith(renderPhasePrefix)) phases[entry.name.slice(renderPhasePrefix.length)] = entry.duration;
  }
  return { shown, laidOut, phases, renderedBlocks: result.renderedBlocks, length: content.innerHTML.length };
};
