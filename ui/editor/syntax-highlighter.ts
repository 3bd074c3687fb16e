import type { HighlighterCore, LanguageRegistration, ThemeRegistration } from '@shikijs/core';

type Loaded<T> = Promise<{ default: T | T[] }>;

/** The grammars that fence labels can reach, each fetched only when a block first uses it. */
const grammars: Readonly<Record<string, () => Loaded<LanguageRegistration>>> = {
  typescript: () => import('shiki/langs/typescript.mjs'),
  tsx: () => import('shiki/langs/tsx.mjs'),
  javascript: () => import('shiki/langs/javascript.mjs'),
  jsx: () => import('shiki/langs/jsx.mjs'),
  python: () => import('shiki/langs/python.mjs'),
  rust: () => import('shiki/langs/rust.mjs'),
  shellscript: () => import('shiki/langs/shellscript.mjs'),
  markdown: () => import('shiki/langs/markdown.mjs'),
  html: () => import('shiki/langs/html.mjs'),
  css: () => import('shiki/langs/css.mjs'),
  json: () => import('shiki/langs/json.mjs'),
};

export const lightHighlightTheme = 'github-light';
export const darkHighlightTheme = 'github-dark';

const themes: Readonly<Record<string, () => Loaded<ThemeRegistration>>> = {
  [lightHighlightTheme]: () => import('shiki/themes/github-light.mjs'),
  [darkHighlightTheme]: () => import('shiki/themes/github-dark.mjs'),
};

/**
 * Creates the highlighter core with the two themes, no languages yet, and the regular-expression engine
 * that runs on the web view's own expressions, skipping the patterns it cannot translate.
 */
export async function createHighlighter(): Promise<HighlighterCore> {
  const [core, engine, light, dark] = await Promise.all([
    import('@shikijs/core'),
    import('@shikijs/engine-javascript'),
    themes[lightHighlightTheme](),
    themes[darkHighlightTheme](),
  ]);
  return core.createHighlighterCore({
    themes: [light.default, dark.default].flat(),
    langs: [],
    engine: engine.createJavaScriptRegexEngine({ forgiving: true }),
  });
}

/** Loads one grammar into the highlighter unless `loaded` already holds it. */
export async function loadLanguage(
  highlighter: HighlighterCore,
  language: string,
  loaded: Set<string>,
): Promise<void> {
  if (loaded.has(language)) return;
  const grammar = Object.hasOwn(grammars, language) ? grammars[language] : undefined;
  if (!grammar) throw new Error(`unsupported language: ${language}`);
  await highlighter.loadLanguage((await grammar()).default);
  loaded.add(language);
}
