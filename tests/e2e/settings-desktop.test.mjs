// A user changes the preferences in the real application under Xvfb: the settings dialog from the gear
// button, hidden files in the tree, launch at login as an entry in the test's own XDG_CONFIG_HOME, the
// interface language, and the licence notices embedded in the application.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import ja from '../../ui/public/i18n/ja.json' with { type: 'json' };
import { PageActions, pressKeysInWindow, typeText } from './support/page-actions.mjs';
import { appBinary, scratchHome, startWithAnswers } from './support/webdriver.mjs';

const skip = existsSync(appBinary) ? false : `no application at ${appBinary}: build it first`;

describe('the settings dialog in the desktop application', { skip }, () => {
  let home;
  let project;
  let app;
  let s;

  before(async () => {
    home = scratchHome();
    project = join(home.env.HOME, 'proj');
    mkdirSync(project, { recursive: true });
    writeFileSync(join(project, 'a.md'), 'alpha\n');
    writeFileSync(join(project, '.hidden.md'), 'hidden\n');
    app = await startWithAnswers(home, [project]);
    s = new PageActions(app);
    await app.waitFor('document.querySelector("app-welcome") !== null');
  });

  after(async () => {
    await app?.close();
    await home?.remove();
  });

  const dialogOpen = () => s.exists('app-settings-dialog [role="dialog"]');
  const openSettings = async (gear) => {
    await s.click(gear);
    await s.waitFor(() => document.activeElement?.closest('app-settings-dialog [role="dialog"]') != null, 'focus in the dialog');
  };

  it('opens from the welcome page gear with the focus inside, and Escape closes it', async () => {
    await openSettings('app-welcome [data-action="settings"]');
    assert.equal(await s.text('#settings-title'), 'Settings');
    await pressKeysInWindow(app, 'Escape');
    await s.waitFor(() => document.querySelector('app-settings-dialog [role="dialog"]') === null, 'the dialog to close');
  });

  it('lists the tree again with hidden files once the toggle is on', async () => {
    await s.click('app-welcome [data-action="openFolder"]');
    const rows = () => s.attributes('app-file-tree [data-path]', 'data-path');
    await s.waitFor(() => document.querySelector('app-file-tree [data-path]') !== null, 'the tree');
    assert.deepEqual(await rows(), [join(project, 'a.md')]);
    await openSettings('app-header [data-action="settings"]');
    await s.click('[data-row="showHiddenFiles"] input');
    await s.waitFor((p) => document.querySelector(`app-file-tree [data-path="${p}"]`) !== null, 'the hidden file', join(project, '.hidden.md'));
    assert.equal(await s.run(() => document.querySelector('[data-row="showHiddenFiles"] input').checked), true);
  });

  it('switches launch at login on and off as an autostart entry', async () => {
    const entry = join(home.env.XDG_CONFIG_HOME, 'autostart', 'local.ruvo.app.desktop');
    const toggle = '[data-row="autostart"] input';
    assert.ok(await dialogOpen());
    assert.equal(existsSync(entry), false);
    await s.click(toggle);
    await s.waitFor(() => document.querySelector('[data-row="autostart"] input').checked, 'the toggle on');
    assert.equal(
      readFileSync(entry, 'utf8'),
      `[Desktop Entry]\nType=Application\nName=Ruvo\nExec="${realpathSync(appBinary)}"\n`,
    );
    execFileSync('desktop-file-validate', [entry]);
    await s.click(toggle);
    await s.waitFor(() => !document.querySelector('[data-row="autostart"] input').checked, 'the toggle off');
    assert.equal(existsSync(entry), false);
  });

  it('reloads into the chosen language, back in the open folder', async () => {
    // The page may turn Japanese before it reloads: only a page without this mark is the reloaded one.
    await s.run(() => (window.ruvoBeforeReload = true));
    await s.click('[data-row="language"] option[value="ja"]');
    await s.waitFor(
      (title) =>
        !window.ruvoBeforeReload &&
        document.querySelector('app-header [data-action="settings"]')?.getAttribute('aria-label') === title,
      'the Japanese workspace page',
      ja.settings.title,
    );
    await s.waitFor((p) => document.querySelector(`app-file-tree [data-path="${p}"]`) !== null, 'the folder again', join(project, 'a.md'));
    assert.equal(await dialogOpen(), false);
    await openSettings('app-header [data-action="settings"]');
    assert.equal(await s.run(() => document.querySelector('[data-row="language"] select').value), 'ja');
    assert.equal(await s.text('#settings-title'), ja.settings.title);
  });

  it('asks about an unsaved tab in a prompt drawn above the dialog and holding the focus', async () => {
    await pressKeysInWindow(app, 'Escape');
    await s.waitFor(() => document.querySelector('app-settings-dialog [role="dialog"]') === null, 'the dialog to close');
    await s.click(`app-file-tree [data-path="${join(project, 'a.md')}"]`);
    await s.waitFor(() => document.querySelector('.monaco-editor .view-lines')?.textContent?.includes('alpha'), 'a.md in the editor');
    await s.click('.monaco-editor .view-lines');
    await typeText(app, 'x');
    await s.waitFor(() => document.querySelector('app-tab-bar [data-dirty]') !== null, 'the unsaved tab');
    await openSettings('app-header [data-action="settings"]');
    await s.click('[data-row="language"] option[value="en"]');
    const prompt = 'app-unsaved-dialog [role="dialog"]';
    await s.waitFor((q) => document.querySelector(q) !== null, 'the prompt', prompt);
    // What the pointer and the keyboard reach is the prompt, not the dialog under it.
    await s.waitFor((q) => document.activeElement?.closest(q) != null, 'the focus in the prompt', prompt);
    const onTop = await s.run((q) => {
      const box = document.querySelector(`${q} .tw\\:modal-box`).getBoundingClientRect();
      return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2)?.closest(q) != null;
    }, prompt);
    assert.equal(onTop, true);
    // Return answers the focused safe choice, Cancel: the dialog and the language stay.
    await pressKeysInWindow(app, 'Return');
    await s.waitFor((q) => document.querySelector(q) === null, 'the prompt to close', prompt);
    assert.equal(await dialogOpen(), true);
    assert.equal(await s.text('#settings-title'), ja.settings.title);
    assert.equal(await s.exists('app-tab-bar [data-dirty]'), true);
  });

  it('serves the generated licence notices with the rest of the interface', async () => {
    const text = await s.run(() => fetch('licenses/third-party-licenses.txt').then((answer) => answer.text()));
    assert.match(text, /^Package: @angular\/core\nLicense: MIT\n/m);
    assert.match(text, /^ {2}libwebkit2gtk-4\.1-0 /m);
    assert.match(text, /GNU Lesser General Public License/);
  });
});
