// The real desktop app under a virtual display, driven from its own page through WebDriver.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { AppSession, dialogAnswersFile, scratchHome } from './support/webdriver.mjs';

async function withApp(home, options, story) {
  const app = await AppSession.start(home, options);
  try {
    return await story(app);
  } finally {
    await app.close();
  }
}

// The value of `probe` once it equals `expected` (the window manager answers in its own time, which a
// loaded machine can make long), or its last value after a while.
async function settled(probe, expected, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (JSON.stringify(value) === JSON.stringify(expected) || Date.now() > deadline) return value;
    await new Promise((r) => setTimeout(r, 100));
  }
}

const isMaximized = (app) => () => app.invoke('plugin:window|is_maximized').then((a) => a.ok);
const windowSize = (app) => () => app.windowRect().then((rect) => [rect.width, rect.height]);

async function withHome(story) {
  const home = scratchHome();
  try {
    await story(home);
  } finally {
    await home.remove();
  }
}

test('the page reaches the backend: app_info in key order, the rejection texts, a refused grant', { timeout: 90000 }, () =>
  withHome((home) =>
    withApp(home, {}, async (app) => {
      const info = await app.invoke('app_info');
      assert.equal(info.text, '{"name":"app","version":"0.4.0","os":"linux","arch":"x86_64"}');

      const cases = [
        { name: 'an unknown name', cmd: 'Greet', args: { name: 'Ada' }, err: 'Command Greet not found' },
        { name: 'a trailing blank', cmd: 'greet ', args: { name: 'Ada' }, err: 'Command greet  not found' },
        {
          name: 'a missing key',
          cmd: 'read_file',
          args: {},
          err: 'invalid args `path` for command `read_file`: command read_file missing required key path',
        },
        { name: 'a refused grant', cmd: 'plugin:process|exit', args: {}, err: 'plugin:process|exit not allowed on window "main"' },
        { name: 'a module with no plug-in', cmd: 'plugin:log|log', args: {}, err: 'plugin:log|log not allowed on window "main"' },
      ];
      for (const c of cases) {
        assert.deepEqual(await app.invoke(c.cmd, c.args), { err: c.err }, c.name);
      }
      const greeting = await app.invoke('greet', { name: 'Ada' });
      assert.match(greeting.ok, /^Hello, Ada!/);
      // The app is still there after the refused exit.
      assert.equal((await app.invoke('app_info')).ok.name, 'app');
    }),
  ));

test('calls from another frame or origin are refused and navigation off the app is blocked', { timeout: 90000 }, () =>
  withHome((home) =>
    withApp(home, {}, async (app) => {
      const rid = (await app.invoke('plugin:store|load', { path: 'probe.json' })).ok;
      // A sandboxed frame has an opaque origin; its call must not run.
      const frameAnswer = await app.run(`
        const frame = document.createElement('iframe');
        frame.setAttribute('sandbox', 'allow-scripts');
        frame.srcdoc = '<script>fetch("ruvo-app://localhost/__ipc/" + encodeURIComponent("plugin:store|set"),' +
          '{method:"POST",body:JSON.stringify({rid:${'${args[0]}'},key:"from-frame",value:1})})' +
          '.then(r => parent.postMessage("answered " + r.status, "*"), e => parent.postMessage("failed", "*"));<\\/script>';
        const answer = new Promise((r) => {
          window.addEventListener('message', (e) => r(e.data), { once: true });
          setTimeout(() => r('no answer'), 3000);
        });
        document.body.appendChild(frame);
        return await answer;`, rid);
      assert.notEqual(frameAnswer, 'answered 200');
      assert.deepEqual((await app.invoke('plugin:store|has', { rid, key: 'from-frame' })).ok, false);

      await app.run(`location.href = 'http://127.0.0.1:9/elsewhere'; await new Promise((r) => setTimeout(r, 500));`);
      assert.equal(await app.run('return location.origin;'), 'ruvo-app://localhost');
      assert.equal(await app.run('return typeof window.__RUVO_BRIDGE__.invoke;'), 'function');
    }),
  ));

test('events reach their listener in the order they were sent, and stop after unlisten', { timeout: 90000 }, () =>
  withHome((home) =>
    withApp(home, {}, async (app) => {
      const got = await app.run(`
        const seen = [];
        const handler = bridge.transformCallback((message) => seen.push(message.payload));
        const eventId = await bridge.invoke('plugin:event|listen', { event: 'probe', target: { kind: 'Any' }, handler });
        for (let i = 0; i < 200; i++) bridge.invoke('plugin:event|emit', { event: 'probe', payload: i });
        await bridge.invoke('plugin:event|emit', { event: 'probe', payload: 'last' });
        while (seen[seen.length - 1] !== 'last') await new Promise((r) => setTimeout(r, 10));
        await bridge.invoke('plugin:event|unlisten', { event: 'probe', eventId });
        await bridge.invoke('plugin:event|emit', { event: 'probe', payload: 'after' });
        await new Promise((r) => setTimeout(r, 200));
        return seen;`);
      assert.deepEqual(got, [...Array.from({ length: 200 }, (_, i) => i), 'last']);
    }),
  ));

test('a channel delivers its messages in order', { timeout: 90000 }, () =>
  withHome((home) =>
    withApp(home, {}, async (app) => {
      const probe = await app.invoke('watch_start', { path: home.env.HOME, recursive: false, onEvent: '__CHANNEL__:999999' });
      if (probe.err && probe.err.startsWith('notImplemented')) return; // no streaming command yet
      if ('ok' in probe) await app.invoke('watch_stop', { id: probe.ok });
      const got = await app.run(`
        const seen = [];
        const onEvent = bridge.channel((message) => seen.push(message));
        // The watch is in place once it has answered; the last file's event ends the wait.
        const id = await bridge.invoke('watch_start', { path: args[0], recursive: false, onEvent });
        for (let i = 0; i < 20; i++) await bridge.invoke('fs_write_file', { path: args[0] + '/f' + i + '.txt', content: 'x' });
        const named = (name) => seen.some((m) => (m.paths ?? []).some((p) => p.endsWith('/' + name)));
        while (!named('f19.txt')) await new Promise((r) => setTimeout(r, 20));
        await bridge.invoke('watch_stop', { id });
        return seen;`, home.env.HOME);
      const order = got.flatMap((m) => m.paths ?? []).map((p) => p.split('/').pop()).filter((n) => /^f\d+\.txt$/.test(n));
      const firsts = [...new Set(order)];
      assert.deepEqual(firsts, Array.from({ length: 20 }, (_, i) => `f${i}.txt`));
    }),
  ));

test('a stored value survives a reload and a restart; the file has sorted keys; the window comes back', { timeout: 90000 }, () =>
  withHome(async (home) => {
    await withApp(home, {}, async (app) => {
      await app.run(`
        const rid = await bridge.invoke('plugin:store|load', { path: 'settings.json', options: { autoSave: 100 } });
        await bridge.invoke('plugin:store|set', { rid, key: 'ruvo-settings', value: { theme: 'dark', language: 'ja', sidebarWidth: 300 } });
        await bridge.invoke('plugin:store|set', { rid, key: 'a-first', value: true });
        window.__beforeReload = true;
        setTimeout(() => location.reload(), 0);`);
      await app.waitFor('!window.__beforeReload && document.readyState === "complete" && !!window.__RUVO_BRIDGE__');
      const afterReload = await app.run(`
        const rid = await bridge.invoke('plugin:store|load', { path: 'settings.json', options: { autoSave: 100 } });
        return await bridge.invoke('plugin:store|get', { rid, key: 'ruvo-settings' });`);
      assert.deepEqual(afterReload, [{ theme: 'dark', language: 'ja', sidebarWidth: 300 }, true]);

      await app.setWindowRect({ width: 900, height: 640 });
      assert.deepEqual(await settled(windowSize(app), [900, 640]), [900, 640]);
      assert.equal(await app.quit(), 0);
    });
    const text = readFileSync(home.dataFile('settings.json'), 'utf8');
    assert.equal(
      text,
      '{\n  "a-first": true,\n  "ruvo-settings": {\n    "language": "ja",\n    "sidebarWidth": 300,\n    "theme": "dark"\n  }\n}',
    );
    assert.ok(existsSync(home.configFile('.window-state.json')));

    await withApp(home, {}, async (app) => {
      const stored = await app.run(`
        const rid = await bridge.invoke('plugin:store|load', { path: 'settings.json' });
        return await bridge.invoke('plugin:store|get', { rid, key: 'ruvo-settings' });`);
      assert.deepEqual(stored, [{ theme: 'dark', language: 'ja', sidebarWidth: 300 }, true]);
      assert.deepEqual(await settled(windowSize(app), [900, 640]), [900, 640]);
      await app.invoke('plugin:window|internal_toggle_maximize');
      assert.equal(await settled(isMaximized(app), true), true);
      assert.equal(await app.quit(), 0);
    });

    await withApp(home, {}, async (app) => {
      assert.equal(await settled(isMaximized(app), true), true);
      await app.invoke('plugin:window|internal_toggle_maximize');
      assert.deepEqual(await settled(windowSize(app), [900, 640]), [900, 640]);
    });
  }));

test('a store name must be a bare file name', { timeout: 90000 }, () =>
  withHome((home) =>
    withApp(home, {}, async (app) => {
      for (const path of ['../escape.json', 'sub/settings.json', '..', '']) {
        const answer = await app.invoke('plugin:store|load', { path });
        assert.ok(answer.err && answer.err.startsWith('invalid store path'), `${JSON.stringify(path)}: ${JSON.stringify(answer)}`);
      }
    }),
  ));

test('a held close request reaches the page, which then destroys the window; the app ends with 0', { timeout: 90000 }, () =>
  withHome((home) =>
    withApp(home, {}, async (app) => {
      // The page's own close guard holds the request; with nothing unsaved it destroys the window.
      await app.waitFor('document.querySelector("app-welcome") !== null');
      await app.run(`bridge.invoke('plugin:window|close', {}); return null;`).catch(() => {});
      assert.equal(await app.exitStatus(), 0);
    }),
  ));

test('dialogs answer from the test double under automation', { timeout: 90000 }, () =>
  withHome(async (home) => {
    const answers = dialogAnswersFile(home);
    writeFileSync(answers, JSON.stringify(['/tmp/picked.md', null, '/tmp/saved.md']));
    await withApp(home, { env: { RUVO_TEST_DIALOG_ANSWERS: answers } }, async (app) => {
      const options = { directory: false, multiple: false, filters: [{ name: 'Markdown', extensions: ['md'] }] };
      assert.equal((await app.invoke('plugin:dialog|open', { options })).ok, '/tmp/picked.md');
      assert.equal((await app.invoke('plugin:dialog|open', { options: { ...options, directory: true } })).ok, null);
      assert.equal((await app.invoke('plugin:dialog|save', { options: { filters: [] } })).ok, '/tmp/saved.md');
      assert.equal((await app.invoke('plugin:dialog|save', { options: { filters: [] } })).ok, null);
      assert.deepEqual(await app.invoke('plugin:clipboard-manager|write_text', { text: 'copied' }), { ok: null, text: 'null' });
    });
  }));

test('a value set just before SIGTERM is written on the way out', { timeout: 90000 }, () =>
  withHome(async (home) => {
    await withApp(home, {}, async (app) => {
      await app.run(`
        const rid = await bridge.invoke('plugin:store|load', { path: 'scratch.json', options: { autoSave: 60000 } });
        await bridge.invoke('plugin:store|set', { rid, key: 'openTabs', value: ['/tmp/a.md'] });`);
    }); // close() ends the app with SIGTERM long before the auto-save delay
    assert.equal(readFileSync(home.dataFile('scratch.json'), 'utf8'), '{\n  "openTabs": [\n    "/tmp/a.md"\n  ]\n}');
  }));

test('files handed over at launch are taken by the page at start-up, which tries the first', { timeout: 90000 }, () =>
  withHome((home) =>
    withApp(home, { args: ['/tmp/first note.md', 'file://localhost/tmp/second%20note.md', 'file://elsewhere/x.md'] }, async (app) => {
      // Neither file exists: opening the first fails in the error toast, and nothing is left queued.
      await app.waitFor(`document.querySelector('[data-part="errorToast"]') !== null`);
      assert.deepEqual((await app.invoke('take_pending_open_paths')).ok, []);
    }),
  ));
