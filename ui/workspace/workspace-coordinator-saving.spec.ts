import en from '../public/i18n/en.json';
import { searchKey } from './path-kinds';
import { Harness, setUpCoordinator, tick } from './testing/coordinator-harness';
import { UnsavedChoice } from './workspace-coordinator';
import { ensureMdExtension } from './workspace-coordinator-saving';

async function folderWithTabs(...tabs: string[]): Promise<Harness> {
  const h = setUpCoordinator();
  h.fs
    .addFile('/w/a.md', 'alpha')
    .addFile('/w/b.md', 'bravo')
    .addFile('/w/c.md', 'charlie')
    .addFile('/w/pic.png', 'PNG')
    .addFile('/w/doc.pdf', 'PDF');
  await h.openFolder('/w');
  await h.openTabs(...tabs);
  return h;
}

/** Makes each tab dirty by typing into it, leaving the last one active. */
async function edit(h: Harness, ...tabs: string[]): Promise<void> {
  for (const tab of tabs) {
    await h.coordinator.activateTab(tab);
    h.type('!');
  }
}

describe('ensureMdExtension', () => {
  const cases: { name: string; chosen: string; target: string }[] = [
    { name: 'a name without a dot gets .md', chosen: '/w/notes', target: '/w/notes.md' },
    { name: 'a dot in a folder name does not count', chosen: '/w/my.dir/notes', target: '/w/my.dir/notes.md' },
    { name: 'a name with any extension stays', chosen: '/w/notes.txt', target: '/w/notes.txt' },
  ];
  for (const { name, chosen, target } of cases) it(name, () => expect(ensureMdExtension(chosen)).toBe(target));
});

describe('WorkspaceCoordinator: the unsaved-changes prompt', () => {
  it('with three dirty tabs, "save" then "cancel" writes the first and never asks about the third', async () => {
    const h = await folderWithTabs('/w/a.md', '/w/b.md', '/w/c.md');
    await edit(h, '/w/a.md', '/w/b.md', '/w/c.md');
    const { result, asked } = await h.answering(() => h.coordinator.closeFolder(), ['save', 'cancel']);
    expect(result).toBeUndefined();
    expect(asked).toEqual(['a.md', 'b.md']);
    expect(h.fs.content('/w/a.md')).toBe('alpha!');
    expect(h.fs.content('/w/b.md')).toBe('bravo');
    expect(h.workspace.rootPath()).toBe('/w');
    expect(h.coordinator.isTabDirty('/w/a.md')).toBe(false);
    expect(h.coordinator.isTabDirty('/w/c.md')).toBe(true);
  });

  const choiceCases: { name: string; choice: UnsavedChoice; closed: boolean; written: string }[] = [
    { name: 'cancel keeps the tab and writes nothing', choice: 'cancel', closed: false, written: 'bravo' },
    { name: 'discard closes the tab and leaves the file unchanged', choice: 'discard', closed: true, written: 'bravo' },
    { name: 'save writes the file and closes the tab', choice: 'save', closed: true, written: 'bravo!' },
  ];
  for (const { name, choice, closed, written } of choiceCases) {
    it(name, async () => {
      const h = await folderWithTabs('/w/a.md', '/w/b.md');
      h.type('!');
      const { asked } = await h.answering(() => h.coordinator.closeTab('/w/b.md'), [choice]);
      expect(asked).toEqual(['b.md']);
      expect(h.workspace.openTabs().includes('/w/b.md')).toBe(!closed);
      expect(h.fs.content('/w/b.md')).toBe(written);
      expect(h.coordinator.unsavedPrompt()).toBeNull();
    });
  }

  it('saves an inactive dirty tab from its buffer when asked to', async () => {
    const h = await folderWithTabs('/w/a.md', '/w/b.md');
    await edit(h, '/w/a.md');
    await h.coordinator.activateTab('/w/b.md');
    const { asked } = await h.answering(() => h.coordinator.closeTab('/w/a.md'), ['save']);
    expect(asked).toEqual(['a.md']);
    expect(h.fs.content('/w/a.md')).toBe('alpha!');
    expect(h.workspace.openTabs()).toEqual(['/w/b.md']);
  });

  it('a failed save in the prompt keeps the tab and shows the error', async () => {
    const h = await folderWithTabs('/w/a.md');
    h.type('!');
    h.fs.fail('write_file', 'writeFailed: No space left on device (os error 28)');
    await h.answering(() => h.coordinator.closeTab('/w/a.md'), ['save']);
    expect(h.workspace.openTabs()).toEqual(['/w/a.md']);
    expect(h.editor.content()).toBe('alpha!');
    expect(h.workspace.error()).toBe('Failed to write the file: No space left on device (os error 28)');
  });

  it('answering "save" for the untitled document and cancelling the save dialog stops like "cancel"', async () => {
    const h = await folderWithTabs('/w/a.md');
    await h.coordinator.newDocument();
    h.type('draft');
    const { asked } = await h.answering(() => h.coordinator.newDocument(), ['save']);
    expect(asked).toEqual(['Untitled']);
    expect(h.dialog.offeredSavePaths).toEqual(['/w/Untitled.md']);
    expect(h.editor.content()).toBe('draft');
  });

  it('drops every other request while the prompt waits', async () => {
    const h = await folderWithTabs('/w/a.md', '/w/b.md');
    h.type('!');
    let saved: boolean | null = null;
    const { asked } = await h.answering(async () => {
      const closing = h.coordinator.closeTab('/w/b.md');
      await tick();
      saved = await h.coordinator.save();
      await h.coordinator.closeTab('/w/a.md');
      await closing;
    }, ['cancel']);
    expect(asked).toEqual(['b.md']);
    expect(saved).toBe(false);
    expect(h.workspace.openTabs()).toEqual(['/w/a.md', '/w/b.md']);
  });
});

describe('WorkspaceCoordinator: saving', () => {
  const notText: { name: string; active: string }[] = [
    { name: 'an image', active: '/w/pic.png' },
    { name: 'a PDF', active: '/w/doc.pdf' },
    { name: 'the search tab', active: searchKey },
  ];
  for (const { name, active } of notText) {
    it(`save with ${name} active does nothing`, async () => {
      const h = await folderWithTabs('/w/a.md');
      if (active === searchKey) await h.coordinator.openProjectSearchTab();
      else await h.openTabs(active);
      expect(await h.coordinator.save()).toBe(false);
      expect(await h.coordinator.saveAs()).toBe(false);
      expect(h.fs.commands()).not.toContain('write_file');
      expect(h.dialog.offeredSavePaths).toEqual([]);
    });
  }

  it('save writes an unchanged document too', async () => {
    const h = await folderWithTabs('/w/a.md');
    expect(await h.coordinator.save()).toBe(true);
    expect(h.fs.callsOf('write_file').map((call) => call.args)).toEqual([['/w/a.md', 'alpha']]);
  });

  it('text typed while the write runs is not written and stays dirty', async () => {
    const h = await folderWithTabs('/w/a.md');
    h.type('1');
    const gate = h.fs.hold('write_file');
    const saving = h.coordinator.save();
    await tick();
    expect(h.editor.saving()).toBe(true);
    h.type('2');
    gate.release();
    expect(await saving).toBe(true);
    expect(h.fs.content('/w/a.md')).toBe('alpha1');
    expect(h.editor.isDirty()).toBe(true);
    expect(h.editor.saving()).toBe(false);
  });

  const defaultPaths: { name: string; folder: boolean; offered: string }[] = [
    { name: 'in a folder the untitled document is offered under the root', folder: true, offered: '/w/Untitled.md' },
    { name: 'without a folder it is offered by name alone', folder: false, offered: 'Untitled.md' },
  ];
  for (const { name, folder, offered } of defaultPaths) {
    it(name, async () => {
      const h = folder ? await folderWithTabs() : setUpCoordinator();
      await h.coordinator.newDocument();
      expect(await h.coordinator.save()).toBe(false);
      expect(h.dialog.offeredSavePaths).toEqual([offered]);
    });
  }

  const targets: { name: string; chosen: string; written: string | null }[] = [
    { name: 'a name without a dot is written with .md', chosen: '/w/notes', written: '/w/notes.md' },
    { name: 'a .txt name stays', chosen: '/w/notes.txt', written: '/w/notes.txt' },
    { name: 'a .json name stays', chosen: '/w/notes.json', written: '/w/notes.json' },
    { name: 'a .yml name stays', chosen: '/w/notes.yml', written: '/w/notes.yml' },
    { name: 'a .png name is refused', chosen: '/w/notes.png', written: null },
    { name: 'a .profile name is refused', chosen: '/w/.profile', written: null },
  ];
  for (const { name, chosen, written } of targets) {
    it(`save as: ${name}`, async () => {
      const h = await folderWithTabs('/w/a.md');
      h.dialog.saveTargets.push(chosen);
      expect(await h.coordinator.saveAs()).toBe(written !== null);
      if (written === null) {
        expect(h.fs.commands()).not.toContain('save_file_as');
        expect(h.workspace.error()).toBe(en.errors.unsupportedSaveExt);
        expect(h.workspace.activePath()).toBe('/w/a.md');
      } else {
        expect(h.fs.content(written)).toBe('alpha');
        expect(h.workspace.openTabs()).toEqual([written]);
        expect(h.fs.content('/w/a.md')).toBe('alpha');
        expect(h.settings.recentFiles()[0]).toBe(written);
        expect(h.workspace.tree().some((node) => node.path === written)).toBe(true);
      }
    });
  }

  it('save as of the untitled document opens it as a tab at the end', async () => {
    const h = await folderWithTabs('/w/a.md', '/w/b.md');
    await h.coordinator.newDocument();
    h.type('draft');
    h.dialog.saveTargets.push('/w/draft');
    expect(await h.coordinator.save()).toBe(true);
    expect(h.workspace.openTabs()).toEqual(['/w/a.md', '/w/b.md', '/w/draft.md']);
    expect(h.workspace.isUntitled()).toBe(false);
    expect(h.editor.isDirty()).toBe(false);
    expect(h.fs.content('/w/draft.md')).toBe('draft');
  });

  it('save as under the name of another open clean tab takes that tab\'s place', async () => {
    const h = await folderWithTabs('/w/a.md', '/w/b.md', '/w/c.md');
    await h.coordinator.activateTab('/w/a.md');
    h.type('!');
    h.dialog.saveTargets.push('/w/c.md');
    const { result, asked } = await h.answering(() => h.coordinator.saveAs(), []);
    expect(result).toBe(true);
    expect(asked).toEqual([]);
    expect(h.workspace.openTabs()).toEqual(['/w/c.md', '/w/b.md']);
    expect(h.workspace.activePath()).toBe('/w/c.md');
    expect(h.fs.content('/w/c.md')).toBe('alpha!');
  });

  const overDirty: { name: string; choice: UnsavedChoice; saved: boolean; file: string; tabs: string[] }[] = [
    {
      name: 'cancel writes nothing',
      choice: 'cancel',
      saved: false,
      file: 'charlie',
      tabs: ['/w/a.md', '/w/b.md', '/w/c.md'],
    },
    {
      name: 'discard goes on and the saved tab takes its place',
      choice: 'discard',
      saved: true,
      file: 'alpha!',
      tabs: ['/w/c.md', '/w/b.md'],
    },
    {
      name: 'save writes that tab first, then the saved tab takes its place',
      choice: 'save',
      saved: true,
      file: 'alpha!',
      tabs: ['/w/c.md', '/w/b.md'],
    },
  ];
  for (const { name, choice, saved, file, tabs } of overDirty) {
    it(`save as over another tab with unsaved text: ${name}`, async () => {
      const h = await folderWithTabs('/w/a.md', '/w/b.md', '/w/c.md');
      await edit(h, '/w/c.md', '/w/a.md');
      h.dialog.saveTargets.push('/w/c');
      const { result, asked } = await h.answering(() => h.coordinator.saveAs(), [choice]);
      expect(asked).toEqual(['c.md']);
      expect(result).toBe(saved);
      expect(h.fs.content('/w/c.md')).toBe(file);
      expect(h.workspace.openTabs()).toEqual(tabs);
      const writes = h.fs.calls.filter((call) => call.cmd === 'write_file' || call.cmd === 'save_file_as');
      expect(writes.map((call) => call.args)).toEqual(
        choice === 'save' ? [['/w/c.md', 'charlie!'], ['/w/c.md', 'alpha!']] : saved ? [['/w/c.md', 'alpha!']] : [],
      );
    });
  }

  it('keeps a dirty tab that the chosen path reached only through a link, with its text', async () => {
    const h = await folderWithTabs('/w/a.md', '/w/b.md', '/w/c.md');
    await edit(h, '/w/c.md', '/w/a.md');
    h.fs.links.set('/w/link.md', '/w/c.md');
    h.dialog.saveTargets.push('/w/link.md');
    const { result, asked } = await h.answering(() => h.coordinator.saveAs(), []);
    expect(result).toBe(true);
    expect(asked).toEqual([]);
    expect(h.fs.content('/w/c.md')).toBe('alpha!');
    expect(h.workspace.openTabs()).toEqual(['/w/b.md', '/w/c.md']);
    expect(h.workspace.activePath()).toBe('/w/c.md');
    expect(h.editor.content()).toBe('charlie!');
    expect(h.coordinator.isTabDirty('/w/c.md')).toBe(true);
  });

  it('a failed save as keeps the document as it was', async () => {
    const h = await folderWithTabs('/w/a.md');
    h.type('!');
    h.dialog.saveTargets.push('/elsewhere/x.md');
    h.fs.fail('save_file_as', 'saveDirInvalid');
    expect(await h.coordinator.saveAs()).toBe(false);
    expect(h.workspace.error()).toBe(en.errors.saveDirInvalid);
    expect(h.workspace.activePath()).toBe('/w/a.md');
    expect(h.editor.isDirty()).toBe(true);
  });

  it('save all goes on past a failure, then saves the untitled document, and answers false', async () => {
    const h = await folderWithTabs('/w/a.md', '/w/b.md', '/w/c.md');
    await edit(h, '/w/a.md', '/w/c.md');
    await h.coordinator.newDocument();
    h.type('draft');
    h.fs.fail('write_file', 'writeFailed: Permission denied (os error 13)', '/w/a.md');
    h.dialog.saveTargets.push('/w/draft.md');
    expect(await h.coordinator.saveAll()).toBe(false);
    expect(h.fs.content('/w/a.md')).toBe('alpha');
    expect(h.fs.content('/w/c.md')).toBe('charlie!');
    expect(h.fs.content('/w/draft.md')).toBe('draft');
    expect(h.fs.callsOf('write_file').map((call) => call.args[0])).toEqual(['/w/a.md', '/w/c.md']);
    expect(h.coordinator.isTabDirty('/w/a.md')).toBe(true);
  });

  it('save all with every save succeeding answers true and writes only dirty tabs', async () => {
    const h = await folderWithTabs('/w/a.md', '/w/b.md');
    await edit(h, '/w/a.md');
    expect(await h.coordinator.saveAll()).toBe(true);
    expect(h.fs.callsOf('write_file').map((call) => call.args[0])).toEqual(['/w/a.md']);
  });
});

describe('WorkspaceCoordinator: a file changed by another program before a save', () => {
  /** Runs the save, answering the changed-on-disk question with `overwrite` each time it is asked. */
  async function answeringOverwrite(h: Harness, work: () => Promise<boolean>, overwrite: boolean) {
    const asked: string[] = [];
    let finished = false;
    let result = false;
    void work().then((value) => ((result = value), (finished = true)));
    for (let round = 0; !finished; round++) {
      if (round > 500) throw new Error('the save never ended');
      await tick();
      const prompt = h.coordinator.overwritePrompt();
      if (prompt === null) continue;
      asked.push(prompt.fileName);
      h.coordinator.resolveOverwritePrompt(overwrite);
    }
    return { result, asked };
  }

  const cases: { name: string; save: (h: Harness) => Promise<boolean>; overwrite: boolean; saved: boolean; disk: string }[] = [
    { name: 'Save, cancelled, keeps the other text and the tab unsaved', save: (h) => h.coordinator.save(), overwrite: false, saved: false, disk: 'alpha\noutside' },
    { name: 'Save, overwriting, writes the tab\'s text', save: (h) => h.coordinator.save(), overwrite: true, saved: true, disk: 'alpha!' },
    {
      name: 'Save All of a tab in the background, cancelled, keeps the other text',
      save: async (h) => (await h.coordinator.activateTab('/w/b.md'), h.coordinator.saveAll()),
      overwrite: false,
      saved: false,
      disk: 'alpha\noutside',
    },
    {
      name: 'Save All of a tab in the background, overwriting, writes its text',
      save: async (h) => (await h.coordinator.activateTab('/w/b.md'), h.coordinator.saveAll()),
      overwrite: true,
      saved: true,
      disk: 'alpha!',
    },
  ];
  for (const { name, save, overwrite, saved, disk } of cases) {
    it(name, async () => {
      const h = await folderWithTabs('/w/b.md', '/w/a.md');
      h.type('!');
      h.fs.addFile('/w/a.md', 'alpha\noutside');
      const { result, asked } = await answeringOverwrite(h, () => save(h), overwrite);
      expect(asked).toEqual(['a.md']);
      expect(result).toBe(saved);
      expect(h.fs.content('/w/a.md')).toBe(disk);
      expect(h.coordinator.isTabDirty('/w/a.md')).toBe(!saved);
    });
  }

  it('asks nothing when the file holds the text last read or written, nor when it cannot be read back', async () => {
    const h = await folderWithTabs('/w/a.md');
    h.type('!');
    const first = await answeringOverwrite(h, () => h.coordinator.save(), false);
    h.type('?');
    const second = await answeringOverwrite(h, () => h.coordinator.save(), false);
    h.fs.failOnce('read_file', 'notFound', '/w/a.md');
    h.type('#');
    const third = await answeringOverwrite(h, () => h.coordinator.save(), false);
    expect([first, second, third]).toEqual([0, 1, 2].map(() => ({ result: true, asked: [] })));
    expect(h.fs.content('/w/a.md')).toBe('alpha!?#');
  });
});
