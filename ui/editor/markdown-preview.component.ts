import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  OnDestroy,
  effect,
  inject,
  input,
  output,
  viewChild,
} from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { TranslocoService } from '@jsverse/transloco';

import { MarkdownRenderer, PreviewTheme, RenderResult } from './markdown-renderer';
import { PreviewBlocks, previewHtmlPerFrame } from './preview-blocks';
import { wantedRuns } from './preview-wanted';

export const previewDebounceMs = 300;
export const copiedFeedbackMs = 1200;

/**
 * The active document rendered as Markdown; re-rendered after a pause in typing, following the editor.
 * Another document is rendered at once, and what stood before goes at once: the preview never shows one
 * document beside another's text. Only what is near the view is rendered: the rest of a long document is
 * rendered as the view comes near it, or when a copy or a link needs it.
 */
@Component({
  selector: 'app-markdown-preview',
  template: '<div #content class="ruvo-preview tw:mx-auto tw:max-w-3xl tw:px-6 tw:py-4"></div>',
  host: { class: 'ruvo-preview-pane tw:block tw:h-full tw:overflow-y-auto', '(click)': 'onClick($event)', '(document:copy)': 'onCopy($event)' },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MarkdownPreviewComponent implements OnDestroy {
  readonly source = input.required<string>();
  readonly theme = input.required<PreviewTheme>();
  readonly followProgress = input(0);
  /** What names the document whose text `source` is (its tab's key). */
  readonly documentKey = input<string | null>(null);
  /** A render has been put in the page (or has failed): the code editor beside it may load its library. */
  readonly renderShown = output<void>();

  private readonly renderer = inject(MarkdownRenderer);
  private readonly transloco = inject(TranslocoService);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly content = viewChild.required<ElementRef<HTMLElement>>('content');
  private readonly activeLang = toSignal(this.transloco.langChanges$, { initialValue: this.transloco.getActiveLang() });

  private shown: PreviewBlocks | undefined;
  /** The document the preview shows, or is about to show; undefined before the first. */
  private shownDocument: string | null | undefined = undefined;
  private renderToken = 0;
  /** What was rendered last, which more of is rendered as the view comes to it. */
  private rendered: { source: string; theme: PreviewTheme } | null = null;
  /** Renders what the result shown last left unrendered, for a copy. */
  private renderLeft: RenderResult['renderLeft'];
  /** Renders begun and not yet shown. */
  private rendering = 0;
  private debounceTimer: ReturnType<typeof setTimeout> | undefined;
  private readonly feedbackTimers = new Set<ReturnType<typeof setTimeout>>();

  constructor() {
    effect(() => {
      const source = this.source();
      const theme = this.theme();
      this.activeLang();
      const documentKey = this.documentKey();
      clearTimeout(this.debounceTimer);
      if (documentKey !== this.shownDocument) {
        this.shownDocument = documentKey;
        this.shown?.clear();
        void this.renderNow(source, theme, false);
        return;
      }
      this.debounceTimer = setTimeout(() => void this.renderNow(source, theme), previewDebounceMs);
    });
    effect(() => {
      const progress = this.followProgress();
      const element = this.host.nativeElement;
      const extent = element.scrollHeight - element.clientHeight;
      if (extent > 0) element.scrollTop = progress * extent;
    });
  }

  ngOnDestroy(): void {
    this.shown?.stop();
    clearTimeout(this.debounceTimer);
    for (const timer of this.feedbackTimers) clearTimeout(timer);
    this.feedbackTimers.clear();
  }

  /**
   * Renders now; a render overtaken by a later one is dropped. `sameDocument` tells a render of the
   * document shown, which keeps what is shown until its replacement is whole, from one of another document,
   * which shows its top while the rest is still being rendered.
   */
  async renderNow(source: string, theme: PreviewTheme, sameDocument = true, wholly = false): Promise<void> {
    const token = ++this.renderToken;
    this.rendered = { source, theme };
    const show = (result: RenderResult) => {
      if (token !== this.renderToken || result.superseded) return Promise.resolve();
      // However much changed at once (a theme switch, the rest of a render a keystroke cut short), a frame
      // shows a budget of it.
      const { blocks, codes, unrendered, sizes } = result;
      this.renderLeft = result.renderLeft;
      const showing = this.blocks().showInFrames(blocks, previewHtmlPerFrame, { sameDocument, codes, unrendered, sizes });
      this.renderShown.emit();
      return showing;
    };
    const onProgress = sameDocument ? undefined : (partial: RenderResult) => void show(partial);
    this.rendering++;
    try {
      const wanted = wholly ? undefined : wantedRuns((sameDocument && this.shown?.nearPieces()) || null);
      await show(await this.renderer.render(source, theme, { onProgress, wanted }));
    } catch (failure) {
      this.renderShown.emit();
      throw failure;
    } finally {
      this.rendering--;
    }
  }

  private blocks(): PreviewBlocks {
    this.shown ??= new PreviewBlocks(this.content().nativeElement, this.host.nativeElement, {
      onWanted: () => this.renderMore(),
    });
    return this.shown;
  }

  /** Renders what the view came near of the document rendered last, once no render is on its way. */
  private renderMore(): void {
    if (this.rendering > 0 || !this.rendered) return;
    void this.renderNow(this.rendered.source, this.rendered.theme);
  }

  protected onClick(event: MouseEvent): void {
    const target = event.target instanceof Element ? event.target : null;
    const button = target?.closest<HTMLElement>('[data-ruvo-copy]');
    if (button) {
      event.preventDefault();
      this.copy(button);
      return;
    }
    const link = target?.closest('a[href]');
    if (!link) return;
    // Every link is held back: even a "#" link would move the hash router away from the workspace.
    event.preventDefault();
    const href = link.getAttribute('href') ?? '';
    if (href.startsWith('#')) void this.scrollToAnchor(href.slice(1));
  }

  /**
   * Copies what is selected of the preview with the pieces far from the view that the selection takes in
   * (Select All takes in every one), which stand out of the page: the browser's own copy would leave their
   * text out.
   */
  protected onCopy(event: ClipboardEvent): void {
    const selection = this.content().nativeElement.ownerDocument.getSelection();
    if (!this.shown || !event.clipboardData || !selection || selection.rangeCount === 0) return;
    const range = selection.getRangeAt(0);
    if (!range.intersectsNode(this.content().nativeElement)) return;
    // A piece put back stands where its spacer stood, at the same offset in its parent: the selection is set
    // to the same points again, which the web view's own mending of it across the swap would move.
    const { anchorNode, anchorOffset, focusNode, focusOffset } = selection;
    const reselect = () => selection.setBaseAndExtent(anchorNode!, anchorOffset, focusNode!, focusOffset);
    const copied = this.shown.withPiecesIn(
      range,
      () => {
        reselect();
        const holder = this.content().nativeElement.ownerDocument.createElement('div');
        holder.append(selection.getRangeAt(0).cloneContents());
        return { text: selection.toString(), html: holder.innerHTML };
      },
      (pieces) => this.renderLeft?.(pieces) ?? new Map(),
    );
    if (copied) reselect();
    if (!copied) return;
    event.clipboardData.setData('text/plain', copied.text);
    event.clipboardData.setData('text/html', copied.html);
    event.preventDefault();
  }

  /** Writes the block's raw text; the clipboard takes it only inside the click's own task. */
  private copy(button: HTMLElement): void {
    const text = this.shown?.codeFor(button);
    if (!text || !navigator.clipboard) return;
    navigator.clipboard.writeText(text).then(
      () => {
        button.textContent = this.transloco.translate('preview.copied');
        const timer = setTimeout(() => {
          this.feedbackTimers.delete(timer);
          button.textContent = this.transloco.translate('preview.copy');
        }, copiedFeedbackMs);
        this.feedbackTimers.add(timer);
      },
      () => undefined,
    );
  }

  private async scrollToAnchor(fragment: string): Promise<void> {
    let id = fragment;
    try {
      id = decodeURIComponent(fragment);
    } catch {
      // A malformed escape is looked up as written.
    }
    if (!id || !this.shown) return;
    const selector = `[id="${CSS.escape(id)}"]`;
    // The target may stand far from the view, out of the page: it is put back first; it may not be
    // rendered yet: the whole document is rendered first.
    let anchor = this.shown.reveal(selector);
    if (!anchor && this.shown.hasUnrendered && this.rendered) {
      await this.renderNow(this.rendered.source, this.rendered.theme, true, true);
      anchor = this.shown.reveal(selector);
    }
    if (!anchor) return;
    const element = this.host.nativeElement;
    element.scrollTop += anchor.getBoundingClientRect().top - element.getBoundingClientRect().top;
  }
}
