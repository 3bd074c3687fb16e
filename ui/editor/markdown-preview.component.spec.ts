import { Component, signal } from '@angular/core';
import { ComponentFixture, TestBed } from '@angular/core/testing';

import { MarkdownPreviewComponent, copiedFeedbackMs, previewDebounceMs } from './markdown-preview.component';
import { MarkdownRenderer, PreviewTheme, RenderResult } from './markdown-renderer';
import { provideTestTranslations } from './testing/preview-translations';
import { shownHtml } from './testing/shown-html';

interface PendingRender {
  source: string;
  theme: PreviewTheme;
  resolve: (result: RenderResult) => void;
}

/** A renderer whose renders settle only when the test says so. */
class ControlledRenderer {
  readonly pending: PendingRender[] = [];

  render(source: string, theme: PreviewTheme): Promise<RenderResult> {
    return new Promise((resolve) => this.pending.push({ source, theme, resolve }));
  }
}

@Component({
  imports: [MarkdownPreviewComponent],
  template: `<app-markdown-preview
    style="display: block; height: 100px"
    [source]="source()"
    [theme]="theme()"
    [followProgress]="progress()"
  />`,
})
class PreviewHost {
  readonly source = signal('');
  readonly theme = signal<PreviewTheme>('light');
  readonly progress = signal(0);
}

async function flushPromises(): Promise<void> {
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

describe('MarkdownPreviewComponent', () => {
  let renderer: ControlledRenderer;
  let fixture: ComponentFixture<PreviewHost>;
  let host: PreviewHost;

  const previewElement = (): HTMLElement => fixture.nativeElement.querySelector('app-markdown-preview');
  const content = (): HTMLElement => fixture.nativeElement.querySelector('.ruvo-preview');

  async function showRender(html: string, codes: string[] = []): Promise<void> {
    const next = renderer.pending.at(-1)!;
    next.resolve({ blocks: [html], codes, renderedBlocks: 1 });
    await flushPromises();
  }

  beforeEach(() => {
    vi.useFakeTimers();
    renderer = new ControlledRenderer();
    TestBed.configureTestingModule({
      providers: [provideTestTranslations(), { provide: MarkdownRenderer, useValue: renderer }],
    });
    fixture = TestBed.createComponent(PreviewHost);
    host = fixture.componentInstance;
    fixture.detectChanges();
  });

  afterEach(() => {
    fixture.destroy();
    vi.useRealTimers();
  });

  it('renders once, 300 ms after the last of several edits, with the last text', () => {
    for (const text of ['#', '# T', '# Ti', '# Title']) {
      host.source.set(text);
      fixture.detectChanges();
      vi.advanceTimersByTime(previewDebounceMs - 1);
    }
    expect(renderer.pending).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(renderer.pending.map((r) => r.source)).toEqual(['# Title']);
  });

  it('a theme switch re-renders with the other theme after the pause', () => {
    vi.advanceTimersByTime(previewDebounceMs);
    host.theme.set('dark');
    fixture.detectChanges();
    vi.advanceTimersByTime(previewDebounceMs);
    expect(renderer.pending.map((r) => r.theme)).toEqual(['light', 'dark']);
  });

  it('drops a render overtaken by a later one', async () => {
    host.source.set('old');
    fixture.detectChanges();
    vi.advanceTimersByTime(previewDebounceMs);
    host.source.set('new');
    fixture.detectChanges();
    vi.advanceTimersByTime(previewDebounceMs);
    const [stale, latest] = renderer.pending;
    latest.resolve({ blocks: ['<p>new</p>'], codes: [], renderedBlocks: 1 });
    await flushPromises();
    stale.resolve({ blocks: ['<p>old</p>'], codes: [], renderedBlocks: 1 });
    await flushPromises();
    expect(shownHtml(content())).toBe('<p>new</p>');
  });

  it('destroying the preview cancels the pending render', () => {
    host.source.set('text');
    fixture.detectChanges();
    fixture.destroy();
    vi.advanceTimersByTime(previewDebounceMs);
    expect(renderer.pending).toEqual([]);
  });

  describe('copy buttons', () => {
    const cases: { name: string; write: () => Promise<void>; labels: string[] }[] = [
      { name: 'a successful copy shows Copied, then Copy again', write: () => Promise.resolve(), labels: ['Copied', 'Copy'] },
      { name: 'a failed copy keeps the label', write: () => Promise.reject(new Error('denied')), labels: ['Copy', 'Copy'] },
    ];

    for (const c of cases) {
      it(c.name, async () => {
        const writeText = vi.spyOn(navigator.clipboard, 'writeText').mockImplementation(c.write);
        vi.advanceTimersByTime(previewDebounceMs);
        await showRender('<button data-ruvo-copy="1">Copy</button>', ['first\n', 'second\n']);
        const button = content().querySelector('button')!;
        button.click();
        // The write is made inside the click itself, as the web view allows it only there.
        expect(writeText).toHaveBeenCalledWith('second\n');
        await flushPromises();
        expect(button.textContent).toBe(c.labels[0]);
        vi.advanceTimersByTime(copiedFeedbackMs);
        expect(button.textContent).toBe(c.labels[1]);
        writeText.mockRestore();
      });
    }

    it('a re-render keeps the unchanged blocks and their buttons copy the new texts', async () => {
      const writeText = vi.spyOn(navigator.clipboard, 'writeText').mockResolvedValue();
      vi.advanceTimersByTime(previewDebounceMs);
      const fenced = '<div><button data-ruvo-copy="0">Copy</button></div>';
      await showRender(fenced, ['old\n']);
      const button = content().querySelector('button')!;
      host.source.set('edited');
      fixture.detectChanges();
      vi.advanceTimersByTime(previewDebounceMs);
      renderer.pending.at(-1)!.resolve({ blocks: [fenced, '<p>added</p>'], codes: ['new\n'], renderedBlocks: 1 });
      await flushPromises();
      expect(content().querySelector('button')).toBe(button);
      expect(shownHtml(content())).toBe(fenced + '<p>added</p>');
      button.click();
      expect(writeText).toHaveBeenCalledWith('new\n');
      writeText.mockRestore();
    });

    it('after overlapping clicks the button returns to Copy', async () => {
      const writeText = vi.spyOn(navigator.clipboard, 'writeText').mockResolvedValue();
      vi.advanceTimersByTime(previewDebounceMs);
      await showRender('<button data-ruvo-copy="0">Copy</button>', ['code\n']);
      const button = content().querySelector('button')!;
      button.click();
      await flushPromises();
      vi.advanceTimersByTime(600);
      button.click();
      await flushPromises();
      vi.advanceTimersByTime(copiedFeedbackMs);
      expect(button.textContent).toBe('Copy');
      writeText.mockRestore();
    });
  });

  describe('links', () => {
    const cases: { name: string; href: string; scrolls: boolean }[] = [
      { name: 'a web link does not navigate', href: 'https://example.com/', scrolls: false },
      { name: 'a relative link does not navigate', href: 'other.md', scrolls: false },
      { name: 'an in-page link scrolls the preview to its target', href: '#target', scrolls: true },
      { name: 'an in-page link without a target does nothing', href: '#missing', scrolls: false },
    ];

    for (const c of cases) {
      it(c.name, async () => {
        vi.advanceTimersByTime(previewDebounceMs);
        await showRender(
          `<p><a href="${c.href}">go</a></p><div style="height: 500px"></div><h2 id="target">Target</h2>` +
            '<div style="height: 500px"></div>',
        );
        const event = new MouseEvent('click', { bubbles: true, cancelable: true });
        content().querySelector('a')!.dispatchEvent(event);
        expect(event.defaultPrevented).toBe(true);
        expect(location.hash).toBe('');
        expect(previewElement().scrollTop > 0).toBe(c.scrolls);
      });
    }
  });

  describe('scroll following', () => {
    const cases: { name: string; html: string; progress: number; top: (extent: number) => number }[] = [
      { name: 'half way follows to half the extent', html: '<div style="height: 500px"></div>', progress: 0.5, top: (e) => e / 2 },
      { name: 'the end follows to the bottom', html: '<div style="height: 500px"></div>', progress: 1, top: (e) => e },
      { name: 'a short document does not move', html: '<p>short</p>', progress: 0.7, top: () => 0 },
    ];

    for (const c of cases) {
      it(c.name, async () => {
        vi.advanceTimersByTime(previewDebounceMs);
        await showRender(c.html);
        host.progress.set(c.progress);
        fixture.detectChanges();
        const element = previewElement();
        const extent = Math.max(0, element.scrollHeight - element.clientHeight);
        expect(Math.abs(element.scrollTop - c.top(extent))).toBeLessThanOrEqual(1);
      });
    }
  });
});
