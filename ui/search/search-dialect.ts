/**
 * The search's regular-expression dialect, rewritten for the browser's engine ("u" flag), so that
 * unsaved documents are searched by the same rules as the files on disk: "\w", "\b" and their
 * negations over Unicode words (letters, marks, decimal digits, connector punctuation), "\d" over
 * Unicode decimal digits, "\s" over Unicode separators and the ASCII control blanks, "." never
 * matching "\n", "^" and "$" only at the haystack's ends unless "(?m)" asks otherwise.
 *
 * Only patterns the backend already accepted come here, so faults are not reported again; a
 * construct the browser cannot express answers its text instead.
 */

/** The translated expression, or the construct of the pattern that the browser cannot express. */
export type DialectTranslation =
  | { readonly kind: 'translated'; readonly source: string; readonly flags: string }
  | { readonly kind: 'unsupported'; readonly construct: string };

const wordItems = '\\p{L}\\p{M}\\p{Nd}\\p{Pc}';
// White space as the backend's engine has it: separators, the horizontal and vertical blanks (U+180E and
// U+0085 among them).
const spaceItems = '\\t\\n\\v\\f\\r\\x85\\u180e\\p{Z}';
const horizontalItems = '\\t \\u00a0\\u1680\\u180e\\u2000-\\u200a\\u202f\\u205f\\u3000';
const verticalItems = '\\n\\v\\f\\r\\x85\\u2028\\u2029';
const word = `[${wordItems}]`;
const boundary = `(?:(?<=${word})(?!${word})|(?<!${word})(?=${word}))`;
const notBoundary = `(?:(?<=${word})(?=${word})|(?<!${word})(?!${word}))`;

/** Whether the engine takes case modifiers on groups, such as "(?i:a)". */
const caseModifiers = ((): boolean => {
  try {
    return new RegExp('(?i:a)', 'u').test('A');
  } catch {
    return false;
  }
})();

/** The characters that have a meaning in the browser's syntax outside a class. */
const syntaxChars = new Set('^$\\.*+?()[]{}|/');

/** `text` as a literal for the browser, outside a class or inside one. */
export function escapeForBrowser(text: string, inClass = false): string {
  let out = '';
  for (const c of text) {
    if (inClass ? '\\]^-['.includes(c) : syntaxChars.has(c)) out += `\\${c}`;
    else if (c === '\n') out += '\\n';
    else if (c === '\r') out += '\\r';
    else out += c;
  }
  return out;
}

/**
 * One item of a class: what goes between the brackets, or a set that can only be negated there; for a
 * single character, its code point.
 */
interface ClassItem {
  readonly items: string;
  readonly negatedItems?: string;
  readonly literal?: number;
}

/** Every case class with more than one member under simple case folding, by member; made when first needed. */
let caseClasses: Map<number, readonly number[]> | null = null;

function caseClassesByMember(): Map<number, readonly number[]> {
  if (caseClasses !== null) return caseClasses;
  const parent = new Map<number, number>();
  const root = (c: number): number => {
    let r = c;
    while (parent.has(r) && parent.get(r) !== r) r = parent.get(r)!;
    return r;
  };
  // Every cased character is below U+20000; its upper- or lower-case form is in its class when the
  // form maps back to it, or else when the engine's own folding of single characters says so (the long
  // s and the capital S are, the dotless i and the capital I are not).
  const cased = /\p{Changes_When_Casemapped}/u;
  for (let c = 0; c < 0x20000; c++) {
    if (c >= 0xd800 && c <= 0xdfff) continue;
    const ch = String.fromCodePoint(c);
    if (!cased.test(ch)) continue;
    const lower = ch.toLowerCase();
    for (const [other, back] of [
      [lower, lower.toUpperCase()],
      [ch.toUpperCase(), ch.toUpperCase().toLowerCase()],
    ]) {
      const d = other.codePointAt(0)!;
      if (other === ch || other !== String.fromCodePoint(d)) continue;
      if (back !== ch && !new RegExp(`^${escapeForBrowser(ch)}$`, 'iu').test(other)) continue;
      const [a, b] = [root(c), root(d)];
      if (a !== b) parent.set(a, b);
      if (!parent.has(b)) parent.set(b, b);
    }
  }
  const members = new Map<number, number[]>();
  for (const c of parent.keys()) {
    const r = root(c);
    const list = members.get(r) ?? [];
    list.push(c);
    members.set(r, list);
  }
  caseClasses = new Map();
  for (const list of members.values()) for (const c of list) caseClasses.set(c, list);
  return caseClasses;
}

/** The class items for the members of the case classes of the ranges' characters that lie outside every range. */
function caseMembersOutside(ranges: readonly [number, number][]): string {
  const inside = (c: number): boolean => ranges.some(([from, to]) => c >= from && c <= to);
  const extra = new Set<number>();
  for (const [c, list] of caseClassesByMember()) {
    if (!inside(c)) continue;
    for (const member of list) if (!inside(member)) extra.add(member);
  }
  return [...extra].map((c) => escapeForBrowser(String.fromCodePoint(c), true)).join('');
}

const generalCategories = new Set(
  'C Cc Cf Cn Co Cs L Ll Lm Lo Lt Lu M Mc Me Mn N Nd Nl No P Pc Pd Pe Pf Pi Po Ps S Sc Sk Sm So Z Zl Zp Zs'.split(' '),
);
const caseBoundCategories = new Set(['Lu', 'Ll', 'Lt']);

interface GroupState {
  extended: boolean;
  dotAll: boolean;
  multiLine: boolean;
  ignoreCase: boolean;
  /** Whether case is ignored where the group's own text stands (outside `modifier`). */
  baseCase: boolean;
  /** A case modifier group opened by "(?i)" inside this group, reopened after each "|". */
  modifier: string | null;
}

class Unsupported extends Error {
  constructor(readonly construct: string) {
    super(construct);
  }
}

class Translator {
  private pos = 0;
  private out = '';
  private state: GroupState;
  private readonly saved: GroupState[] = [];

  constructor(
    private readonly src: string,
    private readonly ignoreCase: boolean,
  ) {
    this.state = { extended: false, dotAll: false, multiLine: false, ignoreCase, baseCase: ignoreCase, modifier: null };
  }

  run(): string {
    while (this.pos < this.src.length) this.step();
    this.closeModifier();
    return this.out;
  }

  private at(i: number): string {
    return this.src[i] ?? '';
  }

  private starts(prefix: string, at: number): boolean {
    return this.src.startsWith(prefix, at);
  }

  /** The whole character (one or two UTF-16 units) at `i`. */
  private charAt(i: number): string {
    const code = this.src.codePointAt(i);
    return code === undefined ? '' : String.fromCodePoint(code);
  }

  private unsupported(length: number): never {
    throw new Unsupported(this.src.slice(this.pos, this.pos + length));
  }

  private closeModifier(): void {
    if (this.state.modifier !== null) this.out += ')';
  }

  private step(): void {
    const c = this.src[this.pos];
    if (this.state.extended && /[\t\n\v\f\r \x85\u200e\u200f\u2028\u2029]/.test(c)) {
      this.pos++;
      return;
    }
    if (this.state.extended && c === '#') {
      const end = this.src.indexOf('\n', this.pos);
      this.pos = end === -1 ? this.src.length : end + 1;
      return;
    }
    switch (c) {
      case '\\':
        return this.escape();
      case '(':
        return this.group();
      case ')':
        this.closeModifier();
        this.state = this.saved.pop() ?? this.state;
        this.out += ')';
        this.pos++;
        return;
      case '|':
        this.out += this.state.modifier === null ? '|' : `)|${this.state.modifier}`;
        this.pos++;
        return;
      case '[':
        return this.charClass();
      case '.':
        this.out += this.state.dotAll ? '[^]' : '[^\\n]';
        this.pos++;
        return;
      case '^':
        this.out += this.state.multiLine ? '(?:^|(?<=\\n)(?=[^]))' : '^';
        this.pos++;
        return;
      case '$':
        this.out += this.state.multiLine ? '(?=\\n|$)' : '$';
        this.pos++;
        return;
      case '*':
      case '+':
      case '?':
        return this.quantifier(1);
      case '{': {
        const bounds = /^\{\d+(?:,\d*)?\}/.exec(this.src.slice(this.pos));
        if (bounds === null) {
          this.out += '\\{';
          this.pos++;
          return;
        }
        return this.quantifier(bounds[0].length);
      }
      case '}':
      case ']':
        this.out += `\\${c}`;
        this.pos++;
        return;
      default: {
        const ch = this.charAt(this.pos);
        this.out += escapeForBrowser(ch);
        this.pos += ch.length;
      }
    }
  }

  /** A quantifier of `length` units and its lazy "?"; a possessive "+" has no counterpart. */
  private quantifier(length: number): void {
    const next = this.at(this.pos + length);
    if (next === '+') this.unsupported(length + 1);
    this.out += this.src.slice(this.pos, this.pos + length);
    this.pos += length;
    if (next === '?') {
      this.out += '?';
      this.pos++;
    }
  }

  private escape(): void {
    if (this.pos + 1 >= this.src.length) this.unsupported(1);
    const n = this.src[this.pos + 1];
    const simple: Record<string, string> = {
      w: word,
      W: `[^${wordItems}]`,
      b: boundary,
      B: notBoundary,
      d: '\\p{Nd}',
      D: '\\P{Nd}',
      s: `[${spaceItems}]`,
      S: `[^${spaceItems}]`,
      h: `[${horizontalItems}]`,
      H: `[^${horizontalItems}]`,
      v: `[${verticalItems}]`,
      V: `[^${verticalItems}]`,
      R: `(?:\\r\\n|(?!\\r\\n)[${verticalItems}])`,
      A: '^',
      z: '$',
      Z: '(?=\\n?$)',
      E: '',
    };
    if (n in simple) {
      this.out += simple[n];
      this.pos += 2;
      return;
    }
    if (n === 'N' && this.at(this.pos + 2) !== '{') {
      this.out += '[^\\n]';
      this.pos += 2;
      return;
    }
    if (n === 'Q') {
      this.out += escapeForBrowser(this.quoted());
      return;
    }
    if (n === 'p' || n === 'P') {
      const item = this.property();
      this.out += item.negatedItems === undefined ? `[${item.items}]` : `[^${item.negatedItems}]`;
      return;
    }
    const literal = this.literalEscape();
    if (literal === null) this.unsupported(2);
    this.out += escapeForBrowser(literal);
  }

  /** The text of "\Q…\E" (to the end when "\E" is missing); moves past it. */
  private quoted(): string {
    const begin = this.pos + 2;
    const end = this.src.indexOf('\\E', begin);
    this.pos = end === -1 ? this.src.length : end + 2;
    return this.src.slice(begin, end === -1 ? this.src.length : end);
  }

  /** The character an escape at the position stands for, or null when it is not a literal escape. */
  private literalEscape(): string | null {
    const n = this.src[this.pos + 1];
    const controls: Record<string, string> = { n: '\n', r: '\r', t: '\t', f: '\f', e: '\x1b', a: '\x07' };
    if (n in controls) {
      this.pos += 2;
      return controls[n];
    }
    if (n === 'x') {
      const braced = /^\{([0-9a-fA-F]+)\}/.exec(this.src.slice(this.pos + 2));
      const bare = /^[0-9a-fA-F]{0,2}/.exec(this.src.slice(this.pos + 2))!;
      const digits = braced !== null ? braced[1] : bare[0];
      this.pos += 2 + (braced !== null ? braced[0].length : bare[0].length);
      return String.fromCodePoint(parseInt(digits || '0', 16));
    }
    if (n === 'N') {
      const named = /^\{U\+([0-9a-fA-F]+)\}/.exec(this.src.slice(this.pos + 2));
      if (named === null) return null;
      this.pos += 2 + named[0].length;
      return String.fromCodePoint(parseInt(named[1], 16));
    }
    if (n === 'c') {
      const code = this.src.charCodeAt(this.pos + 2);
      if (Number.isNaN(code) || code > 0x7f) return null;
      this.pos += 3;
      return String.fromCharCode(String.fromCharCode(code).toUpperCase().charCodeAt(0) ^ 0x40);
    }
    if (/[\p{L}\p{N}]/u.test(n)) return null;
    const ch = this.charAt(this.pos + 1);
    this.pos += 1 + ch.length;
    return ch;
  }

  /** "\p{…}", "\P{…}", "\pL": the class items of the property, or its negation. */
  private property(): ClassItem {
    const start = this.pos;
    const negated = this.src[this.pos + 1] === 'P';
    let name: string;
    if (this.at(this.pos + 2) === '{') {
      const close = this.src.indexOf('}', this.pos + 3);
      if (close === -1) this.unsupported(3);
      name = this.src.slice(this.pos + 3, close);
      this.pos = close + 1;
    } else {
      name = this.at(this.pos + 2);
      this.pos += 3;
    }
    let flip = negated;
    if (name.startsWith('^')) {
      flip = !flip;
      name = name.slice(1);
    }
    const items = this.propertyItems(name, start);
    if (items.negatedItems !== undefined) return flip ? { items: items.negatedItems } : items;
    return flip ? { items: '', negatedItems: items.items } : items;
  }

  private propertyItems(name: string, start: number): ClassItem {
    const loose = name.replace(/[\s_-]/g, '');
    const special: Record<string, string> = {
      any: '\\p{Any}',
      xan: '\\p{L}\\p{N}',
      xwd: '\\p{L}\\p{N}_',
      xps: spaceItems,
      xsp: spaceItems,
    };
    if (loose.toLowerCase() in special) return { items: special[loose.toLowerCase()] };
    if (loose === 'L&' || loose.toLowerCase() === 'lc') return { items: '\\p{LC}' };
    const category = [...generalCategories].find((c) => c.toLowerCase() === loose.toLowerCase());
    if (category !== undefined) {
      if (this.state.ignoreCase && caseBoundCategories.has(category)) {
        throw new Unsupported(this.src.slice(start, this.pos));
      }
      return { items: `\\p{${category}}` };
    }
    const script = name
      .split(/[\s_]+/)
      .map((part) => part.charAt(0).toUpperCase() + part.slice(1).toLowerCase())
      .join('_');
    // A bare script name stands for the script's extensions too ("ー" and "々" count as Katakana and Han).
    try {
      new RegExp(`\\p{Script_Extensions=${script}}`, 'u');
    } catch {
      throw new Unsupported(this.src.slice(start, this.pos));
    }
    return { items: `\\p{Script_Extensions=${script}}` };
  }

  private group(): void {
    const start = this.pos;
    const rest = this.pos + 2;
    if (this.at(this.pos + 1) !== '?') {
      this.open('(', 1);
      return;
    }
    if (this.starts('#', rest)) {
      const close = this.src.indexOf(')', rest);
      this.pos = close === -1 ? this.src.length : close + 1;
      return;
    }
    if (this.starts(':', rest)) return this.open('(?:', 3);
    for (const [opener, length] of [
      ['P<', 4],
      ['<', 3],
      ["'", 3],
    ] as const) {
      if (!this.starts(opener, rest)) continue;
      const name = /^[A-Za-z_][A-Za-z0-9_]*/.exec(this.src.slice(this.pos + length));
      if (name === null) this.unsupported(length);
      this.open(`(?<${name[0]}>`, length + name[0].length + 1);
      return;
    }
    // Option settings: "(?flags)" for the rest of the group, "(?flags:" for a group of their own.
    const options = /^\(\?(\^?)([a-zA-Z]*)(?:-([a-zA-Z]*))?([:)])/.exec(this.src.slice(start));
    if (options === null) this.unsupported(3);
    const [whole, caret, on, off = '', end] = options;
    const next: GroupState = { ...this.state, modifier: null, baseCase: this.state.ignoreCase };
    if (caret === '^') Object.assign(next, { extended: false, dotAll: false, multiLine: false, ignoreCase: false });
    const apply = (letters: string, value: boolean): void => {
      for (const letter of letters) {
        if (letter === 'x') next.extended = value;
        else if (letter === 's') next.dotAll = value;
        else if (letter === 'm') next.multiLine = value;
        else if (letter === 'i') next.ignoreCase = value;
        else throw new Unsupported(whole);
      }
    };
    apply(on, true);
    apply(off, false);
    const modifierFrom = (base: boolean): string | null => {
      if (next.ignoreCase === base) return null;
      if (!caseModifiers) throw new Unsupported(whole);
      return next.ignoreCase ? '(?i:' : '(?-i:';
    };
    this.pos += whole.length;
    if (end === ':') {
      this.out += modifierFrom(this.state.ignoreCase) ?? '(?:';
      this.saved.push(this.state);
      this.state = { ...next, baseCase: next.ignoreCase };
      return;
    }
    // "(?flags)" changes the rest of the enclosing group, and its later branches too.
    this.closeModifier();
    const wanted = modifierFrom(this.state.baseCase);
    if (wanted !== null) this.out += wanted;
    this.state = { ...next, baseCase: this.state.baseCase, modifier: wanted };
  }

  private open(text: string, length: number): void {
    this.out += text;
    this.pos += length;
    this.saved.push(this.state);
    this.state = { ...this.state, baseCase: this.state.ignoreCase, modifier: null };
  }

  private charClass(): void {
    const start = this.pos;
    let i = this.pos + 1;
    const negated = this.at(i) === '^';
    if (negated) i++;
    const items: string[] = [];
    const negatedSets: string[] = [];
    // The ranges of the class, by code point: the previous single character, and the start of a range
    // whose "-" has been read.
    const ranges: [number, number][] = [];
    let previous: number | null = null;
    let rangeFrom: number | null = null;
    const add = (item: ClassItem): void => {
      if (item.negatedItems !== undefined) negatedSets.push(item.negatedItems);
      else items.push(item.items);
      if (rangeFrom !== null && item.literal !== undefined) ranges.push([rangeFrom, item.literal]);
      previous = rangeFrom === null ? (item.literal ?? null) : null;
      rangeFrom = null;
    };
    if (this.at(i) === ']') {
      items.push('\\]');
      i++;
    }
    while (i < this.src.length && this.src[i] !== ']') {
      this.pos = i;
      if (this.src[i] === '\\') {
        add(this.classEscape());
      } else if (this.src[i] === '[' && this.at(i + 1) === ':') {
        add(this.posixClass());
      } else if (this.src[i] === '-') {
        items.push('-');
        rangeFrom = previous !== null && this.at(i + 1) !== ']' ? previous : null;
        previous = null;
        this.pos++;
      } else {
        const ch = this.charAt(i);
        add({ items: escapeForBrowser(ch, true), literal: ch.codePointAt(0) });
        this.pos += ch.length;
      }
      i = this.pos;
    }
    this.pos = start;
    if (i >= this.src.length) this.unsupported(1);
    this.pos = i + 1;
    // The browser folds the ends of a range but not every member of the case class of each character in
    // it ("[a-z]" missing the Kelvin sign and the long s): those members are listed one by one.
    if (this.state.ignoreCase && ranges.length > 0) items.push(caseMembersOutside(ranges));
    const body = items.join('');
    if (negatedSets.length === 0) {
      this.out += `[${negated ? '^' : ''}${body}]`;
    } else if (!negated) {
      this.out += `(?:${[...(body === '' ? [] : [`[${body}]`]), ...negatedSets.map((set) => `[^${set}]`)].join('|')})`;
    } else {
      // Neither one of the items nor outside any of the negated sets: inside all of them.
      const [last, ...others] = negatedSets;
      this.out += `(?:${body === '' ? '' : `(?![${body}])`}${others.map((set) => `(?=[${set}])`).join('')}[${last}])`;
    }
  }

  private classEscape(): ClassItem {
    const n = this.src[this.pos + 1];
    const sets: Record<string, ClassItem> = {
      w: { items: wordItems },
      W: { items: '', negatedItems: wordItems },
      d: { items: '\\p{Nd}' },
      D: { items: '\\P{Nd}' },
      s: { items: spaceItems },
      S: { items: '', negatedItems: spaceItems },
      h: { items: horizontalItems },
      H: { items: '', negatedItems: horizontalItems },
      v: { items: verticalItems },
      V: { items: '', negatedItems: verticalItems },
      E: { items: '' },
    };
    if (n in sets) {
      this.pos += 2;
      return sets[n];
    }
    if (n === 'b') {
      this.pos += 2;
      return { items: '\\x08', literal: 8 };
    }
    if (n === 'Q') return { items: escapeForBrowser(this.quoted(), true) };
    if (n === 'p' || n === 'P') return this.property();
    const literal = this.literalEscape();
    if (literal === null) this.unsupported(2);
    return { items: escapeForBrowser(literal, true), literal: literal.codePointAt(0) };
  }

  private posixClass(): ClassItem {
    const close = this.src.indexOf(':]', this.pos + 2);
    if (close === -1) {
      this.pos++;
      return { items: '\\[' };
    }
    const whole = this.src.slice(this.pos, close + 2);
    let name = this.src.slice(this.pos + 2, close);
    const negated = name.startsWith('^');
    if (negated) name = name.slice(1);
    const known: Record<string, string> = {
      alpha: '\\p{L}',
      digit: '\\p{Nd}',
      alnum: '\\p{L}\\p{N}',
      word: wordItems,
      space: spaceItems,
      blank: horizontalItems,
      cntrl: '\\p{Cc}',
      xdigit: '0-9A-Fa-f',
      ascii: '\\x00-\\x7f',
      ...(this.state.ignoreCase ? {} : { lower: '\\p{Ll}', upper: '\\p{Lu}' }),
    };
    if (!(name in known)) throw new Unsupported(whole);
    this.pos = close + 2;
    return negated ? { items: '', negatedItems: known[name] } : { items: known[name] };
  }
}

/**
 * The browser's expression for a search body of the backend's dialect (the query escaped or not,
 * and wrapped for whole words, exactly as the backend builds it).
 */
export function translateDialect(source: string, caseSensitive: boolean): DialectTranslation {
  let translated: string;
  try {
    translated = new Translator(source, !caseSensitive).run();
  } catch (failure) {
    if (failure instanceof Unsupported) return { kind: 'unsupported', construct: failure.construct };
    throw failure;
  }
  const flags = caseSensitive ? 'gu' : 'giu';
  try {
    new RegExp(translated, flags);
  } catch {
    return { kind: 'unsupported', construct: source };
  }
  return { kind: 'translated', source: translated, flags };
}

/** The backend's literal escape: every ASCII punctuation and white-space character is escaped. */
export function escapeLiteral(text: string): string {
  return text.replace(/[\x21-\x2f\x3a-\x40\x5b-\x60\x7b-\x7e\t-\r ]/g, (c) => `\\${c}`);
}
