import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, ElementRef, afterRenderEffect, effect, inject, signal, viewChild } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { LucideAngularModule, Search, X } from 'lucide-angular';

import { HoverTipDirective } from '../../shell/hover-tip.directive';
import { OverlayMarker } from '../../shell/overlay-marker';
import { SearchStore } from '../../search/search.store';
import { clampMenuPosition, tabMenuHeight } from '../context-menu';
import { EditorStore } from '../editor.store';
import { untitledName } from '../path-kinds';
import { PopupMenus } from '../popup-menus';
import { WorkspaceCoordinator } from '../workspace-coordinator';
import { WorkspaceStore } from '../workspace.store';

export interface TabMenuRequest {
  readonly path: string;
  readonly x: number;
  readonly y: number;
}

/** One tab per open document and one for the untitled document; reorders by dragging. */
@Component({
  selector: 'app-tab-bar',
  imports: [HoverTipDirective, LucideAngularModule, NgTemplateOutlet, TranslocoPipe],
  styles: `
    /* Drawn over the tabs, the strip's scrollbar took the clicks of their lower part: the strip scrolls
       with the wheel and to the active tab instead. */
    .tab-strip {
      scrollbar-width: none;
    }
    .tab-strip::-webkit-scrollbar {
      display: none;
    }
    /* Inside the tab: the scrolling tab list would cut a ring drawn around it down to its sides. */
    .tab-item:focus-visible {
      outline-offset: -2px;
    }
    .close-button:focus-visible .dirty-dot {
      display: none;
    }
    .close-button:focus-visible .close-x {
      display: block;
    }
  `,
  templateUrl: './tab-bar.component.html',
  host: {
    class: 'tw:contents',
    '(document:click)': 'onDocumentClick()',
    '(document:keydown.escape)': 'onDocumentEscape()',
  },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TabBarComponent {
  protected readonly workspace = inject(WorkspaceStore);
  protected readonly editor = inject(EditorStore);
  protected readonly search = inject(SearchStore);
  private readonly coordinator = inject(WorkspaceCoordinator);
  private readonly menus = inject(PopupMenus);
  private readonly overlays = inject(OverlayMarker);
  private readonly closeOwnMenu = () => this.tabMenu.set(null);

  protected readonly untitledName = untitledName;
  protected readonly icons = { search: Search, close: X };

  readonly tabMenu = signal<TabMenuRequest | null>(null);
  readonly dragIndex = signal<number | null>(null);
  private readonly menuElement = viewChild<ElementRef<HTMLElement>>('menu');
  private readonly strip = viewChild<ElementRef<HTMLElement>>('strip');

  constructor() {
    effect(() => {
      const menu = this.menuElement()?.nativeElement;
      if (menu && !menu.matches(':popover-open')) menu.showPopover();
      // A menu taken out of the page while open gives no toggle event.
      if (!menu) this.overlays.refresh();
    });
    // The active tab is always in view: a tab opened at the end of a long strip is scrolled to.
    afterRenderEffect(() => {
      this.workspace.activePath();
      this.workspace.isUntitled();
      const strip = this.strip()?.nativeElement;
      strip?.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    });
  }

  protected tabClass(active: boolean, index: number): string {
    const colour = active ? 'tab-active tw:text-ruvo-text' : 'tw:text-ruvo-muted tw:hover:text-ruvo-text';
    return this.dragIndex() === index ? `${colour} tw:opacity-60` : colour;
  }

  isDirty(path: string): boolean {
    return path === this.workspace.activePath() ? this.editor.isDirty() : this.editor.dirtyBufferPaths().has(path);
  }

  activate(path: string): void {
    void this.coordinator.activateTab(path);
  }

  /** Enter or Space on the tab itself; a key press on its close button acts on the button alone. */
  /** The wheel scrolls the strip sideways, as its scrollbar is not shown. */
  onWheel(event: WheelEvent): void {
    const strip = event.currentTarget as HTMLElement;
    const step = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? 16 : event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? strip.clientWidth : 1;
    const delta = (Math.abs(event.deltaX) > Math.abs(event.deltaY) ? event.deltaX : event.deltaY) * step;
    if (delta === 0 || strip.scrollWidth <= strip.clientWidth) return;
    event.preventDefault();
    strip.scrollLeft += delta;
  }

  onTabKey(event: Event, path: string): void {
    if (event.target !== event.currentTarget) return;
    event.preventDefault();
    this.activate(path);
  }

  close(event: Event, path: string): void {
    event.stopPropagation();
    void this.coordinator.closeTab(path);
  }

  closeUntitled(event: Event): void {
    event.stopPropagation();
    void this.coordinator.closeActiveTab();
  }

  onAuxClick(event: MouseEvent, path: string): void {
    if (event.button !== 1) return;
    event.preventDefault();
    void this.coordinator.closeTab(path);
  }

  onContextMenu(event: MouseEvent, path: string): void {
    event.preventDefault();
    event.stopPropagation();
    const { x, y } = clampMenuPosition(event.clientX, event.clientY, tabMenuHeight, window.innerWidth, window.innerHeight);
    this.tabMenu.set({ path, x, y });
    this.menus.opened(this.closeOwnMenu);
  }

  menuClose(): void {
    const menu = this.takeMenu();
    if (menu) void this.coordinator.closeTab(menu.path);
  }

  menuCloseOthers(): void {
    const menu = this.takeMenu();
    if (menu) void this.coordinator.closeOtherTabs(menu.path);
  }

  menuCloseAll(): void {
    if (this.takeMenu()) void this.coordinator.closeAllTabs();
  }

  onDragStart(event: DragEvent, index: number): void {
    this.dragIndex.set(index);
    if (event.dataTransfer) {
      event.dataTransfer.setData('text/plain', String(index));
      event.dataTransfer.effectAllowed = 'move';
    }
  }

  onDragOver(event: DragEvent): void {
    if (this.dragIndex() === null) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
  }

  onDrop(event: DragEvent, index: number): void {
    event.preventDefault();
    const from = this.dragIndex();
    this.dragIndex.set(null);
    if (from !== null && from !== index) this.coordinator.moveTab(from, index);
  }

  onDragEnd(): void {
    this.dragIndex.set(null);
  }

  onDocumentClick(): void {
    this.tabMenu.set(null);
  }

  onDocumentEscape(): void {
    this.tabMenu.set(null);
  }

  private takeMenu(): TabMenuRequest | null {
    const menu = this.tabMenu();
    this.tabMenu.set(null);
    return menu;
  }
}
