// Renders a generated Markdown document of about 1 MB with the production renderer and block view in
// headless Chromium: first, after one-character edits (warm), with a new fenced block at the top, and in
// the other theme. Prints the times until shown and until laid out, and each phase. It asserts nothing.
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { chromiumLaunchOptions } from '../../scripts/chromium.mjs';
import { generateDocument, languages, largeDocuments } from './documents.mjs';

const bundleDir = process.argv[2];
const warmRuns = 5;
function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css' };
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname));
    // Modules asked for without their extension (the highlighting worker) are the bundle's ".js" files.
    const named = join(root, path === '/' ? 'index.html' : path);
    const file = !existsSync(named) && existsSync(`${named}.js`) ? `${named}.js` : named;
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
    '<!doctype html><html><head><link rel="stylesheet" href="preview.css"></head><body>' +
      // Laid out as in the application: the preview scrolls in a pane of the window's height.
      '<div style="height: 100vh; overflow-y: auto"><div id="content" class="ruvo-preview"></div></div>' +
      '<script type="module" src="entry.js"></script></body></html>',
  );
  const server = await serve(bundleDir);
  const profile = mkdtempSync(join(tmpdir(), 'ruvo-bench-'));
  const context = await chromium.launchPersistentContext(profile, { ...chromiumLaunchOptions, headless: true });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    // The page's warnings and errors (a highlighter that did not load) are part of what the bench shows.
    page.on('console', (message) => {
      if (message.type() === 'warning' || message.type() === 'error') console.log(`preview: page says: ${message.text()}`);
    });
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
    console.log(`preview: rendered HTML ${first.length} characters, ${first.highlighted} blocks highlighted`);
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

    // Documents at the size limit: each first render in a fresh page, then one-character edits.
    const spread = (values) =>
      `median ${median(values).toFixed(0)} ms (spread ${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)})`;
    const documents = [{ name: 'ordinary sections at 1 MB', text: source }, ...largeDocuments(source)];
    for (const { name, text } of documents) {
      const firsts = [];
      for (let run = 0; run < warmRuns; run++) {
        await page.reload();
        await page.waitForFunction(() => typeof window.ruvoRender === 'function');
        firsts.push(await timed(text));
      }
      const at = text.indexOf(' ', text.length >> 1) + 1;
      const edits = [];
      for (let run = 0; run < warmRuns; run++) {
        edits.push(await timed(text.slice(0, at) + String.fromCharCode(97 + run) + text.slice(at)));
      }
      // The other theme renders every piece again, the document the same.
      const switches = [];
      for (let run = 0; run < warmRuns; run++) switches.push(await timed(text, run % 2 === 0 ? 'dark' : 'light'));
      const mib = (Buffer.byteLength(text) / 1048576).toFixed(2);
      console.log(`preview: ${name} (${mib} MiB of UTF-8), ${warmRuns} runs each`);
      console.log(`preview:   first render: top shown ${spread(firsts.map((r) => r.firstShown))}; all shown ${spread(firsts.map((r) => r.shown))}`);
      console.log(`preview:   first render: longest frame ${spread(firsts.map((r) => r.longestFrame))}`);
      console.log(`preview:   warm re-render after a one-character edit: shown ${spread(edits.map((r) => r.shown))}; longest frame ${spread(edits.map((r) => r.longestFrame))}`);
      console.log(`preview:   a theme switch: all shown ${spread(switches.map((r) => r.shown))}; longest frame ${spread(switches.map((r) => r.longestFrame))}`);
    }
  } finally {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

await main();
