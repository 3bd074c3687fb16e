import { SessionRecord, sanitizeCursor, sanitizeSession } from './session-record';

describe('sanitizeSession', () => {
  const tab = (path: string, line = 1, column = 1) => ({ path, cursor: { line, column } });
  const cases: { name: string; stored: unknown; expected: SessionRecord | null }[] = [
    { name: 'null answers null', stored: null, expected: null },
    { name: 'a number answers null', stored: 3, expected: null },
    { name: 'a list answers null', stored: [{ path: '/w/a.md' }], expected: null },
    { name: 'no folder and no tab answers null', stored: { rootPath: null, tabs: [] }, expected: null },
    {
      name: 'a repeated path keeps the first with its cursor',
      stored: { rootPath: '/w', tabs: [tab('/w/a', 3, 4), tab('/w/b'), tab('/w/a', 9, 9)], activeIndex: 1 },
      expected: { rootPath: '/w', tabs: [tab('/w/a', 3, 4), tab('/w/b')], activeIndex: 1 },
    },
    {
      name: 'pseudo-paths, empty paths and non-objects are dropped',
      stored: { rootPath: '/w', tabs: [tab('ruvo://search'), tab(''), 'x', null, tab('/w/a')] },
      expected: { rootPath: '/w', tabs: [tab('/w/a')], activeIndex: 0 },
    },
    {
      name: 'an empty root path becomes null',
      stored: { rootPath: '', tabs: [tab('/x/a.md')] },
      expected: { rootPath: null, tabs: [tab('/x/a.md')], activeIndex: 0 },
    },
    {
      name: 'an index past the tabs is clamped to the last',
      stored: { rootPath: '/w', tabs: [tab('/w/a'), tab('/w/b')], activeIndex: 7 },
      expected: { rootPath: '/w', tabs: [tab('/w/a'), tab('/w/b')], activeIndex: 1 },
    },
    {
      name: 'a negative index gives 0',
      stored: { rootPath: '/w', tabs: [tab('/w/a'), tab('/w/b')], activeIndex: -3 },
      expected: { rootPath: '/w', tabs: [tab('/w/a'), tab('/w/b')], activeIndex: 0 },
    },
    {
      name: 'a fractional index gives 0',
      stored: { rootPath: '/w', tabs: [tab('/w/a'), tab('/w/b')], activeIndex: 1.5 },
      expected: { rootPath: '/w', tabs: [tab('/w/a'), tab('/w/b')], activeIndex: 0 },
    },
    {
      name: 'an index stored as text gives 0',
      stored: { rootPath: '/w', tabs: [tab('/w/a'), tab('/w/b')], activeIndex: '1' },
      expected: { rootPath: '/w', tabs: [tab('/w/a'), tab('/w/b')], activeIndex: 0 },
    },
    {
      name: 'the older form with one active path becomes one tab',
      stored: { rootPath: null, activePath: '/x/a.md', cursor: { line: 0, column: 2.7 } },
      expected: { rootPath: null, tabs: [tab('/x/a.md', 1, 2)], activeIndex: 0 },
    },
    {
      name: 'the older form is ignored when tabs survive',
      stored: { rootPath: '/w', tabs: [tab('/w/a')], activePath: '/w/b' },
      expected: { rootPath: '/w', tabs: [tab('/w/a')], activeIndex: 0 },
    },
    {
      name: 'a folder with only invalid tabs keeps the folder',
      stored: { rootPath: '/w', tabs: [tab('ruvo://untitled'), 5], activeIndex: 4 },
      expected: { rootPath: '/w', tabs: [], activeIndex: 0 },
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(sanitizeSession(c.stored)).toEqual(c.expected));
  }
});

describe('sanitizeCursor', () => {
  const cases: [string, unknown, { line: number; column: number }][] = [
    ['a missing cursor is 1, 1', undefined, { line: 1, column: 1 }],
    ['line 0 becomes 1 and a fraction is floored', { line: 0, column: 2.7 }, { line: 1, column: 2 }],
    ['a line that is not finite becomes 1', { line: Number.POSITIVE_INFINITY, column: 5 }, { line: 1, column: 5 }],
    ['a line stored as text becomes 1', { line: '4', column: 3 }, { line: 1, column: 3 }],
    ['a valid cursor stays', { line: 12, column: 8 }, { line: 12, column: 8 }],
  ];
  for (const [name, value, expected] of cases) {
    it(name, () => expect(sanitizeCursor(value)).toEqual(expected));
  }
});
