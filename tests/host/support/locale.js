// Running the executable under a chosen system language, really in force: a locale missing on
// the machine makes the C library fall back to "C" without a word, and a test "under
// en_US.UTF-8" would then test nothing. A locale the machine lacks is compiled for the tests
// from the system's locale sources (Debian's locales package) into a folder of their own,
// found through LOCPATH; the machine itself is left as it is.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Whether the C library takes `env`'s locale: `locale` complains on its standard error when not.
function localeTaken(env) {
  const answer = spawnSync('locale', ['charmap'], { env: { ...process.env, ...env }, encoding: 'utf8' });
  return answer.status === 0 && answer.stderr.trim() === '' && answer.stdout.trim() === 'UTF-8';
}

// Compiles "en_US.UTF-8" into `folder`/en_US.UTF-8; a test file running beside may do the same.
function compileLocale(locale, folder) {
  const target = join(folder, locale);
  if (existsSync(join(target, 'LC_CTYPE'))) return;
  mkdirSync(folder, { recursive: true });
  const scratch = mkdtempSync(join(folder, '.making-'));
  try {
    const [name, charset] = locale.split('.');
    const made = spawnSync('localedef', ['-i', name, '-f', charset, join(scratch, locale)], { encoding: 'utf8' });
    assert.ok(
      existsSync(join(scratch, locale, 'LC_CTYPE')),
      `the locale ${locale} could not be compiled (is the locales package installed?): ${made.stderr || made.error}`,
    );
    try {
      renameSync(join(scratch, locale), target);
    } catch (error) {
      // Another test file got there first: its copy is as good.
      if (!existsSync(join(target, 'LC_CTYPE'))) throw error;
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

/**
 * The environment variables that put the executable under `locale` ("C.UTF-8",
 * "en_US.UTF-8"): LANG and LC_ALL, no LANGUAGE, and LOCPATH when the locale had to be compiled.
 */
export function localeEnvironment(locale) {
  const env = { LANG: locale, LC_ALL: locale, LANGUAGE: '' };
  if (localeTaken(env)) return env;
  const folder = join(tmpdir(), `veyra-test-locales-${process.getuid?.() ?? 'user'}`);
  compileLocale(locale, folder);
  const compiled = { ...env, LOCPATH: folder };
  assert.ok(localeTaken(compiled), `the locale ${locale} is not taken even compiled in ${folder}`);
  return compiled;
}

/**
 * Checks that the running process `pid` is under `locale`: its environment names it, GTK did
 * not fall back to "C" (it says so on the standard error, `stderr`), and, for a locale other
 * than C's, the C library has loaded that locale's data (its files are mapped).
 */
export function assertLocaleInForce(pid, stderr, locale) {
  const environment = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
  assert.ok(environment.includes(`LC_ALL=${locale}`), `LC_ALL=${locale} in the process's environment`);
  assert.doesNotMatch(stderr, /Locale not supported|fallback 'C' locale/i);
  if (locale.startsWith('C.')) return;
  const maps = readFileSync(`/proc/${pid}/maps`, 'utf8');
  const loaded = maps.includes(`/${locale}/LC_CTYPE`) || maps.includes('/usr/lib/locale/locale-archive');
  assert.ok(loaded, `the data of ${locale} is loaded in the process`);
}
