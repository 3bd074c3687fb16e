import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { RouterOutlet } from '@angular/router';
import { TranslocoPipe } from '@jsverse/transloco';
import { FileText, Folder, LucideAngularModule } from 'lucide-angular';

import { sidebarMaxWidth, sidebarMinWidth } from '../../preferences/settings-record';
import { SettingsStore } from '../../preferences/settings.store';
import { SidebarComponent } from '../../workspace/sidebar/sidebar.component';
import { FooterComponent } from '../../workspace/status-bar/footer.component';
import { TabBarComponent } from '../../workspace/tab-bar/tab-bar.component';
import { WorkspaceStore } from '../../workspace/workspace.store';
import { HeaderComponent } from './header.component';
import { ResizeHandleComponent } from './resize-handle.component';

export type CrumbIcon = 'folder' | 'document' | null;

/** The icon of each crumb: the folder on the first while a folder is open, the document on the last. */
export function crumbIcons(count: number, folderOpen: boolean, hasDocument: boolean): CrumbIcon[] {
  return Array.from({ length: count }, (_, index) => {
    if (index === 0 && folderOpen) return 'folder';
    return index === count - 1 && hasDocument ? 'document' : null;
  });
}

/** The frame of an open workspace: toolbar, tabs, breadcrumbs, sidebar drawer, document area, status bar. */
@Component({
  selector: 'app-workspace-page',
  imports: [
    FooterComponent,
    HeaderComponent,
    LucideAngularModule,
    ResizeHandleComponent,
    RouterOutlet,
    SidebarComponent,
    TabBarComponent,
    TranslocoPipe,
  ],
  templateUrl: './workspace-page.component.html',
  host: {
    class: 'tw:flex tw:min-h-0 tw:flex-1 tw:flex-col',
    '[style.user-select]': "sidebarDragging() ? 'none' : null",
    '(selectstart)': 'onSelectStart($event)',
  },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class WorkspacePageComponent {
  protected readonly workspace = inject(WorkspaceStore);
  protected readonly settings = inject(SettingsStore);

  readonly sidebarMinWidth = sidebarMinWidth;
  readonly sidebarMaxWidth = sidebarMaxWidth;
  readonly sidebarDragging = signal(false);

  protected readonly icons = { folder: Folder, document: FileText };
  protected readonly drawerOpen = computed(() => this.workspace.isFolderOpen() && this.settings.sidebarVisible());
  /**
   * A drag that starts on text that cannot be selected (the toolbar, the tabs, the tree, the status bar)
   * selects nothing, not even the document text it goes on over, so there is nothing to drop either.
   */
  onSelectStart(event: Event): void {
    const node = event.target as Node;
    const element = node instanceof Element ? node : node.parentElement;
    if (element === null) return;
    const style = getComputedStyle(element);
    if ((style.userSelect || style.webkitUserSelect) === 'none') event.preventDefault();
  }

  protected readonly crumbs = computed(() => {
    const names = this.workspace.breadcrumbs();
    const icons = crumbIcons(names.length, this.workspace.isFolderOpen(), this.workspace.hasDocument());
    return names.map((name, index) => ({ name, icon: icons[index] }));
  });
}
