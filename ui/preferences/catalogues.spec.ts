import en from '../public/i18n/en.json';
import es from '../public/i18n/es.json';
import ja from '../public/i18n/ja.json';
import ko from '../public/i18n/ko.json';
import zh from '../public/i18n/zh.json';

type Catalogue = { [key: string]: string | Catalogue };

const groups = ['app', 'welcome', 'toolbar', 'tabs', 'search', 'sidebar', 'status', 'unsaved', 'settings', 'preview', 'menu', 'errors', 'update', 'licenses'];
const placeholderNames = ['alt', 'chars', 'column', 'current', 'detail', 'fileName', 'files', 'limit', 'line', 'lines', 'matches', 'name', 'query', 'version'];

/** Every text as [dotted key, text], in file order. */
function entriesOf(catalogue: Catalogue, prefix = ''): [string, string][] {
  return Object.entries(catalogue).flatMap(([name, value]) =>
    typeof value === 'string' ? [[prefix + name, value] as [string, string]] : entriesOf(value, `${prefix}${name}.`),
  );
}

function placeholdersOf(text: string): string[] {
  return [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((match) => match[1]).sort();
}

describe('the English catalogue', () => {
  const entries = entriesOf(en as Catalogue);

  it('has the 14 groups in order and 176 texts', () => {
    expect(Object.keys(en)).toEqual(groups);
    expect(entries).toHaveLength(176);
  });

  it('uses only the known placeholders', () => {
    const used = new Set(entries.flatMap(([, text]) => placeholdersOf(text)));
    expect([...used].every((name) => placeholderNames.includes(name))).toBe(true);
  });
});

const translations: [string, Catalogue][] = [
  ['ja', ja as Catalogue],
  ['zh', zh as Catalogue],
  ['ko', ko as Catalogue],
  ['es', es as Catalogue],
];
const englishEntries = entriesOf(en as Catalogue);

for (const [language, catalogue] of translations) {
  describe(`the ${language} catalogue`, () => {
    const entries = entriesOf(catalogue);

    it('has the keys of the English one in the same order', () => {
      expect(entries.map(([key]) => key)).toEqual(englishEntries.map(([key]) => key));
    });

    it('has the placeholders of the English text in every text', () => {
      const differing = englishEntries
        .filter(([key, text], index) => entries[index]?.[0] !== key || placeholdersOf(entries[index][1]).join() !== placeholdersOf(text).join())
        .map(([key]) => key);
      expect(differing).toEqual([]);
    });

    it('translates every text into a non-empty string and names the product in Latin letters', () => {
      expect(entries.filter(([, text]) => text === '').map(([key]) => key)).toEqual([]);
      const about = entries.find(([key]) => key === 'menu.app.about')?.[1] ?? '';
      expect(about).toContain('Ruvo');
    });
  });
}
