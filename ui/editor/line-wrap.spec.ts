import { TestBed } from '@angular/core/testing';

import { LineWrap, WrapSettings, keepsWholeColumns, wrapLine } from './line-wrap';
import { longLine } from './long-line-wrap';
import { MonacoLoader } from './monaco-loader';

interface Projection {
  breakOffsets: number[];
  breakOffsetsVisibleColumn: number[];
  wrappedTextIndentLength: number;
}
interface Computer {
  addRequest(text: string, injected: null, previous: null): void;
  finalize(): (Projection | null)[];
}
interface Factory {
  classifier: { get(code: number): number };
  createLineBreaksComputer(font: object, tabSize: number, column: number, indent: number, wordBreak: string): Computer;
}
type FactoryClass = new (breakBefore: string, breakAfter: string) => Factory;
/** A wrap as the library gives it. */
const shape = (wrap: LineWrap | null) => wrap && { breaks: wrap.breaks, columns: wrap.columns, indent: wrap.indent };
/** The library's projection of a line as a wrap's shape. */
const projected = (projection: Projection | null) =>
  projection && { breaks: projection.breakOffsets, columns: projection.breakOffsetsVisibleColumn, indent: projection.wrappedTextIndentLength };

type AmdRequire = (modules: string[], onLoad: (...loaded: unknown[]) => void) => void;

/** The editor's own wrapping, with its default break characters (lines shorter than `longLine` stay its own). */
async function libraryFactory(): Promise<Factory> {
  const monaco = await TestBed.inject(MonacoLoader).load();
  const amdRequire = (globalThis as unknown as { require: AmdRequire }).require;
  const module = await new Promise<{ MonospaceLineBreaksComputerFactory: FactoryClass }>((resolve) =>
    amdRequire(['vs/editor/common/viewModel/monospaceLineBreaksComputer'], (loaded) => resolve(loaded as never)),
  );
  const options = monaco.editor.EditorOptions;
  return new module.MonospaceLineBreaksComputerFactory(
    options.wordWrapBreakBeforeCharacters.defaultValue,
    options.wordWrapBreakAfterCharacters.defaultValue,
  );
}

interface Case {
  name: string;
  tabSize: number;
  column: number;
  /** The font's full width over its half width. */
  fullWidth: number;
  indent: number;
  wordBreak: 'normal' | 'keepAll';
  unit: string;
  /** Repeated after the units, over 1000 characters. */
  end?: string;
  /** How many characters of the units come first; 2000 when not given. */
  length?: number;
  /** The series of edits, when not the common one. */
  edits?: [number, number, string][];
}

const cases: Case[] = [
  { name: 'words', tabSize: 2, column: 23, fullWidth: 2, indent: 1, wordBreak: 'normal', unit: 'lorem ipsum, dolor (sit) amet; ' },
  { name: 'words after an indent, deep', tabSize: 4, column: 31, fullWidth: 2, indent: 3, wordBreak: 'normal', unit: 'ab cd efgh.ij ' },
  { name: 'tabs among words', tabSize: 4, column: 19, fullWidth: 2, indent: 2, wordBreak: 'normal', unit: 'one\ttwo three\t\tfour ' },
  { name: 'one word with no break', tabSize: 2, column: 17, fullWidth: 2, indent: 0, wordBreak: 'normal', unit: 'abcdefghij' },
  { name: 'CJK prose at a fractional full width', tabSize: 2, column: 29, fullWidth: 13 / 7.8, indent: 1, wordBreak: 'normal', unit: '日本語の文章です。「かぎ」と、句読点。' },
  { name: 'words, then CJK prose at a fractional full width', tabSize: 2, column: 29, fullWidth: 1.1, indent: 1, wordBreak: 'normal', unit: 'lorem ipsum dolor ', end: '日本語の文章です。' },
  { name: 'CJK prose kept together', tabSize: 2, column: 29, fullWidth: 2, indent: 1, wordBreak: 'keepAll', unit: '中文的句子，有标点。 한국어 문장 ' },
  { name: 'emoji sequences and controls', tabSize: 2, column: 13, fullWidth: 2, indent: 1, wordBreak: 'normal', unit: 'a 👩‍👩‍👧 b\u0001c 🏳️‍🌈, ' },
  { name: 'CJK prose with emoji sequences at a fractional full width', tabSize: 2, column: 41, fullWidth: 14 / 8.4, indent: 1, wordBreak: 'normal', unit: '日本語の文章です。👩‍👩‍👧‍👦🇯🇵' },
  { name: 'CJK prose with emoji sequences at a full width of a few binary digits', tabSize: 2, column: 45, fullWidth: 13 / 8, indent: 1, wordBreak: 'normal', unit: '日本語の文章です。👩‍👩‍👧‍👦🇯🇵' },
  // Past column 8192 a column is a multiple of 2 ** -39: this width lies half-way between two of them, and
  // adds to a column one step more or less as the column is an even or an odd multiple.
  {
    name: 'words and CJK prose at a full width that rounds to even past column 8192',
    tabSize: 4,
    column: 60,
    fullWidth: 1 + 2 ** -40,
    indent: 1,
    wordBreak: 'normal',
    unit: 'ab cd 日本語の文章',
    length: 9000,
    edits: [[0.13, 0, 'x'], [0.5, 0, '日'], [0.8, 1, '']],
  },
];

/** Edits as (where in the text, 0-1; how many characters to take out; what to put in). */
const edits: [number, number, string][] = [
  [0, 0, 'x'],
  [0.3, 0, 'x'],
  [0.5, 1, ''],
  [0.5, 0, ' '],
  [0.7, 3, '\t'],
  [0.2, 0, '日本'],
  [0.9, 0, '👩‍👧'],
  [1, 0, 'end'],
  [0.4, 40, ''],
  [0.1, 0, '    lead'],
];

/** The font the library is given for a case, and the same settings as ours. */
function caseSettings(factory: Factory, entry: Case): { font: object; settings: WrapSettings } {
  return {
    font: { typicalHalfwidthCharacterWidth: 1, typicalFullwidthCharacterWidth: entry.fullWidth },
    settings: {
      tabSize: entry.tabSize,
      wrappingColumn: entry.column,
      fullWidthColumns: entry.fullWidth,
      wrappingIndent: entry.indent,
      keepAll: entry.wordBreak === 'keepAll',
      classOf: (code) => factory.classifier.get(code),
    },
  };
}

function edited(text: string, [where, removed, inserted]: [number, number, string]): string {
  const at = Math.floor(where * (text.length - removed));
  return text.slice(0, at) + inserted + text.slice(at + removed);
}

describe('wrapLine', () => {
  for (const entry of cases) {
    it(`wraps ${entry.name} as the editor does, anew and after each of a series of edits`, async () => {
      const factory = await libraryFactory();
      const { font, settings } = caseSettings(factory, entry);
      const library = (text: string) => {
        const computer = factory.createLineBreaksComputer(font, entry.tabSize, entry.column, entry.indent, entry.wordBreak);
        computer.addRequest(text, null, null);
        return projected(computer.finalize()[0]);
      };
      const lead = entry.indent === 3 ? '  ' : '';
      const end = entry.end ?? entry.unit;
      let text = lead + entry.unit.repeat(Math.ceil((entry.length ?? 2000) / entry.unit.length)) + end.repeat(Math.ceil(1000 / end.length));
      expect(text.length).toBeLessThan(longLine);
      let wrap = wrapLine(text, settings);
      expect(shape(wrap)).toEqual(library(text));
      for (const edit of entry.edits ?? edits) {
        const next = edited(text, edit);
        const rewrapped = wrapLine(next, settings, { text, wrap: wrap! });
        expect(shape(rewrapped), JSON.stringify(edit)).toEqual(library(next));
        text = next;
        wrap = rewrapped;
      }
    });
  }

  it('tells whole columns after an edit from what the edit put in', () => {
    const settings: WrapSettings = { tabSize: 2, wrappingColumn: 20, fullWidthColumns: 13 / 8, wrappingIndent: 1, keepAll: false, classOf: () => 0 };
    const text = 'ab cd ef '.repeat(50);
    const before = { text, wrap: wrapLine(text, settings)! };
    const table: [string, WrapSettings, boolean][] = [
      ['words put in', settings, true],
      ['日本 put in', settings, false],
      ['a control \u0001 put in', settings, false],
      ['日本 put in at a whole full width', { ...settings, fullWidthColumns: 2 }, true],
    ];
    expect(before.wrap.wholeColumns).toBe(true);
    for (const [inserted, chosen, whole] of table) {
      const edited = text.slice(0, 200) + inserted + text.slice(200);
      expect(keepsWholeColumns(edited, chosen, before), inserted).toBe(whole);
    }
    const cjk = text + '日本';
    const fractional = { text: cjk, wrap: wrapLine(cjk, settings)! };
    expect(fractional.wrap.wholeColumns).toBe(false);
    expect(keepsWholeColumns(cjk.slice(0, -2), settings, fractional)).toBe(false);
  });

  it('leaves a line that fits, or one of a wrapping column of -1, unbroken', () => {
    const settings: WrapSettings = { tabSize: 2, wrappingColumn: 80, fullWidthColumns: 2, wrappingIndent: 1, keepAll: false, classOf: () => 0 };
    expect(wrapLine('short line', settings)).toBeNull();
    expect(wrapLine('a '.repeat(100), { ...settings, wrappingColumn: -1 })).toBeNull();
  });
});

describe('the editor wrapping a long line', () => {
  it('wraps every line of a lot as it wraps each alone, those that fit and those that do not mixed', async () => {
    const factory = await libraryFactory();
    for (const entry of cases) {
      const { font, settings } = caseSettings(factory, entry);
      // Lines about as long as the wrapping column and twice as long, and one that is plain ASCII.
      const units = (entry.unit + (entry.end ?? '')).repeat(8);
      const texts = Array.from({ length: 2 * entry.column + 4 }, (_, length) => units.slice(0, length));
      texts.push('x'.repeat(entry.column), 'x'.repeat(entry.column + 1));
      const computer = factory.createLineBreaksComputer(font, entry.tabSize, entry.column, entry.indent, entry.wordBreak);
      for (const text of texts) computer.addRequest(text, null, null);
      const answers = computer.finalize().map(projected);
      expect(answers, entry.name).toEqual(texts.map((text) => shape(wrapLine(text, settings))));
    }
  });

  it('wraps it after an edit as it wraps the whole edited line', async () => {
    const factory = await libraryFactory();
    const font = { typicalHalfwidthCharacterWidth: 1, typicalFullwidthCharacterWidth: 2 };
    const settings: WrapSettings = { tabSize: 2, wrappingColumn: 70, fullWidthColumns: 2, wrappingIndent: 1, keepAll: false, classOf: (code) => factory.classifier.get(code) };
    const wrapped = (text: string) => {
      const computer = factory.createLineBreaksComputer(font, 2, 70, 1, 'normal');
      computer.addRequest(text, null, null);
      return projected(computer.finalize()[0])!;
    };
    let text = 'sed do eiusmod tempor, incididunt ut labore. '.repeat(Math.ceil((2 * longLine) / 45));
    expect(wrapped(text)).toEqual(shape(wrapLine(text, settings)));
    for (const edit of edits) {
      text = edited(text, edit);
      expect(wrapped(text), JSON.stringify(edit)).toEqual(shape(wrapLine(text, settings)));
    }
  });
});
