import { Directive, ElementRef, OnChanges, SimpleChanges, inject, input, output } from '@angular/core';
import { X } from 'lucide-angular';

import { iconPaths } from '../shell/icon-paths';
import { LineResultRow } from './result-rows';

// A mark's highlight is as tall as the ascent and descent of its first font, and some monospaced faces
// (the stand-in for Courier New among them) rise little more than half an em above the baseline, where
// an ideograph drawn from a CJK fallback font rises nearly a full em: its top would lie outside the
// highlight, and in the active mark, surface-coloured text on the surface, it would not show at all.
// The padding makes the highlight reach that high.
const markShape = 'tw:rounded-sm tw:pt-[.34em]';
const markClass = {
  active: `${markShape} tw:bg-ruvo-accent tw:text-ruvo-surface`,
  other: `${markShape} tw:bg-ruvo-accent/30 tw:text-ruvo-text`,
};
const numberClass = 'tw:w-10 tw:shrink-0 tw:text-right tw:text-ruvo-muted';
const svgNamespace = 'http://www.w3.org/2000/svg';

let dismissButtonModel: HTMLButtonElement | null = null;

/** The dismiss button every line with a match shows under the pointer, made once and copied per row. */
function dismissButton(): HTMLButtonElement {
  if (dismissButtonModel === null) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'tw:btn tw:btn-ghost tw:btn-xs tw:btn-square tw:invisible tw:group-hover:visible tw:h-5 tw:min-h-5';
    button.dataset['action'] = 'dismiss-line';
    const icon = document.createElementNS(svgNamespace, 'svg');
    const attributes = { viewBox: '0 0 24 24', fill: 'none', stroke: 'currentColor', 'stroke-width': '2', 'stroke-linecap': 'round', 'stroke-linejoin': 'round', class: 'lucide tw:size-3', 'aria-hidden': 'true' };
    for (const [name, value] of Object.entries(attributes)) icon.setAttribute(name, value);
    for (const outline of iconPaths(X)) {
      const path = document.createElementNS(svgNamespace, 'path');
      path.setAttribute('d', outline);
      icon.append(path);
    }
    button.append(icon);
    dismissButtonModel = button;
  }
  return dismissButtonModel.cloneNode(true) as HTMLButtonElement;
}

/**
 * Draws a result line inside its row: the line number, the text with its matches as marks, and the
 * dismiss button. Rows are made and dropped by the dozen at every step of a scroll, so the content is
 * built straight in the page instead of as a view per piece of text; only the active mark and the
 * button's label change afterwards.
 */
@Directive({ selector: '[appResultLine]' })
export class ResultLineDirective implements OnChanges {
  readonly row = input.required<LineResultRow>({ alias: 'appResultLine' });
  /** The index among the line's ranges of the active match, or -1. */
  readonly activeRange = input(-1);
  readonly dismissLabel = input('');
  /** A click on the dismiss button (the event is the click's). */
  readonly dismiss = output<Event>();

  private readonly host: HTMLElement = inject(ElementRef).nativeElement;
  private marks: HTMLElement[] = [];
  private button: HTMLButtonElement | null = null;
  private shownActive = -1;

  ngOnChanges(changes: SimpleChanges): void {
    if (changes['row']) this.draw();
    else if (changes['activeRange']) this.showActive();
    if (changes['dismissLabel'] && this.button !== null) this.label(this.button);
  }

  private draw(): void {
    const row = this.row();
    const number = document.createElement('span');
    number.className = row.line.ranges.length > 0 ? `${numberClass} tw:font-bold` : numberClass;
    number.textContent = String(row.line.line);
    const text = document.createElement('span');
    text.className = 'tw:min-w-0 tw:flex-1 tw:whitespace-pre-wrap tw:break-all';
    text.dataset['field'] = 'line-text';
    this.marks = [];
    for (const segment of row.segments) {
      if (segment.cut) {
        const mark = document.createElement('span');
        mark.className = 'tw:text-ruvo-muted';
        mark.dataset['field'] = 'line-cut';
        mark.textContent = segment.text;
        text.append(mark);
        continue;
      }
      if (!segment.match) {
        text.append(segment.text);
        continue;
      }
      const mark = document.createElement('mark');
      mark.className = markClass.other;
      mark.textContent = segment.text;
      this.marks[segment.rangeIndex] = mark;
      text.append(mark);
    }
    this.button = null;
    if (row.hasMatches) {
      const button = dismissButton();
      this.label(button);
      button.addEventListener('click', (event) => this.dismiss.emit(event));
      this.button = button;
      this.host.replaceChildren(number, text, button);
    } else {
      this.host.replaceChildren(number, text);
    }
    this.shownActive = -1;
    this.showActive();
  }

  private showActive(): void {
    const active = this.activeRange();
    if (active === this.shownActive) return;
    const previous = this.marks[this.shownActive];
    if (previous !== undefined) {
      previous.className = markClass.other;
      previous.removeAttribute('data-active');
    }
    const next = this.marks[active];
    if (next !== undefined) {
      next.className = markClass.active;
      next.setAttribute('data-active', '');
    }
    this.shownActive = active;
  }

  private label(button: HTMLButtonElement): void {
    const label = this.dismissLabel();
    button.title = label;
    button.setAttribute('aria-label', label);
  }
}
