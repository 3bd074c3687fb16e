import { Component, input } from '@angular/core';
import { ComponentFixture, DeferBlockBehavior, TestBed } from '@angular/core/testing';

import { ViewMode } from '../preferences/settings-record';
import { SettingsStorage } from '../preferences/settings-storage';
import { SettingsStore } from '../preferences/settings.store';
import { searchKey } from '../workspace/path-kinds';
import { ProjectSearchComponent } from '../search/project-search.component';
import { ViewerStore } from '../workspace/viewer.store';
import { WorkspaceStore } from '../workspace/workspace.store';
import { EditorPageComponent } from './editor-page.component';
import { MonacoEditorComponent } from './monaco-editor.component';

/** Stands in for the code editor, so the page's panes can be counted without loading the library. */
@Component({ selector: 'app-monaco-editor', template: '' })
class EditorStub {
  readonly value = input('');
  readonly documentKey = input('');
  readonly language = input('');
  readonly theme = input('');
  readonly options = input<object>({});
  readonly restorePosition = input<unknown>(null);
  readonly focusPending = input(false);
  readonly loadHeld = input(false);
}

/** Stands in for the search panel, which has tests of its own. */
@Component({ selector: 'app-project-search', template: '', host: { 'data-pane': 'search' } })
class SearchPanelStub {}

type Shown = 'editor' | 'preview' | 'divider' | 'image' | 'pdf' | 'search';

describe('EditorPageComponent', () => {
  let fixture: ComponentFixture<EditorPageComponent>;
  let workspace: WorkspaceStore;
  let settings: SettingsStore;
  let viewer: ViewerStore;

  function shown(): Shown[] {
    const root: HTMLElement = fixture.nativeElement;
    const panes: Shown[] = [];
    for (const element of root.querySelectorAll('[data-pane], app-image-viewer, app-pdf-viewer')) {
      const pane = element.getAttribute('data-pane');
      if (element.tagName === 'APP-IMAGE-VIEWER') panes.push('image');
      else if (element.tagName === 'APP-PDF-VIEWER') panes.push('pdf');
      else if (pane === 'preview-placeholder' || pane === 'preview') panes.push('preview');
      else panes.push(pane as Shown);
    }
    return panes;
  }

  beforeEach(async () => {
    TestBed.configureTestingModule({
      providers: [{ provide: SettingsStorage, useValue: { load: async () => ({}), persist: async () => undefined } }],
      deferBlockBehavior: DeferBlockBehavior.Manual,
    });
    TestBed.overrideComponent(EditorPageComponent, {
      remove: { imports: [MonacoEditorComponent, ProjectSearchComponent] },
      add: { imports: [EditorStub, SearchPanelStub] },
    });
    await TestBed.compileComponents();
    workspace = TestBed.inject(WorkspaceStore);
    settings = TestBed.inject(SettingsStore);
    viewer = TestBed.inject(ViewerStore);
    fixture = TestBed.createComponent(EditorPageComponent);
  });

  const cases: { name: string; open: string | null; mode: ViewMode; panes: Shown[] }[] = [
    { name: 'a Markdown document in split mode shows editor, divider and preview', open: '/w/a.md', mode: 'split', panes: ['editor', 'divider', 'preview'] },
    { name: 'a Markdown document in editor mode shows the editor alone', open: '/w/a.md', mode: 'editor', panes: ['editor'] },
    { name: 'a Markdown document in preview mode shows the preview alone', open: '/w/a.markdown', mode: 'preview', panes: ['preview'] },
    { name: 'a txt document gets the preview', open: '/w/notes.txt', mode: 'split', panes: ['editor', 'divider', 'preview'] },
    { name: 'a JSON document in preview mode shows the editor alone', open: '/w/data.json', mode: 'preview', panes: ['editor'] },
    { name: 'a TOML document in split mode shows the editor alone', open: '/w/conf.toml', mode: 'split', panes: ['editor'] },
    { name: 'a YAML document in split mode shows the editor alone', open: '/w/conf.yml', mode: 'split', panes: ['editor'] },
    { name: 'the untitled document behaves as Markdown', open: null, mode: 'preview', panes: ['preview'] },
    { name: 'an image shows the image viewer whatever the mode', open: '/w/pic.PNG', mode: 'split', panes: ['image'] },
    { name: 'a PDF file shows the PDF viewer', open: '/w/doc.pdf', mode: 'preview', panes: ['pdf'] },
    { name: 'the search tab shows the search panel in place of both panes', open: searchKey, mode: 'split', panes: ['search'] },
  ];

  for (const c of cases) {
    it(c.name, () => {
      if (c.open === null) workspace.startUntitled();
      else workspace.openTab(c.open);
      settings.setViewMode(c.mode);
      fixture.detectChanges();
      expect(shown()).toEqual(c.panes);
      expect(settings.viewMode()).toBe(c.mode);
    });
  }

  it('switching from a JSON tab to a Markdown tab with the setting "preview" shows the preview alone', () => {
    settings.setViewMode('preview');
    workspace.openTab('/w/data.json');
    fixture.detectChanges();
    expect(shown()).toEqual(['editor']);
    workspace.openTab('/w/a.md');
    fixture.detectChanges();
    expect(shown()).toEqual(['preview']);
  });

  it('the editor receives the active key and language, or the untitled key', () => {
    workspace.openTab('/w/data.json');
    fixture.detectChanges();
    const stub = (): EditorStub => fixture.debugElement.query((d) => d.componentInstance instanceof EditorStub).componentInstance;
    expect([stub().documentKey(), stub().language(), stub().theme()]).toEqual(['/w/data.json', 'json', 'ruvo-light']);
    workspace.startUntitled();
    fixture.detectChanges();
    expect([stub().documentKey(), stub().language()]).toEqual(['ruvo://untitled', 'markdown']);
  });

  it('the image viewer shows the object URL with the file name', () => {
    workspace.openTab('/w/photo.jpg');
    viewer.show('blob:http://localhost/one');
    fixture.detectChanges();
    const image: HTMLImageElement = fixture.nativeElement.querySelector('app-image-viewer img');
    expect(image.getAttribute('src')).toBe('blob:http://localhost/one');
    expect(image.alt).toBe('photo.jpg');
  });

  it('the PDF viewer embeds the object URL as a PDF', () => {
    workspace.openTab('/w/doc.pdf');
    viewer.show('blob:http://localhost/pdf');
    fixture.detectChanges();
    const embed: HTMLEmbedElement = fixture.nativeElement.querySelector('app-pdf-viewer embed');
    expect(embed.type).toBe('application/pdf');
    expect(embed.getAttribute('src')).toBe('blob:http://localhost/pdf');
  });

  it('a viewer without a URL shows nothing', () => {
    workspace.openTab('/w/doc.pdf');
    fixture.detectChanges();
    expect(fixture.nativeElement.querySelector('embed, img')).toBeNull();
  });

  it('showing another file revokes the previous object URL, and leaving revokes the last', () => {
    const revoked = vi.spyOn(URL, 'revokeObjectURL');
    const first = URL.createObjectURL(new Blob(['a'], { type: 'image/png' }));
    const second = URL.createObjectURL(new Blob(['%PDF-1.4'], { type: 'application/pdf' }));
    workspace.openTab('/w/a.png');
    viewer.show(first);
    fixture.detectChanges();
    workspace.openTab('/w/b.pdf');
    viewer.show(second);
    fixture.detectChanges();
    expect(revoked.mock.calls).toEqual([[first]]);
    expect(fixture.nativeElement.querySelector('embed').getAttribute('src')).toBe(second);
    viewer.reset();
    expect(revoked.mock.calls).toEqual([[first], [second]]);
    revoked.mockRestore();
  });
});
