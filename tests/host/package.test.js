// The Debian package as a user gets it: built by CPack from the build folder, unpacked,
// checked by the desktop, AppStream and Debian validators, and its executable started to
// the main page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { createProfile, launchShipped } from './support/app.js';
import { cleanupFor } from './support/cleanup.js';
import { startDisplay } from './support/display.js';
import { repoRoot, shippedExecutable } from './support/paths.js';
import { waitFor } from './support/wait.js';
import { MAIN_TITLE } from './support/windows.js';
import { screenshot, waitForWindow, x } from './support/x11.js';

const run = promisify(execFile);
const buildDir = dirname(shippedExecutable);

let work;
let deb;
let root;
before(async () => {
  work = mkdtempSync(join(tmpdir(), 'veyra-package-'));
  await run('cpack', ['-G', 'DEB', '--config', join(buildDir, 'CPackConfig.cmake'), '-B', work], {
    cwd: buildDir,
    timeout: 300000,
    maxBuffer: 16 * 1024 * 1024,
  });
  const debs = readdirSync(work).filter((name) => name.endsWith('.deb'));
  assert.equal(debs.length, 1, `packages made: ${debs}`);
  deb = join(work, debs[0]);
  root = join(work, 'root');
  await run('dpkg-deb', ['-x', deb, root]);
});
after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

const FILES = [
  'usr/bin/veyra',
  // Started by the executable for each statement file, found from its own folder.
  'usr/libexec/veyra/veyra-statement-reader',
  'usr/share/applications/br.com.veyra.desktop',
  'usr/share/metainfo/br.com.veyra.metainfo.xml',
  'usr/share/icons/hicolor/32x32/apps/br.com.veyra.png',
  'usr/share/icons/hicolor/128x128/apps/br.com.veyra.png',
  'usr/share/icons/hicolor/256x256/apps/br.com.veyra.png',
  'usr/share/icons/hicolor/scalable/apps/br.com.veyra.svg',
  'usr/share/doc/veyra/copyright',
  'usr/share/doc/veyra/changelog.gz',
  'usr/share/man/man1/veyra.1.gz',
];

test('the package holds the executable, the desktop entry, the icons and the metainfo', async () => {
  for (const file of FILES) assert.ok(existsSync(join(root, file)), file);
  assert.equal(statSync(join(root, 'usr/bin/veyra')).mode & 0o777, 0o755);
  assert.equal(statSync(join(root, 'usr/libexec/veyra/veyra-statement-reader')).mode & 0o777, 0o755);
  for (const [file, size] of [
    ['32x32', 32],
    ['128x128', 128],
    ['256x256', 256],
  ]) {
    const { stdout } = await run('file', [join(root, `usr/share/icons/hicolor/${file}/apps/br.com.veyra.png`)]);
    assert.match(stdout, new RegExp(`PNG image data, ${size} x ${size}`));
  }

  const field = async (name) => (await run('dpkg-deb', ['-f', deb, name])).stdout.trim();
  assert.equal(await field('Package'), 'veyra');
  assert.equal(await field('Version'), '4.6.2');
  // Found from what the executable links, not written by hand.
  const depends = await field('Depends');
  for (const library of ['libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libbrotli1', 'libcrypt1', 'libofx7', 'libc6']) {
    assert.match(depends, new RegExp(`(^|, )${library} \\(>=`), depends);
  }
});

test('no maintainer given: the package says so plainly; every dated file carries the release date set beside the version', async () => {
  const field = async (name) => (await run('dpkg-deb', ['-f', deb, name])).stdout.trim();
  // The test builds use the default: no maintainer.
  assert.equal(await field('Maintainer'), 'No maintainer given - local build <no-maintainer@veyra.invalid>');

  const cmakeLists = readFileSync(join(repoRoot, 'CMakeLists.txt'), 'utf8');
  const [, releaseDate] = /^set\(VEYRA_RELEASE_DATE (\d{4}-\d{2}-\d{2})\)$/m.exec(cmakeLists);
  const metainfo = readFileSync(join(root, 'usr/share/metainfo/br.com.veyra.metainfo.xml'), 'utf8');
  assert.match(metainfo, new RegExp(`<release version="4\\.6\\.2" date="${releaseDate}"/>`));
  const manual = gunzipSync(readFileSync(join(root, 'usr/share/man/man1/veyra.1.gz'))).toString();
  assert.match(manual, new RegExp(`^\\.TH VEYRA 1 "${releaseDate}" "Veyra 4\\.6\\.2"`, 'm'));
  const changelog = gunzipSync(readFileSync(join(root, 'usr/share/doc/veyra/changelog.gz'))).toString();
  const released = new Date(`${releaseDate}T12:00:00Z`);
  const rfc2822 = released.toUTCString().replace(/^(\w+), (\d+) (\w+) (\d+) (\S+) GMT$/, '$1, $2 $3 $4 $5 +0000');
  assert.match(changelog, /^veyra \(4\.6\.2\) unstable; urgency=medium$/m);
  assert.ok(changelog.includes(` -- No maintainer given - local build <no-maintainer@veyra.invalid>  ${rfc2822}\n`), changelog);
});

test('desktop-file-validate and appstreamcli accept the installed files, lintian finds no error', async () => {
  const desktop = join(root, 'usr/share/applications/br.com.veyra.desktop');
  const checked = await run('desktop-file-validate', [desktop]);
  assert.equal(checked.stdout + checked.stderr, '');
  const { stdout: entry } = await run('cat', [desktop]);
  assert.match(entry, /^Name=Veyra$/m);
  assert.match(entry, /^Comment\[pt_BR\]=.+$/m);
  assert.match(entry, /^Categories=Office;Finance;$/m);

  await run('appstreamcli', ['validate', '--no-net', join(root, 'usr/share/metainfo/br.com.veyra.metainfo.xml')]);

  // lintian exits non-zero on errors; its E: lines name them.
  const lint = await run('lintian', ['--tag-display-limit', '0', deb]).catch((error) => error);
  const errors = `${lint.stdout}`.split('\n').filter((line) => line.startsWith('E: '));
  assert.deepEqual(errors, []);
});

test('the unpacked executable starts to the main page and answers --version', async (t) => {
  const exe = join(root, 'usr/bin/veyra');
  assert.equal((await run(exe, ['--version'])).stdout, 'Veyra 4.6.2\n');

  const defer = cleanupFor(t);
  const display = await startDisplay({ windowManager: false });
  defer(() => display.close());
  const profile = createProfile();
  defer(() => profile.remove());
  const app = launchShipped({ display, profile, executable: exe });
  defer(() => app.stop());
  const id = await waitForWindow(display, MAIN_TITLE);
  // The page is drawn: a blank or failed view would be one or two colours.
  await waitFor(
    'the main page to be drawn',
    async () => {
      const path = await screenshot(display, id, 'package-main-window');
      return Number(await x(display, 'convert', [path, '-format', '%k', 'info:'])) > 200;
    },
    { timeout: 60000, interval: 1000 },
  );
  assert.ok(app.isRunning(), app.stderr());
});
