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

  it('has the 14 groups in order and 183 texts', () => {
    expect(Object.keys(en)).toEqual(groups);
    expect(entries).toHaveLength(183);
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

describe('texts fixed for the other languages', () => {
  const byLanguage = Object.fromEntries(translations.map(([language, catalogue]) => [language, new Map(entriesOf(catalogue))]));
  const fixed: [string, string, string][] = [
    ['ja', 'menu.app.about', 'Ruvoについて'],
    ['zh', 'menu.app.about', '关于 Ruvo'],
    ['ko', 'menu.app.about', 'Ruvo에 관하여'],
    ['es', 'menu.app.about', 'Acerca de Ruvo'],
    ['ja', 'status.cursor', '行 {{line}}, 列 {{column}}'],
    ['zh', 'status.cursor', '行 {{line}}, 列 {{column}}'],
    ['ko', 'status.cursor', '{{line}}행, {{column}}열'],
    ['es', 'status.cursor', 'Ln {{line}}, Col {{column}}'],
    ['ja', 'welcome.browserNoticePrefix', 'ブラウザ実行中はファイルアクセスが無効です。'],
    ['ja', 'welcome.browserNoticeSuffix', ' で起動してください。'],
    ['zh', 'welcome.browserNoticePrefix', '在浏览器中运行时无法访问文件。请使用 '],
    ['zh', 'welcome.browserNoticeSuffix', ' 启动。'],
    ['es', 'welcome.browserNoticeSuffix', '.'],
    ['ja', 'sidebar.deleteMessage', '「{{name}}」をゴミ箱に移動しますか？'],
    ['zh', 'sidebar.deleteMessage', '要将“{{name}}”移到废纸篓吗？'],
    ['es', 'sidebar.deleteMessage', '¿Mover «{{name}}» a la papelera?'],
    ['es', 'settings.general', 'General'],
    ['ja', 'update.installed', '更新をインストールしました。再起動すると適用されます。'],
  ];
  for (const [language, key, text] of fixed) {
    it(`${language} ${key} is "${text}"`, () => expect(byLanguage[language].get(key)).toBe(text));
  }

  it('the Korean update notice does not name the product', () => {
    expect(byLanguage['ko'].get('update.installed')).not.toContain('Ruvo');
  });
});
