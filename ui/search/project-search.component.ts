import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  afterEveryRender,
  afterNextRender,
  computed,
  effect,
  inject,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { NgTemplateOutlet } from '@angular/common';
import { TranslocoPipe, translateSignal } from '@jsverse/transloco';
import {
  CaseSensitive,
  ChevronDown,
  ChevronLeft,
  ChevronRight,
  ChevronUp,
  LoaderCircle,
  LucideAngularModule,
  Regex,
  Replace,
  ReplaceAll,
  Search,
  SlidersHorizontal,
  WholeWord,
  X,
} from 'lucide-angular';

import { iconPaths } from '../shell/icon-paths';
import { baseName } from '../workspace/path-kinds';
import { WorkspaceStore } from '../workspace/workspace.store';
import { ReplaceAllDialogComponent } from './replace-all-dialog.component';
import { ResultLineDirective } from './result-line.directive';
import { LineResultRow, ResultRow, lineKeyOf, lineRowHeight, resultRowsOf, rowAt, rowTops } from './result-rows';
import { ExpandDirection, SearchCoordinator, pathWithinRoot } from './search-coordinator';
import { SearchFileResult, SearchLine, UnsearchedDocuments } from './search-types';
import { FocusTarget, SearchStore } from './search.store';

/** Heights of the rows of fixed height, and of each wrapped line of a line row. */
const rowHeights = { header: 30, expandUp: 20, expandDown: 20, line: 20 } as const;
/**
 * What the list assumes of a line row's text until it has drawn one: the width of a character of the
 * small monospaced font, and the room left beside the line number and the dismiss button.
 */
const assumedText = { charWidth: 7.2, margin: 104 } as const;
/** The dismiss button and its gap, which a line without a match leaves to its text. */
const dismissButtonRoom = 32;
/** How far beyond the visible area rows are drawn, in pixels. */
const overscan = 200;

type BlockRow = Extract<ResultRow, { kind: 'expandUp' | 'expandDown' }>;

/** Tells one panel's row icons from another's, as their ids share the page. */
let panelsMade = 0;

/** Whether a key press belongs to an input-method composition. */
function composing(event: Event): boolean {
  const press = event as KeyboardEvent;
  return press.isComposing || press.keyCode === 229;
}

/** The screen of the search tab: the query and its options, the replace and filter rows, the results. */
@Component({
  selector: 'app-project-search',
  imports: [LucideAngularModule, NgTemplateOutlet, ReplaceAllDialogComponent, ResultLineDirective, TranslocoPipe],
  templateUrl: './project-search.component.html',
  host: {
    class: 'tw:flex tw:min-h-0 tw:min-w-0 tw:flex-1 tw:flex-col tw:bg-ruvo-surface tw:text-ruvo-text',
    'data-pane': 'search',
    '(keydown.escape)': 'onEscape($event)',
    '(document:keydown)': 'onDocumentKeydown($event)',
  },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ProjectSearchComponent {
  protected readonly store = inject(SearchStore);
  protected readonly coordinator = inject(SearchCoordinator);
  private readonly workspace = inject(WorkspaceStore);

  /** The most matches one answer carries (the number in the truncation notice). */
  readonly matchLimit = 10000;
  readonly activeRef = computed(() => this.store.activeMatch());

  private readonly queryInput = viewChild<ElementRef<HTMLInputElement>>('queryInput');
  private readonly replaceInput = viewChild<ElementRef<HTMLInputElement>>('replaceInput');
  private readonly includeInput = viewChild<ElementRef<HTMLInputElement>>('includeInput');
  private readonly resultsContainer = viewChild<ElementRef<HTMLElement>>('resultsContainer');

  protected readonly icons = {
    search: Search,
    caseSensitive: CaseSensitive,
    wholeWord: WholeWord,
    regex: Regex,
    filters: SlidersHorizontal,
    replace: Replace,
    replaceAll: ReplaceAll,
    previous: ChevronLeft,
    next: ChevronRight,
    spinner: LoaderCircle,
  };

  /**
   * What every result row repeats, worked out once: the row buttons' labels (a pipe per row would run
   * again at every check of every row in view) and the row icons, drawn once as symbols that each row
   * uses, since an icon component per row is most of what a row costs to create while the list scrolls.
   */
  protected readonly rowLabels = {
    dismissLine: translateSignal('search.dismissLine'),
    dismissFile: translateSignal('search.dismissFile'),
    openFile: translateSignal('search.openFile'),
    expandUp: translateSignal('search.expandUp'),
    expandDown: translateSignal('search.expandDown'),
  };
  private readonly iconPrefix = `ruvo-search-${++panelsMade}-`;
  private readonly rowIconData = { folded: ChevronRight, open: ChevronDown, expandUp: ChevronUp, expandDown: ChevronDown, dismiss: X };
  protected readonly rowIcons = Object.entries(this.rowIconData).map(([name, icon]) => ({
    id: this.iconPrefix + name,
    paths: iconPaths(icon),
  }));
  protected readonly iconRefs = Object.fromEntries(Object.keys(this.rowIconData).map((name) => [name, `#${this.iconPrefix}${name}`])) as Record<
    keyof typeof this.rowIconData,
    string
  >;

  /** The three option toggles, then the two that show a row. */
  readonly toggles = computed(() => [
    { id: 'case', icon: this.icons.caseSensitive, label: 'search.matchCase', on: this.store.caseSensitive(), option: true, flip: () => this.store.toggleCaseSensitive() },
    { id: 'word', icon: this.icons.wholeWord, label: 'search.wholeWords', on: this.store.wholeWord(), option: true, flip: () => this.store.toggleWholeWord() },
    { id: 'regex', icon: this.icons.regex, label: 'search.regex', on: this.store.isRegex(), option: true, flip: () => this.store.toggleRegex() },
    { id: 'filters', icon: this.icons.filters, label: 'search.toggleFilters', on: this.store.filtersVisible(), option: false, flip: () => this.store.toggleFiltersVisible() },
    { id: 'replace', icon: this.icons.replace, label: 'search.toggleReplace', on: this.store.replaceVisible(), option: false, flip: () => this.store.toggleReplaceVisible() },
  ]);

  readonly canReplace = computed(() => this.store.totalMatches() > 0 && !this.store.searching() && !this.store.replacing());
  readonly counter = computed(() => {
    const total = this.store.totalMatches();
    return `${total === 0 || this.store.activeMatchIndex() < 0 ? 0 : this.store.activeMatchIndex() + 1}/${total}`;
  });
  readonly unsearchedNames = computed(() => this.namesOf(this.store.unsearched()));
  readonly unreplacedNames = computed(() => this.namesOf(this.coordinator.unreplaceable()));

  // The results list draws only the rows in view; rows it has drawn keep their measured height.
  readonly rows = computed(() =>
    resultRowsOf({
      files: this.store.files(),
      dismissed: this.store.dismissedKeys(),
      collapsed: this.store.collapsedPaths(),
      lineCounts: this.store.fileLineCounts(),
    }),
  );
  private readonly scrollTop = signal(0);
  private readonly viewport = signal({ width: 800, height: 600 });
  /** The character width and the text widths (with and without the dismiss button) of drawn line rows. */
  private readonly textMetrics = signal<{ charWidth: number; withButton: number; withoutButton: number } | null>(null);
  /** Row heights: estimates until a row has been drawn, then its measured height (changed in place). */
  private readonly heights = computed(() => {
    const metrics = this.textMetrics();
    const charWidth = metrics?.charWidth ?? assumedText.charWidth;
    const withButton = metrics?.withButton ?? this.viewport().width - assumedText.margin;
    const withoutButton = metrics?.withoutButton ?? withButton + dismissButtonRoom;
    const perLine = { withButton: Math.max(1, Math.floor(withButton / charWidth)), withoutButton: Math.max(1, Math.floor(withoutButton / charWidth)) };
    const rows = this.rows();
    const heights = new Float64Array(rows.length);
    rows.forEach((row, index) => {
      heights[index] =
        row.kind === 'line'
          ? lineRowHeight(row.line.text, row.hasMatches ? perLine.withButton : perLine.withoutButton, rowHeights.line)
          : rowHeights[row.kind];
    });
    return heights;
  });
  private readonly measuredVersion = signal(0);
  private readonly tops = computed(() => {
    this.measuredVersion();
    return rowTops(this.heights());
  });
  readonly listWindow = computed(() => {
    const tops = this.tops();
    const rows = this.rows();
    const top = this.scrollTop();
    const first = rowAt(tops, Math.max(0, top - overscan));
    const last = Math.min(rows.length - 1, rowAt(tops, top + this.viewport().height + overscan));
    const shown: { row: ResultRow; index: number; top: number }[] = [];
    for (let index = first; index <= last; index++) shown.push({ row: rows[index], index, top: tops[index] });
    return { rows: shown, total: tops[tops.length - 1] ?? 0 };
  });
  /** The header of the file whose lines are at the top of the list, kept in sight while they scroll. */
  readonly pinnedHeader = computed(() => {
    const rows = this.rows();
    const index = rowAt(this.tops(), this.scrollTop());
    for (let i = Math.min(index, rows.length - 1); i >= 0; i--) {
      const row = rows[i];
      if (row.kind === 'header') return i === index ? null : row;
    }
    return null;
  });

  constructor() {
    const destroyRef = inject(DestroyRef);
    const later = (work: () => void): void => {
      const timer = setTimeout(work, 0);
      destroyRef.onDestroy(() => clearTimeout(timer));
    };
    // The newest request wins, at creation as at each change: a panel made after "Search in Files" puts
    // the caret in the query box even when the replace row was asked for earlier, so that Enter searches.
    effect(() => {
      this.store.focusRequest();
      this.store.replaceFocusRequest();
      this.store.filterFocusRequest();
      const target = this.store.focusTarget();
      later(() => this.focusBox(target));
    });
    afterNextRender(() => this.focusBox(untracked(() => this.store.focusTarget())));
    effect(() => {
      const active = this.activeRef();
      if (active !== null) untracked(() => this.revealLine(lineKeyOf(active.path, active.line)));
    });
    effect(() => {
      this.coordinator.searchToken();
      untracked(() => {
        const container = this.resultsContainer()?.nativeElement;
        if (container !== undefined) container.scrollTop = 0;
        this.scrollTop.set(0);
      });
    });
    afterEveryRender({ read: () => this.measureRows() });
    const observer = new ResizeObserver(() => this.onResize());
    effect(() => {
      const container = this.resultsContainer()?.nativeElement;
      observer.disconnect();
      if (container !== undefined) observer.observe(container);
    });
    destroyRef.onDestroy(() => observer.disconnect());
    // Keys the prompt's focus trap never sees (Ctrl+W, the tab keys) can take the panel away under it.
    destroyRef.onDestroy(() => this.coordinator.cancelReplaceAll());
  }

  /** Focuses the box, or the query box while the box's row is not shown. */
  private focusBox(target: FocusTarget): void {
    const box = target === 'replace' ? this.replaceInput() : target === 'filter' ? this.includeInput() : undefined;
    (box ?? this.queryInput())?.nativeElement.focus();
  }

  private onResize(): void {
    const container = this.resultsContainer()?.nativeElement;
    if (container === undefined) return;
    const size = { width: container.clientWidth, height: container.clientHeight };
    const old = this.viewport();
    if (size.width === old.width && size.height === old.height) return;
    if (size.width !== old.width) this.textMetrics.set(null);
    this.viewport.set(size);
  }

  /** Keeps the heights of the rows on screen; rows that wrapped differently move the rows below them. */
  private measureRows(): void {
    const container = this.resultsContainer()?.nativeElement;
    if (container === undefined) return;
    if (untracked(() => this.textMetrics()) === null) this.learnTextMetrics(container);
    const heights = untracked(() => this.heights());
    let changed = false;
    for (const element of container.querySelectorAll<HTMLElement>('[data-row-index]')) {
      const index = Number(element.dataset['rowIndex']);
      const height = element.offsetHeight;
      if (height > 0 && index < heights.length && heights[index] !== height) {
        heights[index] = height;
        changed = true;
      }
    }
    if (changed) this.measuredVersion.update((version) => version + 1);
  }

  /** Learns how wide the text of a line row is from the first drawn one, so estimates wrap like it. */
  private learnTextMetrics(container: HTMLElement): void {
    const texts = [...container.querySelectorAll<HTMLElement>('[data-line-key] [data-field="line-text"]')];
    const withButton = texts.find((text) => text.nextElementSibling !== null);
    const sample = withButton ?? texts[0];
    if (sample === undefined || sample.clientWidth === 0) return;
    const context = document.createElement('canvas').getContext('2d');
    if (context === null) return;
    context.font = getComputedStyle(sample).font;
    const charWidth = context.measureText('0'.repeat(100)).width / 100;
    if (!(charWidth > 0)) return;
    const withoutButton = texts.find((text) => text.nextElementSibling === null);
    const buttonWidth = withButton?.clientWidth;
    this.textMetrics.set({
      charWidth,
      withButton: buttonWidth ?? sample.clientWidth - dismissButtonRoom,
      withoutButton: withoutButton?.clientWidth ?? (buttonWidth ?? 0) + dismissButtonRoom,
    });
  }

  protected onScroll(event: Event): void {
    this.scrollTop.set((event.target as HTMLElement).scrollTop);
  }

  /** Scrolls the least distance that brings the line's row into view below the pinned header. */
  private revealLine(lineKey: string): void {
    const index = this.rows().findIndex((row) => row.key === lineKey);
    const container = this.resultsContainer()?.nativeElement;
    if (index < 0 || container === undefined) return;
    const tops = this.tops();
    const top = tops[index];
    const bottom = tops[index + 1];
    const view = container.clientHeight;
    const covered = rowHeights.header;
    let target = container.scrollTop;
    if (top - covered < target) target = Math.max(0, top - covered);
    else if (bottom > target + view) target = bottom - view;
    if (target !== container.scrollTop) {
      container.scrollTop = target;
      this.scrollTop.set(container.scrollTop);
    }
  }

  /** The parameters of a notice that names documents and the construct they were left alone for. */
  private namesOf(notice: UnsearchedDocuments | null): { name: string; detail: string } | null {
    return notice === null ? null : { name: notice.paths.map((path) => this.relativePath(path)).join(', '), detail: notice.construct };
  }

  protected relativePath(path: string): string {
    const root = this.workspace.rootPath();
    const relative = pathWithinRoot(path, root);
    return root !== null && relative !== path ? relative : baseName(path);
  }

  /** The index among the row's ranges of the active match when it is on this line, else -1. */
  protected activeRangeOf(row: LineResultRow): number {
    const active = this.activeRef();
    return active !== null && active.path === row.file.path && active.line === row.line.line ? active.rangeIndex : -1;
  }

  // The list's @switch has told the kinds apart already.
  protected asLine(row: ResultRow): LineResultRow {
    return row as LineResultRow;
  }

  protected asBlock(row: ResultRow): BlockRow {
    return row as BlockRow;
  }

  jumpToLine(file: SearchFileResult, line: SearchLine): void {
    const matches = this.store.flatMatches();
    const index = matches.findIndex((match) => match.path === file.path && match.line === line.line);
    if (index >= 0) void this.coordinator.jumpTo(matches[index], index);
    else void this.coordinator.jumpTo({ path: file.path, line: line.line, rangeIndex: -1, start: 0, end: 0 }, -1);
  }

  dismissLine(event: Event, file: SearchFileResult, line: SearchLine): void {
    event.stopPropagation();
    this.store.dismissLine(file.path, line.line);
  }

  dismissFile(file: SearchFileResult): void {
    this.store.dismissFile(file.path);
  }

  step(delta: 1 | -1): void {
    this.store.stepActiveMatch(delta);
  }

  expand(file: SearchFileResult, block: readonly SearchLine[], direction: ExpandDirection): void {
    void this.coordinator.expandContext(file, block, direction);
  }

  openFile(file: SearchFileResult): void {
    void this.coordinator.openFile(file);
  }

  replaceNext(): void {
    void this.coordinator.replaceNext();
  }

  requestReplaceAll(): void {
    this.coordinator.requestReplaceAll();
  }

  confirmReplaceAll(): void {
    void this.coordinator.confirmReplaceAll();
  }

  onQueryInput(event: Event): void {
    this.store.setQuery((event.target as HTMLInputElement).value);
  }

  onIncludeInput(event: Event): void {
    this.store.setIncludeText((event.target as HTMLInputElement).value);
  }

  onExcludeInput(event: Event): void {
    this.store.setExcludeText((event.target as HTMLInputElement).value);
  }

  onReplaceInput(event: Event): void {
    this.store.setReplaceText((event.target as HTMLInputElement).value);
  }

  onEnter(event: Event): void {
    if (composing(event)) return;
    event.preventDefault();
    void this.coordinator.run();
  }

  onReplaceEnter(event: Event): void {
    if (composing(event)) return;
    event.preventDefault();
    this.replaceNext();
  }

  onRowKeydown(event: KeyboardEvent, file: SearchFileResult, line: SearchLine): void {
    if (event.key !== 'Enter' || composing(event) || event.target !== event.currentTarget) return;
    event.preventDefault();
    this.jumpToLine(file, line);
  }

  /** Escape closes the search tab; while the replace-all prompt is open it only cancels the prompt. */
  onEscape(event: Event): void {
    event.preventDefault();
    if (this.coordinator.replaceAllPrompt() !== null) {
      this.coordinator.cancelReplaceAll();
      return;
    }
    void this.coordinator.close();
  }

  onDocumentKeydown(event: KeyboardEvent): void {
    if ((event.ctrlKey || event.metaKey) && event.shiftKey && event.code === 'KeyJ') {
      event.preventDefault();
      this.store.toggleFiltersVisible();
    }
  }
}
