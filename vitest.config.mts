// Unit tests run headless in Debian's Chromium; no browser is downloaded.
import { defineConfig } from 'vitest/config';
import { playwright } from '@vitest/browser-playwright';

import SummaryReporter from './scripts/vitest-summary-reporter.mts';

const chromiumPath = process.env['RUVO_CHROMIUM'] ?? '/usr/bin/chromium';

export default defineConfig({
  test: {
    reporters: ['default', new SummaryReporter()],
    browser: {
      enabled: true,
      headless: true,
      screenshotFailures: false,
      provider: playwright({
        // Playwright gives every launch a fresh, temporary profile folder.
        launchOptions: {
          executablePath: chromiumPath,
          args: [
            '--no-sandbox',
            '--disable-gpu',
            '--disable-dev-shm-usage',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
          ],
        },
      }),
      instances: [{ browser: 'chromium' }],
    },
  },
});
