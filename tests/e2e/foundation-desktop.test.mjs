// The interface's own settings in the real app under Xvfb: a theme switched with the toolbar's control
// is written to settings.json (sorted keys, two-space indent) and is the theme of the next start; the
// window's own parts (the native menu bar) take GTK's dark variant with the dark theme, and leave it
// with the light one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { PageActions, appWindow } from './support/page-actions.mjs';
import { appBinary, scratchHome, startWithAnswers, stateTimeoutMs } from './support/webdriver.mjs';

const skip = existsSync(appBinary) ? false : `no application at ${appBinary}: build it first`;
const themeSwitch = '[role="toolbar"] [data-action="theme"]';
// The switch is a checkbox drawn as a sun or moon inside its label, which takes the click.
const themeSwitchLabel = '[role="toolbar"] label:has(> [data-action="theme"])';
const documentTheme = 'document.documentElement.dataset.theme';

// Each step starts the app again on the same home, so its `before` theme is the one the previous step saved.
const steps = [
  { name: 'the default light theme switched to dark', before: 'ruvo-light', after: 'ruvo-dark', stored: 'dark' },
  { name: 'the dark theme of the last run switched back to light', before: 'ruvo-dark', after: 'ruvo-light', stored: 'light' },
];
// The GTK theme variant the window shows with each theme (none: the light default).
const variantOf = { 'ruvo-light': null, 'ruvo-dark': 'dark' };

/** The GTK theme variant the app's X window asks the desktop for (GTK sets it from its settings), or null. */
async function themeVariant(app) {
  const property = execFileSync('xprop', ['-id', await appWindow(app), '_GTK_THEME_VARIANT']).toString();
  return /= "(.*)"/.exec(property)?.[1] ?? null;
}

async function waitForVariant(app, wanted) {
  const deadline = Date.now() + stateTimeoutMs;
  for (;;) {
    const variant = await themeVariant(app);
    if (variant === wanted) return;
    if (Date.now() > deadline) assert.fail(`the window's theme variant is ${variant}, not ${wanted}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** The first object, at any depth, whose keys are not in ascending order, or null. */
function unsortedObject(value) {
  if (Array.isArray(value)) return value.map(unsortedObject).find((found) => found !== null) ?? null;
  if (value === null || typeof value !== 'object') return null;
  const keys = Object.keys(value);
  if (keys.some((key, i) => i > 0 && keys[i - 1] >= key)) return keys;
  return Object.values(value).map(unsortedObject).find((found) => found !== null) ?? null;
}

/** The settings file once the app has written `theme` into it (it saves shortly after a change). */
async function writtenSettings(path, theme) {
  const deadline = Date.now() + stateTimeoutMs;
  for (;;) {
    const text = existsSync(path) ? readFileSync(path, 'utf8') : '';
    try {
      if (JSON.parse(text)['ruvo-settings']?.theme === theme) return text;
    } catch {
      // not written yet, or being replaced
    }
    if (Date.now() > deadline) throw new Error(`settings.json never held theme ${theme}: ${text}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** Whether the last run's session, as stored in `home`, holds `project`: the next start reopens it. */
function sessionHolds(home, project) {
  try {
    return JSON.parse(readFileSync(home.dataFile('session.json'), 'utf8'))['ruvo-session']?.rootPath === project;
  } catch {
    return false;
  }
}

/**
 * Starts the app on `home` with `project` open: a start that restores the last session shows it at
 * once, any other start opens it from the welcome page.
 */
async function openProject(home, project) {
  const restores = sessionHolds(home, project);
  const app = await startWithAnswers(home, [project]);
  await app.waitFor(`document.querySelector('${restores ? themeSwitch : 'app-welcome [data-action="openFolder"]'}') !== null`);
  return { app, page: new PageActions(app) };
}

test('a theme switched in the toolbar is saved in settings.json and applied at the next start', { skip, timeout: 180000 }, async (t) => {
  const home = scratchHome();
  try {
    const project = join(home.env.HOME, 'proj');
    mkdirSync(project, { recursive: true });
    writeFileSync(join(project, 'note.md'), '# Note\n');
    const settingsFile = home.dataFile('settings.json');

    for (const step of steps) {
      await t.test(step.name, async () => {
        const { app, page } = await openProject(home, project);
        try {
          assert.equal(await app.run(`return ${documentTheme};`), step.before, 'the theme at start');
          assert.equal(await themeVariant(app), variantOf[step.before], 'the window at start');
          if (!(await page.exists(themeSwitch))) await page.click('app-welcome [data-action="openFolder"]');
          await page.click(themeSwitchLabel);
          await app.waitFor(`${documentTheme} === ${JSON.stringify(step.after)}`);
          await waitForVariant(app, variantOf[step.after]);

          const text = await writtenSettings(settingsFile, step.stored);
          const written = JSON.parse(text);
          assert.equal(unsortedObject(written), null, `keys out of order in ${text}`);
          assert.equal(text, JSON.stringify(written, null, 2), 'two-space indent');
          assert.deepEqual(written['ruvo-settings'].recentFolders, [project]);
          assert.equal(await app.quit(), 0);
        } finally {
          await app.close();
        }
      });
    }

    await t.test('the light theme of the last run is the theme at start', async () => {
      const { app } = await openProject(home, project);
      try {
        assert.equal(await app.run(`return ${documentTheme};`), 'ruvo-light');
        assert.equal(await themeVariant(app), null, 'the window at start');
      } finally {
        await app.close();
      }
    });
  } finally {
    await home.remove();
  }
});
