import markdownIt, { type Env, type MarkdownIt, type RendererRule, type StateCore, type Token } from 'markdown-it';

import { fenceLabel } from './fence-languages';

/** What one render collects: the raw fenced blocks for the copy buttons, and their highlighted bodies. */
export interface RenderEnvironment extends Env {
  codes: string[];
  /** How many fenced blocks come before the rendered tokens in the document; their buttons count on from it. */
  firstCopyIndex?: number;
  /** Highlighted HTML by fence token. */
  highlighted: Map<Token, string>;
}

const taskMarker = /^\[([ xX])\] /;

/** Turns a leading "[ ] ", "[x] " or "[X] " of a list item's first paragraph into a disabled checkbox. */
function taskLists(state: StateCore): void {
  const tokens = state.tokens;
  for (let n = 2; n < tokens.length; n++) {
    if (tokens[n].type !== 'inline' || tokens[n - 1].type !== 'paragraph_open') continue;
    if (tokens[n - 2].type !== 'list_item_open') continue;
    const first = tokens[n].children?.[0];
    if (!first || first.type !== 'text') continue;
    const match = taskMarker.exec(first.content);
    if (!match) continue;
    first.content = first.content.slice(4);
    const checkbox = new state.Token('ruvo_checkbox', '', 0);
    checkbox.meta = { checked: match[1] !== ' ' };
    tokens[n].children!.unshift(checkbox);
    tokens[n - 2].attrJoin('class', 'ruvo-task-item');
  }
}

const renderCheckbox: RendererRule = (tokens, idx) => {
  const checked = (tokens[idx].meta as { checked: boolean }).checked;
  return `<input type="checkbox" disabled=""${checked ? ' checked=""' : ''} />`;
};

/**
 * Shows what lies deeper than the parser's nesting limit as paragraphs of text at the limit's depth. The
 * block parser itself drops every line from there to the end of the enclosing block, which for a list is
 * the rest of the document.
 */
function keepTextPastNestingLimit(md: MarkdownIt): void {
  const tokenize = md.block.tokenize.bind(md.block);
  md.block.tokenize = (state, startLine, endLine) => {
    if (state.level < md.options.maxNesting) return tokenize(state, startLine, endLine);
    let line = startLine;
    for (;;) {
      line = state.skipEmptyLines(line);
      if (line >= endLine || state.sCount[line] < state.blkIndent) break;
      let end = line + 1;
      while (end < endLine && !state.isEmpty(end) && state.sCount[end] >= state.blkIndent) end++;
      state.push('paragraph_open', 'p', 1).map = [line, end];
      const text = state.push('inline', '', 0);
      text.content = state.getLines(line, end, state.blkIndent, false).trim();
      text.map = [line, end];
      text.children = [];
      state.push('paragraph_close', 'p', -1);
      line = end;
    }
    state.line = line;
  };
}

/**
 * The configured parser: CommonMark with tables and strikethrough, raw HTML off, bare web addresses as
 * links, task lists, and fenced blocks with a label and a copy button whose text `copyLabel` gives.
 */
export function createMarkdownIt(copyLabel: () => string): MarkdownIt {
  const md = markdownIt('default', { html: false, linkify: true });
  keepTextPastNestingLimit(md);
  md.core.ruler.after('inline', 'ruvo-task-lists', taskLists);
  md.renderer.rules['ruvo_checkbox'] = renderCheckbox;
  const escape = md.utils.escapeHtml;
  md.renderer.rules['fence'] = (tokens, idx, _options, renderEnv) => {
    const env = renderEnv as RenderEnvironment;
    const token = tokens[idx];
    const label = fenceLabel(token.info);
    env.codes.push(token.content);
    const copyIndex = (env.firstCopyIndex ?? 0) + env.codes.length - 1;
    const body = env.highlighted.get(token) ?? `<pre><code>${escape(token.content)}</code></pre>`;
    return (
      '<div class="ruvo-code-block"><div class="ruvo-code-head">' +
      `<span>${escape(label || 'text')}</span>` +
      `<button type="button" class="ruvo-copy-button" data-ruvo-copy="${copyIndex}">${escape(copyLabel())}</button>` +
      `</div>${body}</div>\n`
    );
  };
  return md;
}

/** The core rules that split a document into blocks; the rules after them work on the blocks' inline content. */
const blockPhaseRules = ['normalize', 'block', 'strip_references'];

/** The configured parser in its two phases, so that a render parses the inline content of changed blocks only. */
export interface MarkdownPhases {
  /**
   * Splits the document into block tokens and collects its reference definitions in `env`; the inline
   * tokens' children stay empty.
   */
  parseBlocks(source: string, env: RenderEnvironment): Token[];
  /**
   * `parseBlocks` in steps: the generator stops after each top-level block, so that a caller can give the
   * page back between them, and returns the same tokens.
   */
  parseBlocksInSteps(source: string, env: RenderEnvironment): Generator<void, Token[]>;
  /** Parses the inline content of block tokens from `parseBlocks` in place (task lists and links included). */
  parseInline(tokens: Token[], env: RenderEnvironment): void;
  /** Renders parsed block tokens to HTML. */
  render(tokens: Token[], env: RenderEnvironment): string;
}

/** Parsers that run one core rule alone: the steps around the block rule of a parse taken in steps. */
const normalizer = markdownIt('default');
normalizer.core.ruler.enableOnly(['normalize']);
const referenceStripper = markdownIt('default');
referenceStripper.core.ruler.enableOnly(['strip_references']);

/**
 * What `md.parse` gives with only the block-phase core rules enabled, the block rule run top-level block by
 * top-level block as the block parser's own loop runs it, stopping after each.
 */
function* blockTokensInSteps(md: MarkdownIt, source: string, env: Env): Generator<void, Token[]> {
  const normalized = new normalizer.core.State(source, normalizer, env);
  normalizer.core.process(normalized);
  const tokens: Token[] = [];
  if (normalized.src) {
    const state = new md.block.State(normalized.src, md, env, tokens);
    const rules = md.block.ruler.getRules('');
    const endLine = state.lineMax;
    let line = state.line;
    let hasEmptyLines = false;
    while (line < endLine) {
      state.line = line = state.skipEmptyLines(line);
      if (line >= endLine) break;
      if (state.level >= md.options.maxNesting) break;
      const before = state.line;
      if (!rules.some((rule) => rule(state, line, endLine, false)) || state.line <= before) {
        throw new Error('no block rule took the line');
      }
      state.tight = !hasEmptyLines;
      if (state.isEmpty(state.line - 1)) hasEmptyLines = true;
      line = state.line;
      if (line < endLine && state.isEmpty(line)) {
        hasEmptyLines = true;
        line++;
      }
      yield;
    }
  }
  const stripped = new referenceStripper.core.State('', referenceStripper, env);
  stripped.tokens = tokens;
  referenceStripper.core.process(stripped);
  return stripped.tokens;
}

/** `createMarkdownIt`'s parser split in its two phases; together they give what its `parse` gives. */
export function createMarkdownPhases(copyLabel: () => string): MarkdownPhases {
  const blocks = createMarkdownIt(copyLabel);
  blocks.core.ruler.enableOnly(blockPhaseRules);
  const inline = createMarkdownIt(copyLabel);
  inline.core.ruler.disable(blockPhaseRules);
  return {
    parseBlocks: (source, env) => blocks.parse(source, env),
    parseBlocksInSteps: (source, env) => blockTokensInSteps(blocks, source, env),
    parseInline: (tokens, env) => {
      const state = new inline.core.State('', inline, env);
      state.tokens = tokens;
      inline.core.process(state);
    },
    render: (tokens, env) => inline.renderer.render(tokens, inline.options, env),
  };
}
