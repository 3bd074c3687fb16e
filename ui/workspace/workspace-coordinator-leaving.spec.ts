import { Harness, setUpCoordinator, tick } from './testing/coordinator-harness';
import { UnsavedChoice } from './workspace-coordinator';

async function dirtyFolder(options: { desktop?: boolean } = {}): Promise<Harness> {
  const h = setUpCoordinator(options);
  h.fs.addFile('/w/a.md', 'alpha').addFile('/w/b.md', 'bravo');
  await h.openFolder('/w');
  await h.openTabs('/w/a.md', '/w/b.md');
  h.type('!');
  return h;
}

describe('WorkspaceCoordinator: closing the folder', () => {
  it('asks, tells the backend, and returns to nothing open', async () => {
    const h = await dirtyFolder();
    h.fs.failOnce('clear_workspace', 'lockPoisoned');
    const { asked } = await h.answering(() => h.coordinator.closeFolder(), ['discard']);
    expect(asked).toEqual(['b.md']);
    expect(h.fs.commands()).toContain('clear_workspace');
    expect(h.workspace.hasWorkspace()).toBe(false);
    expect(h.editor.buffers().size).toBe(0);
    expect(h.editor.content()).toBe('');
    expect(h.fs.content('/w/b.md')).toBe('bravo');
  });

  it('sends nothing to a backend that is not there', async () => {
    const h = setUpCoordinator({ desktop: false });
    await h.coordinator.newDocument();
    await h.coordinator.closeFolder();
    expect(h.fs.calls).toEqual([]);
    expect(h.workspace.hasWorkspace()).toBe(false);
  });
});

describe('WorkspaceCoordinator: quitting and closing the window', () => {
  const cases: { name: string; choices: UnsavedChoice[]; failSave?: boolean; exits: string[]; closes: boolean; file: string }[] = [
    { name: 'cancel keeps everything', choices: ['cancel'], exits: [], closes: false, file: 'bravo' },
    {
      name: 'discard flushes the session and goes without writing',
      choices: ['discard'],
      exits: ['flush'],
      closes: true,
      file: 'bravo',
    },
    { name: 'save writes, then flushes and goes', choices: ['save'], exits: ['flush'], closes: true, file: 'bravo!' },
    {
      name: 'a failing save keeps the application running',
      choices: ['save'],
      failSave: true,
      exits: [],
      closes: false,
      file: 'bravo',
    },
  ];
  for (const { name, choices, failSave, exits, closes, file } of cases) {
    it(`window close: ${name}`, async () => {
      const h = await dirtyFolder();
      if (failSave) h.fs.fail('write_file', 'writeFailed: Read-only file system (os error 30)');
      const { result } = await h.answering(() => h.coordinator.handleWindowCloseRequest(), [...choices]);
      expect(result).toBe(closes);
      expect(h.exits).toEqual(exits);
      expect(h.fs.content('/w/b.md')).toBe(file);
      expect(h.workspace.openTabs()).toEqual(['/w/a.md', '/w/b.md']);
    });

    it(`quit: ${name}`, async () => {
      const h = await dirtyFolder();
      if (failSave) h.fs.fail('write_file', 'writeFailed: Read-only file system (os error 30)');
      await h.answering(() => h.coordinator.quitApplication(), [...choices]);
      expect(h.exits).toEqual(closes ? ['flush', 'quit'] : []);
      expect(h.fs.content('/w/b.md')).toBe(file);
    });
  }

  it('with nothing unsaved the window may close at once, after the flush', async () => {
    const h = setUpCoordinator();
    expect(await h.coordinator.handleWindowCloseRequest()).toBe(true);
    expect(h.exits).toEqual(['flush']);
  });

  it('refuses a close request while another workflow\'s prompt is on screen', async () => {
    const h = await dirtyFolder();
    let closeAnswer: boolean | null = null;
    await h.answering(async () => {
      const closing = h.coordinator.closeTab('/w/b.md');
      await tick();
      closeAnswer = await h.coordinator.handleWindowCloseRequest();
      await h.coordinator.quitApplication();
      await closing;
    }, ['cancel']);
    expect(closeAnswer).toBe(false);
    expect(h.exits).toEqual([]);
  });
});

describe('WorkspaceCoordinator: changing the language', () => {
  it('choosing the current language changes nothing: no prompt, no reload', async () => {
    const h = await dirtyFolder();
    const { asked } = await h.answering(() => h.coordinator.changeLanguage('system'), []);
    expect(asked).toEqual([]);
    expect(h.exits).toEqual([]);
  });

  it('cancel keeps everything', async () => {
    const h = await dirtyFolder();
    await h.answering(() => h.coordinator.changeLanguage('ja'), ['cancel']);
    expect(h.settings.language()).toBe('system');
    expect(h.exits).toEqual([]);
    expect(h.fs.commands()).not.toContain('clear_workspace');
    expect(h.editor.content()).toBe('bravo!');
  });

  it('discard clears the backend, stores the language, flushes the session and reloads the page', async () => {
    const h = await dirtyFolder();
    h.fs.failOnce('clear_workspace', 'lockPoisoned');
    await h.answering(() => h.coordinator.changeLanguage('ja'), ['discard']);
    expect(h.fs.commands()).toContain('clear_workspace');
    expect(h.settings.language()).toBe('ja');
    expect(h.exits).toEqual(['flush', 'reload']);
    expect(h.fs.content('/w/b.md')).toBe('bravo');
  });
});
