import { countsAfterChange, countsOf } from './text-counts';

describe('countsAfterChange', () => {
  const long = 'word and line\n'.repeat(3000);
  const emoji = '😀';
  const cases: { name: string; before: string; after: string }[] = [
    { name: 'a key typed at the end of a long text', before: long, after: long + 'x' },
    { name: 'a line break typed at the start of a long text', before: long, after: '\n' + long },
    { name: 'a character deleted in the middle of a long text', before: long, after: long.slice(0, 20001) + long.slice(20002) },
    { name: 'a line joined with the next', before: long, after: long.slice(0, 13) + long.slice(14) },
    { name: 'the same text', before: long, after: long },
    { name: 'a text cleared', before: long, after: '' },
    { name: 'a text typed into the empty one', before: '', after: 'a\nb' },
    { name: 'a whole other text', before: long, after: `${emoji}\n${emoji}` },
    { name: 'a repeated piece typed inside its run', before: 'aaaa\naaaa', after: 'aaaa\n\naaaa' },
    { name: 'a key typed between the halves of a pair', before: `${long}${emoji}${long}`, after: `${long}\ud83dx\ude00${long}` },
    { name: 'the first half of a pair typed before its second', before: `${long}\ude00`, after: `${long}${emoji}` },
    { name: 'the second half of a pair typed after its first', before: `\ud83d${long}`, after: `${emoji}${long}` },
    { name: 'one pair changed into another', before: `${long}${emoji}${long}`, after: `${long}😁${long}` },
    { name: 'the high half of a pair deleted', before: `a${emoji}b`, after: 'a\ude00b' },
    { name: 'a pair typed before a lone low half', before: 'x\ude00', after: `x${emoji}\ude00` },
  ];
  for (const c of cases) {
    it(`counts as a whole count does: ${c.name}`, () => {
      expect(countsAfterChange(c.before, countsOf(c.before), c.after)).toEqual(countsOf(c.after));
    });
  }
});
