// Where the end-to-end tests find the executables and put what a person should look at.
import { fileURLToPath } from 'node:url';
import { dirname, join, resolve } from 'node:path';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const screenshotDir = join(repoRoot, 'test-output', 'screenshots');

// ctest sets both; by hand they default to the usual build folder.
export const shippedExecutable = resolve(process.env.VEYRA_EXE ?? join(repoRoot, 'build', 'veyra'));
export const driverExecutable = resolve(process.env.VEYRA_DRIVER ?? join(repoRoot, 'build', 'veyra-test-driver'));
export const dragSourceExecutable = resolve(process.env.VEYRA_DRAG_SOURCE ?? join(repoRoot, 'build', 'veyra-drag-source'));
