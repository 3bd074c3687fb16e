// Renders a generated Markdown document of about 1 MB with the production renderer and block view in
// headless Chromium: first, after one-character edits (warm), with a new fenced block at the top, and in
// the other theme. Prints the times until shown and until laid out, and each phase. It asserts nothing.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { chromiumLaunchOptions } from '../../scripts/chromium.mjs';

const bundleDir = process.argv[2];
const warmRuns = 5;
const languages = ['ts', 'tsx', 'js', 'jsx', 'py', 'rust', 'bash', 'md', 'html', 'css', 'json'];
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

function generateDocument() {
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

function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript' };
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname));
    const file = join(root, path === '/' ? 'index.html' : path);
    if (!file.startsWith(root)) return response.writeHead(403).end();
    try {
      const body = readFileSync(file);
      response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  writeFileSync(
    join(bundleDir, 'index.html'),
    '<!doctype html><html><body><div id="content"></div><script type="module" src="entry.js"></script></body></html>',
  );
  const server = await serve(bundleDir);
  const profile = mkdtempSync(join(tmpdir(), 'ruvo-bench-'));
  const context = await chromium.launchPersistentContext(profile, { ...chromiumLaunchOptions, headless: true });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => typeof window.ruvoRender === 'function');
    const source = generateDocument();
    const timed = (text, theme = 'light') => page.evaluate(([t, th]) => window.ruvoRender(t, th), [text, theme]);
    const first = await timed(source);
    const middle = source.indexOf('lorem', source.length >> 1);
    const warm = [];
    for (let run = 0; run < warmRuns; run++) {
      const edited = source.slice(0, middle) + String.fromCharCode(97 + run) + source.slice(middle);
      warm.push(await timed(edited));
    }
    const fenced = await timed('```\nnew block\n```\n\n' + source);
    const switched = await timed(source, 'dark');
    const mib = (source.length / 1048576).toFixed(2);
    const figures = (runs, key) => {
      const values = runs.map((run) => run[key]);
      return `median ${median(values).toFixed(0)} ms, max ${Math.max(...values).toFixed(0)} ms`;
    };
    const phases = (runs) =>
      Object.keys(runs[0].phases)
        .map((phase) => `${phase} ${median(runs.map((run) => run.phases[phase] ?? 0)).toFixed(0)}`)
        .join(', ');
    console.log(
      `preview: document ${source.length} characters (${mib} MiB), 200 fenced blocks in ${languages.length} languages`,
    );
    console.log(`preview: rendered HTML ${first.length} characters`);
    console.log(
      `preview: first render (highlighter and grammars loaded on demand): ${first.shown.toFixed(0)} ms shown, ` +
        `${first.laidOut.toFixed(0)} ms laid out`,
    );
    console.log(`preview: first render phases (ms): ${phases([first])}`);
    console.log(
      `preview: warm re-render after a one-character edit, over ${warmRuns} runs (goal: within 300 ms): ` +
        `shown ${figures(warm, 'shown')}; laid out ${figures(warm, 'laidOut')}`,
    );
    console.log(`preview: warm re-render phases (median ms): ${phases(warm)}`);
    const once = (label, run) =>
      console.log(
        `preview: ${label}: ${run.shown.toFixed(0)} ms shown, ${run.laidOut.toFixed(0)} ms laid out, ` +
          `${run.renderedBlocks} blocks anew; phases (ms): ${phases([run])}`,
      );
    once('a new fenced block at the top (every later copy button renumbered)', fenced);
    once('re-render in the other theme (every block anew)', switched);
    const anew = median(warm.map((run) => run.renderedBlocks));
    console.log(`preview: top-level blocks rendered anew per warm re-render: ${anew} of ${first.renderedBlocks}`);
  } finally {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

await main();
