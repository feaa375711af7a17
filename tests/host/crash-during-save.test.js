// A crash or a power cut may stop the application at any moment, also in the middle of a save
// or of the boot's first read of the stored state. The next start must show one whole state:
// the one before the interrupted change or the one after it, never a mix of both, never
// nothing and never a boot error. Here the whole process tree (the executable and its
// WebKit web and network processes) gets SIGKILL at random moments of a large save, and
// of a boot that finds the state as one value in IndexedDB (the layout of earlier versions).
//
// Everything goes through the page's own code (`appBoot`, `appData`, `loadAppData`,
// `applyLoggedAndSave`), so the checks hold whatever layout the state is stored in. States are
// compared by a fingerprint computed in the page: a hash of their JSON with sorted keys.
//
// VEYRA_CRASH_SAVE_KILLS and VEYRA_CRASH_BOOT_KILLS set how many kills each loop tries
// (fewer when the machine is too loaded to run them all in time, never fewer than four).
// Whatever the machine's speed, a loop goes on until its kills have landed where they prove
// something (both sides of the save's commit; inside the boot's read), and fails if they
// never do.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, readFileSync, readdirSync } from 'node:fs';
import { generateDataset } from '../../bench/ledger-dataset.mjs';
import { createProfile, launchDriver } from './support/app.js';
import { cleanupFor } from './support/cleanup.js';
import { startDisplay } from './support/display.js';
import { startJsonServer } from './support/http-server.js';
import { delay, waitFor, withTimeout } from './support/wait.js';

const SAVE_KILLS = Number(process.env.VEYRA_CRASH_SAVE_KILLS ?? 12);
const BOOT_KILLS = Number(process.env.VEYRA_CRASH_BOOT_KILLS ?? 6);
// A loaded machine starts the app many times slower: each loop then stops after this long,
// once it has tried at least MIN_KILLS kills, so the file stays within the suite's time.
const LOOP_BUDGET_MS = 90000;
const MIN_KILLS = 4;
// Kills that must land on each side of the save's commit, and inside the boot.
const MIN_LANDED = 2;
// A loop that has not landed them after this many kills fails.
const MAX_KILLS = 30;
// About 800 entries a year over eleven year buckets: about 2 MB as JSON.
const ENTRIES = 8000;

let display;
let rateServer;
let baseline; // { profile, state, hash }: the stored large state, as the boot prepares it
before(async () => {
  display = await startDisplay({ windowManager: false });
  // The CDI rate comes from a local stand-in, never from the public service.
  rateServer = await startJsonServer({ valor: 14.9 });
  baseline = await storeBaseline();
});
after(async () => {
  baseline?.profile.remove();
  await rateServer?.close();
  await display?.close();
});

// ---------------------------------------------------------------------------------------------
// Processes

// Runs `fn` in the main page; a failure names the function, to tell which step it was.
async function inPage(app, fn, ...args) {
  try {
    return await app.run('main', fn, ...args);
  } catch (error) {
    error.message = `${fn.name || 'page function'}: ${error.message}`;
    throw error;
  }
}

// The page's boot, waited for in short calls (under a heavy load a large state's boot may
// outlast one call's time limit). Resolves with the time (epoch ms) it was seen settled.
function waitForBoot(app) {
  return waitFor(
    'the main page to boot',
    () =>
      inPage(app, async function bootSettled() {
        const { appBoot } = await import('./js/core/main.js');
        appBoot.then(() => {
          window.__crashBootEnd ??= Date.now();
        });
        await new Promise((resolve) => {
          setTimeout(resolve, 2000);
          appBoot.then(resolve);
        });
        return window.__crashBootEnd;
      }),
    { timeout: 180000 },
  );
}

async function start(profile) {
  const app = await launchDriver({ display, profile, env: { VEYRA_DI_RATE_BASE_URL: rateServer.url } });
  app.readyAt = Date.now();
  try {
    await app.waitForPage('main', '/index.html');
    await inPage(app, installFingerprint);
    app.bootEnd = await waitForBoot(app);
  } catch (error) {
    await app.stop();
    throw error;
  }
  return app;
}

// Waits until no process of the run is left: its network process may otherwise still hold
// the IndexedDB files when the next run opens them.
async function waitUntilGone(app, pids = []) {
  await withTimeout(app.exited, 30000, 'the application to end');
  await waitFor('every process of the run to be gone', () => app.groupEnded() && pids.every(processGone), {
    timeout: 30000,
    interval: 50,
  });
}

// Ends the run the way a page can (exit_app), as a user closing the window would. The app
// may end before its answer to this call arrives, so only its end is waited for.
async function quit(app) {
  inPage(app, function askToExit() {
    setTimeout(() => window.hostBridge.invoke('exit_app'), 0);
    return true;
  }).catch(() => {});
  assert.deepEqual(await withTimeout(app.exited, 30000, 'the application to end after exit_app'), { code: 0, signal: null });
  await waitUntilGone(app);
}

// SIGKILL to the run's process group (the executable and every WebKit process it started, in
// one call, as a crash of the machine would stop them), and to any process of its tree known
// to have left the group.
async function killTree(app, knownPids = []) {
  try {
    process.kill(-app.pid, 'SIGKILL');
  } catch {
    // already gone
  }
  for (const pid of knownPids) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  await waitUntilGone(app, knownPids);
}

// /proc/<pid>/stat: "pid (comm) state ppid pgrp ..."; comm may hold spaces and parentheses.
function readStat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { pid: Number(pid), state: fields[0], ppid: Number(fields[1]), pgrp: Number(fields[2]) };
  } catch {
    return null;
  }
}

function processGone(pid) {
  const stat = readStat(pid);
  return stat === null || stat.state === 'Z';
}

// Every process below `rootPid`, with its process group.
function processTree(rootPid) {
  const stats = readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(readStat)
    .filter(Boolean);
  const tree = [];
  let parents = new Set([rootPid]);
  while (parents.size) {
    const children = stats.filter((stat) => parents.has(stat.ppid) && stat.state !== 'Z');
    tree.push(...children);
    parents = new Set(children.map((stat) => stat.pid));
  }
  return tree;
}

function copyProfile(template) {
  const profile = createProfile();
  for (const folder of ['configHome', 'dataHome']) cpSync(template[folder], profile[folder], { recursive: true });
  return profile;
}

// Enough kills tried, and the ones that prove something have landed (`landed`), or the loop
// has gone on so long that they never will.
function enoughKills(done, wanted, startedAt, landed) {
  if (done >= MAX_KILLS) return true;
  const tried = done >= wanted || (done >= Math.min(MIN_KILLS, wanted) && Date.now() - startedAt > LOOP_BUDGET_MS);
  return tried && landed;
}

function median(values) {
  const sorted = [...values].sort((x, y) => x - y);
  return Math.round(sorted[Math.floor(sorted.length / 2)]);
}

const randomBetween = (low, high) => low + Math.random() * (high - low);

// ---------------------------------------------------------------------------------------------
// In the page

// Puts `window.__crashFingerprint(state)` in the page: a hash of the state's JSON text with
// the keys of every record sorted (the order of keys is not part of a state), its length,
// and the number of entries per year for the failure messages.
function installFingerprint() {
  const canonical = (value) => {
    if (value === undefined || value === null || typeof value !== 'object') return JSON.stringify(value ?? null);
    if (Array.isArray(value)) return `[${value.map(canonical).join(',')}]`;
    const keys = Object.keys(value)
      .filter((key) => value[key] !== undefined)
      .sort();
    return `{${keys.map((key) => `${JSON.stringify(key)}:${canonical(value[key])}`).join(',')}}`;
  };
  // Two independent 32-bit hashes (FNV-1a and a murmur-like mix): 64 bits in all.
  const hash = (text) => {
    let first = 0x811c9dc5;
    let second = 0x9e3779b9;
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      first = Math.imul(first ^ code, 0x01000193);
      second = Math.imul(second ^ code, 0x5bd1e995);
      second ^= second >>> 15;
    }
    return (first >>> 0).toString(16).padStart(8, '0') + (second >>> 0).toString(16).padStart(8, '0');
  };
  window.__crashFingerprint = (state) => {
    if (state === null || state === undefined || typeof state !== 'object') {
      return { hash: `no state (${String(state)})`, summary: null };
    }
    const text = canonical(state);
    const entriesPerYear = {};
    for (const [key, year] of Object.entries(state)) {
      if (key === 'settings' || year === null || typeof year !== 'object') continue;
      entriesPerYear[key] = Object.values(year).reduce(
        (sum, month) => sum + (month?.income?.length ?? 0) + (month?.expenses?.length ?? 0) + (month?.movements?.length ?? 0),
        0,
      );
    }
    return {
      hash: `${hash(text)}/${text.length}`,
      summary: { settings: state.settings ? hash(canonical(state.settings)) : null, entriesPerYear },
    };
  };
  return true;
}

// After the boot: the fingerprints of what the boot made the app's state and of what the
// page's storage reads now, and the status bar (a stopped boot says why there).
async function bootedState() {
  const { appBoot } = await import('./js/core/main.js');
  await appBoot;
  const { appData } = await import('./js/data/state.js');
  const { loadAppData } = await import('./js/services/databaseService.js');
  return {
    booted: window.__crashFingerprint(appData),
    stored: window.__crashFingerprint(await loadAppData()),
    status: document.getElementById('statusBar')?.textContent ?? '',
  };
}

// Change number `round`, the kind that touches much of the state at once: entries added in
// several months of four years far apart, the first expense of each of those years edited,
// an account renamed. Started through the page's road for a change (applyLoggedAndSave), whose save
// is not awaited: resolves with the fingerprint of the changed state once the change is made
// and its save has begun.
async function startBigChange(round) {
  const { appData } = await import('./js/data/state.js');
  const { applyLoggedAndSave } = await import('./js/data/savedChange.js');
  const { months } = await import('./js/core/config.js');
  const years = Object.keys(appData)
    .filter((key) => /^\d{4}$/.test(key))
    .sort();
  const picked = [...new Set([years[0], years[Math.floor(years.length / 2)], years.at(-2), years.at(-1)])];
  const account = appData.settings.accounts[0];
  const edits = [];
  for (const year of picked) {
    for (const [index, month] of months.entries()) {
      if (index % 3 !== round % 3) continue;
      const record = appData[year][month];
      if (record.expenses.length && !edits.some((edit) => edit.year === year)) {
        edits.push({ year, expense: record.expenses[0] });
      }
    }
  }
  const change = (log) => {
    log.set(account, 'name', `Conta principal (rodada ${round})`);
    for (const { expense } of edits) log.set(expense, 'amount', Math.round((expense.amount + 1.11) * 100) / 100);
    for (const year of picked) {
      for (const [index, month] of months.entries()) {
        if (index % 3 !== round % 3) continue;
        const date = `${year}-${String(index + 1).padStart(2, '0')}-10`;
        for (let n = 0; n < 6; n++) {
          const id = `crash-${round}-${year}-${index}-${n}`;
          log.push(appData[year][month].income, {
            id: `${id}-r`,
            type: 'income',
            description: `Receita de teste ${n} da rodada ${round}`,
            amount: 100 + n + round / 100,
            date,
            category: 'Vendas',
            accountId: account.id,
            tags: [],
            status: 'Recebido',
            isFromInstallment: false,
            isRecurring: false,
          });
          log.push(appData[year][month].expenses, {
            id: `${id}-d`,
            type: 'expense',
            description: `Despesa de teste ${n} da rodada ${round}`,
            amount: 50 + n + round / 100,
            date,
            category: 'Lazer',
            accountId: account.id,
            tags: ['teste'],
            paymentStatus: 'Pago',
            isFromInstallment: false,
            isRecurring: false,
          });
        }
      }
    }
  };
  // Changes take turns, so the change runs a moment later, and its save begins right after it.
  let changeApplied;
  const applied = new Promise((resolve) => {
    changeApplied = resolve;
  });
  window.__crashSave = applyLoggedAndSave((log) => {
    change(log);
    changeApplied();
  }).then(
    () => ({ outcome: 'saved', end: performance.timeOrigin + performance.now() }),
    (error) => ({ outcome: `failed: ${error?.message ?? error}` }),
  );
  await applied;
  return window.__crashFingerprint(appData);
}

// ---------------------------------------------------------------------------------------------
// Fixtures

// The large state, stored through the page's save as the boot prepares a loaded state, so
// that a boot of it changes nothing and the booted state can be compared with the stored one
// exactly (the first start of each test checks that it does).
async function storeBaseline() {
  const profile = createProfile();
  try {
    const generated = generateDataset({ entries: ENTRIES, seed: 11, today: new Date().toISOString().slice(0, 10) });
    const app = await start(profile);
    const { state, fingerprint } = await inPage(
      app,
      async function storePreparedState(value) {
        const main = await import('./js/core/main.js');
        await main.appBoot;
        const { saveAppData, loadAppData } = await import('./js/services/databaseService.js');
        await saveAppData(value);
        main.processAndPrepareData(await loadAppData());
        const { appData } = await import('./js/data/state.js');
        await saveAppData(appData);
        return { state: appData, fingerprint: window.__crashFingerprint(appData) };
      },
      generated,
    );
    await quit(app);
    return { profile, state, ...fingerprint };
  } catch (error) {
    profile.remove();
    throw error;
  }
}

// The state as one value under `mainState` in `appDataStore`, the layout of earlier versions,
// written with IndexedDB itself; whatever else the store holds is cleared in the same
// transaction, so the next boot finds only that layout.
function putOldLayout(state) {
  return new Promise((resolve, reject) => {
    import('./js/core/config.js').then(
      ({ DB_NAME, DB_VERSION }) => {
        const open = indexedDB.open(DB_NAME, DB_VERSION);
        open.onupgradeneeded = () => {
          for (const name of ['appDataStore', 'ai_model_store', 'di_rate_cache_store']) {
            if (!open.result.objectStoreNames.contains(name)) open.result.createObjectStore(name);
          }
        };
        open.onerror = () => reject(String(open.error));
        open.onsuccess = () => {
          const db = open.result;
          const transaction = db.transaction('appDataStore', 'readwrite');
          const store = transaction.objectStore('appDataStore');
          store.clear();
          store.put(state, 'mainState');
          transaction.oncomplete = () => {
            db.close();
            resolve(true);
          };
          transaction.onabort = () => {
            db.close();
            reject(String(transaction.error));
          };
        };
      },
      (error) => reject(String(error)),
    );
  });
}

// ---------------------------------------------------------------------------------------------
// Checks

// The run booted without error into one of the `accepted` states (name → fingerprint), and
// the page's storage holds exactly that state too. Returns the name of the state found.
function assertWholeState(seen, accepted, what) {
  const names = Object.keys(accepted).filter((name) => accepted[name].hash === seen.stored.hash);
  const details = () => JSON.stringify({ seen, accepted }, null, 1);
  assert.ok(names.length, `${what}: the stored state is none of ${Object.keys(accepted).join(', ')}\n${details()}`);
  assert.equal(
    seen.booted.hash,
    seen.stored.hash,
    `${what}: the booted state differs from the stored one (status "${seen.status}")\n${details()}`,
  );
  return names[0];
}

// ---------------------------------------------------------------------------------------------

test('a kill during a large save leaves the state from before or after the change, whole', async (t) => {
  const defer = cleanupFor(t);
  const profile = copyProfile(baseline.profile);
  defer(() => profile.remove());
  let running = null;
  defer(() => running?.stop());

  // The first change runs to its end: it tells how long such a save takes from the moment
  // the page answers until it has committed.
  running = await start(profile);
  assertWholeState(await inPage(running, bootedState), { baseline }, 'first start');
  let current = await inPage(running, startBigChange, 0);
  const answeredAt = Date.now();
  const reference = await inPage(running, function saveEnd() {
    return window.__crashSave;
  });
  assert.equal(reference.outcome, 'saved');
  const saveTime = Math.max(reference.end - answeredAt, 1);
  // The whole process tree is in the run's process group, so one group kill stops them all.
  const tree = processTree(running.pid);
  assert.ok(tree.length >= 2, `web and network processes: ${JSON.stringify(tree)}`);
  assert.deepEqual(
    tree.filter((stat) => stat.pgrp !== running.pid),
    [],
    'every process of the run in its group',
  );

  // Kills fall evenly over [0, span] after the page's answer. The span follows the outcomes
  // so that about half land before the commit and half after, whatever the machine's load.
  let span = 2 * saveTime;
  const tally = { before: 0, after: 0 };
  const delays = [];
  const startedAt = Date.now();
  for (let round = 1; ; round++) {
    const pids = processTree(running.pid).map((stat) => stat.pid);
    const changed = await inPage(running, startBigChange, round);
    const wait = Math.random() * span;
    await delay(wait);
    await killTree(running, pids);

    running = await start(profile);
    const seen = await inPage(running, bootedState);
    const landed = assertWholeState(seen, { before: current, after: changed }, `start after kill ${round}`);
    tally[landed] += 1;
    delays.push(`${Math.round(wait)} ${landed}`);
    span = Math.min(Math.max(span * (landed === 'after' ? 0.85 : 1.15), 2), 60000);
    current = seen.stored;
    if (enoughKills(round, SAVE_KILLS, startedAt, Math.min(tally.before, tally.after) >= MIN_LANDED)) break;
  }
  await quit(running);

  t.diagnostic(`save of the change: ${Math.round(saveTime)} ms from the page's answer to the commit`);
  t.diagnostic(
    `kills during the save: ${delays.length}; the next start found the state from before the change ` +
      `${tally.before} times, from after it ${tally.after} times; delays (ms) and outcomes: ${delays.join(', ')}`,
  );
  // A loop whose kills all came before the save began, or after it ended, proves nothing.
  assert.ok(
    Math.min(tally.before, tally.after) >= MIN_LANDED,
    `kills on each side of the commit: ${tally.before} before, ${tally.after} after (${MIN_LANDED} needed each)`,
  );
});

test('a kill during the boot that finds the old single-value layout leaves the state whole', async (t) => {
  const defer = cleanupFor(t);
  const template = createProfile();
  defer(() => template.remove());
  let running = null;
  defer(() => running?.stop());
  const stored = { hash: baseline.hash, summary: baseline.summary };

  running = await start(template);
  await inPage(running, putOldLayout, baseline.state);
  await quit(running);

  // Every full start tells when the page's first script ran and when the boot settled,
  // counted from the driver's READY; kills fall evenly between those times (the medians so
  // far), a little before and after. The first start, on a copy, is not killed.
  const timings = { page: [], boot: [] };
  const startAndCheck = async (profile, what) => {
    running = await start(profile);
    const pageStart = await inPage(running, function pageStartTime() {
      return window.__driverDocumentStart;
    });
    timings.page.push(pageStart - running.readyAt);
    timings.boot.push(running.bootEnd - running.readyAt);
    assertWholeState(await inPage(running, bootedState), { stored }, what);
    await quit(running);
  };
  const reference = copyProfile(template);
  defer(() => reference.remove());
  await startAndCheck(reference, 'boot without kill');

  const where = { beforePage: 0, duringBoot: 0, afterBoot: 0 };
  const delays = [];
  const startedAt = Date.now();
  for (let round = 1; ; round++) {
    const profile = copyProfile(template);
    try {
      const pageAt = median(timings.page);
      const bootAt = median(timings.boot);
      running = await launchDriver({ display, profile, env: { VEYRA_DI_RATE_BASE_URL: rateServer.url } });
      // Every other kill falls inside the boot (by the medians so far), so that some land
      // there however short the boot is next to the start of the processes.
      const wait =
        round % 2 === 0 && bootAt > pageAt
          ? randomBetween(pageAt, bootAt)
          : randomBetween(Math.max(pageAt - 200, 0), bootAt * 1.2 + 50);
      await delay(wait);
      await killTree(running);
      delays.push(Math.round(wait));
      if (wait < pageAt) where.beforePage += 1;
      else if (wait < bootAt) where.duringBoot += 1;
      else where.afterBoot += 1;

      // The start after the kill, and one more normal start after that one.
      await startAndCheck(profile, `kill ${round}, start after the kill`);
      await startAndCheck(profile, `kill ${round}, the next normal start`);
    } finally {
      if (!running.groupEnded()) await running.stop();
      profile.remove();
    }
    if (enoughKills(round, BOOT_KILLS, startedAt, where.duringBoot >= MIN_LANDED)) break;
  }
  running = null;

  t.diagnostic(
    `full starts: page script ${median(timings.page)} ms, boot settled ${median(timings.boot)} ms ` + 'after READY (medians)',
  );
  t.diagnostic(
    `kills during the boot: ${delays.length}; by the median times so far ${where.beforePage} came before ` +
      `the page's script, ${where.duringBoot} during the boot, ${where.afterBoot} after it; ` +
      `delays (ms): ${delays.join(', ')}`,
  );
  assert.ok(where.duringBoot >= MIN_LANDED, `kills during the boot: ${where.duringBoot} (${MIN_LANDED} needed)`);
});
