// Child processes that are always cleaned up: each one runs in its own process group, so
// stopping it also ends what it started (WebKit's web and network processes).
import { spawn } from 'node:child_process';
import { withTimeout } from './wait.js';

const running = new Set();

// If the test process ends without its teardown (a crash, Ctrl+C), end our groups anyway.
function killAll() {
  for (const child of running) killGroup(child, 'SIGKILL');
}
process.on('exit', killAll);
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    killAll();
    process.exit(128 + (signal === 'SIGINT' ? 2 : 15));
  });
}

function killGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // already gone
  }
}

// Starts `command` in a new process group. Returns the child, a promise of its end
// ({ code, signal }), its standard error so far, and stop(). The returned handle is
// created before any event can fire, so the exit handler below may fill it in.
export function startProcess(command, args, options = {}) {
  const { mergeStdout = false, ...spawnOptions } = options;
  const child = spawn(command, args, { ...spawnOptions, detached: true });
  running.add(child);
  let stderr = '';
  // mergeStdout: for tools that report on standard output, kept together with stderr.
  for (const stream of mergeStdout ? [child.stdout, child.stderr] : [child.stderr]) {
    stream?.setEncoding('utf8');
    stream?.on('data', (chunk) => {
      stderr += chunk;
    });
  }
  const exited = new Promise((resolve, reject) => {
    child.once('error', (error) => {
      running.delete(child);
      reject(error);
    });
    child.once('exit', (code, signal) => {
      running.delete(child);
      handle.exitStatus = { code, signal };
      resolve({ code, signal });
    });
  });
  // A caller that never awaits `exited` must not see an unhandled rejection.
  exited.catch(() => {});

  const handle = {
    child,
    pid: child.pid,
    exitStatus: null, // { code, signal } once it has ended
    exited,
    stderr: () => stderr,
    isRunning: () => running.has(child),
    // True once no process of the group is left: the leader may exit before the web
    // and network processes it started have finished.
    groupEnded() {
      try {
        process.kill(-child.pid, 0);
        return false;
      } catch {
        return true;
      }
    },
    // SIGTERM to the group, then SIGKILL if it has not ended within `grace` ms. The
    // group's other members (web processes) are ended too, even after the leader exited.
    async stop(grace = 3000) {
      if (running.has(child)) {
        killGroup(child, 'SIGTERM');
        try {
          await withTimeout(exited, grace, `${command} to end`);
        } catch {
          killGroup(child, 'SIGKILL');
          await exited.catch(() => {});
        }
      }
      killGroup(child, 'SIGKILL');
    },
  };
  return handle;
}
