import { escapeForBrowser } from './search-dialect';

/** The compiled path patterns of one list, or the backend's "invalidGlob: " text of its first fault. */
export type GlobList = { readonly ok: true; readonly set: RegExp | null } | { readonly ok: false; readonly error: string };

const unicodeSpace = /^[\t-\r \x85\xa0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\t-\r \x85\xa0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$/g;

class GlobFault extends Error {}

/**
 * The expression text of one glob, anchored at neither end: "?" one character, "*" a run within
 * one component, "**" as a whole component any number of folders, "[…]" classes (negated by "!"
 * or "^"), "{a,b}" alternatives (empty ones dropped), "\" escape; nothing but "**" matches "/".
 */
class GlobCompiler {
  private pos = 0;

  constructor(private readonly glob: string) {}

  run(): string {
    try {
      const out = this.sequence(false);
      if (this.pos < this.glob.length) throw new GlobFault("unopened alternative group: '}' without '{'");
      return out;
    } catch (failure) {
      if (failure instanceof GlobFault) throw new GlobFault(`glob '${this.glob}': ${failure.message}`);
      throw failure;
    }
  }

  private char(at: number): string {
    return String.fromCodePoint(this.glob.codePointAt(at)!);
  }

  private sequence(inBraces: boolean): string {
    let out = '';
    while (this.pos < this.glob.length) {
      const c = this.glob[this.pos];
      if (c === '}' || (c === ',' && inBraces)) break;
      if (c === '\\') {
        if (this.pos + 1 >= this.glob.length) throw new GlobFault("dangling escape '\\' at the end");
        const ch = this.char(this.pos + 1);
        out += escapeForBrowser(ch);
        this.pos += 1 + ch.length;
      } else if (c === '?') {
        out += '[^/]';
        this.pos++;
      } else if (c === '*') {
        out += this.stars();
      } else if (c === '[') {
        out += this.charClass();
      } else if (c === '{') {
        out += this.alternatives(inBraces);
      } else {
        const ch = this.char(this.pos);
        out += escapeForBrowser(ch);
        this.pos += ch.length;
      }
    }
    return out;
  }

  private stars(): string {
    if (this.glob[this.pos + 1] !== '*') {
      this.pos++;
      return '[^/]*';
    }
    const componentStart = this.pos === 0 || this.glob[this.pos - 1] === '/';
    const after = this.pos + 2;
    this.pos = after;
    if (componentStart && after === this.glob.length) return '[^]*';
    if (componentStart && this.glob[after] === '/') {
      this.pos++;
      return '(?:[^]*/)?';
    }
    return '[^/]*'; // "**" inside a component is an ordinary "*"
  }

  private charClass(): string {
    const open = this.pos;
    this.pos++;
    const negated = this.glob[this.pos] === '!' || this.glob[this.pos] === '^';
    if (negated) this.pos++;
    let items = '';
    let first = true;
    for (;;) {
      if (this.pos >= this.glob.length) throw new GlobFault(`unclosed character class '[' at offset ${utf8Offset(this.glob, open)}`);
      if (this.glob[this.pos] === ']' && !first) break;
      first = false;
      const low = this.classChar();
      if (this.pos + 1 < this.glob.length && this.glob[this.pos] === '-' && this.glob[this.pos + 1] !== ']') {
        this.pos++;
        const high = this.classChar();
        if (high.codePointAt(0)! < low.codePointAt(0)!) throw new GlobFault(`invalid range ${low}-${high} in a character class`);
        items += `${escapeForBrowser(low, true)}-${escapeForBrowser(high, true)}`;
      } else {
        items += escapeForBrowser(low, true);
      }
    }
    this.pos++;
    return negated ? `[^/${items}]` : `(?!/)[${items}]`;
  }

  private classChar(): string {
    if (this.glob[this.pos] === '\\') {
      if (this.pos + 1 >= this.glob.length) throw new GlobFault("dangling escape '\\' at the end");
      this.pos++;
    }
    const ch = this.char(this.pos);
    this.pos += ch.length;
    return ch;
  }

  private alternatives(inBraces: boolean): string {
    const open = this.pos;
    if (inBraces) throw new GlobFault('nested alternative groups are not allowed');
    this.pos++;
    const branches: string[] = [];
    for (;;) {
      const branch = this.sequence(true);
      if (this.pos >= this.glob.length) throw new GlobFault(`unclosed alternative group '{' at offset ${utf8Offset(this.glob, open)}`);
      if (branch !== '') branches.push(branch);
      if (this.glob[this.pos++] === '}') break;
    }
    return `(?:${branches.join('|')})`;
  }
}

/** The backend counts offsets in UTF-8 bytes. */
function utf8Offset(text: string, index: number): number {
  return new TextEncoder().encode(text.slice(0, index)).length;
}

/** The expression text of one glob, or the fault's description (as the backend words it). */
export function compileGlob(glob: string): { source: string } | { error: string } {
  try {
    return { source: new GlobCompiler(glob).run() };
  } catch (failure) {
    if (failure instanceof GlobFault) return { error: failure.message };
    throw failure;
  }
}

/**
 * The filter of a comma-separated pattern list: each piece trimmed, trailing "/" removed, empty
 * pieces skipped, and every pattern p matching as p, "**" + "/" + p, p + "/" + "**" or both, ignoring
 * case. No pattern at all is no filter (null).
 */
export function parseGlobList(text: string): GlobList {
  const alternatives: string[] = [];
  for (const raw of text.split(',')) {
    const piece = raw.replace(unicodeSpace, '').replace(/\/+$/, '');
    if (piece === '') continue;
    for (const glob of [piece, `**/${piece}`, `${piece}/**`, `**/${piece}/**`]) {
      const compiled = compileGlob(glob);
      if ('error' in compiled) return { ok: false, error: `invalidGlob: ${compiled.error}` };
      alternatives.push(`(?:${compiled.source})`);
    }
  }
  if (alternatives.length === 0) return { ok: true, set: null };
  try {
    return { ok: true, set: new RegExp(`^(?:${alternatives.join('|')})$`, 'iu') };
  } catch (failure) {
    return { ok: false, error: `invalidGlob: ${failure instanceof Error ? failure.message : String(failure)}` };
  }
}

/** True when some "/"-separated segment of the relative path begins with ".". */
export function isHiddenPath(path: string): boolean {
  return path.split('/').some((segment) => segment.startsWith('.'));
}

/** A path passes when the include set (if any) matches it and the exclude set (if any) does not. */
export function passesFilters(path: string, include: RegExp | null, exclude: RegExp | null): boolean {
  if (include !== null && !include.test(path)) return false;
  return exclude === null || !exclude.test(path);
}
