// Drives the real desktop app through WebKitWebDriver's HTTP API: one driver and one app per session,
// each with a scratch HOME and XDG folders.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, readFileSync, existsSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, '..', '..', '..');
export const appBinary = process.env.RUVO_APP ?? join(repoRoot, 'build', 'ruvo');
const exitRecorder = join(here, 'record-exit.py');
const startTimeoutMs = 60000;
/**
 * How long a story waits for a state before it fails. Only a failing story waits this long: a loaded
 * machine (eight busy loops beside the builds) took more than 15 s to load the code editor into a new
 * window.
 */
export const stateTimeoutMs = 60000;

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A scratch home: HOME, XDG data/config/cache/runtime folders under one temporary folder.
export function scratchHome() {
  const root = mkdtempSync(join(tmpdir(), 'ruvo-e2e-'));
  const env = {
    HOME: join(root, 'home'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_RUNTIME_DIR: join(root, 'runtime'),
  };
  for (const folder of Object.values(env)) mkdirSync(folder, { recursive: true, mode: 0o700 });
  return {
    root,
    env,
    dataFile: (name) => join(env.XDG_DATA_HOME, 'local.ruvo.app', name),
    configFile: (name) => join(env.XDG_CONFIG_HOME, 'local.ruvo.app', name),
    // The web processes may still be leaving when the app has ended: retry for a while.
    remove: async () => {
      for (let attempt = 0; ; attempt++) {
        try {
          rmSync(root, { recursive: true, force: true });
          return;
        } catch (error) {
          if (attempt >= 50) throw error;
          await sleep(100);
        }
      }
    },
  };
}

export class AppSession {
  // Rejects when the app ends before its session has started, or has not started within
  // `startTimeoutMs`; the driver and the app are ended then. `user` ({ uid, gid }) runs the driver
  // and the app as that user (the scratch home must be theirs).
  static async start(home, { env = {}, args = [], app = appBinary, user = undefined } = {}) {
    const port = await freePort();
    const exitFile = join(home.root, `exit-${port}`);
    const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      // No shader cache: WebKit's helper processes could still be writing it while the scratch home goes.
      env: {
        ...process.env,
        ...home.env,
        MESA_SHADER_CACHE_DISABLE: 'true',
        // No accessibility bus unless a test asks for one.
        NO_AT_BRIDGE: '1',
        ...env,
        RUVO_APP_UNDER_TEST: app,
        RUVO_EXIT_FILE: exitFile,
      },
      stdio: ['ignore', 'ignore', 'pipe'],
      ...(user ?? {}),
    });
    let log = '';
    driver.stderr.on('data', (chunk) => { log += chunk; });
    const session = new AppSession(driver, `http://127.0.0.1:${port}`, exitFile, () => log);
    try {
      for (let i = 0; ; i++) {
        try {
          await fetch(`${session.base}/status`);
          break;
        } catch (error) {
          if (i > 100) throw new Error(`WebKitWebDriver did not start: ${log}`);
          await sleep(50);
        }
      }
      // The driver waits for the app without a limit: an app that has ended answers for it.
      const starting = new AbortController();
      const watching = session.abortWhenAppEnds(starting, startTimeoutMs);
      try {
        const created = await session.request('POST', '/session', {
          capabilities: {
            alwaysMatch: {
              'webkitgtk:browserOptions': { binary: exitRecorder, args: ['--automation', ...args] },
            },
          },
        }, starting.signal);
        session.id = created.sessionId;
      } finally {
        session.starting = false;
        await watching;
      }
      await session.waitFor('document.readyState === "complete" && !!window.__RUVO_BRIDGE__');
      return session;
    } catch (error) {
      await session.close();
      throw error;
    }
  }

  constructor(driver, base, exitFile, log) {
    this.driver = driver;
    this.base = base;
    this.exitFile = exitFile;
    this.log = log;
    this.id = null;
    this.starting = true;
  }

  // While the session is starting: aborts `controller` once the app has ended or the time is up.
  async abortWhenAppEnds(controller, timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    while (this.starting) {
      const status = await this.exitStatus(0);
      if (status !== null) {
        controller.abort(new Error(`the app ended with status ${status} before its session started\n${this.log()}`));
        return;
      }
      if (Date.now() > deadline) {
        controller.abort(new Error(`the app did not start within ${timeoutMs} ms\n${this.log()}`));
        return;
      }
      await sleep(50);
    }
  }

  async request(method, path, body, signal) {
    const response = await fetch(this.base + path, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal,
    });
    const json = await response.json();
    if (json.value && json.value.error) {
      throw new Error(`${method} ${path}: ${json.value.error}: ${json.value.message}\n${this.log()}`);
    }
    return json.value;
  }

  // Runs `body` (the text of an async function body, with `bridge` and `args` in scope) in the page.
  async run(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      const bridge = window.__RUVO_BRIDGE__;
      (async () => { ${body} })().then((value) => done({ ok: value === undefined ? null : value }),
                                       (error) => done({ err: String(error) }));`;
    const result = await this.request('POST', `/session/${this.id}/execute/async`, { script, args });
    if (result && 'err' in result) throw new Error(result.err);
    return result?.ok;
  }

  // The page's answer to one bridge call: { ok } or { err } with the bare rejection text.
  async invoke(cmd, args = {}) {
    return this.request('POST', `/session/${this.id}/execute/async`, {
      script: `const done = arguments[2];
        window.__RUVO_BRIDGE__.invoke(arguments[0], arguments[1]).then(
          (value) => done({ ok: JSON.stringify(value) === undefined ? null : JSON.stringify(value) }),
          (error) => done({ err: error }));`,
      args: [cmd, args],
    }).then((r) => ('ok' in r ? { ok: r.ok === null ? null : JSON.parse(r.ok), text: r.ok } : r));
  }

  async waitFor(condition, timeoutMs = stateTimeoutMs) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        const value = await this.request('POST', `/session/${this.id}/execute/sync`, {
          script: `return !!(${condition});`,
          args: [],
        });
        if (value) return;
      } catch (error) {
        // the page may be between documents
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${condition}`);
      await sleep(50);
    }
  }

  // Asks the app to quit from the page and answers its exit status.
  async quit() {
    await this.run(`bridge.invoke('quit_app', {}); return null;`).catch(() => {});
    return this.exitStatus();
  }

  windowRect() { return this.request('GET', `/session/${this.id}/window/rect`); }
  setWindowRect(rect) { return this.request('POST', `/session/${this.id}/window/rect`, rect); }

  // The app's exit status once it has ended (recorded by the wrapper the driver started).
  async exitStatus(timeoutMs = stateTimeoutMs) {
    const deadline = Date.now() + timeoutMs;
    while (!existsSync(this.exitFile) || readFileSync(this.exitFile, 'utf8').trim() === '') {
      if (Date.now() > deadline) return null;
      await sleep(50);
    }
    return Number(readFileSync(this.exitFile, 'utf8').trim());
  }

  async close() {
    // End the app first (its recorder passes SIGTERM on; the app flushes and exits), then the session.
    if ((await this.exitStatus(0)) === null && existsSync(`${this.exitFile}.pid`)) {
      try { process.kill(Number(readFileSync(`${this.exitFile}.pid`, 'utf8')), 'SIGTERM'); } catch {}
      await this.exitStatus(10000);
    }
    if (this.id) {
      await this.request('DELETE', `/session/${this.id}`).catch(() => {});
      this.id = null;
    }
    if (this.driver.exitCode === null && this.driver.signalCode === null) {
      this.driver.kill('SIGTERM');
      await new Promise((r) => this.driver.once('exit', r));
    }
  }
}

/** The file the app's pickers take their answers from in the tests (RUVO_TEST_DIALOG_ANSWERS), one per home. */
export const dialogAnswersFile = (home) => join(home.root, 'dialog-answers.json');

/**
 * Starts the app in `home` with `settings` stored as its settings (when given) and the folder and file
 * pickers answering `answers` in turn (RUVO_TEST_DIALOG_ANSWERS).
 */
export async function startWithAnswers(home, answers, { settings, env = {} } = {}) {
  if (settings) {
    const settingsFile = home.dataFile('settings.json');
    mkdirSync(dirname(settingsFile), { recursive: true });
    writeFileSync(settingsFile, JSON.stringify({ 'ruvo-settings': settings }));
  }
  const answersFile = dialogAnswersFile(home);
  writeFileSync(answersFile, JSON.stringify(answers));
  return AppSession.start(home, { env: { ...env, RUVO_TEST_DIALOG_ANSWERS: answersFile } });
}
