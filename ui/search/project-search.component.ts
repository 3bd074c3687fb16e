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

import { baseName } from '../workspace/path-kinds';
import { WorkspaceStore } from '../workspace/workspace.store';
import { ReplaceAllDialogComponent } from './replace-all-dialog.component';
import { ResultRow, lineKeyOf, resultRowsOf, rowAt, rowTops } from './result-rows';
import { ExpandDirection, SearchCoordinator, pathWithinRoot } from './search-coordinator';
import { SearchFileResult, SearchLine } from './search-types';
import { SearchStore } from './search.store';

/** Heights the list assumes for rows it has not drawn yet (a line row per wrapped line of text). */
const rowEstimates = { header: 30, expandUp: 20, expandDown: 20, line: 20 } as const;
const estimatedCharWidth = 7.2;
/** How far beyond the visible area rows are drawn, in pixels. */
const overscan = 200;

type LineRow = Extract<ResultRow, { kind: 'line' }>;
type BlockRow = Extract<ResultRow, { kind: 'expandUp' | 'expandDown' }>;

/** Whether a key press belongs to an input-method composition. */
function composing(event: Event): boolean {
  const press = event as KeyboardEvent;
  return press.isComposing || press.keyCode === 229;
}

/** The screen of the search tab: the query and its options, the replace and filter rows, the results. */
@Component({
  selector: 'app-project-search',
  imports: [LucideAngularModule, NgTemplateOutlet, ReplaceAllDialogComponent, TranslocoPipe],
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
    folded: ChevronRight,
    open: ChevronDown,
    expandUp: ChevronUp,
    expandDown: ChevronDown,
    dismiss: X,
    spinner: LoaderCircle,
  };

  /**
   * What every result row repeats, worked out once: the row buttons' labels (a pipe per row would run
   * again at every check of every row in view) and the dismiss icon drawn as plain SVG, since an icon
   * component per row is most of what a row costs to create while the list scrolls.
   */
  protected readonly rowLabels = {
    dismissLine: translateSignal('search.dismissLine'),
    expandUp: translateSignal('search.expandUp'),
    expandDown: translateSignal('search.expandDown'),
  };
  protected readonly dismissIconPaths = X.flatMap(([tag, attributes]) => (tag === 'path' ? [String(attributes['d'])] : []));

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
  readonly unsearchedNames = computed(() => {
    const notice = this.store.unsearched();
    return notice === null ? null : { name: notice.paths.map((path) => this.relativePath(path)).join(', '), detail: notice.construct };
  });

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
  /** Row heights: estimates until a row has been drawn, then its measured height (changed in place). */
  private readonly heights = computed(() => {
    const charsPerLine = Math.max(20, Math.floor((this.viewport().width - 60) / estimatedCharWidth));
    const rows = this.rows();
    const heights = new Float64Array(rows.length);
    rows.forEach((row, index) => {
      heights[index] =
        row.kind === 'line' ? rowEstimates.line * Math.max(1, Math.ceil(row.line.text.length / charsPerLine)) : rowEstimates[row.kind];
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
    const last = rowAt(tops, top + this.viewport().height + overscan);
    return { first, rows: rows.slice(first, last + 1), offset: tops[first] ?? 0, total: tops[tops.length - 1] ?? 0 };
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
    effect(() => {
      this.store.focusRequest();
      later(() => this.queryInput()?.nativeElement.focus());
    });
    afterNextRender(() => this.queryInput()?.nativeElement.focus());
    effect(() => {
      if (this.store.replaceFocusRequest() > 0) later(() => this.replaceInput()?.nativeElement.focus());
    });
    effect(() => {
      if (this.store.filterFocusRequest() > 0) later(() => this.includeInput()?.nativeElement.focus());
    });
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
  }

  private onResize(): void {
    const container = this.resultsContainer()?.nativeElement;
    if (container === undefined) return;
    const size = { width: container.clientWidth, height: container.clientHeight };
    const old = this.viewport();
    if (size.width === old.width && size.height === old.height) return;
    this.viewport.set(size);
  }

  /** Keeps the heights of the rows on screen; rows that wrapped differently move the rows below them. */
  private measureRows(): void {
    const container = this.resultsContainer()?.nativeElement;
    if (container === undefined) return;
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
    const covered = rowEstimates.header;
    let target = container.scrollTop;
    if (top - covered < target) target = Math.max(0, top - covered);
    else if (bottom > target + view) target = bottom - view;
    if (target !== container.scrollTop) {
      container.scrollTop = target;
      this.scrollTop.set(container.scrollTop);
    }
  }

  protected relativePath(path: string): string {
    const root = this.workspace.rootPath();
    const relative = pathWithinRoot(path, root);
    return root !== null && relative !== path ? relative : baseName(path);
  }

  protected isActive(row: LineRow, rangeIndex: number): boolean {
    const active = this.activeRef();
    return rangeIndex >= 0 && active !== null && active.path === row.file.path && active.line === row.line.line && active.rangeIndex === rangeIndex;
  }

  protected lineRow(row: ResultRow): LineRow | null {
    return row.kind === 'line' ? row : null;
  }

  protected blockRow(row: ResultRow): BlockRow | null {
    return row.kind === 'expandUp' || row.kind === 'expandDown' ? row : null;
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
