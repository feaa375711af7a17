// Start-up time and memory of the host, under its own Xvfb, with no PIN set.
//
//   node bench/host-startup.mjs [runs]      (after ./dev/setup.sh; default 7 runs)
//
// Time: from spawning the process to the main page's first script (the test driver,
// built from the same shell, records it in every page), to its HTML parsed and to its
// modules run (DOMContentLoaded), with nothing stored. Memory: the sum of PSS of the
// shipped executable and its web-view processes, 3 s after its main window appeared
// (RSS would count the shared libraries once per process).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const runs = Number(process.argv[2] || 7);
const driverPath = join(repo, 'build', 'veyra-test-driver');
const exePath = join(repo, 'build', 'veyra');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    xvfb.stdio[3].once('data', (d) => resolve({ xvfb, display: ':' + String(d).trim() }));
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
  });
}

function freshEnv(display) {
  const home = mkdtempSync(join(tmpdir(), 'veyra-bench-'));
  return {
    home,
    env: { ...process.env, DISPLAY: display, XDG_CONFIG_HOME: join(home, 'config'),
      XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache') },
  };
}

// Times of one start, from the spawn: the main page's first script, its HTML parsed (the
// parser waits for the style sheets before the page's classic script) and its modules run
// (DOMContentLoaded comes once the module scripts have been fetched and have run).
async function startTimes(display) {
  const { home, env } = freshEnv(display);
  const started = performance.timeOrigin + performance.now();
  const driver = spawn(driverPath, [], { env, stdio: ['pipe', 'pipe', 'ignore'], detached: true });
  const lines = createInterface({ input: driver.stdout });
  const next = () => new Promise((resolve) => lines.once('line', resolve));
  try {
    if ((await next()) !== 'READY') throw new Error('driver did not start');
    for (;;) {
      driver.stdin.write('eval main const n = performance.getEntriesByType("navigation")[0]; '
        + 'return window.__driverDocumentStart && n && n.domContentLoadedEventStart > 0 ? '
        + '{ firstScript: window.__driverDocumentStart, parsed: performance.timeOrigin + n.domInteractive, '
        + 'modulesRun: performance.timeOrigin + n.domContentLoadedEventStart } : null\n');
      const reply = await next();
      const value = reply.startsWith('OK ') ? JSON.parse(reply.slice(3)) : null;
      if (value) return Object.fromEntries(Object.entries(value).map(([key, at]) => [key, at - started]));
      await sleep(20);
    }
  } finally {
    await endGroup(driver);
    rmSync(home, { recursive: true, force: true });
  }
}

// Ends a process started in its own group (detached) together with its web processes, and
// waits until they are gone: they would go on writing into the profile being removed.
async function endGroup(child) {
  try { process.kill(-child.pid, 'SIGKILL'); } catch { return; }
  for (let i = 0; i < 100; i++) {
    try { process.kill(-child.pid, 0); } catch { return; }
    await sleep(50);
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
    } catch { /* the process has gone */ }
  }
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) || []));
  return all;
}

function pssMiB(pid) {
  let kib = 0;
  for (const p of descendants(pid)) {
    try {
      const match = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (match) kib += Number(match[1]);
    } catch { /* the process has gone */ }
  }
  return kib / 1024;
}

async function waitForWindow(env, title) {
  const deadline = Date.now() + 20000;
  while (Date.now() < deadline) {
    try {
      execFileSync('xdotool', ['search', '--onlyvisible', '--name', title], { env, stdio: 'ignore' });
      return;
    } catch { await sleep(50); } // not mapped yet, or a window vanished mid-search
  }
  throw new Error(`window ${title} did not appear`);
}

async function memoryAfterStart(display) {
  const { home, env } = freshEnv(display);
  const app = spawn(exePath, [], { env, stdio: 'ignore', detached: true });
  try {
    await waitForWindow(env, '^Veyra$');
    await sleep(3000);
    return pssMiB(app.pid);
  } finally {
    await endGroup(app);
    rmSync(home, { recursive: true, force: true });
  }
}

function summary(label, values, unit) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const fmt = (v) => v.toFixed(unit === 'ms' ? 0 : 1);
  console.log(`${label}: median ${fmt(median)} ${unit}, min ${fmt(sorted[0])} ${unit}, max ${fmt(sorted.at(-1))} ${unit} (${values.length} runs)`);
}

const { xvfb, display } = await startXvfb();
try {
  await startTimes(display); // warm the file cache once
  const times = [];
  for (let i = 0; i < runs; i++) times.push(await startTimes(display));
  summary('start to main page first script', times.map((t) => t.firstScript), 'ms');
  summary('start to main page HTML parsed', times.map((t) => t.parsed), 'ms');
  summary('start to main page modules run (DOMContentLoaded)', times.map((t) => t.modulesRun), 'ms');
  summary('  HTML parsed to modules run', times.map((t) => t.modulesRun - t.parsed), 'ms');
  const memory = [];
  for (let i = 0; i < Math.min(runs, 5); i++) memory.push(await memoryAfterStart(display));
  summary('PSS of host + web processes', memory, 'MiB');
} finally {
  xvfb.kill();
}
