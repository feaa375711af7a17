// Starting the application under test: the shipped executable or the test driver (the
// same shell plus a control line), each run with its own temporary XDG folders.
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { driverExecutable, shippedExecutable } from './paths.js';
import { startProcess } from './processes.js';
import { delay, waitFor, withTimeout } from './wait.js';

export const IDENTIFIER = 'br.com.veyra';
export const SETTINGS_FILE_NAME = 'security-settings.json';
export const ATTEMPTS_FILE_NAME = 'pin-attempts.json';

// Fresh XDG config, data and cache folders. Reuse one profile for two runs to see what
// persists across a restart.
export function createProfile() {
  const root = mkdtempSync(join(tmpdir(), 'veyra-e2e-'));
  const profile = {
    root,
    configHome: join(root, 'config'),
    dataHome: join(root, 'data'),
    cacheHome: join(root, 'cache'),
  };
  for (const dir of [profile.configHome, profile.dataHome, profile.cacheHome]) mkdirSync(dir);
  profile.settingsDir = join(profile.configHome, IDENTIFIER);
  profile.settingsFile = join(profile.settingsDir, SETTINGS_FILE_NAME);
  profile.attemptsFile = join(profile.settingsDir, ATTEMPTS_FILE_NAME);
  profile.env = {
    XDG_CONFIG_HOME: profile.configHome,
    XDG_DATA_HOME: profile.dataHome,
    XDG_CACHE_HOME: profile.cacheHome,
  };
  profile.writeSettings = (content) => {
    mkdirSync(profile.settingsDir, { recursive: true });
    writeFileSync(profile.settingsFile, content);
  };
  profile.readSettings = () => (existsSync(profile.settingsFile) ? readFileSync(profile.settingsFile) : null);
  // Retries: a web process may still be finishing a write just after the app was stopped.
  profile.remove = () => rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  return profile;
}

export const NO_SESSION_BUS = 'unix:path=/nonexistent/veyra-tests-no-session-bus';

// The environment of one run: only the given display (no Wayland), the profile's folders.
// GTK_THEME is dropped unless asked for, so the system's default look applies.
function appEnvironment(display, profile, extraEnv) {
  const env = { ...process.env };
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'GTK_THEME']) delete env[name];
  if (display) env.DISPLAY = display.name;
  env.GDK_BACKEND = 'x11';
  env.NO_AT_BRIDGE = '1'; // no accessibility bus to wait for under Xvfb
  // No session bus unless the test brings its own: a desktop's running Veyra must never
  // answer for the one under test (a second instance hands over to the first one).
  env.DBUS_SESSION_BUS_ADDRESS = NO_SESSION_BUS;
  return { ...env, ...profile.env, ...extraEnv };
}

// Starts the shipped executable. Use `app.exited` and the X helpers to observe it.
export function launchShipped({ display, profile, env = {}, args = [], executable = shippedExecutable }) {
  const app = startProcess(executable, args, {
    stdio: ['ignore', 'ignore', 'pipe'],
    env: appEnvironment(display, profile, env),
  });
  return app;
}

// Starts the test driver and waits for its READY line (the start-up decision has run).
// The returned handle adds run(label, fn, ...args), which runs `fn` in the page of
// window `label` ("pin" or "main") and resolves with its (awaited) JSON result.
export async function launchDriver({ display, profile, env = {} }) {
  const app = startProcess(driverExecutable, [], {
    stdio: ['pipe', 'pipe', 'pipe'],
    env: appEnvironment(display, profile, env),
  });
  const lines = createInterface({ input: app.child.stdout });
  const waiting = [];
  const early = [];
  lines.on('line', (line) => {
    const next = waiting.shift();
    if (next) next(line);
    else early.push(line);
  });
  const nextLine = () =>
    new Promise((resolve) => {
      if (early.length) resolve(early.shift());
      else waiting.push(resolve);
    });

  try {
    const first = await withTimeout(
      Promise.race([nextLine(), app.exited.then(({ code, signal }) => `exited with ${code ?? signal}`)]),
      20000,
      'the driver to print READY',
    );
    if (first !== 'READY') throw new Error(`driver did not start: ${first}; stderr: ${app.stderr().trim()}`);
  } catch (error) {
    await app.stop();
    throw error;
  }

  // One request at a time: each reply line belongs to the request before it. After a
  // timeout a late reply could be taken for the next one's, so the driver is done then.
  let queue = Promise.resolve();
  let broken = null;
  async function request(label, body, timeout) {
    if (broken) throw new Error(`driver unusable: ${broken}`);
    if (!app.isRunning()) throw new Error(`driver has exited; stderr: ${app.stderr().trim()}`);
    app.child.stdin.write(`call ${label} ${JSON.stringify(body)}\n`);
    let line;
    try {
      line = await withTimeout(nextLine(), timeout, `the page "${label}" to answer`);
    } catch (error) {
      broken = error.message;
      throw error;
    }
    if (line.startsWith('OK ')) return JSON.parse(line.slice(3));
    throw new Error(`page "${label}" failed: ${line.replace(/^ERR /, '')}`);
  }

  app.run = (label, fn, ...args) => {
    // The body travels as a JSON string, so the function may span lines and hold comments
    // while the control line stays one line; the page runs it without eval, which its
    // security policy forbids.
    const body = `const fn = (${fn});\nreturn await fn(...${JSON.stringify(args)});`;
    const result = queue.then(() => request(label, body, 30000));
    queue = result.catch(() => {});
    return result;
  };

  // Waits until window `label` shows its page (a view starts on about:blank) fully loaded.
  app.waitForPage = (label, pathname) =>
    waitFor(`the ${label} window to load ${pathname}`, () =>
      app.run(label, (path) => location.pathname === path && document.readyState === 'complete', pathname),
    );
  return app;
}

// A process that must keep running: it is still there a moment after the change that
// could have ended it (the end would come from an idle callback right after).
export async function assertStaysAlive(app, ms = 1000) {
  await delay(ms);
  assert.ok(app.isRunning(), `the application ended (stderr: ${app.stderr().trim()})`);
}

// Waits until the main page of a test driver has booted (or stopped booting) and its fonts are in.
export const mainBooted = (app) =>
  waitFor('the main page to boot', () =>
    app.run('main', async () => {
      if (location.pathname !== '/index.html' || document.readyState !== 'complete') return undefined;
      await (
        await import('./js/core/main.js')
      ).appBoot;
      await document.fonts.ready;
      return true;
    }),
  );
