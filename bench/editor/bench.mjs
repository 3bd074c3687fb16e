// Opens the documents at the size limit in the real app (WebKitWebDriver under Xvfb) in each view mode,
// then types into them through the X server. Prints, over several runs each (a fresh app per run and mode,
// a small document opened first so that the page's code is loaded and the faces and controls a preview
// draws (bold, italic, code, a task's box) are in the web view's caches, and each document opened once no
// frame has been long for a second): the time from the click on the document to the editor showing its text,
// the code editor's model creation and attachment, the time to the preview's first change, the frame
// attaching the model (which has a budget of its own), the longest of the other frames while opening and
// showing it, the echo of the first keystroke and the median echo of the nine typed after it, a little
// apart (key down to the first frame after the editor's lines changed), which frame after key down drew
// the latest echo of the ten, and the longest frame while typing them and while the preview follows. It
// asserts nothing.
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { PageActions, pressKeysInWindow } from '../../tests/e2e/support/page-actions.mjs';
import { appBinary, scratchHome, startWithAnswers } from '../../tests/e2e/support/webdriver.mjs';
import { benchAppEnv } from '../app-env.mjs';
import { fitInBytes, generateDocument, largeDocuments } from '../preview/documents.mjs';

const runs = Number(process.env.RUVO_EDITOR_RUNS ?? 5);
const modes = (process.env.RUVO_EDITOR_MODES ?? 'editor,split,preview').split(',');
const only = process.env.RUVO_EDITOR_DOCUMENTS?.split(',');
/** The largest document the application opens, in bytes. */
const limit = 2 * 1024 * 1024;
/** How long the page must stay unchanged before a document counts as shown, or typing as over. */
const quietMs = 1000;
/** The longest frame of a page that counts as quiet. */
const quietFrameMs = 50;

if (!existsSync(appBinary)) {
  console.log(`editor: no application at ${appBinary}; build it first`);
  process.exit(0);
}

// Last, a small document: what a frame and an echo cost on this machine whatever the document's size.
const reference = { name: 'a small document, for reference', text: generateDocument().slice(0, 4096) };
const documents = [...largeDocuments(generateDocument()), reference]
  .map(({ name, text }, index) => ({ name, file: `doc-${index}.md`, text: fitInBytes(text, limit) }))
  .filter((_, index) => !only || only.includes(String(index)));

function makeProject(root) {
  mkdirSync(root, { recursive: true });
  // The first use of a face or a control in a page costs its first frame 40-50 ms here, once a session:
  // each new size, weight and slant has every family of the interface's font stacks looked up (a second-level
  // heading 84 ms, a table header 56, an italic code token 53, the second time 1-4). The warm-up draws those
  // the documents use: headings of the first three levels, a table's header, code in bold and italic.
  writeFileSync(
    join(root, 'a-warm-up.md'),
    '# Warm-up\n\nA **small** *document* with `code` https://example.com/.\n\n- [x] done\n- item\n\n' +
      '## Part\n\n### Step\n\n| Name | Value |\n|---|---:|\n| a | 1 |\n\n> A quote.\n\n' +
      '```js\nconst a = 1;\n```\n\n```md\n# Title\n\n*em* **bold** ***both***\n```\n',
  );
  for (const { file, text } of documents) writeFileSync(join(root, file), text);
}

/**
 * In the page: from the next click on, frame times, the click's time, the first frame showing the
 * document's first line in the editor, and the times the preview and the editor's lines last changed.
 */
function watchOpening(firstLine) {
  const probe = { clicked: null, frames: [], editorShown: null, previewFirst: null, previewLast: null, done: false };
  window.ruvoOpenProbe = probe;
  const normalise = (text) => text.replace(/\u00a0/g, ' ');
  addEventListener('click', () => (probe.clicked ??= performance.now()), { capture: true, once: true });
  const observer = new MutationObserver(() => {
    if (probe.clicked === null) return;
    const now = performance.now();
    probe.previewFirst ??= now;
    probe.previewLast = now;
  });
  let observed = null;
  const tick = (time) => {
    if (probe.done) return;
    probe.frames.push(time);
    const preview = document.querySelector('[data-pane="preview"] .ruvo-preview');
    if (preview && preview !== observed) {
      observer.disconnect();
      observer.observe(preview, { childList: true, subtree: true, characterData: true });
      observed = preview;
    }
    if (probe.clicked !== null && probe.editorShown === null) {
      const lines = document.querySelector('[data-pane="editor"] .view-lines');
      if (lines && normalise(lines.textContent).includes(firstLine)) probe.editorShown = time;
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

/**
 * In the page: frames, and each key press's echo: the time from key down to the first frame after the
 * editor's lines changed, and which frame begun after key down drew the change (1 when the first did).
 * A change made while a frame runs its callbacks is drawn by that frame; one made in a task between
 * frames, by the next.
 */
function watchTyping() {
  const probe = {
    keyDown: null,
    keyFrame: null,
    changed: null,
    drawnBy: null,
    inFrame: false,
    echoed: null,
    echoes: [],
    echoFrames: [],
    frames: [],
    previewLast: null,
    done: false,
  };
  window.ruvoTypeProbe = probe;
  // The first task after a frame's callbacks runs once that frame is done.
  const frameOver = new MessageChannel();
  frameOver.port1.onmessage = () => (probe.inFrame = false);
  addEventListener(
    'keydown',
    () => {
      probe.keyDown = performance.now();
      probe.keyFrame = probe.frames.length;
      // A key is handled in a task of its own, never inside a frame.
      probe.inFrame = false;
      probe.changed = null;
    },
    { capture: true },
  );
  const lines = document.querySelector('[data-pane="editor"] .view-lines');
  new MutationObserver(() => {
    if (probe.keyDown === null || probe.changed !== null) return;
    probe.changed = performance.now();
    probe.drawnBy = probe.frames.length + (probe.inFrame ? 0 : 1) - probe.keyFrame;
  }).observe(lines, { childList: true, subtree: true, characterData: true });
  const preview = document.querySelector('[data-pane="preview"] .ruvo-preview');
  if (preview) {
    new MutationObserver(() => (probe.previewLast = performance.now())).observe(preview, {
      childList: true,
      subtree: true,
      characterData: true,
    });
  }
  const tick = (time) => {
    if (probe.done) return;
    probe.frames.push(time);
    probe.inFrame = true;
    frameOver.port2.postMessage(0);
    if (probe.changed !== null && time >= probe.changed) {
      probe.echoes.push(time - probe.keyDown);
      probe.echoFrames.push(probe.drawnBy);
      probe.echoed = time;
      probe.keyDown = null;
      probe.changed = null;
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

/**
 * In the page: from the next click on, the click's time, the first frame in which the preview no longer
 * shows `gone` (when given), and the first in which it shows `wanted`.
 */
function watchPreviewSwitch(wanted, gone) {
  const probe = { clicked: null, gone: gone === null ? 0 : null, shown: null, done: false };
  window.ruvoSwitchProbe = probe;
  addEventListener('click', () => (probe.clicked ??= performance.now()), { capture: true, once: true });
  const tick = (time) => {
    if (probe.done) return;
    const text = document.querySelector('[data-pane="preview"] .ruvo-preview')?.textContent ?? '';
    if (probe.clicked !== null) {
      if (probe.gone === null && !text.includes(gone)) probe.gone = time - probe.clicked;
      if (probe.shown === null && text.includes(wanted)) probe.shown = time - probe.clicked;
      probe.done = probe.gone !== null && probe.shown !== null;
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

/** Clicks `selector` with the switch probe watching, and answers its figures once the preview shows `wanted`. */
async function timeSwitch(s, selector, wanted, gone) {
  await s.run(watchPreviewSwitch, wanted, gone);
  await s.click(selector);
  await s.waitFor(() => window.ruvoSwitchProbe.done, 'the preview of the document clicked');
  return s.run(() => window.ruvoSwitchProbe);
}

/** The longest time between two frames; the frame ending at index `apart` (the model's attachment) not counted. */
const longestGap = (frames, apart = -1) =>
  Math.max(0, ...frames.slice(1).map((time, index) => (index + 1 === apart ? 0 : time - frames[index])));

/**
 * Reads a probe again when the web driver could not read the page's answer back, which it now and then
 * fails to do while the page is busy; reading a probe changes nothing that a second reading would see.
 */
async function readBack(read) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await read();
    } catch (error) {
      if (attempt === 3 || !String(error).includes('Could not parse script result')) throw error;
    }
  }
}

/**
 * Waits until the probe's `ready` time is set and neither it nor the preview has changed for `quietMs`;
 * then stops the probe and answers it.
 */
async function settle(s, probe, ready) {
  const deadline = Date.now() + 60000;
  for (;;) {
    const state = await readBack(() => s.run(
      (name, readyKey, quiet) => {
        const p = window[name];
        const last = Math.max(p[readyKey] ?? 0, p.previewLast ?? 0);
        if (p[readyKey] === null || performance.now() - last <= quiet) {
          // What the page shows besides: the tabs open, and the error it reports, if any.
          const tabs = [...document.querySelectorAll('app-tab-bar [data-path]')].map((tab) => tab.getAttribute('data-path'));
          const error = document.querySelector('[data-part="errorToast"] span')?.textContent ?? null;
          return { settled: false, error, probe: JSON.stringify({ ...p, frames: p.frames.length, tabs, error }) };
        }
        p.done = true;
        // As text: the web driver now and then fails to read back a long list of frame times as a value.
        return { settled: true, probe: JSON.stringify(p) };
      },
      probe,
      ready,
      quietMs,
    ));
    if (state.settled) return JSON.parse(state.probe);
    if (state.error !== null || Date.now() > deadline) throw new Error(`${probe} never settled: ${state.probe}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/**
 * Waits until the page has drawn frames for `quietMs` with none longer than `quietFrameMs`: the work set
 * going by what came before (the first grammars of the code editor and of the highlighter for a new
 * fence's language) is done, and is not counted in the frames of the document opened next.
 */
async function untilQuiet(s) {
  await s.run(() => {
    const probe = { frames: [], done: false };
    window.ruvoQuietProbe = probe;
    const tick = (time) => {
      if (probe.done) return;
      probe.frames.push(time);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const quietened = s.waitFor(
    (quiet, longest) => {
      const frames = window.ruvoQuietProbe.frames;
      let since = frames[0];
      for (let index = 1; index < frames.length; index++) {
        if (frames[index] - frames[index - 1] > longest) since = frames[index];
      }
      return frames.length > 0 && frames[frames.length - 1] - since >= quiet;
    },
    'a quiet page',
    quietMs,
    quietFrameMs,
  );
  // A page that never quietens is measured all the same, and said so.
  await quietened.catch(() => console.log(`editor: the page had frames over ${quietFrameMs} ms all along; measured anyway`));
  // Quiet or not, the probe stops here.
  await s.run(() => (window.ruvoQuietProbe.done = true));
}

async function openDocument(s, app, root, document, mode) {
  await untilQuiet(s);
  const firstLine = document.text.slice(0, Math.min(24, document.text.indexOf('\n') === -1 ? 24 : document.text.indexOf('\n')));
  await s.run(() => performance.clearMeasures());
  await s.run(watchOpening, firstLine);
  await s.click(`app-file-tree [data-path="${join(root, document.file)}"]`);
  const ready = mode === 'preview' ? 'previewFirst' : 'editorShown';
  const opened = await settle(s, 'ruvoOpenProbe', ready);
  const phases = await s.run(() =>
    Object.fromEntries(
      performance
        .getEntriesByType('measure')
        .filter((entry) => entry.name.startsWith('ruvo-editor:'))
        .map((entry) => [entry.name.slice('ruvo-editor:'.length), { start: entry.startTime, duration: entry.duration }]),
    ),
  );
  const attached = phases['set-model'];
  const attachFrame = attached ? opened.frames.findIndex((time) => time > attached.start) : -1;
  const result = {
    shown: (opened.editorShown ?? NaN) - opened.clicked,
    previewShown: (opened.previewFirst ?? NaN) - opened.clicked,
    createModel: phases['create-model']?.duration ?? NaN,
    setModel: attached?.duration ?? NaN,
    attachFrame: attachFrame > 0 ? opened.frames[attachFrame] - opened.frames[attachFrame - 1] : NaN,
    openFrame: longestGap(opened.frames, attachFrame),
  };
  if (mode === 'preview') return result;
  // One key first, then nine more a little apart, each echoed alone; the longest frame counts every one.
  await s.click('[data-pane="editor"] .monaco-editor .view-lines');
  await s.run(watchTyping);
  for (const key of 'xabcdefghi') {
    const echoed = await s.run(() => window.ruvoTypeProbe.echoes.length);
    await pressKeysInWindow(app, { type: key });
    await s.waitFor((count) => window.ruvoTypeProbe.echoes.length > count, 'the echo', echoed);
    await new Promise((resolve) => setTimeout(resolve, 150));
  }
  const typed = await settle(s, 'ruvoTypeProbe', 'echoed');
  const later = typed.echoes.slice(1).sort((a, b) => a - b);
  return {
    ...result,
    echo: typed.echoes[0],
    laterEcho: later[Math.floor(later.length / 2)],
    echoFrame: Math.max(...typed.echoFrames),
    typeFrame: longestGap(typed.frames),
  };
}

async function oneRun(mode) {
  const home = scratchHome();
  const root = join(home.env.HOME, 'docs');
  makeProject(root);
  const app = await startWithAnswers(home, [root], { settings: { viewMode: mode }, env: benchAppEnv });
  try {
    const s = new PageActions(app);
    await s.click('app-welcome [data-action="openFolder"]');
    const warmUp = join(root, 'a-warm-up.md');
    await s.find(`app-file-tree [data-path="${warmUp}"]`);
    // The first document after start-up: from the click to its preview.
    // In editor view no preview is timed: the click only opens the document.
    const first =
      mode === 'editor'
        ? await s.click(`app-file-tree [data-path="${warmUp}"]`).then(() => null)
        : await timeSwitch(s, `app-file-tree [data-path="${warmUp}"]`, 'Warm-up', null);
    await s.waitFor(
      (warm) => document.querySelector(warm)?.textContent?.includes('Warm') ?? false,
      'the warm-up document',
      mode === 'preview' ? '[data-pane="preview"] .ruvo-preview' : '[data-pane="editor"] .view-lines',
    );
    const results = [];
    for (const document of documents) results.push(await openDocument(s, app, root, document, mode));
    if (mode === 'editor') return { results };
    // Back to the first tab from the last document opened (the small one): until the preview shows it, and
    // until the last one's text is gone from it.
    await untilQuiet(s);
    const last = documents.at(-1).text.split('\n')[0].replace(/^#+ /, '').slice(0, 40);
    // Eleven tabs overflow the strip, the first one scrolled out of it: a click on what shows of it could
    // land on its close button, which closed it.
    const firstTab = `app-tab-bar [data-path="${warmUp}"]`;
    await s.run((tab) => document.querySelector(tab).scrollIntoView({ inline: 'nearest', block: 'nearest' }), firstTab);
    const back = await timeSwitch(s, firstTab, 'Warm-up', last);
    return { results, first: first.shown, switched: back.shown, stale: back.gone };
  } finally {
    await app.close();
    await home.remove();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (values) =>
  values.some(Number.isNaN)
    ? 'n/a'
    : `median ${median(values).toFixed(0)} ms (spread ${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)})`;

for (const mode of modes) {
  const runsOf = [];
  for (let run = 0; run < runs; run++) runsOf.push(await oneRun(mode));
  const all = runsOf.map(({ results }) => results);
  if (mode !== 'editor') {
    const pick = (key) => figure(runsOf.map((run) => run[key]));
    console.log(`editor: ${mode} view, ${runs} runs: click on the first document after start-up to its preview (goal 1000 ms): ${pick('first')}`);
    console.log(`editor: ${mode} view, ${runs} runs: a tab switch to another document: the other's text gone from the preview ${pick('stale')}; the new one's preview shown ${pick('switched')}`);
  }
  documents.forEach((document, index) => {
    const pick = (key) => figure(all.map((results) => results[index][key]));
    console.log(`editor: ${document.name} (${(Buffer.byteLength(document.text) / 1048576).toFixed(2)} MiB), ${mode} view, ${runs} runs`);
    if (mode !== 'preview') {
      console.log(`editor:   click to the editor showing it (goal 1000 ms): ${pick('shown')}`);
      console.log(`editor:   model created (goal 300 ms): ${pick('createModel')}; attached: ${pick('setModel')}`);
      console.log(`editor:   the frame attaching the model (its own budget, 300 ms): ${pick('attachFrame')}`);
    }
    if (mode !== 'editor') console.log(`editor:   click to the preview's first change: ${pick('previewShown')}`);
    const apart = mode === 'preview' ? '' : ', the one attaching the model apart';
    console.log(`editor:   longest frame while opening and showing${apart} (goal 100 ms): ${pick('openFrame')}`);
    if (mode !== 'preview') {
      console.log(`editor:   keystroke echo, the first key: ${pick('echo')}; the nine after it: ${pick('laterEcho')}`);
      const frames = all.map((results) => results[index].echoFrame);
      console.log(`editor:   the frame after key down that drew the echo, the latest of ten keys (goal the first): median ${median(frames)} (spread ${Math.min(...frames)}-${Math.max(...frames)})`);
      console.log(`editor:   longest frame typing ten characters and after (goal 100 ms): ${pick('typeFrame')}`);
    }
  });
}
