import { ShortcutAction, ShortcutPress, isAcceleratorOf, shortcutOf } from './shortcut-keys';

function keys(key: string, code: string, modifiers: Partial<ShortcutPress> = {}): ShortcutPress {
  return { key, code, metaKey: false, ctrlKey: false, shiftKey: false, altKey: false, ...modifiers };
}

describe('shortcutOf', () => {
  const next: ShortcutAction = { kind: 'adjacentTab', delta: 1 };
  const previous: ShortcutAction = { kind: 'adjacentTab', delta: -1 };
  const command = (name: 'save' | 'saveAs' | 'newDocument' | 'openFile' | 'openFolder'): ShortcutAction => ({
    kind: 'command',
    command: name,
  });
  const cases: { name: string; press: ShortcutPress; desktop: boolean; want: ShortcutAction | null }[] = [
    { name: '⌘⇧] goes to the next tab', press: keys('}', 'BracketRight', { metaKey: true, shiftKey: true }), desktop: true, want: next },
    { name: 'Ctrl+Shift+[ goes to the previous tab whatever the layout gives', press: keys('ü', 'BracketLeft', { ctrlKey: true, shiftKey: true }), desktop: false, want: previous },
    { name: 'Ctrl+Tab goes to the next tab', press: keys('Tab', 'Tab', { ctrlKey: true }), desktop: true, want: next },
    { name: 'Ctrl+Shift+Tab goes to the previous tab', press: keys('Tab', 'Tab', { ctrlKey: true, shiftKey: true }), desktop: true, want: previous },
    { name: 'Ctrl+Shift+Tab reported by its physical key alone goes to the previous tab', press: keys('Unidentified', 'Tab', { ctrlKey: true, shiftKey: true }), desktop: true, want: previous },
    { name: '⌘Ctrl+Tab is left alone', press: keys('Tab', 'Tab', { ctrlKey: true, metaKey: true }), desktop: true, want: null },
    { name: 'inside the shell Ctrl+S belongs to the menu', press: keys('s', 'KeyS', { ctrlKey: true }), desktop: true, want: null },
    { name: 'in a browser Ctrl+S saves', press: keys('s', 'KeyS', { ctrlKey: true }), desktop: false, want: command('save') },
    { name: 'in a browser ⌘⇧S saves as', press: keys('S', 'KeyS', { metaKey: true, shiftKey: true }), desktop: false, want: command('saveAs') },
    { name: 'in a browser Ctrl+N with or without Shift starts a document', press: keys('N', 'KeyN', { ctrlKey: true, shiftKey: true }), desktop: false, want: command('newDocument') },
    { name: 'in a browser Ctrl+O opens a file', press: keys('o', 'KeyO', { ctrlKey: true }), desktop: false, want: command('openFile') },
    { name: 'in a browser Ctrl+Shift+O opens a folder', press: keys('O', 'KeyO', { ctrlKey: true, shiftKey: true }), desktop: false, want: command('openFolder') },
    { name: 'a plain letter is left alone', press: keys('s', 'KeyS'), desktop: false, want: null },
    { name: 'in a browser Ctrl+Shift+F opens the project search', press: keys('F', 'KeyF', { ctrlKey: true, shiftKey: true }), desktop: false, want: { kind: 'search', command: 'open' } },
    { name: 'in a browser ⌘⇧H opens the project replace', press: keys('H', 'KeyH', { metaKey: true, shiftKey: true }), desktop: false, want: { kind: 'search', command: 'openReplace' } },
    { name: 'inside the shell Ctrl+Shift+F belongs to the menu', press: keys('F', 'KeyF', { ctrlKey: true, shiftKey: true }), desktop: true, want: null },
    { name: 'Ctrl+H without Shift is left alone', press: keys('h', 'KeyH', { ctrlKey: true }), desktop: false, want: null },
    { name: 'Ctrl+F is left alone', press: keys('f', 'KeyF', { ctrlKey: true }), desktop: false, want: null },
    { name: 'Ctrl+Q has no browser key', press: keys('q', 'KeyQ', { ctrlKey: true }), desktop: false, want: null },
  ];
  for (const { name, press, desktop, want } of cases) {
    it(name, () => expect(shortcutOf(press, desktop)).toEqual(want));
  }
});

describe('isAcceleratorOf', () => {
  const cases: { name: string; accelerator: string; press: ShortcutPress; want: boolean }[] = [
    { name: 'Ctrl+Shift+F is CmdOrCtrl+Shift+F', accelerator: 'CmdOrCtrl+Shift+F', press: keys('F', 'KeyF', { ctrlKey: true, shiftKey: true }), want: true },
    { name: 'Ctrl+S with Caps Lock on is CmdOrCtrl+S', accelerator: 'CmdOrCtrl+S', press: keys('S', 'KeyS', { ctrlKey: true }), want: true },
    { name: 'Ctrl+Shift+S is not CmdOrCtrl+S', accelerator: 'CmdOrCtrl+S', press: keys('S', 'KeyS', { ctrlKey: true, shiftKey: true }), want: false },
    { name: 'Ctrl+S is not CmdOrCtrl+Alt+S', accelerator: 'CmdOrCtrl+Alt+S', press: keys('s', 'KeyS', { ctrlKey: true }), want: false },
    { name: 'Ctrl+Alt+S is CmdOrCtrl+Alt+S', accelerator: 'CmdOrCtrl+Alt+S', press: keys('s', 'KeyS', { ctrlKey: true, altKey: true }), want: true },
    { name: '⌘S is not CmdOrCtrl+S on Linux', accelerator: 'CmdOrCtrl+S', press: keys('s', 'KeyS', { metaKey: true }), want: false },
    { name: 'the key the layout gives counts, not the key\'s place', accelerator: 'CmdOrCtrl+Q', press: keys('a', 'KeyQ', { ctrlKey: true }), want: false },
    { name: 'Ctrl++ names the plus key', accelerator: 'Ctrl++', press: keys('+', 'Equal', { ctrlKey: true }), want: true },
    { name: 'an unknown modifier matches nothing', accelerator: 'Hyper+S', press: keys('s', 'KeyS'), want: false },
  ];
  for (const { name, accelerator, press, want } of cases) {
    it(name, () => expect(isAcceleratorOf(accelerator, press)).toBe(want));
  }
});
