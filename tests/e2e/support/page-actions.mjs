// What a person does in the desktop app's page, over an AppSession's WebDriver session: clicks, key
// presses, the context menu, reading texts; and through the X server: closing the window, the clipboard.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

import { stateTimeoutMs } from './webdriver.mjs';

const elementKey = 'element-6066-11e4-a52e-4f735466cecf';

export const Keys = {
  control: '\uE009',
  shift: '\uE008',
  escape: '\uE00C',
  enter: '\uE007',
  end: '\uE010',
};

export class PageActions {
  constructor(app) {
    this.app = app;
  }

  /** Runs a function in the page with JSON arguments and answers its (awaited) result. */
  run(fn, ...values) {
    return this.app.run(`return (${fn})(...args);`, ...values);
  }

  /** Polls a function in the page until it answers a true value. */
  async waitFor(fn, what, ...values) {
    const deadline = Date.now() + stateTimeoutMs;
    for (;;) {
      const value = await this.run(fn, ...values).catch(() => undefined);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  path(suffix) {
    return `/session/${this.app.id}${suffix}`;
  }

  /** Waits until the selector matches, then answers the element's WebDriver reference. */
  async find(selector) {
    await this.app.waitFor(`document.querySelector(${JSON.stringify(selector)}) !== null`);
    const found = await this.app.request('POST', this.path('/element'), { using: 'css selector', value: selector });
    return found[elementKey];
  }

  /**
   * Clicks the element once it is there and can take a click (shown, laid out, not covered). `ready`, when
   * given, brings about the state the click needs again before each new try (such as a row scrolled into
   * view that the page moved meanwhile).
   */
  async click(selector, ready = async () => {}) {
    const deadline = Date.now() + stateTimeoutMs;
    for (;;) {
      try {
        await this.app.request('POST', this.path(`/element/${await this.find(selector)}/click`), {});
        return;
      } catch (error) {
        if (!/not interactable|stale element|intercepted/.test(String(error)) || Date.now() > deadline) throw error;
        await new Promise((resolve) => setTimeout(resolve, 100));
        await ready();
      }
    }
  }

  /**
   * Opens the context menu of an element at its centre. WebKitWebDriver's right-button actions also
   * deliver a left click, so the event is dispatched in the page as the web view would send it.
   */
  async contextClick(selector) {
    await this.find(selector);
    await this.run((s) => {
      const element = document.querySelector(s);
      const box = element.getBoundingClientRect();
      const init = { bubbles: true, cancelable: true, button: 2, clientX: box.x + box.width / 2, clientY: box.y + box.height / 2 };
      element.dispatchEvent(new MouseEvent('contextmenu', init));
    }, selector);
  }

  pointer(actions) {
    return this.app.request('POST', this.path('/actions'), {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
    });
  }

  /** Presses each key in turn: a character, or one of `Keys`. */
  keys(...values) {
    const actions = values.flatMap((value) => [
      { type: 'keyDown', value },
      { type: 'keyUp', value },
    ]);
    return this.app.request('POST', this.path('/actions'), { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  /** Holds the modifiers while pressing the key. */
  chord(modifiers, key) {
    const actions = [
      ...modifiers.map((value) => ({ type: 'keyDown', value })),
      { type: 'keyDown', value: key },
      { type: 'keyUp', value: key },
      ...[...modifiers].reverse().map((value) => ({ type: 'keyUp', value })),
    ];
    return this.app.request('POST', this.path('/actions'), { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  /** The element's text with its white space folded, or null when nothing matches. */
  text(selector) {
    return this.app.run(
      `return document.querySelector(args[0])?.textContent?.replace(/\\s+/g, ' ').trim() ?? null;`,
      selector,
    );
  }

  /** The attribute of every match, in document order. */
  attributes(selector, name) {
    return this.app.run(`return [...document.querySelectorAll(args[0])].map((e) => e.getAttribute(args[1]));`, selector, name);
  }

  exists(selector) {
    return this.app.run(`return document.querySelector(args[0]) !== null;`, selector);
  }

  screenshot() {
    return this.app.request('GET', this.path('/screenshot')).then((data) => Buffer.from(data, 'base64'));
  }
}

/**
 * The X window id of the app's window, found by the app's process (the child of the exit recorder), so
 * that other apps on the same display are left alone.
 */
export async function appWindow(app) {
  const recorder = readFileSync(`${app.exitFile}.pid`, 'utf8').trim();
  const children = readFileSync(`/proc/${recorder}/task/${recorder}/children`, 'utf8').trim().split(/\s+/);
  const deadline = Date.now() + stateTimeoutMs;
  for (;;) {
    const windows = execFileSync('wmctrl', ['-lp']).toString().split('\n');
    const line = windows.find((entry) => children.includes(entry.split(/\s+/)[2]));
    if (line) return line.split(/\s+/)[0];
    if (Date.now() > deadline) throw new Error(`no window of process ${children.join(', ')}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** Asks the window manager to close the app's window, as its close button does. */
export async function closeWindowByManager(app) {
  execFileSync('wmctrl', ['-i', '-c', await appWindow(app)]);
}

/**
 * Presses keys on the real keyboard of the display, with the app's window active: X key names such as
 * "Down", "End" or "ctrl+q", one after the other, or { type: "text" } for a text typed key by key (30 ms
 * apart, or `delay` ms: { type: "text", delay: 0 } sends them all at once). They go
 * through GTK's own key handling and input method.
 */
export async function pressKeysInWindow(app, ...keys) {
  execFileSync('xdotool', ['windowactivate', '--sync', await appWindow(app)]);
  for (const key of keys) {
    const args = typeof key === 'string' ? ['key', key] : ['type', key.type];
    execFileSync('xdotool', [args[0], '--clearmodifiers', '--delay', String(key.delay ?? 30), args[1]]);
  }
}

/**
 * Where a point of the page (CSS pixels from the web view's top left corner) lies in the app's X
 * window: the web view is the window's lower part, under the menu bar.
 */
async function windowPoint(app, x, y) {
  const id = await appWindow(app);
  const geometry = execFileSync('xdotool', ['getwindowgeometry', '--shell', id]).toString();
  const height = Number(/HEIGHT=(\d+)/.exec(geometry)[1]);
  const pageHeight = await app.run('return window.innerHeight;');
  return { id, x: String(Math.round(x)), y: String(Math.round(y + height - pageHeight)) };
}

/** Moves the real pointer to a point of the page through the X server, pressing nothing. */
export async function pointAt(app, x, y) {
  const point = await windowPoint(app, x, y);
  execFileSync('xdotool', ['windowactivate', '--sync', point.id]);
  execFileSync('xdotool', ['mousemove', '--window', point.id, point.x, point.y]);
}

/** Moves the real pointer to a point of the page and clicks its left button there, through the X server. */
export async function clickAt(app, x, y) {
  await pointAt(app, x, y);
  execFileSync('xdotool', ['click', '1']);
}

/** Drags with the real pointer's left button from one point of the page to another, in small steps. */
export async function dragAt(app, from, to, steps = 8) {
  const start = await windowPoint(app, from.x, from.y);
  execFileSync('xdotool', ['windowactivate', '--sync', start.id]);
  execFileSync('xdotool', ['mousemove', '--window', start.id, start.x, start.y, 'mousedown', '1']);
  for (let step = 1; step <= steps; step++) {
    const point = await windowPoint(app, from.x + ((to.x - from.x) * step) / steps, from.y + ((to.y - from.y) * step) / steps);
    execFileSync('xdotool', ['mousemove', '--window', point.id, point.x, point.y, 'sleep', '0.03']);
  }
  execFileSync('xdotool', ['mouseup', '1']);
}

/** Presses keys in the app's window as the X server delivers them (xdotool names: "ctrl+shift+j", "Return"). */
export function pressKeys(app, ...keys) {
  return pressKeysInWindow(app, ...keys);
}

/**
 * Presses keys (one, or a list as pressKeysInWindow takes them) in the app's window until `ready()`
 * answers true, at most three times: a key pressed while the window manager is still giving a new
 * window the focus can go nowhere. Only for keys that may be pressed twice (opening a panel again only
 * focuses it; saving again saves the same text; a text typed over the whole of a field's own).
 */
export async function pressKeysUntil(app, keys, ready, what) {
  for (let attempt = 1; ; attempt++) {
    await pressKeysInWindow(app, ...(Array.isArray(keys) ? keys : [keys]));
    const deadline = Date.now() + 5000;
    while (!(await ready()) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    if (await ready()) return;
    if (attempt === 3) throw new Error(`${keys} never ${what}`);
  }
}

/** Types text into the app's window through the X server, one key event per character. */
export function typeText(app, text) {
  return pressKeysInWindow(app, { type: text });
}

export function clipboardText() {
  return execFileSync('xclip', ['-o', '-selection', 'clipboard']).toString();
}
