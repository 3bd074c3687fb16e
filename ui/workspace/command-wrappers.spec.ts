import { TestBed } from '@angular/core/testing';

import { SearchOptions } from '../search/search-types';
import { DesktopBridge } from '../shell/desktop-bridge';
import { DialogService } from './dialog.service';
import { SystemClipboard } from './system-clipboard';
import { WorkspaceFs } from './workspace-fs';

class RecordingBridge {
  readonly calls: { cmd: string; args: object }[] = [];
  answer: unknown = null;

  constructor(readonly isDesktop: boolean) {}

  invoke<T>(cmd: string, args: object = {}): Promise<T> {
    this.calls.push({ cmd, args });
    return Promise.resolve(this.answer as T);
  }
}

const options: SearchOptions = {
  query: 'q',
  caseSensitive: true,
  wholeWord: false,
  isRegex: true,
  includeGlobs: '*.md',
  excludeGlobs: 'tmp',
};
const optionsJson = '"query":"q","caseSensitive":true,"wholeWord":false,"isRegex":true,"includeGlobs":"*.md","excludeGlobs":"tmp"';

function setUp(isDesktop: boolean): RecordingBridge {
  const bridge = new RecordingBridge(isDesktop);
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({ providers: [{ provide: DesktopBridge, useValue: bridge }] });
  return bridge;
}

describe('WorkspaceFs', () => {
  const flat = { root: '/w', names: '', folders: [] };
  const cases: { name: string; call: (fs: WorkspaceFs) => Promise<unknown>; cmd: string; args: string; answer?: unknown }[] = [
    {
      name: 'setRootDir asks for the flat tree',
      call: (fs) => fs.setRootDir('/w', true),
      cmd: 'set_root_dir',
      args: '{"path":"/w","showHidden":true,"flat":true}',
      answer: flat,
    },
    {
      name: 'listTree asks for the flat tree',
      call: (fs) => fs.listTree(false),
      cmd: 'list_tree',
      args: '{"showHidden":false,"flat":true}',
      answer: flat,
    },
    { name: 'openFile', call: (fs) => fs.openFile('/a.md'), cmd: 'open_file', args: '{"path":"/a.md"}' },
    { name: 'openFileBinary', call: (fs) => fs.openFileBinary('/a.png'), cmd: 'open_file_binary', args: '{"path":"/a.png"}' },
    { name: 'readFile', call: (fs) => fs.readFile('/a.md'), cmd: 'read_file', args: '{"path":"/a.md"}' },
    { name: 'readFileBinary', call: (fs) => fs.readFileBinary('/a.pdf'), cmd: 'read_file_binary', args: '{"path":"/a.pdf"}' },
    { name: 'writeFile', call: (fs) => fs.writeFile('/a.md', 't'), cmd: 'write_file', args: '{"path":"/a.md","content":"t"}' },
    { name: 'saveFileAs', call: (fs) => fs.saveFileAs('/b.md', 't'), cmd: 'save_file_as', args: '{"path":"/b.md","content":"t"}' },
    { name: 'createFile', call: (fs) => fs.createFile('/c.md'), cmd: 'create_file', args: '{"path":"/c.md"}' },
    { name: 'createDir', call: (fs) => fs.createDir('/d'), cmd: 'create_dir', args: '{"path":"/d"}' },
    { name: 'moveEntry', call: (fs) => fs.moveEntry('/a', '/b'), cmd: 'move_entry', args: '{"from":"/a","to":"/b"}' },
    { name: 'copyEntry', call: (fs) => fs.copyEntry('/a', '/b'), cmd: 'copy_entry', args: '{"from":"/a","to":"/b"}' },
    { name: 'deleteEntry', call: (fs) => fs.deleteEntry('/a'), cmd: 'delete_entry', args: '{"path":"/a"}' },
    {
      name: 'searchInFolder sends the six options, then showHidden',
      call: (fs) => fs.searchInFolder({ ...options, extra: 1 } as SearchOptions, false),
      cmd: 'search_in_folder',
      args: `{${optionsJson},"showHidden":false}`,
    },
    {
      name: 'replaceInFile passes the ordinals along',
      call: (fs) => fs.replaceInFile('/a.md', options, 'r', [1, 3]),
      cmd: 'replace_in_file',
      args: `{"path":"/a.md",${optionsJson},"replacement":"r","occurrences":[1,3]}`,
    },
    {
      name: 'replaceInFile with null replaces every match',
      call: (fs) => fs.replaceInFile('/a.md', options, 'r', null),
      cmd: 'replace_in_file',
      args: `{"path":"/a.md",${optionsJson},"replacement":"r","occurrences":null}`,
    },
    { name: 'closeFile sends an empty object', call: (fs) => fs.closeFile(), cmd: 'close_file', args: '{}' },
    { name: 'clearWorkspace sends an empty object', call: (fs) => fs.clearWorkspace(), cmd: 'clear_workspace', args: '{}' },
  ];
  for (const c of cases) {
    it(`${c.name} sends ${c.cmd}`, async () => {
      const bridge = setUp(true);
      bridge.answer = c.answer ?? null;
      await c.call(TestBed.inject(WorkspaceFs));
      expect(bridge.calls.map((call) => [call.cmd, JSON.stringify(call.args)])).toEqual([[c.cmd, c.args]]);
    });
  }

  it('passes a rejection on untouched', async () => {
    const bridge = setUp(true);
    bridge.invoke = () => Promise.reject('notFound');
    await expect(TestBed.inject(WorkspaceFs).readFile('/a.md')).rejects.toBe('notFound');
  });
});

describe('DialogService', () => {
  const answers: { name: string; answer: unknown; expected: string | null }[] = [
    { name: 'one path is the choice', answer: '/w/a.md', expected: '/w/a.md' },
    { name: 'a cancelled dialog picks nothing', answer: null, expected: null },
    { name: 'a list of paths picks nothing', answer: ['/a', '/b'], expected: null },
  ];
  for (const c of answers) {
    it(`pickFile: ${c.name}`, async () => {
      const bridge = setUp(true);
      bridge.answer = c.answer;
      expect(await TestBed.inject(DialogService).pickFile()).toBe(c.expected);
    });
  }

  it('offers the open filters in order, "All Supported" first', async () => {
    const bridge = setUp(true);
    await TestBed.inject(DialogService).pickFile();
    const { options: sent } = bridge.calls[0].args as { options: { multiple: boolean; filters: { name: string; extensions: string[] }[] } };
    expect(bridge.calls[0].cmd).toBe('plugin:dialog|open');
    expect(sent.multiple).toBe(false);
    expect(sent.filters.map((filter) => filter.name)).toEqual(['All Supported', 'Markdown / Text', 'JSON / TOML / YAML', 'Image', 'PDF']);
    expect(sent.filters[0].extensions).toEqual(['md', 'markdown', 'txt', 'json', 'toml', 'yaml', 'yml', 'png', 'jpg', 'jpeg', 'svg', 'gif', 'webp', 'pdf']);
  });

  it('asks for one folder', async () => {
    const bridge = setUp(true);
    bridge.answer = '/w';
    expect(await TestBed.inject(DialogService).pickFolder()).toBe('/w');
    expect(bridge.calls[0].args).toEqual({ options: { directory: true, multiple: false } });
  });

  it('saves through one filter that admits the data files too', async () => {
    const bridge = setUp(true);
    await TestBed.inject(DialogService).pickSaveTarget('/w/Untitled.md');
    expect(bridge.calls[0]).toEqual({
      cmd: 'plugin:dialog|save',
      args: {
        options: {
          filters: [{ name: 'Markdown / Text', extensions: ['md', 'markdown', 'txt', 'json', 'toml', 'yaml', 'yml'] }],
          defaultPath: '/w/Untitled.md',
        },
      },
    });
  });

  const pickers: [string, (dialogs: DialogService) => Promise<string | null>][] = [
    ['pickFile', (dialogs) => dialogs.pickFile()],
    ['pickFolder', (dialogs) => dialogs.pickFolder()],
    ['pickSaveTarget', (dialogs) => dialogs.pickSaveTarget('/a.md')],
  ];
  for (const [name, pick] of pickers) {
    it(`${name} in a browser picks nothing and sends nothing`, async () => {
      const bridge = setUp(false);
      expect(await pick(TestBed.inject(DialogService))).toBeNull();
      expect(bridge.calls).toEqual([]);
    });
  }
});

describe('SystemClipboard', () => {
  it('writes through the clipboard plug-in in the desktop app', async () => {
    const bridge = setUp(true);
    await TestBed.inject(SystemClipboard).writeText('/w/a.md');
    expect(bridge.calls).toEqual([{ cmd: 'plugin:clipboard-manager|write_text', args: { text: '/w/a.md' } }]);
  });

  it('writes through the browser clipboard in a browser', async () => {
    const bridge = setUp(false);
    const write = vi.spyOn(navigator.clipboard, 'writeText').mockResolvedValue(undefined);
    await TestBed.inject(SystemClipboard).writeText('text');
    expect(write).toHaveBeenCalledWith('text');
    expect(bridge.calls).toEqual([]);
    write.mockRestore();
  });
});
