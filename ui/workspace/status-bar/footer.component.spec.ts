import { TestBed } from '@angular/core/testing';

import { EditorStore } from '../editor.store';
import { searchKey } from '../path-kinds';
import { provideEnglish, settle, textOf } from '../testing/view-testing';
import { WorkspaceStore } from '../workspace.store';
import { FooterComponent, saveStateOf } from './footer.component';

describe('saveStateOf', () => {
  const cases: { name: string; args: Parameters<typeof saveStateOf>; want: unknown }[] = [
    { name: 'a running save wins over unsaved text', args: [true, true, true], want: 'saving' },
    { name: 'unsaved text wins over saved', args: [false, true, true], want: 'unsaved' },
    { name: 'a clean text document is saved', args: [false, false, true], want: 'saved' },
    { name: 'no text document shows nothing', args: [false, false, false], want: null },
    { name: 'saving shows for any document', args: [true, false, false], want: 'saving' },
  ];
  for (const { name, args, want } of cases) {
    it(name, () => expect(saveStateOf(...args)).toBe(want));
  }
});

describe('FooterComponent', () => {
  const cases = [
    {
      name: 'an empty document shows line 1, column 1, 0 chars and 1 lines',
      arrange: (workspace: WorkspaceStore, editor: EditorStore) => {
        workspace.openSingleFile('/p/a.md');
        editor.loadDocument('');
      },
      want: { save: 'Saved', cursor: 'Ln 1, Col 1', counts: '0 chars / 1 lines', type: 'Markdown' },
    },
    {
      name: 'a, a line feed and b count 3 chars and 2 lines; an emoji counts once',
      arrange: (workspace: WorkspaceStore, editor: EditorStore) => {
        workspace.openSingleFile('/p/a.json');
        editor.loadDocument('a\nb');
        editor.setContent('a\n😀');
        editor.setCursor(2, 3);
      },
      want: { save: 'Unsaved', cursor: 'Ln 2, Col 3', counts: '3 chars / 2 lines', type: 'JSON' },
    },
    {
      name: 'a running save shows Saving… although the text is dirty',
      arrange: (workspace: WorkspaceStore, editor: EditorStore) => {
        workspace.openSingleFile('/p/a.txt');
        editor.setContent('x');
        editor.setSaving(true);
      },
      want: { save: 'Saving…', cursor: 'Ln 1, Col 1', counts: '1 chars / 1 lines', type: 'Plain Text' },
    },
    {
      name: 'an image leaves the left group empty',
      arrange: (workspace: WorkspaceStore) => workspace.openSingleFile('/p/a.png'),
      want: { save: null, cursor: null, counts: null, type: 'Image' },
    },
    {
      name: 'the search tab leaves the left group empty',
      arrange: (workspace: WorkspaceStore) => {
        workspace.openFolderWorkspace('/p', []);
        workspace.openTab(searchKey);
      },
      want: { save: null, cursor: null, counts: null, type: 'Search' },
    },
    {
      name: 'a folder without a document shows Markdown alone',
      arrange: (workspace: WorkspaceStore) => workspace.openFolderWorkspace('/p', []),
      want: { save: null, cursor: null, counts: null, type: 'Markdown' },
    },
  ];
  for (const { name, arrange, want } of cases) {
    it(name, async () => {
      TestBed.configureTestingModule({ providers: [provideEnglish()] });
      arrange(TestBed.inject(WorkspaceStore), TestBed.inject(EditorStore));
      const fixture = TestBed.createComponent(FooterComponent);
      await settle(fixture);
      const root = fixture.nativeElement as HTMLElement;
      const part = (key: string) => {
        const element = root.querySelector(`[data-status="${key}"]`);
        return element === null ? null : textOf(element);
      };
      expect({ save: part('save'), cursor: part('cursor'), counts: part('counts'), type: part('type') }).toEqual(want);
      expect(root.getAttribute('role')).toBe('contentinfo');
    });
  }
});
