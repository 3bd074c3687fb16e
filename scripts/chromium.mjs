// Debian's Chromium as every headless run of the project starts it: unit tests, end-to-end tests and
// benchmarks. As root it needs --no-sandbox; the network flags keep it from calling out at start.
export const chromiumPath = process.env.RUVO_CHROMIUM ?? '/usr/bin/chromium';

export const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-dev-shm-usage',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Launch options for playwright-core; Playwright gives every launch a fresh, temporary profile folder.
export const chromiumLaunchOptions = { executablePath: chromiumPath, args: chromiumArgs };
