// CPU time of a process and everything it started (WebKit's web and network processes),
// read from /proc: what the tests use to see whether the application is busy, unaffected
// by how long other processes on a loaded machine keep it waiting.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

const MS_PER_TICK = 1000 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

// Fields of /proc/<pid>/stat after the command name, which may itself hold spaces.
export function statFields(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

// `pid` and its descendants.
export function processTree(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const parent = Number(statFields(entry)[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      /* the process has gone */
    }
  }
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

// User + system time used so far by `pid` and each of its descendants, in ms, by
// "<pid> <command name>".
export function treeCpuByProcess(pid) {
  const used = {};
  for (const p of processTree(pid)) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = statFields(p);
      used[`${p} ${stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'))}`] =
        (Number(fields[11]) + Number(fields[12])) * MS_PER_TICK;
    } catch {
      /* the process has gone */
    }
  }
  return used;
}

// The growth per process from `earlier` to `later` (two readings of treeCpuByProcess) and
// its total, in ms.
export function cpuUsedBetween(earlier, later) {
  const perProcess = Object.fromEntries(Object.entries(later).map(([name, ms]) => [name, ms - (earlier[name] ?? 0)]));
  return { total: Object.values(perProcess).reduce((sum, ms) => sum + ms, 0), perProcess };
}
