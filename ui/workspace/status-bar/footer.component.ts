import { ChangeDetectionStrategy, Component, computed, inject } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';
import { Check, CircleDot, LoaderCircle, LucideAngularModule } from 'lucide-angular';

import { EditorStore } from '../editor.store';
import { WorkspaceStore } from '../workspace.store';

export type SaveState = 'saving' | 'unsaved' | 'saved' | null;

/** Saving wins over unsaved, unsaved over saved; "Saved" only for an open text document. */
export function saveStateOf(saving: boolean, dirty: boolean, textOpen: boolean): SaveState {
  if (saving) return 'saving';
  if (dirty) return 'unsaved';
  return textOpen ? 'saved' : null;
}

/** The status bar: save state, cursor, size of the text and the type of the active document. */
@Component({
  selector: 'app-footer',
  imports: [LucideAngularModule, TranslocoPipe],
  template: `
    @switch (saveState()) {
      @case ('saving') {
        <span class="tw:flex tw:items-center tw:gap-1" data-status="save">
          <lucide-icon [img]="icons.saving" class="tw:size-3 tw:animate-spin" aria-hidden="true" />
          {{ 'status.saving' | transloco }}
        </span>
      }
      @case ('unsaved') {
        <span class="tw:flex tw:items-center tw:gap-1" data-status="save">
          <lucide-icon [img]="icons.unsaved" class="tw:size-3" aria-hidden="true" />
          {{ 'status.unsaved' | transloco }}
        </span>
      }
      @case ('saved') {
        <span class="tw:flex tw:items-center tw:gap-1" data-status="save">
          <lucide-icon [img]="icons.saved" class="tw:size-3" aria-hidden="true" />
          {{ 'status.saved' | transloco }}
        </span>
      }
    }
    @if (textOpen()) {
      <span data-status="cursor">{{
        'status.cursor' | transloco: { line: editor.cursorLine(), column: editor.cursorColumn() }
      }}</span>
      <span data-status="counts">{{
        'status.counts' | transloco: { chars: editor.charCount(), lines: editor.lineCount() }
      }}</span>
    }
    <span class="tw:ms-auto tw:font-mono" data-status="type">{{ workspace.activeTypeLabel() }}</span>
  `,
  host: {
    role: 'contentinfo',
    class:
      'tw:flex tw:select-none tw:items-center tw:gap-3 tw:border-t tw:border-ruvo-border tw:bg-ruvo-surface tw:px-3 tw:py-1 tw:text-xs tw:text-ruvo-muted',
  },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class FooterComponent {
  protected readonly editor = inject(EditorStore);
  protected readonly workspace = inject(WorkspaceStore);
  protected readonly icons = { saving: LoaderCircle, unsaved: CircleDot, saved: Check };

  protected readonly textOpen = computed(() => this.workspace.hasDocument() && this.workspace.activeKind() === 'text');
  protected readonly saveState = computed(() =>
    saveStateOf(this.editor.saving(), this.editor.isDirty(), this.textOpen()),
  );
}
