import en from '../public/i18n/en.json';
import { describeErrorWith, errorText, isMissingPathError } from './workspace-errors';

/** Looks keys up in the English catalogue the way the translation service does. */
function translate(key: string, params: Record<string, unknown> = {}): string {
  const [group, name] = key.split('.');
  const text = (en as unknown as Record<string, Record<string, string> | undefined>)[group]?.[name];
  if (text === undefined) return key;
  return text.replace(/\{\{\s*(\w+)\s*\}\}/g, (_, param: string) => String(params[param] ?? ''));
}

describe('describeErrorWith', () => {
  const cases: { name: string; failure: unknown; shown: string }[] = [
    { name: 'a bare known code is translated', failure: 'notFound', shown: 'The file was not found' },
    {
      name: 'a code with a detail fills the placeholder',
      failure: 'tooLarge: 3000000 > 2097152 bytes',
      shown: 'The file is too large (3000000 > 2097152 bytes)',
    },
    {
      name: 'a detail that holds ": " survives whole',
      failure: 'readFailed: a: b (os error 5)',
      shown: 'Failed to read the file: a: b (os error 5)',
    },
    { name: 'an unknown code is shown as it came', failure: 'weird: thing happened', shown: 'weird: thing happened' },
    { name: 'a text without a code is shown as it came', failure: 'Something broke', shown: 'Something broke' },
    { name: 'an error object gives its message', failure: new Error('notFound'), shown: 'The file was not found' },
    { name: 'an empty text is an unknown error', failure: '', shown: 'An unknown error occurred' },
    { name: 'a value that is no text is an unknown error', failure: { code: 1 }, shown: 'An unknown error occurred' },
    { name: 'the interface\'s own codes are translated too', failure: 'invalidTarget', shown: en.errors.invalidTarget },
  ];
  for (const { name, failure, shown } of cases) {
    it(name, () => expect(describeErrorWith(translate, failure)).toBe(shown));
  }
});

describe('isMissingPathError', () => {
  const cases: { name: string; text: string | null; missing: boolean }[] = [
    { name: 'notFound', text: 'notFound', missing: true },
    { name: 'resolveFailed with a detail', text: 'resolveFailed: No such file (os error 2)', missing: true },
    { name: 'tooLarge keeps the entry', text: 'tooLarge: 3 > 2 bytes', missing: false },
    { name: 'success', text: null, missing: false },
  ];
  for (const { name, text, missing } of cases) {
    it(name, () => expect(isMissingPathError(text)).toBe(missing));
  }
  it('errorText of a number is empty', () => expect(errorText(42)).toBe(''));
});
