// Renders the favicon images from ui/public/favicon/favicon.svg with Debian's Chromium:
// favicon.ico (16, 32 and 48 pixels, PNG entries) and apple-touch-icon.png (180 pixels).
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { chromiumLaunchOptions } from './chromium.mjs';

const folder = join(dirname(fileURLToPath(import.meta.url)), '..', 'ui', 'public', 'favicon');
const svg = readFileSync(join(folder, 'favicon.svg'), 'utf8');

const browser = await chromium.launch({
  ...chromiumLaunchOptions,
});
try {
  const render = async (size) => {
    const page = await browser.newPage({ viewport: { width: size, height: size } });
    const source = `data:image/svg+xml;base64,${Buffer.from(svg).toString('base64')}`;
    await page.setContent(`<body style="margin:0"><img src="${source}" width="${size}" height="${size}"></body>`);
    const png = await page.screenshot({ omitBackground: true });
    await page.close();
    return png;
  };

  writeFileSync(join(folder, 'apple-touch-icon.png'), await render(180));

  const sizes = [16, 32, 48];
  const images = [];
  for (const size of sizes) images.push(await render(size));
  const header = Buffer.alloc(6);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(sizes.length, 4);
  const entries = [];
  let offset = 6 + 16 * sizes.length;
  sizes.forEach((size, i) => {
    const entry = Buffer.alloc(16);
    entry.writeUInt8(size, 0);
    entry.writeUInt8(size, 1);
    entry.writeUInt16LE(1, 4);
    entry.writeUInt16LE(32, 6);
    entry.writeUInt32LE(images[i].length, 8);
    entry.writeUInt32LE(offset, 12);
    offset += images[i].length;
    entries.push(entry);
  });
  writeFileSync(join(folder, 'favicon.ico'), Buffer.concat([header, ...entries, ...images]));
} finally {
  await browser.close();
}
