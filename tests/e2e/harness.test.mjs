// The end-to-end harness itself: a session whose app does not come up fails at once and leaves no
// driver or app process behind.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { AppSession, scratchHome } from './support/webdriver.mjs';

// The processes this test process has started and not yet reaped.
function children() {
  return readdirSync('/proc/self/task').flatMap((task) =>
    readFileSync(`/proc/self/task/${task}/children`, 'utf8').trim().split(/\s+/).filter(Boolean));
}

describe('AppSession.start', () => {
  const cases = [
    { name: 'an app that fails at start', app: '/bin/false', error: /the app ended with status 1 before its session started/ },
    { name: 'an app that ends at once with success', app: '/bin/true', error: /the app ended with status 0 before its session started/ },
  ];
  for (const c of cases) {
    it(`rejects ${c.name} and ends its driver`, { timeout: 60000 }, async () => {
      const home = scratchHome();
      try {
        await assert.rejects(AppSession.start(home, { app: c.app }), c.error);
        assert.deepEqual(children(), []);
      } finally {
        await home.remove();
      }
    });
  }
});
