import { Component, signal } from '@angular/core';
import { ComponentFixture, TestBed } from '@angular/core/testing';

import { MarkdownPreviewComponent, copiedFeedbackMs, previewDebounceMs } from './markdown-preview.component';
import { MarkdownRenderer, PreviewTheme, RenderResult } from './markdown-renderer';
import { previewHtmlPerFrame, previewSpacerClass } from './preview-blocks';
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
    [documentKey]="documentKey()"
  />`,
})
class PreviewHost {
  readonly source = signal('');
  readonly documentKey = signal<string | null>('/a.md');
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

  it('renders the first text at once, then once, 300 ms after the last of several edits, with the last text', () => {
    expect(renderer.pending.map((r) => r.source)).toEqual(['']);
    for (const text of ['#', '# T', '# Ti', '# Title']) {
      host.source.set(text);
      fixture.detectChanges();
      vi.advanceTimersByTime(previewDebounceMs - 1);
    }
    expect(renderer.pending.map((r) => r.source)).toEqual(['']);
    vi.advanceTimersByTime(1);
    expect(renderer.pending.map((r) => r.source)).toEqual(['', '# Title']);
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
    const [stale, latest] = renderer.pending.slice(-2);
    latest.resolve({ blocks: ['<p>new</p>'], codes: [], renderedBlocks: 1 });
    await flushPromises();
    stale.resolve({ blocks: ['<p>old</p>'], codes: [], renderedBlocks: 1 });
    await flushPromises();
    expect(shownHtml(content())).toBe('<p>new</p>');
  });

  it('another document is rendered at once, and the one shown before goes at once', async () => {
    await showRender('<p>first document</p>');
    host.documentKey.set('/b.md');
    host.source.set('second');
    fixture.detectChanges();
    expect(shownHtml(content())).toBe('');
    expect(renderer.pending.map((r) => r.source)).toEqual(['', 'second']);
    await showRender('<p>second document</p>');
    expect(shownHtml(content())).toBe('<p>second document</p>');
  });

  it('destroying the preview cancels the pending render', () => {
    host.source.set('text');
    fixture.detectChanges();
    fixture.destroy();
    vi.advanceTimersByTime(previewDebounceMs);
    expect(renderer.pending.map((r) => r.source)).toEqual(['']);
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

    it('a button still shown from the render before copies the text that render numbered it by', async () => {
      const writeText = vi.spyOn(navigator.clipboard, 'writeText').mockResolvedValue();
      const button = (index: number) => `<div><button data-ruvo-copy="${index}">Copy</button></div>`;
      await showRender(button(0), ['kept\n']);
      host.source.set('a fence added above');
      fixture.detectChanges();
      vi.advanceTimersByTime(previewDebounceMs);
      // The new block at the top fills a frame's budget: the old one stays shown, numbered as before.
      const added = button(0) + `<p>${'x'.repeat(previewHtmlPerFrame)}</p>`;
      renderer.pending.at(-1)!.resolve({ blocks: [added, button(1)], codes: ['added\n', 'kept\n'], renderedBlocks: 2 });
      await flushPromises();
      expect(shownHtml(content())).toBe(added + button(0));
      content().querySelectorAll('button')[1].click();
      expect(writeText).toHaveBeenCalledWith('kept\n');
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

describe('MarkdownPreviewComponent re-rendering a long document', () => {
  let fixture: ComponentFixture<PreviewHost>;
  let host: PreviewHost;
  const sections = Array.from(
    { length: 1500 },
    (_, index) => `## Heading ${index}\n\nProse of section ${index}, [a link][site] and some words to wrap a line or two.`,
  );
  const source = sections.join('\n\n');

  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const previewElement = (): HTMLElement => fixture.nativeElement.querySelector('app-markdown-preview');
  /** The heading at the top of the view. */
  const topHeading = () => {
    const top = previewElement().getBoundingClientRect().top;
    const headings = [...previewElement().querySelectorAll('h2')];
    return headings.find((heading) => heading.getBoundingClientRect().bottom > top)?.textContent;
  };
  /** Frames until the page has stood unchanged for ten of them, each frame's top heading read into `tops`. */
  async function untilSettled(tops = new Set<string | undefined>()): Promise<Set<string | undefined>> {
    let html = '';
    for (let still = 0; still < 10; ) {
      await frame();
      tops.add(topHeading());
      const now = previewElement().innerHTML;
      still = now === html ? still + 1 : 0;
      html = now;
    }
    return tops;
  }

  /** The renders asked for, each settled once it is done. */
  let renders: Promise<RenderResult>[];

  beforeEach(async () => {
    TestBed.configureTestingModule({ providers: [provideTestTranslations()] });
    const renderer = TestBed.inject(MarkdownRenderer);
    const render = renderer.render.bind(renderer);
    renders = [];
    vi.spyOn(renderer, 'render').mockImplementation((...args) => {
      renders.push(render(...args));
      return renders.at(-1)!;
    });
    fixture = TestBed.createComponent(PreviewHost);
    host = fixture.componentInstance;
    host.source.set(source);
    fixture.detectChanges();
    await untilSettled();
    host.progress.set(0.5);
    fixture.detectChanges();
    await untilSettled();
  });

  afterEach(() => fixture.destroy());

  it('Select All and Copy take the whole rendered text, the pieces out of the page too', async () => {
    const content = previewElement().querySelector<HTMLElement>('.ruvo-preview')!;
    expect(content.querySelector(`.${previewSpacerClass}`)).not.toBeNull();
    const whole = document.createElement('div');
    whole.className = content.className;
    whole.innerHTML = (await TestBed.inject(MarkdownRenderer).render(source, 'light')).blocks.join('');
    previewElement().parentElement!.append(whole);
    const selection = document.getSelection()!;
    selection.selectAllChildren(whole);
    const wholeText = selection.toString();
    whole.remove();
    selection.selectAllChildren(content);
    const copy = new ClipboardEvent('copy', { clipboardData: new DataTransfer(), bubbles: true, cancelable: true });
    content.dispatchEvent(copy);
    expect(copy.defaultPrevented).toBe(true);
    expect(copy.clipboardData!.getData('text/plain')).toBe(wholeText);
    expect(content.querySelector(`.${previewSpacerClass}`)).not.toBeNull();
    selection.removeAllRanges();
  });

  it('renders what is near the view, and what the view comes to once it comes', async () => {
    const headings = () => [...previewElement().querySelectorAll('h2')].map((heading) => heading.textContent);
    const last = `Heading ${sections.length - 1}`;
    expect(headings()).not.toContain(last);
    host.progress.set(1);
    fixture.detectChanges();
    await untilSettled();
    expect(headings()).toContain(last);
    // Every section is a heading and a paragraph: far fewer blocks were rendered than the document holds.
    const rendered = (await Promise.all(renders)).reduce((sum, result) => sum + result.renderedBlocks, 0);
    expect(rendered).toBeLessThan(sections.length / 2);
  });

  const changes: { name: string; change: () => void }[] = [
    { name: 'a theme switch', change: () => host.theme.set('dark') },
    {
      name: 'a reference definition typed near the view',
      change: () => host.source.set(source.replace('section 750,', 'section 750,\n\n[site]: https://e')),
    },
  ];
  for (const { name, change } of changes) {
    it(`keeps the heading at the top through ${name}`, { timeout: 60000 }, async () => {
      const before = topHeading();
      expect(before).toMatch(/^Heading 7\d\d$/);
      const asked = renders.length;
      change();
      fixture.detectChanges();
      const tops = new Set<string | undefined>();
      while (renders.length === asked) {
        await frame();
        tops.add(topHeading());
      }
      let done = false;
      void renders.at(-1)!.then(() => (done = true));
      while (!done) {
        await frame();
        tops.add(topHeading());
      }
      expect(await untilSettled(tops)).toEqual(new Set([before]));
    });
  }
});

describe('MarkdownPreviewComponent showing a long text plain', () => {
  let fixture: ComponentFixture<PreviewHost>;
  let host: PreviewHost;
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const previewElement = (): HTMLElement => fixture.nativeElement.querySelector('app-markdown-preview');
  const content = () => previewElement().querySelector<HTMLElement>('.ruvo-preview')!;
  /** Frames in which the page changed, until it has stood unchanged for ten; at most `limit` of them. */
  async function changedFramesUntilSettled(limit = 400): Promise<number> {
    let html = '';
    let changed = 0;
    for (let still = 0; still < 10 && changed < limit; ) {
      await frame();
      const now = content().innerHTML;
      if (now === html) still++;
      else [still, changed] = [0, changed + 1];
      html = now;
    }
    return changed;
  }
  /** What Select All and Copy in the preview put on the clipboard as text. */
  const copied = () => {
    const selection = document.getSelection()!;
    selection.selectAllChildren(content());
    const copy = new ClipboardEvent('copy', { clipboardData: new DataTransfer(), bubbles: true, cancelable: true });
    content().dispatchEvent(copy);
    selection.removeAllRanges();
    return copy.clipboardData!.getData('text/plain');
  };

  const texts = [
    { name: '2 MiB of plain lines', text: Array.from({ length: 40000 }, (_, index) => `plain line ${index} of a long text, a few words in it`).join('\n').slice(0, 2 * 1024 * 1024) },
    { name: 'a loose list of 100,000 items under a heading', text: '# Notes\n\n' + Array.from({ length: 100000 }, (_, index) => `- item ${index}`).join('\n\n') },
    { name: 'one line of 2 MiB', text: 'lorem ipsum dolor sit amet '.repeat(80000).slice(0, 2 * 1024 * 1024) },
  ];
  for (const { name, text } of texts) {
    it(`${name}: only what is near the view is put in the page, and the view settles in a few frames`, { timeout: 60000 }, async () => {
      TestBed.configureTestingModule({ providers: [provideTestTranslations()] });
      fixture = TestBed.createComponent(PreviewHost);
      host = fixture.componentInstance;
      host.source.set(text);
      fixture.detectChanges();
      try {
        const inPage = () => content().querySelectorAll('pre.ruvo-plain-text').length;
        const steps = [
          { name: 'opened', step: () => undefined },
          { name: 'followed to the middle', step: () => host.progress.set(0.5) },
          { name: 'followed to the end', step: () => host.progress.set(1) },
          { name: 'narrowed', step: () => (previewElement().style.width = '240px') },
        ];
        for (const { name: stepName, step } of steps) {
          step();
          fixture.detectChanges();
          expect(await changedFramesUntilSettled(), `frames changed, ${stepName}`).toBeLessThan(20);
          expect(inPage(), `pieces in the page, ${stepName}`).toBeLessThanOrEqual(8);
        }
        expect(copied()).toBe(`Too large\n\n${text}`);
      } finally {
        fixture.destroy();
      }
    });
  }
});
