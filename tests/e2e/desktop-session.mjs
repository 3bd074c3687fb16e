// Drives the real application under Xvfb through WebKitWebDriver: a scratch HOME and XDG folders, dialogs
// answered from a file (the shell's automation test double), and the application's exit status.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const appBinary = process.env.RUVO_BINARY ?? join(repo, 'build', 'ruvo');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitFor(check, what, limitMs = 20000) {
  const end = Date.now() + limitMs;
  for (;;) {
    const value = await check().catch(() => undefined);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** Starts an X server on a display it picks itself; answers the display name and a stop function. */
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let output = '';
  xvfb.stdout.on('data', (chunk) => (output += chunk));
  const number = await waitFor(async () => output.match(/^(\d+)\n/)?.[1], 'Xvfb');
  return { display: `:${number}`, process: xvfb };
}

/** One scratch user: HOME and the XDG folders in a fresh temporary folder. */
export function scratchUser() {
  const base = mkdtempSync(join(tmpdir(), 'ruvo-e2e-'));
  const home = join(base, 'home');
  const env = {
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_STATE_HOME: join(home, '.local', 'state'),
    XDG_RUNTIME_DIR: join(base, 'runtime'),
  };
  for (const folder of Object.values(env)) mkdirSync(folder, { recursive: true, mode: 0o700 });
  return { base, home, env, trash: join(env.XDG_DATA_HOME, 'Trash', 'files'), remove: () => rmSync(base, { recursive: true, force: true }) };
}

/**
 * A running application with its WebDriver session. `answers` is the list the native dialogs answer from,
 * one element per dialog in order; `setAnswers` replaces the rest of the list while the app runs.
 */
export async function launchApp(user, { answers = [] } = {}) {
  const answersFile = join(user.base, 'dialog-answers.json');
  const statusFile = join(user.base, 'exit-status');
  rmSync(statusFile, { force: true });
  writeFileSync(answersFile, JSON.stringify(answers));
  // A wrapper records the application's exit status, which the driver does not report.
  const wrapper = join(user.base, 'ruvo-wrapper.sh');
  writeFileSync(wrapper, `#!/bin/sh\n"$RUVO_E2E_APP" "$@"\necho $? > "$RUVO_E2E_STATUS"\n`, { mode: 0o755 });

  const x = await startXvfb();
  // A window manager, so that the window can be asked to close as its close button would.
  const windowManager = spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: x.display }, stdio: 'ignore' });
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: {
      PATH: process.env.PATH,
      LANG: 'C.UTF-8',
      ...user.env,
      DISPLAY: x.display,
      GDK_BACKEND: 'x11',
      NO_AT_BRIDGE: '1',
      LIBGL_ALWAYS_SOFTWARE: '1',
      WEBKIT_DISABLE_COMPOSITING_MODE: '1',
      RUVO_TEST_DIALOG_ANSWERS: answersFile,
      RUVO_E2E_APP: appBinary,
      RUVO_E2E_STATUS: statusFile,
    },
    stdio: ['ignore', 'ignore', 'ignore'],
  });
  const base = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${base}/status`)).ok, 'WebKitWebDriver');

  const created = await request(base, 'POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: wrapper, args: ['--automation'] } } },
  });
  const session = new AppSession(`${base}/session/${created.sessionId}`);
  const app = {
    session,
    statusFile,
    setAnswers: (list) => writeFileSync(answersFile, JSON.stringify(list)),
    exitStatus: () => (existsSync(statusFile) ? Number(readFileSync(statusFile, 'utf8').trim()) : null),
    waitForExit: () => waitFor(async () => app.exitStatus() !== null, 'the application to end').then(() => app.exitStatus()),
    /** Asks the window manager to close the window, as a click on its close button does. */
    closeWindow() {
      execFileSync('wmctrl', ['-c', 'Ruvo'], { env: { ...process.env, DISPLAY: x.display } });
    },
    clipboard() {
      return execFileSync('xclip', ['-o', '-selection', 'clipboard'], { env: { ...process.env, DISPLAY: x.display } }).toString();
    },
    async stop() {
      await request(session.url, 'DELETE', '').catch(() => undefined);
      driver.kill();
      windowManager.kill();
      x.process.kill();
    },
  };
  await session.waitFor(() => document.querySelector('app-root') !== null && !document.getElementById('ruvo-splash'), 'the start-up');
  return app;
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const data = await response.json().catch(() => ({}));
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(data.value ?? data)}`);
  return data.value;
}

const elementKey = 'element-6066-11e4-a52e-4f735466cecf';

/** The WebDriver calls the scenarios use. */
export class AppSession {
  constructor(url) {
    this.url = url;
  }

  /** Runs a function in the page; its arguments and result travel as JSON. */
  run(fn, ...args) {
    return request(this.url, 'POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve((${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
          .then((value) => done({ value }), (error) => done({ error: String(error) }));`,
      args,
    }).then((answer) => {
      if (answer?.error) throw new Error(answer.error);
      return answer?.value;
    });
  }

  waitFor(fn, what, ...args) {
    return waitFor(() => this.run(fn, ...args), what);
  }

  async find(selector) {
    const found = await request(this.url, 'POST', '/element', { using: 'css selector', value: selector });
    return found[elementKey];
  }

  async click(selector) {
    await this.waitFor((s) => document.querySelector(s) !== null, selector, selector);
    await request(this.url, 'POST', `/element/${await this.find(selector)}/click`, {});
  }

  async typeInto(selector, text) {
    await request(this.url, 'POST', `/element/${await this.find(selector)}/value`, { text });
  }

  /** Presses keys as a person would: each entry is a key value (one character or a WebDriver key). */
  async keys(...values) {
    const actions = [];
    for (const value of values) actions.push({ type: 'keyDown', value }, { type: 'keyUp', value });
    await request(this.url, 'POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  /** Holds the modifier keys while pressing one key. */
  async chord(modifiers, key) {
    const actions = [
      ...modifiers.map((value) => ({ type: 'keyDown', value })),
      { type: 'keyDown', value: key },
      { type: 'keyUp', value: key },
      ...modifiers.reverse().map((value) => ({ type: 'keyUp', value })),
    ];
    await request(this.url, 'POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  async contextClick(selector) {
    const element = await this.find(selector);
    await request(this.url, 'POST', '/actions', {
      actions: [
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', origin: { [elementKey]: element }, x: 0, y: 0 },
            { type: 'pointerDown', button: 2 },
            { type: 'pointerUp', button: 2 },
          ],
        },
      ],
    });
  }

  async screenshot(path) {
    const data = await request(this.url, 'GET', '/screenshot');
    writeFileSync(path, Buffer.from(data, 'base64'));
  }

  text(selector) {
    return this.run((s) => document.querySelector(s)?.textContent?.replace(/\s+/g, ' ').trim() ?? null, selector);
  }
}

export const Keys = {
  control: '\uE009',
  shift: '\uE008',
  escape: '\uE00C',
  enter: '\uE007',
  tab: '\uE004',
  backspace: '\uE003',
};
