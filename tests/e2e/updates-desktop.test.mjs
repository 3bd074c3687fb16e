// A user updates the real application from a release feed on the loopback interface: an HTTPS server
// with a certificate of a test CA, packages signed by the real minisign tool with a key made here. The
// app runs as a copy in a scratch folder, so installing replaces that copy, never build/ruvo.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, chownSync, copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import en from '../../ui/public/i18n/en.json' with { type: 'json' };
import { PageActions } from './support/page-actions.mjs';
import { UpdateFeed, makeCertificates, makeKeys, makePackage, manifest, sign, stubExecutable } from './support/update-feed.mjs';
import { AppSession, appBinary, scratchHome, stateTimeoutMs } from './support/webdriver.mjs';

const skip = existsSync(appBinary) ? false : `no application at ${appBinary}: build it first`;
const currentVersion = '0.4.0';
const offered = '0.9.0';
const notes = 'Faster search.\nA new theme.';
const available = en.update.available.replace('{{version}}', offered).replace('{{current}}', currentVersion);
const failed = (detail) => en.update.error.replace('{{detail}}', detail);

/** Keys, certificates and the packages every story uses, made once. */
function makeRelease(folder) {
  mkdirSync(folder, { recursive: true });
  const certificates = makeCertificates(join(folder, 'tls'));
  const keys = makeKeys(folder, 'release');
  const foreign = makeKeys(folder, 'foreign');
  const stub = stubExecutable(offered, 1_500_000);
  const good = makePackage(folder, 'good.tar.gz', { ruvo: stub });
  const twoMembers = makePackage(folder, 'two.tar.gz', { ruvo: stub, extra: 'x' });
  return {
    certificates,
    keys,
    stub,
    good: readFileSync(good),
    goodSignature: sign(keys, good, `version:${offered}`),
    foreignSignature: sign(foreign, good, `version:${offered}`),
    olderSignature: sign(keys, good, 'version:0.8.0'),
    twoMembers: readFileSync(twoMembers),
    twoMembersSignature: sign(keys, twoMembers, `version:${offered}`),
  };
}

/** A copy of the app in a folder of its own, and a scratch home whose settings turn the start-up check on. */
function prepare(home, { startupCheck = true } = {}) {
  const folder = join(home.root, 'app');
  mkdirSync(folder);
  const executable = join(folder, 'ruvo');
  copyFileSync(appBinary, executable);
  chmodSync(executable, 0o755);
  mkdirSync(join(home.env.XDG_DATA_HOME, 'local.ruvo.app'), { recursive: true });
  writeFileSync(home.dataFile('settings.json'), JSON.stringify({ 'ruvo-settings': { checkUpdatesEnabled: startupCheck } }));
  const record = join(home.root, 'stub-record.txt');
  return { folder, executable, record, original: readFileSync(executable) };
}

function launch(home, prepared, release, endpoint, options = {}) {
  return AppSession.start(home, {
    app: prepared.executable,
    env: {
      RUVO_TEST_UPDATER_ENDPOINT: endpoint,
      RUVO_TEST_UPDATER_PUBKEY: release.keys.configured,
      RUVO_TEST_UPDATER_CA_FILE: release.certificates.caFile,
      RUVO_STUB_RECORD: prepared.record,
    },
    ...options,
  });
}

/** The executable and its folder are exactly as they were. */
function assertUnchanged(prepared) {
  assert.ok(readFileSync(prepared.executable).equals(prepared.original), 'the executable is byte-identical');
  assert.deepEqual(readdirSync(prepared.folder), ['ruvo']);
}

const dialogPhase = (s) => s.run(() => document.querySelector('app-update-dialog [data-phase]')?.getAttribute('data-phase') ?? null);
const dialogText = (s) => s.run(() => document.querySelector('app-update-dialog [role="dialog"]')?.textContent?.replace(/\s+/g, ' ').trim() ?? '');

describe('updating the desktop application', { skip }, () => {
  let release;
  let feed;
  let workshop;

  before(async () => {
    workshop = scratchHome();
    chmodSync(workshop.root, 0o755); // the CA file is read by the app, also when it runs as another user
    release = makeRelease(join(workshop.root, 'release'));
    feed = await new UpdateFeed(release.certificates).start();
  });

  after(async () => {
    await feed?.stop();
    await workshop?.remove();
  });

  it('offers the update at start-up, installs it with progress and restarts into it with the same options', async () => {
    const home = scratchHome();
    const prepared = prepare(home);
    const note = join(home.env.HOME, 'note.md');
    writeFileSync(note, 'note\n');
    feed.json('/latest.json', manifest(offered, feed.url('/good.tar.gz'), release.goodSignature, notes));
    // The second half of the package waits until the page shows the first half's progress: on a busy
    // machine the whole download could otherwise reach the page in one batch, the bar never drawn.
    let letGo;
    const halfShown = new Promise((resolve) => (letGo = resolve));
    feed.file('/good.tar.gz', release.good, { hold: { at: release.good.length / 2, until: halfShown } });
    const app = await launch(home, prepared, release, feed.url('/latest.json'), { args: [note] });
    try {
      const s = new PageActions(app);
      await s.waitFor(() => document.querySelector('app-update-dialog [data-phase="available"]') !== null, 'the offer');
      assert.ok((await dialogText(s)).includes(available));
      assert.equal(await s.run(() => document.querySelector('[data-part="releaseNotes"]')?.textContent), notes);
      await s.run(() => {
        window.__progressSeen = [];
        new MutationObserver(() => {
          const bar = document.querySelector('app-update-dialog progress');
          if (bar?.hasAttribute('value')) window.__progressSeen.push(Number(bar.getAttribute('value')));
        }).observe(document.body, { subtree: true, childList: true, attributes: true });
      });
      await s.click('[data-choice="download"]');
      await s.waitFor(() => Number(document.querySelector('app-update-dialog progress')?.getAttribute('value')) > 0, 'the bar part filled');
      const percent = Number(await s.run(() => document.querySelector('app-update-dialog progress').getAttribute('value')));
      letGo();
      assert.ok(percent < 100, `the bar at ${percent} % with half the package held back`);
      await s.waitFor(() => document.querySelector('app-update-dialog [data-phase="installed"]') !== null, 'the install', 30000);
      assert.ok((await dialogText(s)).includes(en.update.installed));
      const seen = await s.run(() => window.__progressSeen);
      assert.deepEqual(seen, [...seen].sort((a, b) => a - b), `the bar never goes back: ${seen}`);
      assert.equal(readFileSync(prepared.executable, 'utf8'), release.stub);
      assert.equal(statSync(prepared.executable).mode & 0o777, 0o755);
      assert.deepEqual(readdirSync(prepared.folder), ['ruvo']);

      // The click's own answer may never come: the process is replaced while it is being answered.
      await s.click('[data-choice="restart"]').catch(() => undefined);
      assert.equal(await app.exitStatus(30000), 0);
      // The stub ran in the app's place with the launch's options but not its file path.
      assert.equal(readFileSync(prepared.record, 'utf8'), `${offered}\n--automation\n`);
      // It started with no process of the old image's left as its child, and with no descriptor open
      // that the same script started on its own does not have.
      const alone = join(home.root, 'alone');
      execFileSync('/bin/sh', [prepared.executable], { env: { ...process.env, RUVO_STUB_RECORD: alone }, stdio: 'ignore' });
      const fdsOf = (text) => text.match(/^fds: (.*)$/m)[1].split(' ').map((path) => path.replace(/^.*\//, ''));
      const restarted = readFileSync(`${prepared.record}.process`, 'utf8');
      assert.match(restarted, /^children: $/m, restarted);
      const own = fdsOf(readFileSync(`${alone}.process`, 'utf8'));
      assert.deepEqual(fdsOf(restarted).filter((fd) => !own.includes(fd)), [], restarted);
    } finally {
      await app.close();
      await home.remove();
    }
  });

  it('refuses every bad update, shows the error, and changes nothing on disk', async () => {
    const home = scratchHome();
    const prepared = prepare(home);
    feed.json('/latest.json', manifest(offered, feed.url('/flipped.tar.gz'), release.goodSignature, notes));
    const flipped = Buffer.from(release.good);
    flipped[flipped.length - 100] ^= 0x01;
    feed.file('/flipped.tar.gz', flipped);
    const app = await launch(home, prepared, release, feed.url('/latest.json'));
    try {
      const s = new PageActions(app);
      // Through the dialog: a package whose bytes do not match its signature.
      await s.waitFor(() => document.querySelector('app-update-dialog [data-phase="available"]') !== null, 'the offer');
      await s.click('[data-choice="download"]');
      await s.waitFor(() => document.querySelector('app-update-dialog [data-phase="error"]') !== null, 'the error', 30000);
      assert.equal(
        await s.run(() => document.querySelector('app-update-dialog [role="alert"]')?.textContent?.trim()),
        failed("the update's signature does not match"),
      );
      assertUnchanged(prepared);
      await s.click('[data-choice="close"]');

      // The rest through the bridge, as the dialog calls it: check, then download and install.
      const tamperedComment = release.goodSignature.replace(`trusted comment: version:${offered}`, 'trusted comment: version:9.9.9');
      feed.file('/good.tar.gz', release.good);
      feed.file('/truncated.tar.gz', release.good, { truncate: true });
      feed.file('/two.tar.gz', release.twoMembers);
      feed.redirect('/to-plain.json', feed.plainUrl('/latest.json'));
      const cases = [
        { name: 'a foreign key', url: feed.url('/good.tar.gz'), signature: release.foreignSignature, error: 'the update is signed with another key' },
        { name: 'an edited trusted comment', url: feed.url('/good.tar.gz'), signature: tamperedComment, error: "the update's trusted comment does not match its signature" },
        { name: 'an older signed package', url: feed.url('/good.tar.gz'), signature: release.olderSignature, error: `the update's signature is for another version than ${offered}` },
        { name: 'a truncated download', url: feed.url('/truncated.tar.gz'), signature: release.goodSignature, error: /^the download failed: / },
        { name: 'a package with two members', url: feed.url('/two.tar.gz'), signature: release.twoMembersSignature, error: 'the update package holds more than the one file `ruvo`' },
        { name: 'an http package', url: feed.plainUrl('/good.tar.gz'), signature: release.goodSignature, checkError: 'the release manifest gives a package address that is not https' },
      ];
      for (const { name, url, signature, error, checkError } of cases) {
        feed.json('/latest.json', manifest(offered, url, signature));
        const outcome = await app.run(`
          let rid;
          try {
            rid = (await bridge.invoke('plugin:updater|check', {})).rid;
          } catch (failure) {
            return { check: String(failure) };
          }
          const events = [];
          try {
            await bridge.invoke('plugin:updater|download_and_install', { rid, onEvent: bridge.channel((m) => events.push(m.event)) });
            return { installed: true, events };
          } catch (failure) {
            return { download: String(failure), events };
          } finally {
            await bridge.invoke('plugin:resources|close', { rid });
          }`);
        if (checkError) assert.equal(outcome.check, checkError, name);
        else if (error instanceof RegExp) assert.match(outcome.download ?? '', error, name);
        else assert.equal(outcome.download, error, name);
        assertUnchanged(prepared);
      }

      // A feed that redirects to plain http is refused.
      feed.redirect('/latest.json', feed.plainUrl('/latest.json'));
      const redirected = await app.invoke('plugin:updater|check', {});
      assert.match(redirected.err ?? '', /^the download failed: /);
      assertUnchanged(prepared);
    } finally {
      await app.close();
      await home.remove();
    }
  });

  it('shows nothing at start-up when no newer version exists, and refuses an http feed', async () => {
    const home = scratchHome();
    const prepared = prepare(home);
    feed.json('/current.json', manifest(currentVersion, feed.url('/good.tar.gz'), release.goodSignature));
    const before = feed.requests.length;
    let app = await launch(home, prepared, release, feed.url('/current.json'));
    try {
      const s = new PageActions(app);
      const deadline = Date.now() + stateTimeoutMs;
      while (!feed.requests.slice(before).includes('/current.json') && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
      assert.ok(feed.requests.slice(before).includes('/current.json'), 'the start-up check read the feed');
      await new Promise((r) => setTimeout(r, 1000));
      assert.equal(await s.run(() => document.querySelector('app-update-dialog [role="dialog"]') !== null), false);
    } finally {
      await app.close();
    }
    app = await launch(home, prepared, release, feed.plainUrl('/current.json'));
    try {
      const answer = await app.invoke('plugin:updater|check', {});
      assert.deepEqual(answer, { err: `only https addresses are fetched: ${feed.plainUrl('/current.json')}` });
      assertUnchanged(prepared);
    } finally {
      await app.close();
      await home.remove();
    }
  });

  it('fails before downloading when the install folder cannot be written', async () => {
    const home = scratchHome();
    const prepared = prepare(home);
    // As root every folder is writable: run the app as an unprivileged user, or take the write right away.
    const root = process.getuid() === 0;
    const user = root ? { uid: 65534, gid: 65534 } : undefined;
    if (root) {
      for (const folder of [home.root, ...Object.values(home.env)]) chownSync(folder, 65534, 65534);
      chownSync(join(home.env.XDG_DATA_HOME, 'local.ruvo.app'), 65534, 65534);
      chownSync(home.dataFile('settings.json'), 65534, 65534);
    } else {
      chmodSync(prepared.folder, 0o555);
    }
    feed.json('/latest.json', manifest(offered, feed.url('/unreached.tar.gz'), release.goodSignature, notes));
    feed.file('/unreached.tar.gz', release.good);
    const app = await launch(home, prepared, release, feed.url('/latest.json'), { user });
    try {
      const s = new PageActions(app);
      await s.waitFor(() => document.querySelector('app-update-dialog [data-phase="available"]') !== null, 'the offer');
      await s.click('[data-choice="download"]');
      await s.waitFor(() => document.querySelector('app-update-dialog [data-phase="error"]') !== null, 'the error');
      assert.equal(
        await s.run(() => document.querySelector('app-update-dialog [role="alert"]')?.textContent?.trim()),
        failed('the application\'s folder cannot be written, so the update cannot be installed: Permission denied (os error 13)'),
      );
      assert.ok(!feed.requests.includes('/unreached.tar.gz'), 'nothing was downloaded');
      chmodSync(prepared.folder, 0o755);
      assertUnchanged(prepared);
    } finally {
      await app.close();
      await home.remove();
    }
  });
});
