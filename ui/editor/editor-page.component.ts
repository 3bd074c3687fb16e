import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import type { editor } from 'monaco-editor';

import { ViewMode } from '../preferences/settings-record';
import { ProjectSearchComponent } from '../search/project-search.component';
import { SettingsStore } from '../preferences/settings.store';
import { ThemeService } from '../preferences/theme.service';
import { EditorStore } from '../workspace/editor.store';
import { untitledKey } from '../workspace/path-kinds';
import { ViewerStore } from '../workspace/viewer.store';
import { WorkspaceStore } from '../workspace/workspace.store';
import { ImageViewerComponent } from './image-viewer.component';
import { MarkdownPreviewComponent } from './markdown-preview.component';
import { MonacoEditorComponent } from './monaco-editor.component';
import { PdfViewerComponent } from './pdf-viewer.component';

/** Shows the active document: a viewer, the search panel, or the code editor and/or the preview. */
@Component({
  selector: 'app-editor-page',
  imports: [ImageViewerComponent, MarkdownPreviewComponent, MonacoEditorComponent, PdfViewerComponent, ProjectSearchComponent],
  templateUrl: './editor-page.component.html',
  host: { class: 'tw:flex tw:min-h-0 tw:min-w-0 tw:flex-1' },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EditorPageComponent {
  protected readonly workspace = inject(WorkspaceStore);
  protected readonly editor = inject(EditorStore);
  protected readonly viewer = inject(ViewerStore);
  protected readonly settings = inject(SettingsStore);
  protected readonly theme = inject(ThemeService);

  protected readonly monacoOptions: editor.IStandaloneEditorConstructionOptions = {
    wordWrap: 'on',
    lineNumbers: 'on',
    find: { addExtraSpaceOnTop: false },
  };

  /** Documents without a preview (JSON, TOML, YAML) are always edited alone; the setting stays as it is. */
  readonly viewMode = computed<ViewMode>(() =>
    this.workspace.supportsPreview() ? this.settings.viewMode() : 'editor',
  );
  protected readonly documentKey = computed(() => this.workspace.activePath() ?? untitledKey);
  /**
   * The preview has put a render in the page. Until then, in split view, the code editor's library waits
   * to be loaded: its evaluation holds the page for a long task, and the preview alone is quick to show.
   */
  protected readonly previewRendered = signal(false);
}
