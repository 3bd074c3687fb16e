// The documents the benchmarks open: generated Markdown of ordinary sections (about 1 MB), and the
// documents at the size limit the application admits, ordinary and pathological for a renderer.

export const languages = ['ts', 'tsx', 'js', 'jsx', 'py', 'rust', 'bash', 'md', 'html', 'css', 'json'];
const samples = {
  ts: 'export function add(a: number, b: number): number {\n  return a + b; // sum\n}',
  tsx: 'export const Hello = ({ name }: { name: string }) => <p className="x">Hi {name}</p>;',
  js: 'const items = [1, 2, 3].map((n) => n * 2);\nconsole.log(`items: ${items}`);',
  jsx: 'function App() {\n  return <div onClick={() => alert(1)}>Click</div>;\n}',
  py: 'def fib(n: int) -> int:\n    """Fibonacci."""\n    return n if n < 2 else fib(n - 1) + fib(n - 2)',
  rust: 'fn main() {\n    let v: Vec<u32> = (1..10).collect();\n    println!("{:?}", v);\n}',
  bash: 'for f in *.md; do\n  echo "file: $f" | tr a-z A-Z\ndone',
  md: '# Title\n\n- item with `code`\n- [link](https://example.com)',
  html: '<section class="card">\n  <h2 id="t">Title</h2>\n  <p>Text &amp; more</p>\n</section>',
  css: '.card {\n  display: grid;\n  grid-template-columns: repeat(3, 1fr);\n  color: #315f8c;\n}',
  json: '{\n  "name": "ruvo",\n  "version": "0.1.0",\n  "list": [1, 2, 3]\n}',
};

export function generateDocument() {
  const words = 'lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor'.split(' ');
  const sentence = (i, n) => Array.from({ length: n }, (_, k) => words[(i * 7 + k * 3) % words.length]).join(' ');
  const parts = [];
  for (let i = 0; i < 200; i++) {
    const lang = languages[i % languages.length];
    parts.push(`## Section ${i + 1}\n`);
    for (let p = 0; p < 9; p++) parts.push(`${sentence(i + p, 60)} **bold ${i}** and *em* with \`code\` https://example.com/${i}.\n`);
    parts.push(`### Lists ${i + 1}\n`);
    for (let l = 0; l < 8; l++) parts.push(`- ${l % 3 === 0 ? '[x] ' : ''}${sentence(i + l, 10)}`);
    parts.push('');
    for (let l = 0; l < 4; l++) parts.push(`${l + 1}. ${sentence(i * 2 + l, 8)}`);
    parts.push('\n| Name | Value | Note |\n|---|---:|---|');
    for (let r = 0; r < 8; r++) parts.push(`| row ${r} | ${i * r} | ${sentence(r, 5)} |`);
    parts.push(`\n> ${sentence(i, 30)}\n`);
    parts.push('```' + lang + '\n' + samples[lang] + '\n```\n');
  }
  return parts.join('\n');
}

/**
 * The text cut to at most `limit` bytes of UTF-8, the size the application reads a document in, between
 * two grapheme clusters. A limit in UTF-16 code units lets a line of CJK prose grow to 2.5 times that.
 */
export function fitInBytes(text, limit) {
  const bytes = (length) => Buffer.byteLength(text.slice(0, length));
  if (bytes(text.length) <= limit) return text;
  // The longest prefix within the limit: its length in bytes grows with its length in code units.
  let low = 0;
  let high = text.length;
  while (low < high) {
    const middle = Math.ceil((low + high) / 2);
    if (bytes(middle) <= limit) low = middle;
    else high = middle - 1;
  }
  // Back to the last cluster boundary at or before it.
  const from = Math.max(0, low - 64);
  let cut = from;
  for (const { index } of new Intl.Segmenter().segment(text.slice(from, low + 64))) {
    if (from + index > low) break;
    cut = from + index;
  }
  return text.slice(0, cut);
}

/** The other documents at the size limit: ordinary sections, and inputs that are pathological for a renderer. */
export function largeDocuments(ordinary) {
  const limit = 2 * 1024 * 1024;
  // As the application reads them: at most 2 MiB of UTF-8.
  const fit = (text) => fitInBytes(text, limit);
  const repeatTo = (make) => {
    const parts = [];
    let length = 0;
    for (let index = 0; length < limit; index++) {
      const part = make(index);
      parts.push(part);
      length += part.length + 1;
    }
    return fit(parts.join('\n'));
  };
  return [
    { name: 'ordinary sections at 2 MiB', text: fit(ordinary + '\n\n' + ordinary) },
    { name: 'one line of 2 MiB', text: fit('lorem ipsum dolor sit amet '.repeat(80000)) },
    { name: 'one line of CJK prose with emoji sequences at 2 MiB', text: fit('日本語の文章です。👩‍👩‍👧‍👦🇯🇵'.repeat(110000)) },
    { name: 'plain lines at 2 MiB', text: repeatTo((index) => `plain line ${index} with a few words in it`) },
    { name: '100,000 list items', text: Array.from({ length: 100000 }, (_, index) => `- item ${index}`).join('\n') },
    {
      name: 'a loose list of 100,000 items under a heading',
      text: '# Notes\n\n' + Array.from({ length: 100000 }, (_, index) => `- item ${index}`).join('\n\n'),
    },
    { name: 'deeply nested quotes', text: repeatTo((index) => '> '.repeat(1 + (index % 60)) + `quoted ${index}`) },
    { name: 'deeply nested lists', text: repeatTo((index) => '  '.repeat(index % 60) + `- nested ${index}`) },
    { name: 'a table of 2 MiB', text: fit('| a | b | c |\n|---|---|---|\n' + repeatTo((index) => `| row ${index} | ${index * 3} | cell |`)) },
  ];
}
