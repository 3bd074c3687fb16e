import type { editor } from 'monaco-editor';

/** The editing commands the native menu hands to the code editor while it has focus. */
export type EditorMenuCommand = 'undo' | 'redo' | 'selectAll';

declare global {
  interface Window {
    __RUVO_EDITOR_COMMAND__?: (command: string) => boolean;
  }
}

const editors = new Set<editor.ICodeEditor>();

const actions: Record<EditorMenuCommand, string> = {
  undo: 'undo',
  redo: 'redo',
  selectAll: 'editor.action.selectAll',
};

/**
 * Runs the command in the editor holding the page's focus; false when no editor has it (the web
 * view's own editing command then applies). The focused element counts, not the window's focus,
 * which the menu itself takes away while it is open.
 */
export function runEditorMenuCommand(command: string): boolean {
  if (!(command in actions)) return false;
  const active = typeof document === 'undefined' ? null : document.activeElement;
  for (const candidate of editors) {
    if (active !== null && candidate.getDomNode()?.contains(active)) {
      candidate.focus();
      candidate.trigger('menu', actions[command as EditorMenuCommand], null);
      return true;
    }
  }
  return false;
}

/** Makes the editor reachable from the native menu's editing items until the answer is called. */
export function registerEditorForMenu(instance: editor.ICodeEditor): () => void {
  if (typeof window !== 'undefined') window.__RUVO_EDITOR_COMMAND__ = runEditorMenuCommand;
  editors.add(instance);
  return () => void editors.delete(instance);
}
