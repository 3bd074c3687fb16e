// Opens folders of 5,000 and 100,000 entries in the real app (WebKitWebDriver under Xvfb), after a small
// one so that the page's code is loaded, and once the window has its final size. Prints, over five runs
// each: the time from the folder's answer reaching the page to its first rows painted (and how much of it
// went on reading and parsing the answer), the time from a click on a folder of 100 entries to its
// children painted, the longest frame while opening, and the longest frame while scrolling from the top of
// the tree to its end. It asserts nothing.
import { mkdirSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';

import { PageActions } from '../../tests/e2e/support/page-actions.mjs';
import { scratchHome, startWithAnswers } from '../../tests/e2e/support/webdriver.mjs';
import { benchAppEnv } from '../app-env.mjs';

const runs = Number(process.env.RUVO_TREE_RUNS ?? 5);
const sizes = (process.env.RUVO_TREE_SIZES ?? '5000,100000').split(',').map(Number);
const name = (index) => `entry-${String(index).padStart(6, '0')}.md`;

function makeFolder(root, size) {
  mkdirSync(join(root, 'aaa-sub'), { recursive: true });
  for (let index = 0; index < 100; index++) writeFileSync(join(root, 'aaa-sub', name(index)), '');
  for (let index = 0; index < size - 1; index++) writeFileSync(join(root, name(index)), '');
}

/**
 * In the page: frame times from now on, the time the folder's answer arrives (its headers) and has been
 * read and parsed, and the first frame that shows rows of `folder` (the warm-up folder's rows are still
 * there until the new answer lands).
 */
function instrument(folder) {
  const probe = { answered: null, parsed: null, frames: [], painted: null };
  window.ruvoTreeProbe = probe;
  const original = window.fetch;
  window.fetch = (...args) => {
    const pending = original(...args);
    if (String(args[0]).includes('set_root_dir')) {
      pending.then(() => {
        probe.answered = performance.now();
      });
    }
    return pending;
  };
  const json = Response.prototype.json;
  Response.prototype.json = function () {
    const parsing = json.call(this);
    if (this.url.includes('set_root_dir')) {
      parsing.then(() => {
        probe.parsed = performance.now();
      });
    }
    return parsing;
  };
  const tick = (time) => {
    probe.frames.push(time);
    if (probe.painted === null && probe.answered !== null && document.querySelector(`app-file-tree [data-path^="${folder}/"]`)) {
      probe.painted = time;
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

/** In the page: waits until the window has not changed size for a second (the menu bar comes after start-up). */
function settle() {
  return new Promise((resolve) => {
    let timer = setTimeout(done, 1000);
    function done() {
      window.removeEventListener('resize', again);
      resolve();
    }
    function again() {
      clearTimeout(timer);
      timer = setTimeout(done, 1000);
    }
    window.addEventListener('resize', again);
  });
}

async function oneRun(size, folder) {
  const home = scratchHome();
  // A small folder first, so that the workspace page's code is loaded before the measured one.
  const warmUp = join(home.root, 'warm-up');
  mkdirSync(warmUp);
  writeFileSync(join(warmUp, 'a.md'), '');
  const app = await startWithAnswers(home, [warmUp, folder], { env: benchAppEnv });
  try {
    const s = new PageActions(app);
    await app.waitFor('document.querySelector("app-welcome") !== null');
    await s.click('app-welcome [data-action="openFolder"]');
    await s.waitFor(() => document.querySelector('app-empty-page [data-action="openFolder"]') !== null, 'the warm-up folder');
    await s.run(settle);
    await s.run(instrument, folder);
    await s.click('app-empty-page [data-action="openFolder"]');
    await s.waitFor(() => window.ruvoTreeProbe.painted !== null, 'the first rows', 0);
    // The first frame that starts after the rows are in the document has painted them.
    const opened = await s.run(async () => {
      const probe = window.ruvoTreeProbe;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      const after = probe.frames.filter((time) => time > probe.painted);
      const gaps = probe.frames.slice(1).map((time, index) => time - probe.frames[index]);
      return {
        paint: (after[0] ?? probe.painted) - probe.answered,
        parse: (probe.parsed ?? probe.answered) - probe.answered,
        frame: Math.max(0, ...gaps),
      };
    });
    const expand = await s.run(async () => {
      const row = document.querySelector('app-file-tree [data-path$="/aaa-sub"]');
      const start = performance.now();
      row.click();
      await new Promise((resolve, reject) => {
        const check = () => {
          if (document.querySelector('app-file-tree [data-path*="/aaa-sub/"]')) resolve();
          else if (performance.now() - start > 20000) reject(new Error(`not expanded: ${row.getAttribute('aria-expanded')} ${row.isConnected}`));
          else setTimeout(check, 5);
        };
        check();
      });
      return new Promise((resolve) => requestAnimationFrame((time) => resolve(time - start)));
    });
    // Scrolled in steps of a frame each, a few steps per call so that no call runs into the script time-out.
    const steps = 120;
    let scroll = 0;
    for (let step = 0; step < steps; step += 10) {
      const gap = await s.run(
        async (first, last, total) => {
          const box = document.querySelector('app-file-tree').parentElement;
          const frames = [await new Promise((resolve) => requestAnimationFrame(resolve))];
          for (let index = first + 1; index <= last; index++) {
            box.scrollTop = (index / total) * (box.scrollHeight - box.clientHeight);
            frames.push(await new Promise((resolve) => requestAnimationFrame(resolve)));
          }
          return Math.max(0, ...frames.slice(1).map((time, index) => time - frames[index]));
        },
        step,
        step + 10,
        steps,
      );
      scroll = Math.max(scroll, gap);
    }
    return { paint: opened.paint, parse: opened.parse, openFrame: opened.frame, expand, scroll };
  } finally {
    await app.close();
    await home.remove();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (values) =>
  `median ${median(values).toFixed(0)} ms (spread ${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)})`;

const base = scratchHome();
try {
  for (const size of sizes) {
    const folder = join(base.root, `tree-${size}`);
    makeFolder(folder, size);
    const results = [];
    for (let run = 0; run < runs; run++) results.push(await oneRun(size, folder));
    const pick = (key) => figure(results.map((result) => result[key]));
    const load = loadavg().map((value) => value.toFixed(2)).join(' ');
    console.log(`tree: ${size} entries, ${runs} runs (load average after them ${load})`);
    console.log(`tree:   answer to first rows painted (goal 300 ms): ${pick('paint')}`);
    console.log(`tree:     of which the answer read and parsed: ${pick('parse')}`);
    console.log(`tree:   longest frame while opening: ${pick('openFrame')}`);
    console.log(`tree:   click to a folder of 100 expanded (goal 100 ms): ${pick('expand')}`);
    console.log(`tree:   longest frame scrolling top to end in 120 steps (goal 50 ms): ${pick('scroll')}`);
  }
} finally {
  await base.remove();
}
