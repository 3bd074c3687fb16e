import { ChangeDetectionStrategy, Component, ElementRef, computed, effect, inject, signal, viewChild } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { CopyMinus, FilePlus, FolderPlus, LucideAngularModule, RefreshCw } from 'lucide-angular';

import { HoverTipDirective } from '../../shell/hover-tip.directive';
import { OverlayMarker } from '../../shell/overlay-marker';
import { clampMenuPosition, treeMenuHeight } from '../context-menu';
import { CreateMode, FileTreeComponent, NodeMenuRequest, RenameRequest } from '../file-tree/file-tree.component';
import { parentDirWithin } from '../path-kinds';
import { PopupMenus } from '../popup-menus';
import { WorkspaceCoordinator } from '../workspace-coordinator';
import { FileNode } from '../workspace-types';
import { WorkspaceStore } from '../workspace.store';

/** The folder tree with its header actions, create and rename modes and the entry menu. */
@Component({
  selector: 'app-sidebar',
  imports: [FileTreeComponent, HoverTipDirective, LucideAngularModule, TranslocoPipe],
  templateUrl: './sidebar.component.html',
  host: {
    class: 'tw:flex tw:h-full tw:select-none tw:flex-col tw:border-r tw:border-ruvo-border tw:bg-ruvo-surface',
    '(document:click)': 'onDocumentClick()',
    '(document:keydown.escape)': 'onDocumentEscape()',
  },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SidebarComponent {
  protected readonly workspace = inject(WorkspaceStore);
  protected readonly coordinator = inject(WorkspaceCoordinator);
  private readonly menus = inject(PopupMenus);
  private readonly overlays = inject(OverlayMarker);
  private readonly closeOwnMenu = () => this.closeMenu();

  readonly createMode = signal<CreateMode>(null);
  readonly renamePath = signal<string | null>(null);
  readonly nodeMenu = signal<NodeMenuRequest | null>(null);
  readonly cutPath = computed(() => {
    const entry = this.workspace.clipboard();
    return entry !== null && entry.mode === 'cut' ? entry.path : null;
  });

  protected readonly headerActions = [
    { id: 'newFile', key: 'sidebar.newFile', icon: FilePlus },
    { id: 'newFolder', key: 'sidebar.newFolder', icon: FolderPlus },
    { id: 'refresh', key: 'sidebar.refresh', icon: RefreshCw },
    { id: 'collapse', key: 'sidebar.collapseAll', icon: CopyMinus },
  ] as const;
  private readonly menuElement = viewChild<ElementRef<HTMLElement>>('menu');

  constructor() {
    effect(() => {
      const menu = this.menuElement()?.nativeElement;
      if (menu && !menu.matches(':popover-open')) menu.showPopover();
      // A menu taken out of the page while open gives no toggle event.
      if (!menu) this.overlays.refresh();
    });
  }

  protected runHeaderAction(id: (typeof this.headerActions)[number]['id']): void {
    if (id === 'newFile') this.startCreate('file');
    else if (id === 'newFolder') this.startCreate('folder');
    else if (id === 'refresh') void this.coordinator.refreshTree();
    else this.collapseAll();
  }

  /** The row opens inside the selected folder, which is shown with every folder above it expanded. */
  startCreate(kind: 'file' | 'folder'): void {
    const root = this.workspace.rootPath();
    let dir = this.workspace.selectedDir();
    while (root !== null && dir !== null && dir !== root) {
      this.workspace.expandDir(dir);
      const parent = parentDirWithin(dir, root);
      dir = parent === dir ? null : parent;
    }
    this.createMode.set(kind);
  }

  collapseAll(): void {
    this.createMode.set(null);
    this.workspace.collapseAllDirs();
  }

  onDirToggled(path: string): void {
    this.workspace.toggleDir(path);
    this.workspace.setSelectedDir(path);
  }

  confirmCreate(name: string): void {
    const mode = this.createMode();
    this.createMode.set(null);
    if (mode === 'file') void this.coordinator.createFile(name);
    else if (mode === 'folder') void this.coordinator.createFolder(name);
  }

  cancelCreate(): void {
    this.createMode.set(null);
  }

  onRenameConfirmed(request: RenameRequest): void {
    this.renamePath.set(null);
    void this.coordinator.renameEntry(request.path, request.isDir, request.name);
  }

  cancelRename(): void {
    this.renamePath.set(null);
  }

  openNodeMenu(request: NodeMenuRequest): void {
    const { x, y } = clampMenuPosition(request.x, request.y, treeMenuHeight, window.innerWidth, window.innerHeight);
    this.nodeMenu.set({ node: request.node, x, y });
    this.menus.opened(this.closeOwnMenu);
  }

  closeMenu(): void {
    this.nodeMenu.set(null);
  }

  onDocumentClick(): void {
    this.closeMenu();
  }

  onDocumentEscape(): void {
    this.closeMenu();
  }

  menuRename(node: FileNode): void {
    this.closeMenu();
    this.renamePath.set(node.path);
  }

  menuCopy(node: FileNode): void {
    this.closeMenu();
    this.coordinator.copyEntry(node.path, node.isDir);
  }

  menuCut(node: FileNode): void {
    this.closeMenu();
    this.coordinator.cutEntry(node.path, node.isDir);
  }

  menuPaste(node: FileNode): void {
    this.closeMenu();
    const root = this.workspace.rootPath();
    if (root === null) return;
    void this.coordinator.pasteInto(node.isDir ? node.path : parentDirWithin(node.path, root));
  }

  menuCopyPath(node: FileNode): void {
    this.closeMenu();
    void this.coordinator.copyAbsolutePath(node.path);
  }

  menuDelete(node: FileNode): void {
    this.closeMenu();
    this.coordinator.requestDelete(node.path, node.isDir);
  }
}
