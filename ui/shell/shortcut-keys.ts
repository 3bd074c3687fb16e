export type ShortcutAction =
  | { readonly kind: 'adjacentTab'; readonly delta: -1 | 1 }
  | {
      readonly kind: 'command';
      readonly command: 'save' | 'saveAs' | 'newDocument' | 'openFile' | 'openFolder';
    }
  | { readonly kind: 'search'; readonly command: 'open' | 'openReplace' };

export interface ShortcutPress {
  readonly key: string;
  readonly code: string;
  readonly metaKey: boolean;
  readonly ctrlKey: boolean;
  readonly shiftKey: boolean;
  readonly altKey: boolean;
}

/**
 * The document-wide shortcut of a key press, or null when the press is left alone. Tab cycling works
 * everywhere; the file keys only in a browser, where no native menu carries them.
 */
export function shortcutOf(press: ShortcutPress, isDesktop: boolean): ShortcutAction | null {
  const commandKey = press.metaKey || press.ctrlKey;
  if (commandKey && press.shiftKey && (press.code === 'BracketLeft' || press.code === 'BracketRight')) {
    return { kind: 'adjacentTab', delta: press.code === 'BracketLeft' ? -1 : 1 };
  }
  // The physical key: with Shift held, GTK reports the key as ISO_Left_Tab, which the page sees as
  // "Unidentified".
  if (press.ctrlKey && !press.metaKey && (press.key === 'Tab' || press.code === 'Tab')) {
    return { kind: 'adjacentTab', delta: press.shiftKey ? -1 : 1 };
  }
  if (isDesktop || !commandKey) return null;
  switch (press.key.toLowerCase()) {
    case 's':
      return { kind: 'command', command: press.shiftKey ? 'saveAs' : 'save' };
    case 'n':
      return { kind: 'command', command: 'newDocument' };
    case 'o':
      return { kind: 'command', command: press.shiftKey ? 'openFolder' : 'openFile' };
    case 'f':
      return press.shiftKey ? { kind: 'search', command: 'open' } : null;
    case 'h':
      return press.shiftKey ? { kind: 'search', command: 'openReplace' } : null;
    default:
      return null;
  }
}

/** What each modifier of a menu accelerator ("CmdOrCtrl+Shift+F") holds down on Linux. */
const acceleratorModifiers: Partial<Record<string, 'ctrlKey' | 'shiftKey' | 'altKey' | 'metaKey'>> = {
  cmdorctrl: 'ctrlKey',
  commandorcontrol: 'ctrlKey',
  ctrl: 'ctrlKey',
  control: 'ctrlKey',
  shift: 'shiftKey',
  alt: 'altKey',
  option: 'altKey',
  cmd: 'metaKey',
  command: 'metaKey',
  super: 'metaKey',
  meta: 'metaKey',
};

/** Whether `press` is the key of a menu accelerator: that key, with exactly its modifiers held. */
export function isAcceleratorOf(accelerator: string, press: ShortcutPress): boolean {
  const parts = accelerator.endsWith('++') ? [...accelerator.slice(0, -2).split('+'), '+'] : accelerator.split('+');
  const key = parts.pop()?.toLowerCase();
  const held = new Set(parts.map((part) => acceleratorModifiers[part.toLowerCase()]));
  if (key === undefined || held.has(undefined)) return false;
  const modifiers = ['ctrlKey', 'shiftKey', 'altKey', 'metaKey'] as const;
  return modifiers.every((modifier) => press[modifier] === held.has(modifier)) && press.key.toLowerCase() === key;
}
