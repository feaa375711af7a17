// Folders the browser tests work with, resolved from this file so that the tests run
// from any working directory.
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

export const repoRoot = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const screenshotDir = join(repoRoot, 'test-output', 'screenshots');
