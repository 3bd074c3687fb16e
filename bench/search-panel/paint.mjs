// Painting 10,000 search results in the real app: the time from the backend's answer to the first
// frame that shows the results, and the longest frame while scrolling through all of them. Five
// rounds, each in a fresh app; prints the medians and the spread (lowest to highest).
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { availableParallelism, loadavg } from 'node:os';
import { join } from 'node:path';

import { PageActions, pressKeys, pressKeysUntil, typeText } from '../../tests/e2e/support/page-actions.mjs';
import { appBinary, scratchHome, startWithAnswers } from '../../tests/e2e/support/webdriver.mjs';
import { benchAppEnv } from '../app-env.mjs';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
const FILES = 200;
const LINES = 50; // one match per line: 10,000 matches, the answer's cap

if (!existsSync(appBinary)) {
  console.log(`search panel: no application at ${appBinary}; build it first`);
  process.exit(0);
}

function makeProject(home) {
  const root = join(home.env.HOME, 'proj');
  for (let f = 0; f < FILES; f++) {
    const folder = join(root, `part${f % 10}`);
    mkdirSync(folder, { recursive: true });
    const lines = [];
    for (let l = 0; l < LINES; l++) lines.push(`line ${l} of note ${f}: the needle sits among other words, some long enough to wrap ${'x'.repeat(l * 3)}`);
    writeFileSync(join(folder, `note${f}.md`), `${lines.join('\n')}\n`);
  }
  return root;
}

// In the page: marks when the search's answer arrives, and the first frame after the rows are there.
const watchPaint = `
  window.__paint = null;
  const original = window.fetch.bind(window);
  window.fetch = async (url, init) => {
    const response = await original(url, init);
    if (!String(url).endsWith('/search_in_folder')) return response;
    const json = response.json.bind(response);
    response.json = async () => {
      const value = await json();
      const answered = performance.now();
      const rowsShown = () => document.querySelector('[data-field="results"] [data-line-key]') !== null;
      const frame = () => requestAnimationFrame(() => {
        if (!rowsShown()) return frame();
        // The frame that drew the rows has been presented once the next task runs.
        setTimeout(() => (window.__paint = performance.now() - answered), 0);
      });
      frame();
      return value;
    };
    return response;
  };
`;

// Scrolls the results a viewport at a time, one step per frame, for at most 100 frames; answers the
// longest frame and whether the end was reached (called again until it is).
const scrollSome = `
  const list = document.querySelector('[data-field="results"]');
  return await new Promise((resolve) => {
    let last = 0;
    let longest = 0;
    let frames = 0;
    const gaps = [];
    const step = (now) => {
      if (last !== 0) gaps.push(Math.round(now - last));
      if (last !== 0) longest = Math.max(longest, now - last);
      last = now;
      if (list.scrollTop + list.clientHeight >= list.scrollHeight - 1) return resolve({ longest, done: true, top: list.scrollTop, gaps });
      if (frames++ >= 20) return resolve({ longest, done: false, top: list.scrollTop, gaps });
      list.scrollTop += list.clientHeight;
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  });
`;

async function scrollThrough(app) {
  let longest = 0;
  for (let chunk = 0; chunk < 100; chunk++) {
    const part = await app.run(scrollSome);
    if (process.env.BENCH_DEBUG) console.log('chunk', chunk, JSON.stringify(part));
    longest = Math.max(longest, part.longest);
    if (part.done) return longest;
  }
  throw new Error('the end of the results was never reached');
}

async function round() {
  const home = scratchHome();
  const project = makeProject(home);
  const app = await startWithAnswers(home, [project], { settings: { viewMode: 'editor' }, env: benchAppEnv });
  try {
    const s = new PageActions(app);
    await s.click('app-welcome [data-action="openFolder"]');
    await s.find('app-file-tree [data-path]');
    await pressKeysUntil(app, 'ctrl+shift+f', () => s.run(() => document.activeElement?.getAttribute('data-field') === 'query'), 'focused the query box');
    await typeText(app, 'needle');
    await app.run(watchPaint);
    await pressKeys(app, 'Return');
    const paint = await s.waitFor(() => window.__paint, 'the painted results');
    const rows = await s.run(() => document.querySelectorAll('[data-line-key]').length);
    const longest = await scrollThrough(app);
    return { paint, longest, rows };
  } finally {
    await app.close();
    await home.remove();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}`;

const loadBefore = loadavg()[0];
const results = [];
for (let i = 0; i < ROUNDS; i++) results.push(await round());
const paints = results.map((r) => r.paint);
const frames = results.map((r) => r.longest);
console.log(`search panel, 10000 matches in ${FILES} files (${ROUNDS} rounds)`);
console.log(`  answer to painted results: median ${median(paints).toFixed(1)} ms (spread ${spread(paints)} ms)`);
console.log(`  longest frame while scrolling: median ${median(frames).toFixed(1)} ms (spread ${spread(frames)} ms)`);
console.log(`  rows in the page after painting: ${results.map((r) => r.rows).join(', ')}`);
console.log(`  load average (1 min) before ${loadBefore.toFixed(1)}, after ${loadavg()[0].toFixed(1)}, on ${availableParallelism()} cores`);
