// Writes the code editor's main module with its changed lines put into the nodes already in the page
// (node_modules/.ruvo/monaco-editor/editor.main.js, published in place of the library's own).
//
// The library renders a changed line as a new node and swaps it for the old one in the layer of lines.
// The web view repaints the whole of a box whose children were added or taken out, so every keystroke
// repainted every line in view (and the line numbers and overlays beside them) where only one changed.
// Here the old node takes the new one's attributes and children instead, and stays in the page.
// The build stops when the library's code is not the code this was written for.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const source = join(root, 'node_modules', 'monaco-editor', 'min', 'vs', 'editor', 'editor.main.js');
const target = join(root, 'node_modules', '.ruvo', 'monaco-editor', 'editor.main.js');

/** The swap of each changed line, as the minified library writes it: `g` the new node, `c` the old. */
const swap = 'if(o[i]){const g=t.firstChild,c=s.getDomNode();c.parentNode.replaceChild(g,c),s.setDomNode(g)}';
/** The old node made like the new one, which is dropped from the holder the lines were parsed into. */
const update =
  'if(o[i]){const g=t.firstChild,c=s.getDomNode();t.removeChild(g);' +
  'for(const a of c.getAttributeNames())g.hasAttribute(a)||c.removeAttribute(a);' +
  'for(const a of g.getAttributeNames()){const v=g.getAttribute(a);c.getAttribute(a)!==v&&c.setAttribute(a,v)}' +
  'c.replaceChildren(...g.childNodes),s.setDomNode(c)}';

const code = readFileSync(source, 'utf8');
const found = code.split(swap).length - 1;
if (found !== 1) {
  console.error(`monaco-line-nodes: expected the swap of a changed line once in ${source}, found it ${found} times`);
  process.exit(1);
}
mkdirSync(dirname(target), { recursive: true });
writeFileSync(target, code.replace(swap, update));
