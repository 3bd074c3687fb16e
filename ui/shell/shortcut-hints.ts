/** Key caps of the three start actions, as the welcome and empty pages show them. */
export interface ShortcutHints {
  readonly newFile: readonly string[];
  readonly openFile: readonly string[];
  readonly openFolder: readonly string[];
}

const appleHints: ShortcutHints = {
  newFile: ['⌘', 'N'],
  openFile: ['⌘', 'O'],
  openFolder: ['⇧', '⌘', 'O'],
};

const otherHints: ShortcutHints = {
  newFile: ['Ctrl', 'N'],
  openFile: ['Ctrl', 'O'],
  openFolder: ['Ctrl', 'Shift', 'O'],
};

/** `platform` is `navigator.platform`, or '' when there is none. */
export function shortcutHints(platform: string): ShortcutHints {
  const apple = platform.includes('Mac') || platform.includes('iP');
  return apple ? appleHints : otherHints;
}
