// Unit tests run headless in Debian's Chromium; no browser is downloaded.
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import { playwright } from '@vitest/browser-playwright';

import { chromiumLaunchOptions } from './scripts/chromium.mjs';
import SummaryReporter from './scripts/vitest-summary-reporter.mts';

// The build puts web workers beside the other chunks, at the root, but a chunk served under its source
// path asks for its worker beside that path. Such a request is answered with a module that gives the worker
// what the test runner's rewritten dynamic imports call, then the worker from the root.
const workersAtRoot: Plugin = {
  name: 'ruvo:workers-at-root',
  configureServer(server) {
    server.middlewares.use((request, response, next) => {
      const url = request.url ?? '';
      const worker = /^\/(?:[^?]*\/)?(worker-[A-Z0-9]+\.js)\?worker_file/.exec(url)?.[1];
      const globals = url === '/@ruvo/worker-globals.js';
      if (!worker && !globals) return next();
      response.setHeader('content-type', 'text/javascript');
      // Static imports, evaluated in order in one go, so the worker listens before any message arrives.
      response.end(
        globals
          ? 'globalThis.__vitest_browser_runner__ ??= { wrapDynamicImport: (load) => load() };\n'
          : `import '/@ruvo/worker-globals.js';\nimport '/${worker}';\n`,
      );
    });
  },
};

export default defineConfig({
  plugins: [workersAtRoot],
  test: {
    reporters: ['default', new SummaryReporter()],
    // A case fails when what it waits for has not come within this time, not sooner: on a busy machine
    // (eight busy loops beside the builds) the first load of the code editor or of a grammar took more
    // than the browser runner's own 15 s.
    testTimeout: 60000,
    hookTimeout: 60000,
    browser: {
      enabled: true,
      headless: true,
      screenshotFailures: false,
      provider: playwright({
        launchOptions: chromiumLaunchOptions,
      }),
      instances: [{ browser: 'chromium' }],
    },
  },
});
