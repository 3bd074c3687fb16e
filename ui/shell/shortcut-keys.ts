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
