import { LineWrap, WrapSettings, WrappedLine, hasWholeColumns, keepsWholeColumns, wrapEdited } from './line-wrap';

/** A line at least this long is wrapped again from its wrap before an edit; shorter ones by the library alone. */
export const longLine = 16 * 1024;

/** How many long lines a view of the editor keeps the wraps of. */
const keptLines = 4;

/**
 * How many characters an edited line is wrapped again over, from the break before the edit, before its
 * breaks are left to the library: past that, they went on falling elsewhere than before, and a pass of the
 * library over the whole line is quicker than this one over most of it.
 */
const rewrapBudget = 32 * 1024;

/** The library's font measurements that wrapping reads. */
interface FontInfo {
  readonly typicalFullwidthCharacterWidth: number;
  readonly typicalHalfwidthCharacterWidth: number;
}

/** Where the library's wrapping of a line breaks it. */
interface Projection {
  readonly injectionOffsets: unknown;
  readonly breakOffsets: number[];
  readonly breakOffsetsVisibleColumn: number[];
  readonly wrappedTextIndentLength: number;
}

interface LineBreaksComputer {
  addRequest(text: string, injected: readonly unknown[] | null, previous: Projection | null): void;
  finalize(): (Projection | null)[];
}

type CreateComputer = (
  this: Factory,
  fontInfo: FontInfo,
  tabSize: number,
  wrappingColumn: number,
  wrappingIndent: number,
  wordBreak: string,
) => LineBreaksComputer;

interface Factory {
  readonly classifier: { get(code: number): number };
  createLineBreaksComputer: CreateComputer;
}

/** The library's class of monospace line-break computers, one made for each view of a text model. */
export interface LineBreaksFactoryClass {
  readonly prototype: Factory;
}

/** The library's class of a line's wrap. */
export type ProjectionClass = new (
  injectionOffsets: null,
  injectionOptions: null,
  breakOffsets: number[],
  breakOffsetsVisibleColumn: number[],
  wrappedTextIndentLength: number,
) => Projection;

/** A long line wrapped last, under settings named by `settings`. */
interface KeptWrap extends WrappedLine {
  readonly settings: string;
}

/**
 * Has the library's monospace wrapping (the editor's word wrap) take an edited long line from its wrap
 * before the edit: the edit then costs the breaks it can move, not a pass over the whole line. What that
 * cannot serve (a line new to the view, a width changed, breaks moved far past the edit) the library
 * wraps as before. Each view of a model keeps the wraps of its last long lines.
 */
export function wrapLongLinesIncrementally(factoryClass: LineBreaksFactoryClass, projectionClass: ProjectionClass): void {
  const factory = factoryClass.prototype;
  const library = factory.createLineBreaksComputer;
  const kept = new WeakMap<Factory, KeptWrap[]>();
  factory.createLineBreaksComputer = function (fontInfo, tabSize, wrappingColumn, wrappingIndent, wordBreak) {
    const computer = library.call(this, fontInfo, tabSize, wrappingColumn, wrappingIndent, wordBreak);
    const classifier = this.classifier;
    const wraps = kept.get(this) ?? [];
    kept.set(this, wraps);
    const settings: WrapSettings = {
      tabSize,
      wrappingColumn,
      fullWidthColumns: fontInfo.typicalFullwidthCharacterWidth / fontInfo.typicalHalfwidthCharacterWidth,
      wrappingIndent,
      keepAll: wordBreak === 'keepAll',
      classOf: (code) => classifier.get(code),
    };
    const named = JSON.stringify([tabSize, wrappingColumn, settings.fullWidthColumns, wrappingIndent, wordBreak]);
    const requests: Request[] = [];
    const keep = (text: string, wrap: LineWrap) => {
      const known = wraps.findIndex((entry) => sameLine(entry.text, text));
      if (known !== -1) wraps.splice(known, 1);
      wraps.unshift({ text, wrap, settings: named });
      wraps.length = Math.min(wraps.length, keptLines);
    };
    return {
      addRequest: (text, injected, previous) => requests.push({ text, injected, previous }),
      finalize: () => {
        // A long line edited is wrapped here where its earlier wrap serves, a line that fits is left
        // unbroken, every other line is wrapped by the library. The earlier wraps are all looked up before
        // any is kept anew.
        const befores = new Map<number, KeptWrap | undefined>();
        requests.forEach((request, at) => {
          if (request.text.length < longLine || !standsAlone(request)) return;
          befores.set(at, wraps.find((entry) => entry.settings === named && sameLine(entry.text, request.text)));
        });
        const answers: (Projection | null)[] = new Array(requests.length);
        // The requests handed to the library, by number, in the order it answers them.
        const forwarded: number[] = [];
        requests.forEach((request, at) => {
          const { text, injected, previous } = request;
          const before = befores.get(at);
          const wrap = before && wrapEdited(text, settings, before, rewrapBudget);
          if (wrap !== undefined) {
            if (wrap) keep(text, wrap);
            // The library changes a wrap's lists in place when the width changes: it gets lists of its own.
            answers[at] = wrap && new projectionClass(null, null, wrap.breaks.slice(), wrap.columns.slice(), wrap.indent);
          } else if (standsAlone(request) && fitsUnbroken(text, settings)) {
            // The library would walk it character by character to find no break: most lines of a text
            // of short lines (200,000 of them cost it 200 ms in the frame attaching the document).
            answers[at] = null;
          } else {
            computer.addRequest(text, injected, previous);
            forwarded.push(at);
          }
        });
        if (forwarded.length === 0) return answers;
        const wrapped = computer.finalize();
        forwarded.forEach((at, next) => {
          const projection = wrapped[next];
          const { text, injected } = requests[at];
          // A long line the library wrapped is kept for its next edit; what an edit put in is looked at for
          // characters of a fractional width, not the whole line again (8 ms for 2 MiB).
          if (projection && text.length >= longLine && !(injected && injected.length > 0)) {
            const before = befores.get(at);
            keep(text, {
              breaks: projection.breakOffsets.slice(),
              columns: projection.breakOffsetsVisibleColumn.slice(),
              indent: projection.wrappedTextIndentLength,
              wholeColumns: before ? keepsWholeColumns(text, settings, before) : hasWholeColumns(text, settings),
            });
          }
          answers[at] = projection;
        });
        return answers;
      },
    };
  };
}

/** Characters that take one column each: a line of them alone is as many columns wide as it is long. */
const narrowOnly = /^[\x20-\x7e]*$/;

/**
 * Whether a line shows unbroken under `settings` whatever its characters, as the library would find: no
 * character takes more columns than a tab, or a full-width character or control, does, and one of
 * printable ASCII alone takes one. A wrapping column of -1 (no wrapping) is left to the library.
 */
function fitsUnbroken(text: string, { tabSize, wrappingColumn, fullWidthColumns }: WrapSettings): boolean {
  if (text.length > wrappingColumn) return false;
  return text.length * Math.max(1, tabSize, fullWidthColumns) <= wrappingColumn || narrowOnly.test(text);
}

/** Whether a line comes with no text put in among its own and no earlier wrap to change. */
const standsAlone = ({ injected, previous }: Request): boolean => !previous && !(injected && injected.length > 0);

/** A line handed to the line-break computer. */
interface Request {
  readonly text: string;
  readonly injected: readonly unknown[] | null;
  readonly previous: Projection | null;
}

/** Whether two texts are likely one line before and after an edit: they begin or end alike. */
function sameLine(a: string, b: string): boolean {
  const probe = 256;
  return a.substring(0, probe) === b.substring(0, probe) || a.substring(a.length - probe) === b.substring(b.length - probe);
}
