import { NgTemplateOutlet } from '@angular/common';
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  Injector,
  afterNextRender,
  computed,
  effect,
  inject,
  input,
  linkedSignal,
  OutputEmitterRef,
  output,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { ChevronRight, FileText, Folder, FolderOpen, LucideAngularModule, LucideIconData } from 'lucide-angular';

import { HoverTipDirective } from '../../shell/hover-tip.directive';
import { iconPaths } from '../../shell/icon-paths';
import { ImeGuard } from '../../shell/ime-guard';
import { NewNameProblem, checkNewName, findDirNode } from '../path-kinds';
import { FileNode } from '../workspace-types';
import { RowLayout, ShownEntries, createRowKey, hintRowKey } from './tree-rows';
import { TreeViewport } from './tree-viewport';

export type CreateMode = 'file' | 'folder' | null;

export interface NodeMenuRequest {
  readonly node: FileNode;
  readonly x: number;
  readonly y: number;
}

export interface RenameRequest {
  readonly path: string;
  readonly isDir: boolean;
  /** As typed, not trimmed. */
  readonly name: string;
}

/** The children of the folder that holds `path`, or null for a top-level entry. */
export function findSiblingList(tree: readonly FileNode[], path: string): readonly FileNode[] | null {
  for (const node of tree) {
    if (!node.isDir) continue;
    if (node.children.some((child) => child.path === path)) return node.children;
    const found = findSiblingList(node.children, path);
    if (found !== null) return found;
  }
  return null;
}

function lowerNames(nodes: readonly FileNode[], except: string | null = null): Set<string> {
  return new Set(nodes.filter((node) => node.path !== except).map((node) => node.name.toLowerCase()));
}

/** Start padding of a hint line, so that it lines up with the name of its row. */
export function hintIndent(depth: number): number {
  return depth * 16 + 42;
}

/**
 * An icon's outlines as a CSS image (the row icons are drawn with paths only). A row paints it as a mask
 * in its text colour, which costs a row created while scrolling far less than an inline SVG drawing.
 */
function iconImage(icon: LucideIconData): string {
  const paths = iconPaths(icon)
    .map((path) => `<path d="${path}"/>`)
    .join('');
  const svg =
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="black" stroke-width="2" ' +
    `stroke-linecap="round" stroke-linejoin="round">${paths}</svg>`;
  return `url("data:image/svg+xml,${encodeURIComponent(svg)}")`;
}

const rowIcons = { chevron: ChevronRight, file: FileText, folder: Folder, 'folder-open': FolderOpen };

const noGuides: number[] = [];

/** Rows created beyond the visible ones on either side, so a scroll shows rows that already exist. */
const overscanRows = 12;

/**
 * The rows of the folder tree with the inline create and rename rows. Only the rows in view exist (plus the
 * focused one and an open create or rename row), so a folder of any size costs what the view shows.
 */
@Component({
  selector: 'app-file-tree',
  imports: [HoverTipDirective, LucideAngularModule, NgTemplateOutlet, TranslocoPipe],
  templateUrl: './file-tree.component.html',
  styles: `
    .ruvo-tree-icon {
      background-color: currentColor;
      mask-position: center;
      mask-size: contain;
      mask-repeat: no-repeat;
    }
    .ruvo-tree-chevron {
      mask-image: var(--ruvo-tree-chevron);
    }
    .ruvo-tree-file {
      mask-image: var(--ruvo-tree-file);
    }
    .ruvo-tree-folder {
      mask-image: var(--ruvo-tree-folder);
    }
    .ruvo-tree-folder-open {
      mask-image: var(--ruvo-tree-folder-open);
    }
  `,
  // The rows' clicks and keys are taken here, once for the tree, so that a row costs no listeners of its own.
  host: {
    class: 'tw:block tw:text-sm',
    role: 'tree',
    '(click)': 'onTreeClick($event)',
    '(contextmenu)': 'onTreeContextMenu($event)',
    '(keydown)': 'onTreeKeydown($event)',
  },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class FileTreeComponent {
  readonly tree = input.required<readonly FileNode[]>();
  readonly expandedDirs = input.required<ReadonlySet<string>>();
  readonly activePath = input<string | null>(null);
  readonly selectedDir = input<string | null>(null);
  readonly createMode = input<CreateMode>(null);
  readonly createInDir = input<string | null>(null);
  readonly renamePath = input<string | null>(null);
  readonly cutPath = input<string | null>(null);

  readonly fileSelected = output<string>();
  readonly dirToggled = output<string>();
  readonly createConfirmed = output<string>();
  readonly createCancelled = output<void>();
  readonly nodeMenuRequested = output<NodeMenuRequest>();
  readonly renameConfirmed = output<RenameRequest>();
  readonly renameCancelled = output<void>();

  readonly createError = signal<NewNameProblem | null>(null);
  readonly renameError = signal<NewNameProblem | null>(null);

  readonly createSiblingNames = computed(() => {
    const dir = this.createInDir();
    if (dir === null) return lowerNames(this.tree());
    const node = findDirNode(this.tree(), dir);
    return node === null ? new Set<string>() : lowerNames(node.children);
  });

  /** The shown entries, spliced from the previous ones when only a few folders opened or closed. */
  private readonly entries = linkedSignal<{ tree: readonly FileNode[]; expanded: ReadonlySet<string> }, ShownEntries>({
    source: () => ({ tree: this.tree(), expanded: this.expandedDirs() }),
    computation: ({ tree, expanded }, previous) => ShownEntries.of(tree, expanded, previous?.value),
  });

  readonly layout = computed(
    () =>
      new RowLayout(this.entries(), {
        createInDir: this.createMode() === null ? undefined : this.createInDir(),
        renamePath: this.renamePath(),
        createHint: this.createError() !== null,
        renameHint: this.renameError() !== null,
      }),
  );

  private readonly viewport = new TreeViewport(inject<ElementRef<HTMLElement>>(ElementRef).nativeElement, inject(DestroyRef));
  /** The row holding the focus keeps existing while it is scrolled out of view. */
  private readonly focusedKey = signal<string | null>(null);

  /** The entry rows that exist, each at its place. */
  protected readonly shownRows = computed(() => {
    const layout = this.layout();
    const { from, to } = this.viewport.range();
    const focused = this.focusedKey();
    const pinned = focused === null ? [] : [layout.indexOf(focused) ?? -1];
    return layout
      .window(from, to, overscanRows, pinned)
      .map((index) => ({ row: layout.row(index), index, top: layout.top(index) }))
      .filter((shown) => shown.row.kind === 'node');
  });

  /** The open create or rename row and its hint, wherever they are: they exist while they are open. */
  protected readonly fieldRows = computed(() => {
    const layout = this.layout();
    return [createRowKey, this.renamePath(), hintRowKey]
      .map((key) => (key === null ? undefined : layout.indexOf(key)))
      .filter((index): index is number => index !== undefined)
      .map((index) => ({ row: layout.row(index), index, top: layout.top(index) }))
      .filter((shown) => shown.row.kind !== 'node');
  });

  protected readonly icons = { file: FileText, folder: Folder };
  protected readonly hintIndent = hintIndent;

  /** Enter confirming an input-method composition in a create or rename field is not a submission. */
  protected readonly ime = new ImeGuard();
  private readonly injector = inject(Injector);
  private readonly createInput = viewChild<ElementRef<HTMLInputElement>>('createInput');
  private readonly renameInput = viewChild<ElementRef<HTMLInputElement>>('renameInput');

  constructor() {
    const host = this.viewport.host;
    for (const [name, icon] of Object.entries(rowIcons)) host.style.setProperty(`--ruvo-tree-${name}`, iconImage(icon));
    host.addEventListener('focusin', (event) => {
      const path = (event.target as HTMLElement).closest('[data-path]')?.getAttribute('data-path') ?? null;
      this.focusedKey.set(path);
    });
    // Focus taken by something else ends the pin; a row that lost it by being re-created keeps it.
    host.addEventListener('focusout', (event) => {
      const next = event.relatedTarget as Node | null;
      if (next !== null && !host.contains(next)) this.focusedKey.set(null);
    });
    effect(() => {
      const field = this.createInput()?.nativeElement;
      if (!field) return;
      untracked(() => this.createError.set(null));
      this.focusField(field, createRowKey);
    });
    effect(() => {
      const field = this.renameInput()?.nativeElement;
      if (!field) return;
      untracked(() => this.renameError.set(null));
      this.focusField(field, untracked(this.renamePath));
      field.select();
    });
  }

  /** Focuses an inline field and scrolls its row into view, wherever the tree was scrolled to. */
  private focusField(field: HTMLInputElement, key: string | null): void {
    field.focus({ preventScroll: true });
    const layout = untracked(this.layout);
    const index = key === null ? undefined : layout.indexOf(key);
    if (index !== undefined) this.viewport.reveal(layout.top(index), layout.bottom(index));
  }

  /**
   * Tab and Shift+Tab between rows: the next row may not exist yet, so it is created, scrolled into view and
   * focused here. Past the first or the last row the focus leaves the tree as usual.
   */
  private onRowTab(event: Event, index: number, step: 1 | -1): void {
    const layout = this.layout();
    let target = index + step;
    while (target >= 0 && target < layout.count && layout.row(target).kind !== 'node') target += step;
    if (target < 0 || target >= layout.count) return;
    event.preventDefault();
    const key = layout.row(target).key;
    this.focusedKey.set(key);
    this.viewport.reveal(layout.top(target), layout.bottom(target));
    afterNextRender(
      () => {
        const row = [...this.viewport.host.querySelectorAll<HTMLElement>('[data-path]')].find(
          (element) => element.getAttribute('data-path') === key,
        );
        row?.focus();
      },
      { injector: this.injector },
    );
  }

  protected guides(depth: number): number[] {
    return depth === 0 ? noGuides : Array.from({ length: depth }, (_, index) => index);
  }

  protected rowClass(node: FileNode): string {
    const classes: string[] = [];
    if (!node.isDir && node.path === this.activePath()) classes.push('tw:bg-ruvo-selection');
    else if (node.isDir && node.path === this.selectedDir()) classes.push('tw:bg-ruvo-selection/50');
    else classes.push('tw:hover:bg-ruvo-surface-muted');
    if (node.path === this.cutPath()) classes.push('tw:opacity-50');
    return classes.join(' ');
  }

  /** The entry row an event happened in, with its index, or null outside the entry rows. */
  private rowOf(event: Event): { node: FileNode; index: number } | null {
    const path = (event.target as Element | null)?.closest?.('button[data-path]')?.getAttribute('data-path');
    if (path === undefined || path === null) return null;
    const layout = this.layout();
    const index = layout.indexOf(path);
    if (index === undefined) return null;
    const row = layout.row(index);
    return row.kind === 'node' ? { node: row.node, index } : null;
  }

  protected onTreeClick(event: MouseEvent): void {
    const row = this.rowOf(event);
    if (row === null) return;
    if (row.node.isDir) this.dirToggled.emit(row.node.path);
    else this.fileSelected.emit(row.node.path);
  }

  protected onTreeContextMenu(event: MouseEvent): void {
    const row = this.rowOf(event);
    if (row === null) return;
    event.preventDefault();
    event.stopPropagation();
    this.nodeMenuRequested.emit({ node: row.node, x: event.clientX, y: event.clientY });
  }

  /** Tab and Shift+Tab, with no other modifier, on an entry row. */
  protected onTreeKeydown(event: KeyboardEvent): void {
    if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey) return;
    const row = this.rowOf(event);
    if (row !== null) this.onRowTab(event, row.index, event.shiftKey ? -1 : 1);
  }

  /**
   * Leaving a create or rename field ends its row; the whole window losing the focus (another window
   * activated) does not, as the field is focused again when the window comes back.
   */
  protected onFieldBlur(cancelled: OutputEmitterRef<void>): void {
    if (document.hasFocus()) cancelled.emit();
  }

  protected onCreateInput(text: string): void {
    const mode = this.createMode();
    if (mode !== null) this.createError.set(checkNewName(text, mode, this.createSiblingNames()));
  }

  protected onCreateKey(event: KeyboardEvent, text: string): void {
    if (this.ime.ignores(event)) return;
    if (event.key === 'Enter') this.onCreateEnter(text);
    else if (event.key === 'Escape') this.createCancelled.emit();
  }

  private onCreateEnter(text: string): void {
    const mode = this.createMode();
    if (mode === null) return;
    if (text.trim() === '') {
      this.createCancelled.emit();
      return;
    }
    const problem = checkNewName(text, mode, this.createSiblingNames());
    this.createError.set(problem);
    if (problem === null) this.createConfirmed.emit(text);
  }

  protected renameSiblings(node: FileNode): Set<string> {
    return lowerNames(findSiblingList(this.tree(), node.path) ?? this.tree(), node.path);
  }

  protected onRenameInput(node: FileNode, text: string): void {
    this.renameError.set(checkNewName(text, node.isDir ? 'folder' : 'file', this.renameSiblings(node)));
  }

  protected onRenameKey(event: KeyboardEvent, node: FileNode, text: string): void {
    if (this.ime.ignores(event)) return;
    if (event.key === 'Enter') this.onRenameEnter(node, text);
    else if (event.key === 'Escape') this.renameCancelled.emit();
  }

  private onRenameEnter(node: FileNode, text: string): void {
    if (text.trim() === '' || text === node.name) {
      this.renameCancelled.emit();
      return;
    }
    const problem = checkNewName(text, node.isDir ? 'folder' : 'file', this.renameSiblings(node));
    this.renameError.set(problem);
    if (problem === null) this.renameConfirmed.emit({ path: node.path, isDir: node.isDir, name: text });
  }
}
