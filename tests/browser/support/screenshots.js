// Screenshots for a person to look at, written to test-output/screenshots/ (git-ignored).
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { screenshotDir } from './paths.js';

// `options` go to page.screenshot (e.g. { fullPage: true }).
export async function saveScreenshot(page, name, options = {}) {
  mkdirSync(screenshotDir, { recursive: true });
  const path = join(screenshotDir, `${name}.png`);
  await page.screenshot({ ...options, path });
  return path;
}
