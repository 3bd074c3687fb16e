// The production Markdown renderer, bundled alone so the benchmark page can call it directly.
import '@angular/compiler';
import { DOCUMENT, Injector, runInInjectionContext } from '@angular/core';
import { TranslocoService } from '@jsverse/transloco';

import { MarkdownRenderer, PreviewTheme, RenderResult } from '../../ui/editor/markdown-renderer';
import { PreviewBlocks, previewHtmlPerFrame } from '../../ui/editor/preview-blocks';
import { wantedRuns } from '../../ui/editor/preview-wanted';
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
// As in the application, the page shows one document: the first render shows another document's top
// first; every later one renders it again and keeps what is shown until its replacement is whole. Only
// what is near the view is rendered; more is rendered as the view comes near it.
let rendered: { source: string; theme: PreviewTheme } | null = null;
let rendering = 0;

async function renderAndShow(source: string, theme: PreviewTheme, sameDocument: boolean, shown = () => undefined as void): Promise<RenderResult> {
  rendered = { source, theme };
  rendering++;
  try {
    const show = (result: RenderResult) => {
      shown();
      if (result.superseded) return Promise.resolve();
      const { blocks, codes, unrendered, sizes } = result;
      return view.showInFrames(blocks, previewHtmlPerFrame, { sameDocument, codes, unrendered, sizes });
    };
    const wanted = wantedRuns((sameDocument && view.nearPieces()) || null);
    const result = await renderer.render(source, theme, { onProgress: sameDocument ? undefined : (partial) => void show(partial), wanted });
    const domStart = performance.now();
    await show(result);
    recordRenderPhase('dom', domStart);
    return result;
  } finally {
    rendering--;
  }
}

// As in the application: only what is near the view of the pane that scrolls it stays in the page.
const view = new PreviewBlocks(content, content.parentElement, {
  onWanted: () => {
    if (rendering === 0 && rendered) void renderAndShow(rendered.source, rendered.theme, true);
  },
});

/**
 * Renders and shows the result as the preview does (the same renderer and block view), then lays the page
 * out, as the preview does for one document. Answers the times until shown and until laid out, the time of each phase, how many top-level blocks
 * were rendered anew, and the length of the HTML shown.
 */
(window as unknown as { ruvoRender: unknown }).ruvoRender = async (source: string, theme: PreviewTheme) => {
  performance.clearMeasures();
  // Frames keep being counted while the render runs, to find the longest one.
  const frames: number[] = [];
  let counting = true;
  const tick = (time: number) => {
    frames.push(time);
    if (counting) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const start = performance.now();
  let firstShown: number | null = null;
  // The first lot of what is asked for is shown at once, the rest a lot a frame.
  const result = await renderAndShow(source, theme, rendered !== null, () => void (firstShown ??= performance.now() - start));
  const shown = performance.now() - start;
  const layoutStart = performance.now();
  void content.getBoundingClientRect().height;
  recordRenderPhase('layout', layoutStart);
  const laidOut = performance.now() - start;
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  counting = false;
  const gaps = frames.slice(1).map((time, index) => time - frames[index]);
  const phases: Record<string, number> = {};
  for (const entry of performance.getEntriesByType('measure')) {
    if (entry.name.startsWith(renderPhasePrefix)) phases[entry.name.slice(renderPhasePrefix.length)] = entry.duration;
  }
  return {
    shown,
    laidOut,
    firstShown: firstShown ?? shown,
    longestFrame: Math.max(0, ...gaps),
    phases,
    renderedBlocks: result.renderedBlocks,
    length: result.blocks.reduce((sum, html) => sum + html.length, 0),
    highlighted: result.blocks.reduce((sum, html) => sum + html.split('<pre class="shiki').length - 1, 0),
  };
};
