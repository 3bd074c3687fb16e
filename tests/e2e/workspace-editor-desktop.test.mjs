// A user edits Markdown beside its preview, copies a code block, looks at an image and a PDF file, and
// searches in the editor with the Japanese interface; the real application under Xvfb.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { Keys, PageActions, clipboardText, pressKeysInWindow } from './support/page-actions.mjs';
import { appBinary, scratchHome, startWithAnswers } from './support/webdriver.mjs';

const skip = existsSync(appBinary) ? false : `no application at ${appBinary}: build it first`;

// A 1 × 1 PNG and a one-page PDF file, small enough to keep here.
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);
const pdf = Buffer.from(
  '%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n' +
    '3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n',
);

function makeProject(home) {
  const root = join(home.env.HOME, 'proj');
  mkdirSync(root, { recursive: true });
  writeFileSync(join(root, 'doc.md'), '# Title\n\nSome text.\n\n```js\nconst x = 1;\n```\n');
  const sections = Array.from({ length: 400 }, (_, i) => `## Section ${i}\n\nText of section ${i}.\n\n- one\n- two\n\n> quoted ${i}\n`);
  writeFileSync(join(root, 'long.md'), sections.join('\n'));
  // Ten lines of 79 characters: at the end of the tenth, the editor's page of ten lines holds 799 before the cursor.
  writeFileSync(join(root, 'wide.md'), `${Array(10).fill('word '.repeat(16).trim()).join('\n')}\n`);
  writeFileSync(join(root, 'pic.png'), png);
  writeFileSync(join(root, 'paper.pdf'), pdf);
  return root;
}

async function launch(home, project, settings = {}) {
  const settingsFile = home.dataFile('settings.json');
  mkdirSync(dirname(settingsFile), { recursive: true });
  writeFileSync(settingsFile, JSON.stringify({ 'ruvo-settings': { viewMode: 'split', ...settings } }));
  const app = await startWithAnswers(home, [project]);
  const page = new PageActions(app);
  await page.click('app-welcome [data-action="openFolder"]');
  await page.find('app-file-tree [data-path]');
  return { app, page };
}

async function openRow(s, path) {
  await s.click(`app-file-tree [data-path="${path}"]`);
  await s.waitFor((p) => document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path') === p, path, path);
}

describe('the editor, the preview and the viewers', { skip }, () => {
  let home;
  let project;
  let app;
  let s;

  before(async () => {
    home = scratchHome();
    project = makeProject(home);
    ({ app, page: s } = await launch(home, project));
  });

  after(async () => {
    await app?.close();
    home?.remove();
  });

  it('shows the rendered preview of a Markdown document beside the editor, the preview first after start-up', async () => {
    // Whether the code editor's library was in the page when the preview first showed anything: its
    // evaluation holds the page for a long task, which the first preview after start-up does not wait for.
    await s.run(() => {
      const probe = { libraryLoaded: null };
      window.ruvoFirstPreviewProbe = probe;
      const observer = new MutationObserver(() => {
        if (!document.querySelector('[data-pane="preview"] .ruvo-preview')?.hasChildNodes()) return;
        probe.libraryLoaded = window.monaco !== undefined;
        observer.disconnect();
      });
      observer.observe(document.body, { subtree: true, childList: true });
    });
    await openRow(s, join(project, 'doc.md'));
    // The top of the preview may show before its code block is highlighted.
    // The first render also loads the renderer and its highlighter, which a loaded machine takes a while to do.
    await app.waitFor(`document.querySelector('[data-pane="preview"] p')?.textContent === 'Some text.'`, 60000);
    assert.equal(await s.text('[data-pane="preview"] h1'), 'Title');
    assert.equal(await s.run(() => window.ruvoFirstPreviewProbe.libraryLoaded), false);
    await s.find('[data-pane="editor"] .monaco-editor');
    // The code block is highlighted by the highlighting worker, loaded from the application's own assets.
    await s.waitFor(
      () => document.querySelector('[data-pane="preview"] .ruvo-code-block pre.shiki.github-light span[style]') !== null,
      'the highlighted code block',
    );
  });

  it('has no style rule that follows an element with any element', async () => {
    // A rule such as `li + *::before` has the web view restyle the elements beside every element put into
    // any container: a piece put into the preview among a few hundred others cost 20 ms of style, not 1.
    const rules = await s.run(() => {
      const found = [];
      const walk = (list) => {
        for (const rule of list) {
          if (rule.selectorText && /[+~]\s*(?:\*|:|$)/.test(rule.selectorText)) found.push(rule.selectorText);
          if (rule.cssRules) walk(rule.cssRules);
        }
      };
      for (const sheet of document.styleSheets) walk(sheet.cssRules);
      return found;
    });
    assert.deepEqual(rules, []);
  });

  it('renders once after several quick edits, with the final text', async () => {
    // The preview waits for a pause in the edits of its debounce time. The keys are sent to the X server
    // at once; on a loaded machine they can still reach the page further apart than that, and each pause
    // then renders as it should: such a try shows nothing of the story, so the heading is put back and
    // the keys pressed again.
    const debounceMs = 300;
    await s.click('[data-pane="editor"] .monaco-editor .view-lines');
    await s.chord([Keys.control], '\uE011');
    for (let attempt = 1; ; attempt++) {
      await s.run(() => {
        window.__headings = [];
        window.__keyTimes = [];
        if (window.__watching) return;
        window.__watching = true;
        document.addEventListener('keydown', () => window.__keyTimes.push(performance.now()), { capture: true });
        const preview = document.querySelector('[data-pane="preview"]');
        new MutationObserver(() => {
          const text = preview.querySelector('h1')?.textContent;
          if (text !== undefined && window.__headings.at(-1) !== text) window.__headings.push(text);
        }).observe(preview, { subtree: true, childList: true, characterData: true });
      });
      await pressKeysInWindow(app, 'End', { type: 'abcde', delay: 0 });
      await s.waitFor(() => document.querySelector('[data-pane="preview"] h1')?.textContent === 'Titleabcde', 'the final heading');
      const times = await s.run(() => window.__keyTimes.slice(-5));
      const quick = times.every((time, i) => i === 0 || time - times[i - 1] < debounceMs);
      if (quick || attempt === 5) {
        assert.ok(quick, `the keys never reached the page within ${debounceMs} ms of each other: ${times}`);
        assert.deepEqual(await s.run(() => window.__headings), ['Titleabcde']);
        return;
      }
      await pressKeysInWindow(app, 'End', ...Array(5).fill('BackSpace'));
      await s.waitFor(() => document.querySelector('[data-pane="preview"] h1')?.textContent === 'Title', 'the heading put back');
    }
  });

  it('shows what is typed in the nodes of the lines already shown, a line added and taken out again with its number', async () => {
    // The web view repaints all of a box whose children change: a line drawn as a new node in place of the
    // old one repainted every line in view, on every key.
    const lineTexts = () =>
      [...document.querySelectorAll('[data-pane="editor"] .view-lines > .view-line')]
        .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
        .map((line) => line.textContent.replace(/\u00a0/g, ' '));
    const numbers = () =>
      [...document.querySelectorAll('[data-pane="editor"] .margin-view-overlays .line-numbers')].map((n) => n.textContent).sort((a, b) => a - b);
    await s.run(() => {
      window.__shownNodes = [
        ...document.querySelectorAll('[data-pane="editor"] .view-lines > .view-line, [data-pane="editor"] .margin-view-overlays > div'),
      ];
    });
    const before = await s.run(lineTexts);
    assert.equal(before[0], '# Titleabcde');
    await pressKeysInWindow(app, 'ctrl+Home', 'End', { type: 'Z' });
    await s.waitFor(() => document.querySelector('[data-pane="editor"] .view-lines')?.textContent.includes('TitleabcdeZ'), 'the key in its line');
    assert.deepEqual(
      await s.run(() => window.__shownNodes.filter((node) => !node.isConnected).length),
      0,
      'every line shown before the key is still in the page',
    );
    assert.deepEqual(await s.run(lineTexts), ['# TitleabcdeZ', ...before.slice(1)]);
    const shownNumbers = await s.run(numbers);
    await pressKeysInWindow(app, 'Return', { type: 'new' });
    await s.waitFor(() => document.querySelector('[data-pane="editor"] .view-lines')?.textContent.includes('new'), 'the line added');
    assert.deepEqual((await s.run(lineTexts)).slice(0, before.length + 1), ['# TitleabcdeZ', 'new', ...before.slice(1)]);
    assert.equal((await s.run(numbers)).length, shownNumbers.length + 1);
    await pressKeysInWindow(app, ...Array(5).fill('BackSpace'));
    await s.waitFor(() => {
      const text = document.querySelector('[data-pane="editor"] .view-lines')?.textContent ?? '';
      return !text.includes('TitleabcdeZ') && !text.includes('new');
    }, 'the lines put back');
    assert.deepEqual(await s.run(lineTexts), before);
    assert.deepEqual(await s.run(numbers), shownNumbers);
  });

  it("puts a code block's text on the system clipboard with its Copy button", async () => {
    await s.click('[data-pane="preview"] [data-ruvo-copy]');
    await s.waitFor(() => document.querySelector('[data-pane="preview"] [data-ruvo-copy]')?.textContent === 'Copied', 'the copied mark');
    assert.equal(clipboardText().replace(/\n$/, ''), 'const x = 1;');
  });

  it("renders and keeps in the page only what is near the view of a long document's preview, each heading where it stood", async () => {
    await openRow(s, join(project, 'long.md'));
    await s.waitFor(() => document.querySelector('[data-pane="preview"] .ruvo-preview-spacer') !== null, 'pieces out of the page');
    // Where a heading stands from the top of the whole preview, once it is in the page, and the preview's height.
    const place = (text) =>
      s.run((wanted) => {
        const view = document.querySelector('[data-pane="preview"]');
        const heading = [...view.querySelectorAll('h2')].find((h2) => h2.textContent === wanted);
        if (!heading) return null;
        return { top: heading.getBoundingClientRect().top - view.getBoundingClientRect().top + view.scrollTop, height: view.scrollHeight };
      }, text);
    const scrollTo = (fraction) =>
      s.run((to) => {
        const view = document.querySelector('[data-pane="preview"]');
        view.scrollTop = to * (view.scrollHeight - view.clientHeight);
      }, fraction);
    // The pieces near the view are rendered and shown a few a frame once it comes to them: where a heading
    // stands settles, unchanged for half a second; two readings in a row can meet while one is rendered.
    const reach = async (text) => {
      await s.waitFor((wanted) => [...document.querySelectorAll('[data-pane="preview"] h2')].some((h2) => h2.textContent === wanted), text, text);
      let settled = await place(text);
      for (;;) {
        await new Promise((resolve) => setTimeout(resolve, 500));
        const again = await place(text);
        if (JSON.stringify(again) === JSON.stringify(settled)) return settled;
        settled = again;
      }
    };
    const first = await reach('Section 0');
    await scrollTo(1);
    const last = await reach('Section 399');
    const inPage = await s.run(() => document.querySelectorAll('[data-pane="preview"] .ruvo-preview-run').length);
    const spacers = await s.run(() => document.querySelectorAll('[data-pane="preview"] .ruvo-preview-spacer').length);
    assert.ok(inPage < spacers, `${inPage} pieces in the page, ${spacers} out of it`);
    // What was rendered stands where it stood: the pieces between, not rendered, keep their estimated height.
    await scrollTo(0);
    assert.equal((await reach('Section 0')).top, first.top);
    await scrollTo(1);
    assert.deepEqual(await reach('Section 399'), last);
  });

  it("never shows one document's preview beside another's editor when the user switches tabs", async () => {
    const doc = join(project, 'doc.md');
    const long = join(project, 'long.md');
    await openRow(s, doc);
    await s.waitFor(() => document.querySelector('[data-pane="preview"] p')?.textContent === 'Some text.', 'the short preview');
    await openRow(s, long);
    await s.waitFor(() => document.querySelector('[data-pane="preview"] h2')?.textContent === 'Section 0', 'the long preview');
    // Each frame and each change of the preview: the document of the tab shown against what the preview shows.
    await s.run((paths) => {
      const mixed = [];
      window.ruvoMixedProbe = mixed;
      const look = () => {
        const tab = document.querySelector('app-tab-bar [aria-selected="true"]')?.getAttribute('data-path');
        const preview = document.querySelector('[data-pane="preview"]');
        const shows = preview?.querySelector('h1')?.textContent === 'Title' ? paths.doc : preview?.querySelector('h2') ? paths.long : null;
        if (shows !== null && shows !== tab) mixed.push(`${tab} beside ${shows}`);
      };
      new MutationObserver(look).observe(document.body, { subtree: true, childList: true, attributes: true });
      const tick = () => {
        look();
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }, { doc, long });
    for (const [path, shown] of [[doc, 'the short preview'], [long, 'the long preview']]) {
      await s.click(`app-tab-bar [data-path="${path}"]`);
      await s.waitFor(
        (p) => {
          const preview = document.querySelector('[data-pane="preview"]');
          return p.endsWith('doc.md') ? preview?.querySelector('p')?.textContent === 'Some text.' : preview?.querySelector('h2')?.textContent === 'Section 0';
        },
        shown,
        path,
      );
    }
    assert.deepEqual(await s.run(() => window.ruvoMixedProbe), []);
  });

  it('leaves the field that takes the keys as the keys left it while typing after many characters of a page of lines', async () => {
    // The web view repaints the whole window when the value of the focused field is set: a text before
    // the cursor cut at exactly 500 characters changed with every key and was written anew each time.
    // In editor view none of its lines wraps.
    await openRow(s, join(project, 'wide.md'));
    await s.click('app-header [data-view="editor"]');
    await s.waitFor(() => document.querySelector('[data-pane="preview"]') === null, 'the editor view');
    await s.click('[data-pane="editor"] .monaco-editor .view-lines');
    await pressKeysInWindow(app, 'ctrl+End', 'BackSpace');
    await s.waitFor(() => document.activeElement?.tagName === 'TEXTAREA', 'the key field focused');
    await s.run(() => {
      const field = document.activeElement;
      const value = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value');
      window.__fieldWrites = [];
      Object.defineProperty(field, 'value', {
        configurable: true,
        get() {
          return value.get.call(this);
        },
        set(text) {
          window.__fieldWrites.push(text.length);
          value.set.call(this, text);
        },
      });
    });
    await pressKeysInWindow(app, { type: 'abc' });
    await s.waitFor(() => document.querySelector('[data-pane="editor"] .view-lines')?.textContent.includes('wordabc'), 'the keys typed');
    assert.ok((await s.run(() => document.activeElement.value.length)) > 250, 'the field holds the text before the cursor');
    assert.deepEqual(await s.run(() => window.__fieldWrites), []);
    await pressKeysInWindow(app, ...Array(3).fill('BackSpace'), 'Return');
    await s.waitFor(() => !document.querySelector('[data-pane="editor"] .view-lines')?.textContent.includes('abc'), 'the paragraph put back');
    await s.click('app-header [data-view="split"]');
    await s.find('[data-pane="preview"]');
  });

  it('shows a PNG file in the image viewer', async () => {
    await openRow(s, join(project, 'pic.png'));
    await s.waitFor(() => document.querySelector('app-image-viewer img')?.complete, 'the image');
    assert.deepEqual(await s.run(() => {
      const image = document.querySelector('app-image-viewer img');
      return [image.naturalWidth, image.alt, image.src.startsWith('blob:')];
    }), [1, 'pic.png', true]);
  });

  it("shows a PDF file in an embed whose blob URL holds the file's bytes", async () => {
    await openRow(s, join(project, 'paper.pdf'));
    await s.waitFor(() => document.querySelector('app-pdf-viewer embed[type="application/pdf"]') !== null, 'the embed');
    const bytes = await s.run(async () => {
      const url = document.querySelector('app-pdf-viewer embed').getAttribute('src');
      return url.startsWith('blob:') ? [...new Uint8Array(await (await fetch(url)).arrayBuffer())] : null;
    });
    assert.deepEqual(Buffer.from(bytes), readFileSync(join(project, 'paper.pdf')));
  });
});

describe('the editor in Japanese', { skip }, () => {
  it("shows the editor's find widget in Japanese", async () => {
    const home = scratchHome();
    const project = makeProject(home);
    const { app, page: s } = await launch(home, project, { language: 'ja' });
    try {
      await openRow(s, join(project, 'doc.md'));
      await s.click('[data-pane="editor"] .monaco-editor .view-lines');
      await s.chord([Keys.control], 'f');
      await s.waitFor(() => document.querySelector('.find-widget textarea, .find-widget input') !== null, 'the find widget');
      const label = await s.run(() => document.querySelector('.find-widget textarea, .find-widget input').getAttribute('aria-label'));
      assert.equal(label, '検索');
    } finally {
      await app.close();
      home.remove();
    }
  });
});
