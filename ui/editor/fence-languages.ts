/** Fence labels the highlighter understands, and the grammar each one selects. */
export const fenceLanguageAliases: Readonly<Record<string, string>> = {
  ts: 'typescript',
  typescript: 'typescript',
  tsx: 'tsx',
  js: 'javascript',
  javascript: 'javascript',
  jsx: 'jsx',
  py: 'python',
  python: 'python',
  rs: 'rust',
  rust: 'rust',
  sh: 'shellscript',
  bash: 'shellscript',
  zsh: 'shellscript',
  shell: 'shellscript',
  shellscript: 'shellscript',
  md: 'markdown',
  markdown: 'markdown',
  html: 'html',
  css: 'css',
  json: 'json',
};

/** The first word of a fence's info string, lower-cased; empty when there is none. */
export function fenceLabel(info: string): string {
  const first = info.trim().split(/\s+/)[0] ?? '';
  return first.toLowerCase();
}

/** The grammar for a fence label, or undefined when the block stays plain. */
export function fenceLanguage(label: string): string | undefined {
  return Object.hasOwn(fenceLanguageAliases, label) ? fenceLanguageAliases[label] : undefined;
}
