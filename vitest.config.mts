// Unit tests run headless in Debian's Chromium; no browser is downloaded.
import { defineConfig } from 'vitest/config';
import { playwright } from '@vitest/browser-playwright';

import { chromiumLaunchOptions } from './scripts/chromium.mjs';
import SummaryReporter from './scripts/vitest-summary-reporter.mts';

export default defineConfig({
  test: {
    reporters: ['default', new SummaryReporter()],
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
