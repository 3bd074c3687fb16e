// Opens folders of 5,000 and 100,000 entries in the real app (WebKitWebDriver under Xvfb) and prints, over
// five runs each: the time from the folder's answer reaching the page to its first rows painted, the time
// from a click on a folder of 100 entries to its children painted, the longest frame while opening, and the
// longest frame while scrolling from the top of the tree to its end. It asserts nothing.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { PageActions } from '../../tests/e2e/support/page-actions.mjs';
import { AppSession, scratchHome } from '../../tests/e2e/support/webdriver.mjs';

const runs = 5;
const sizes = [5000, 100000];
const name = (index) => `entry-${String(index).padStart(6, '0')}.md`;

function makeFolder(root, size) {
  mkdirSync(join(root, 'aaa-sub'), { recursive: true });
  for (let index = 0; index < 100; index++) writeFileSync(join(root, 'aaa-sub', name(index)), '');
  for (let index = 0; index < size - 1; index++) writeFileSync(join(root, name(index)), '');
}

/** In the page: frame times from now on, and the time the folder's answer arrives. */
function instrument() {
  const probe = { answered: null, frames: [], painted: null };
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
  const tick = (time) => {
    probe.frames.push(time);
    if (probe.painted === null && probe.answered !== null && document.querySelector('app-file-tree [data-path]')) {
      probe.painted = time;
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

const longest = (frames) => frames.slice(1).reduce((max, time, index) => Math.max(max, time - frames[index]), 0);

async function oneRun(size, folder) {
  const home = scratchHome();
  const answers = join(home.root, 'answers.json');
  writeFileSync(answers, JSON.stringify([folder]));
  const app = await AppSession.start(home, { env: { RUVO_TEST_DIALOG_ANSWERS: answers } });
  try {
    const s = new PageActions(app);
    await app.waitFor('document.querySelector("app-welcome") !== null');
    await s.run(instrument);
    await s.click('app-welcome [data-action="openFolder"]');
    await s.waitFor(() => window.ruvoTreeProbe.painted !== null, 'the first rows', 0);
    // The first frame that starts after the rows are in the document has painted them.
    const opened = await s.run(async () => {
      const probe = window.ruvoTreeProbe;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      const after = probe.frames.filter((time) => time > probe.painted);
      return { paint: (after[0] ?? probe.painted) - probe.answered, frame: longest(probe.frames) };
    });
    const expand = await s.run(async () => {
      const row = document.querySelector('app-file-tree [data-path$="/aaa-sub"]');
      const start = performance.now();
      row.click();
      await new Promise((resolve) => {
        const check = () => (document.querySelector('app-file-tree [data-path*="/aaa-sub/"]') ? resolve() : requestAnimationFrame(check));
        check();
      });
      return new Promise((resolve) => requestAnimationFrame((time) => resolve(time - start)));
    });
    const scroll = await s.run(async () => {
      const box = document.querySelector('app-file-tree').parentElement;
      const frames = [];
      const steps = 120;
      for (let step = 1; step <= steps; step++) {
        box.scrollTop = (step / steps) * (box.scrollHeight - box.clientHeight);
        frames.push(await new Promise((resolve) => requestAnimationFrame(resolve)));
      }
      return longest(frames);
    });
    return { paint: opened.paint, openFrame: opened.frame, expand, scroll };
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
    console.log(`tree: ${size} entries, ${runs} runs`);
    console.log(`tree:   answer to first rows painted (goal 300 ms): ${pick('paint')}`);
    console.log(`tree:   longest frame while opening: ${pick('openFrame')}`);
    console.log(`tree:   click to a folder of 100 expanded (goal 100 ms): ${pick('expand')}`);
    console.log(`tree:   longest frame scrolling top to end in 120 steps (goal 50 ms): ${pick('scroll')}`);
  }
} finally {
  await base.remove();
}
