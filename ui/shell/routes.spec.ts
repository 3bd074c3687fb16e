import { TestBed } from '@angular/core/testing';
import { NavigationEnd, Router, provideRouter } from '@angular/router';
import { RouterTestingHarness } from '@angular/router/testing';
import { provideTransloco } from '@jsverse/transloco';

import { WorkspaceStore } from '../workspace/workspace.store';
import { RootComponent } from './root.component';
import { routes } from './routes';
import { StartUpState } from './start-up-state';

type Arrange = (workspace: WorkspaceStore) => void;
const nothingOpen: Arrange = () => undefined;
const folderOpen: Arrange = (workspace) => workspace.openFolderWorkspace('/w', []);
const documentOpen: Arrange = (workspace) => {
  workspace.openFolderWorkspace('/w', []);
  workspace.openTab('/w/a.md');
};

function configure(): void {
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({
    providers: [provideRouter(routes), provideTransloco({ config: { availableLangs: ['en'], defaultLang: 'en' } })],
  });
}

describe('the routes and their guards', () => {
  const cases: { name: string; arrange: Arrange; address: string; expected: string }[] = [
    { name: 'the editor with nothing open lands on the welcome page', arrange: nothingOpen, address: '/editor', expected: '/welcome' },
    { name: 'the editor without a document lands on the empty page', arrange: folderOpen, address: '/editor', expected: '/empty' },
    { name: 'the workspace root redirects to the empty page', arrange: folderOpen, address: '/', expected: '/empty' },
    { name: 'an unknown address lands on the welcome page', arrange: folderOpen, address: '/nowhere', expected: '/welcome' },
    { name: 'the editor with a document is allowed', arrange: documentOpen, address: '/editor', expected: '/editor' },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      configure();
      c.arrange(TestBed.inject(WorkspaceStore));
      const harness = await RouterTestingHarness.create();
      await harness.navigateByUrl(c.address);
      expect(TestBed.inject(Router).url).toBe(c.expected);
    });
  }
});

describe('the welcome page during the start-up', () => {
  const cases: { name: string; during: Arrange; expected: string }[] = [
    { name: 'a start-up that opens nothing shows the welcome page once it has ended', during: nothingOpen, expected: '/welcome' },
    { name: 'a start-up that opens a document shows it without the welcome page first', during: documentOpen, expected: '/editor' },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      configure();
      const router = TestBed.inject(Router);
      const shown: string[] = [];
      router.events.subscribe((event) => {
        if (event instanceof NavigationEnd) shown.push(event.urlAfterRedirects);
      });
      const end = TestBed.inject(StartUpState).begin();
      const harness = await RouterTestingHarness.create();
      const first = harness.navigateByUrl('/');
      // Unheld, the welcome page would be shown well within this time.
      await Promise.race([first, new Promise((resolve) => setTimeout(resolve, 300))]);
      expect(shown).toEqual([]);
      c.during(TestBed.inject(WorkspaceStore));
      if (c.expected !== '/welcome') await router.navigateByUrl(c.expected);
      end();
      await first;
      expect(router.url).toBe(c.expected);
      expect(shown).toEqual([c.expected]);
    });
  }
});

describe('page selection', () => {
  async function settle(): Promise<void> {
    for (let i = 0; i < 5; i++) {
      TestBed.tick();
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
  }

  it('follows the workspace state and corrects an address the state does not allow', async () => {
    configure();
    const workspace = TestBed.inject(WorkspaceStore);
    const router = TestBed.inject(Router);
    TestBed.createComponent(RootComponent);
    await settle();
    expect(router.url).toBe('/welcome');

    documentOpen(workspace);
    await settle();
    expect(router.url).toBe('/editor');

    await router.navigateByUrl('/empty');
    await settle();
    expect(router.url).toBe('/editor');

    workspace.removeTab('/w/a.md');
    await settle();
    expect(router.url).toBe('/empty');

    workspace.clearWorkspace();
    await settle();
    expect(router.url).toBe('/welcome');
  });
});
