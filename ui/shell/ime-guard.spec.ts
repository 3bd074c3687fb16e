import { ImeState, KeyPress, imeCheck, imeCompositionEnded, imeCompositionStarted, imeIdle } from './ime-guard';

type Step = 'start' | 'end' | KeyPress;

function press(key: string, extra: Partial<KeyPress> = {}): KeyPress {
  return { key, isComposing: false, keyCode: 0, ...extra };
}

/** Runs the steps and answers, for every key press, whether it was ignored. */
function run(steps: Step[]): boolean[] {
  let state: ImeState = imeIdle;
  const ignored: boolean[] = [];
  for (const step of steps) {
    if (step === 'start') state = imeCompositionStarted();
    else if (step === 'end') state = imeCompositionEnded(state);
    else {
      const { ignore, next } = imeCheck(state, step);
      ignored.push(ignore);
      state = next;
    }
  }
  return ignored;
}

describe('the input-method guard', () => {
  const cases: { name: string; steps: Step[]; ignored: boolean[] }[] = [
    { name: 'presses outside a composition are handled', steps: [press('s'), press('t')], ignored: [false, false] },
    { name: 'presses during a composition are ignored', steps: ['start', press('a'), press('b')], ignored: [true, true] },
    { name: 'a press marked as composing is ignored', steps: [press('a', { isComposing: true })], ignored: [true] },
    { name: 'a press with the legacy code 229 is ignored', steps: [press('Process', { keyCode: 229 })], ignored: [true] },
    {
      name: 'after a composition ended without Enter the next press is swallowed, the one after handled',
      steps: ['start', press('a'), 'end', press('s'), press('s')],
      ignored: [true, true, false],
    },
    {
      name: 'after a composition confirmed by Enter nothing further is swallowed',
      steps: ['start', press('a'), press('Enter'), 'end', press('s')],
      ignored: [true, true, false],
    },
    {
      name: 'a new composition forgets an Enter of the previous one',
      steps: ['start', press('Enter'), 'end', 'start', 'end', press('s'), press('s')],
      ignored: [true, true, false],
    },
  ];
  for (const { name, steps, ignored } of cases) {
    it(name, () => expect(run(steps)).toEqual(ignored));
  }
});
