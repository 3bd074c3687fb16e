// Writes the code editor's main module with the changes below made (node_modules/.ruvo/monaco-editor/
// editor.main.js, published in place of the library's own). Each spares the web view a repaint of far
// more than changed on a key. The build stops when the library's code is not the code they were written for.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const source = join(root, 'node_modules', 'monaco-editor', 'min', 'vs', 'editor', 'editor.main.js');
const target = join(root, 'node_modules', '.ruvo', 'monaco-editor', 'editor.main.js');

/** Each change: what it does, the library's minified code it replaces (found exactly once), and its own. */
const changes = [
  {
    // The library swapped a new node for each changed line in the layer of lines (`g` the new node, `c`
    // the old). The web view repaints all of a box whose children are added or taken out, so every key
    // repainted every line in view, the line numbers and the overlays beside them. The old node now takes
    // the new one's attributes and children and stays in the page.
    what: 'a changed line drawn into the node already in the page',
    code: 'if(o[i]){const g=t.firstChild,c=s.getDomNode();c.parentNode.replaceChild(g,c),s.setDomNode(g)}',
    by:
      'if(o[i]){const g=t.firstChild,c=s.getDomNode();t.removeChild(g);' +
      'for(const a of c.getAttributeNames())g.hasAttribute(a)||c.removeAttribute(a);' +
      'for(const a of g.getAttributeNames()){const v=g.getAttribute(a);c.getAttribute(a)!==v&&c.setAttribute(a,v)}' +
      'c.replaceChildren(...g.childNodes),s.setDomNode(c)}',
  },
  {
    // The hidden text field that takes the keys holds the text before the cursor, from the start of its
    // page of lines (`g`) and at most 500 characters of it. Cut at exactly 500 before the cursor, that
    // text changed with every key once the page held more (ten long or wide lines), and the library wrote
    // the field anew; the web view repaints the whole window when a focused field's value is set. Cut at a
    // multiple of 250 from the page's start, it keeps 251 to 500 characters, and the key typed into the
    // field leaves it as the library would write it, for 250 keys out of 250 but one.
    what: 'the text before the cursor in the hidden field cut in steps',
    code: 'if(p&&m.getValueLengthInRange(g,1)>500){const f=m.modifyPosition(g.getEndPosition(),-500);g=k.Range.fromPositions(f,g.getEndPosition())}',
    by:
      '{const L=m.getValueLengthInRange(g,1);if(p&&L>500){const f=m.modifyPosition(g.getStartPosition(),Math.ceil((L-500)/250)*250);' +
      'g=k.Range.fromPositions(f,g.getEndPosition())}}',
  },
];

let code = readFileSync(source, 'utf8');
for (const change of changes) {
  const found = code.split(change.code).length - 1;
  if (found !== 1) {
    console.error(`monaco-repaints: expected the code of "${change.what}" once in ${source}, found it ${found} times`);
    process.exit(1);
  }
  code = code.replace(change.code, () => change.by);
}
mkdirSync(dirname(target), { recursive: true });
writeFileSync(target, code);
