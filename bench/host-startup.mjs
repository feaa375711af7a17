// Start-up time, memory and the work after start of the host, under its own Xvfb, with no
// PIN set.
//
//   node bench/host-startup.mjs [runs] [--ledger N]   (after ./dev/setup.sh; default 7 runs)
//
// Time: from spawning the process to the main page's first script (the test driver,
// built from the same shell, records it in every page), and the CPU time the process and
// its web-view processes had used by then. Memory: the sum of PSS of the shipped
// executable and its web-view processes, 3 s after its main window appeared (RSS would
// count the shared libraries once per process); on the way, the time from spawning it to its
// main window being on screen (polled every 50 ms).
// With --ledger N (e.g. 30000): a ten-year state of N entries (bench/ledger-dataset.mjs) is
// stored first; then, per run, the time from the data being shown (the page's `appBoot`
// settled) until the processes go idle (the first second in which they use at most 20 ms of
// CPU together), and the CPU time they used from spawning to that point and after the data.
// VEYRA_DRIVER and VEYRA_EXE name other builds to compare (as in the host tests).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { generateDataset } from './ledger-dataset.mjs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const ledgerAt = args.indexOf('--ledger');
const ledgerEntries = ledgerAt >= 0 ? Number(args.splice(ledgerAt, 2)[1]) : 0;
const runs = Number(args[0] || 7);
const driverPath = process.env.VEYRA_DRIVER ?? join(repo, 'build', 'veyra-test-driver');
const exePath = process.env.VEYRA_EXE ?? join(repo, 'build', 'veyra');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    xvfb.stdio[3].once('data', (d) => resolve({ xvfb, display: ':' + String(d).trim() }));
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
  });
}

function freshEnv(display, home = mkdtempSync(join(tmpdir(), 'veyra-bench-'))) {
  return {
    home,
    env: {
      ...process.env,
      DISPLAY: display,
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
    },
  };
}

// Web processes may still be writing their cache just after the kill.
const removeHome = (home) => rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });

// Each run in its own process group, so a kill also ends its web-view processes.
function start(path, env, stdio) {
  const child = spawn(path, [], { env, stdio, detached: true });
  child.killGroup = () => {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      /* gone */
    }
  };
  return child;
}

// The test driver with its control line: call(body) runs `body` as an async function in
// the main page and resolves with its JSON result.
async function startDriver(env) {
  const driver = start(driverPath, env, ['pipe', 'pipe', 'ignore']);
  const lines = createInterface({ input: driver.stdout });
  driver.next = () => new Promise((resolve) => lines.once('line', resolve));
  driver.call = async (body) => {
    driver.stdin.write(`call main ${JSON.stringify(body)}\n`);
    const reply = await driver.next();
    if (!reply.startsWith('OK ')) throw new Error(reply);
    return JSON.parse(reply.slice(3));
  };
  if ((await driver.next()) !== 'READY') throw new Error('driver did not start');
  return driver;
}

async function waitForFirstScript(driver) {
  for (;;) {
    const value = await driver.call('return window.__driverDocumentStart ?? null;');
    if (typeof value === 'number') return value;
    await sleep(20);
  }
}

async function timeToFirstScript(display) {
  const { home, env } = freshEnv(display);
  const started = performance.timeOrigin + performance.now();
  let driver;
  try {
    driver = await startDriver(env);
    const firstScript = await waitForFirstScript(driver);
    return { ms: firstScript - started, cpuMs: cpuMs(driver.pid) };
  } finally {
    driver?.killGroup();
    removeHome(home);
  }
}

function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      /* the process has gone */
    }
  }
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) || []));
  return all;
}

// CPU time (user + system) used so far by `pid` and its descendants, in ms.
function cpuMs(pid) {
  const tick = 1000 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
  let ticks = 0;
  for (const p of descendants(pid)) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      /* the process has gone */
    }
  }
  return ticks * tick;
}

function pssMiB(pid) {
  let kib = 0;
  for (const p of descendants(pid)) {
    try {
      const match = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (match) kib += Number(match[1]);
    } catch {
      /* the process has gone */
    }
  }
  return kib / 1024;
}

async function waitForWindow(env, title) {
  const deadline = Date.now() + 20000;
  while (Date.now() < deadline) {
    try {
      execFileSync('xdotool', ['search', '--onlyvisible', '--name', title], { env, stdio: 'ignore' });
      return;
    } catch {
      await sleep(50);
    } // not mapped yet, or a window vanished mid-search
  }
  throw new Error(`window ${title} did not appear`);
}

async function waitForNoWindow(env, title) {
  for (const deadline = Date.now() + 10000; Date.now() < deadline; await sleep(50)) {
    try {
      execFileSync('xdotool', ['search', '--onlyvisible', '--name', title], { env, stdio: 'ignore' });
    } catch {
      return;
    } // none left
  }
}

async function memoryAfterStart(display) {
  const { home, env } = freshEnv(display);
  const started = performance.now();
  const app = start(exePath, env, 'ignore');
  try {
    await waitForWindow(env, '^Veyra$');
    const windowMs = performance.now() - started;
    await sleep(3000);
    return { windowMs, pss: pssMiB(app.pid) };
  } finally {
    app.killGroup();
    removeHome(home);
    await waitForNoWindow(env, '^Veyra$'); // the next run must not find this one's window
  }
}

// Stores the generated state the way the page's own store would hold an old one.
async function storeLedger(display, home, entries) {
  const data = generateDataset({ entries, today: new Date().toISOString().slice(0, 10) });
  data.settings.hasSeenWelcome = true;
  const driver = await startDriver(freshEnv(display, home).env);
  try {
    await waitForFirstScript(driver);
    await driver.call(`
      const { appBoot } = await import('./js/core/main.js');
      await appBoot;
      const { DB_VERSION } = await import('./js/core/config.js');
      const db = await new Promise((resolve, reject) => {
        const open = indexedDB.open('QuilaraDB', DB_VERSION);
        open.onupgradeneeded = () => {
          for (const name of ['appDataStore', 'ai_model_store', 'di_rate_cache_store'])
            if (!open.result.objectStoreNames.contains(name)) open.result.createObjectStore(name);
        };
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(String(open.error));
      });
      await new Promise((resolve, reject) => {
        const tx = db.transaction('appDataStore', 'readwrite');
        tx.objectStore('appDataStore').put(${JSON.stringify(data)}, 'mainState');
        tx.oncomplete = resolve;
        tx.onerror = () => reject(String(tx.error));
      });
      db.close();
      return true;`);
  } finally {
    driver.killGroup();
    await sleep(500);
  }
}

// One start on the stored ledger: spawn → data shown → idle.
async function workUntilIdle(display, home) {
  const { env } = freshEnv(display, home);
  const started = performance.timeOrigin + performance.now();
  const driver = await startDriver(env);
  try {
    await waitForFirstScript(driver);
    const shown = await driver.call(`
      const { appBoot } = await import('./js/core/main.js');
      await appBoot;
      return performance.timeOrigin + performance.now();`);
    const cpuAtShown = cpuMs(driver.pid);
    // Samples every 100 ms; idle from the first sample that starts a second of ≤ 20 ms.
    const samples = [{ at: performance.timeOrigin + performance.now(), cpu: cpuAtShown }];
    for (;;) {
      await sleep(100);
      samples.push({ at: performance.timeOrigin + performance.now(), cpu: cpuMs(driver.pid) });
      const from = samples.findIndex((s) => s.at >= samples.at(-1).at - 1000);
      if (samples.at(-1).at - samples[0].at >= 1000 && samples.at(-1).cpu - samples[from].cpu <= 20) {
        const idle = samples[from];
        return {
          toIdleMs: idle.at - shown,
          cpuAfterShownMs: idle.cpu - cpuAtShown,
          cpuTotalMs: idle.cpu,
          shownMs: shown - started,
        };
      }
      if (samples.at(-1).at - shown > 30000) throw new Error('never idle within 30 s');
    }
  } finally {
    driver.killGroup();
    await sleep(300);
  }
}

function summary(label, values, unit) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const fmt = (v) => v.toFixed(unit === 'ms' ? 0 : 1);
  console.log(
    `${label}: median ${fmt(median)} ${unit}, min ${fmt(sorted[0])} ${unit}, max ${fmt(sorted.at(-1))} ${unit} (${values.length} runs)`,
  );
}

const { xvfb, display } = await startXvfb();
try {
  await timeToFirstScript(display); // warm the file cache once
  const starts = [];
  for (let i = 0; i < runs; i++) starts.push(await timeToFirstScript(display));
  summary(
    'start to main page first script',
    starts.map((s) => s.ms),
    'ms',
  );
  summary(
    'CPU of host + web processes by then',
    starts.map((s) => s.cpuMs),
    'ms',
  );
  const memory = [];
  for (let i = 0; i < Math.min(runs, 5); i++) memory.push(await memoryAfterStart(display));
  summary(
    'start to main window on screen (shipped executable)',
    memory.map((m) => m.windowMs),
    'ms',
  );
  summary(
    'PSS of host + web processes',
    memory.map((m) => m.pss),
    'MiB',
  );
  if (ledgerEntries > 0) {
    const home = mkdtempSync(join(tmpdir(), 'veyra-bench-ledger-'));
    try {
      await storeLedger(display, home, ledgerEntries);
      await workUntilIdle(display, home); // the first boot may move the state to another layout
      const idle = [];
      for (let i = 0; i < runs; i++) idle.push(await workUntilIdle(display, home));
      const label = `at ${ledgerEntries} entries`;
      summary(
        `${label}: start to data shown`,
        idle.map((r) => r.shownMs),
        'ms',
      );
      summary(
        `${label}: data shown to idle`,
        idle.map((r) => r.toIdleMs),
        'ms',
      );
      summary(
        `${label}: CPU after the data was shown`,
        idle.map((r) => r.cpuAfterShownMs),
        'ms',
      );
      summary(
        `${label}: CPU from start to idle`,
        idle.map((r) => r.cpuTotalMs),
        'ms',
      );
    } finally {
      removeHome(home);
    }
  }
} finally {
  xvfb.kill();
}
