// A long project search runs off the main thread: while it is pending, the shell still answers the
// page and the page's own script keeps running.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { AppSession, appBinary, scratchHome } from './support/webdriver.mjs';

const skip = existsSync(appBinary) ? false : `no application at ${appBinary}: build it first`;

const FILES = 5000;
const LINES_PER_FILE = 150;
const WORDS = ('alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar '
  + 'papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu').split(' ');
// Every 250th file gets one line with the only "xx" of the corpus.
const NEEDLE_EVERY = 250;
const NEEDLE_LINE = 'the needle is xx here';

// A fixed-seed generator (mulberry32), so every run searches the same text.
function seeded(seed) {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// About 45 MB of Markdown in 40 folders; answers how many needle lines it holds.
function writeCorpus(root) {
  const random = seeded(20260501);
  let needles = 0;
  for (let f = 0; f < FILES; f++) {
    const folder = join(root, `topic${f % 40}`);
    mkdirSync(folder, { recursive: true });
    const lines = [];
    for (let l = 0; l < LINES_PER_FILE; l++) {
      const words = [];
      for (let w = 0; w < 10; w++) words.push(WORDS[Math.floor(random() * WORDS.length)]);
      lines.push(words.join(' '));
    }
    if (f % NEEDLE_EVERY === 0) {
      lines.splice(LINES_PER_FILE / 2, 0, NEEDLE_LINE);
      needles++;
    }
    writeFileSync(join(folder, `note${f}.md`), `${lines.join('\n')}\n`);
  }
  return needles;
}

// The page starts the search without awaiting it, then makes the quick call again and again until the
// search has answered, while an interval timer ticks. Answers the events in the order they happened.
const story = `
  const [root, quick] = args;
  await bridge.invoke('set_root_dir', { path: root, showHidden: false });
  const events = [];
  let pending = true;
  const timer = setInterval(() => events.push(pending ? 'tick while pending' : 'tick'), 2);
  // No literal every match holds (the alternation), so no line is skipped ahead of the pattern, which
  // is tried at every position of every line.
  const search = bridge.invoke('search_in_folder', {
    query: '[a-z]*[a-z]*[a-z]*(?:xx|qqq)', caseSensitive: false, wholeWord: false, isRegex: true,
    includeGlobs: '', excludeGlobs: '', showHidden: false,
  }).then((answer) => { pending = false; events.push('search answered'); return answer; });
  events.push('search started');
  while (pending) {
    const answer = await bridge.invoke(quick.cmd, quick.args);
    events.push(pending ? 'quick call answered while pending' : 'quick call answered');
    if (JSON.stringify(answer) !== JSON.stringify(quick.answer)) throw new Error('unexpected answer ' + JSON.stringify(answer));
  }
  const answer = await search;
  clearInterval(timer);
  return {
    events,
    matchCount: answer.matchCount,
    truncated: answer.truncated,
    files: answer.files.length,
    texts: [...new Set(answer.files.flatMap((file) => file.lines.filter((line) => line.ranges.length > 0).map((line) => line.text)))],
  };`;

// Calls the shell answers on its main thread; `rid` is a store holding `probe: 7`.
const quickCalls = (rid) => [
  { name: 'the window answers on the main thread', cmd: 'plugin:window|is_maximized', args: {}, answer: false },
  { name: 'the key-value store answers on the main thread', cmd: 'plugin:store|get', args: { rid, key: 'probe' }, answer: [7, true] },
];

test('the window keeps responding while a long project search runs', { skip, timeout: 180000 }, async (t) => {
  const home = scratchHome();
  try {
    const root = join(home.env.HOME, 'corpus');
    const needles = writeCorpus(root);
    const app = await AppSession.start(home);
    try {
      const rid = (await app.invoke('plugin:store|load', { path: 'probe.json' })).ok;
      await app.invoke('plugin:store|set', { rid, key: 'probe', value: 7 });
      for (const quick of quickCalls(rid)) {
        await t.test(quick.name, async () => {
          const result = await app.run(story, root, quick);
          // The search did its whole work: every needle, nothing else.
          assert.deepEqual(
            { matchCount: result.matchCount, truncated: result.truncated, files: result.files, texts: result.texts },
            { matchCount: needles, truncated: false, files: needles, texts: [NEEDLE_LINE] },
          );
          const done = result.events.indexOf('search answered');
          const before = result.events.slice(0, done);
          const counts = {};
          for (const event of before) counts[event] = (counts[event] ?? 0) + 1;
          const seen = JSON.stringify(counts);
          assert.ok(before.includes('quick call answered while pending'), `no quick answer before the search's: ${seen}`);
          assert.ok(before.includes('tick while pending'), `the page's timer did not tick during the search: ${seen}`);
        });
      }
    } finally {
      await app.close();
    }
  } finally {
    await home.remove();
  }
});
