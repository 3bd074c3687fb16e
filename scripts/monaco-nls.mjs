// Copies the code editor's interface message packs under the names the loader asks for:
// min/vs/nls.messages.<locale>.js becomes <locale>.js (published as assets/monaco/vs/nls/lang/).
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const source = join(root, 'node_modules', 'monaco-editor', 'min', 'vs');
const target = join(root, 'node_modules', '.ruvo', 'monaco-nls');
const locales = ['ja', 'zh-cn', 'ko', 'es'];

mkdirSync(target, { recursive: true });
for (const locale of locales) {
  copyFileSync(join(source, `nls.messages.${locale}.js`), join(target, `${locale}.js`));
}
