// Opening a large ledger in the real host: how long until the viewed month's entry rows are
// painted, how much CPU the app's processes spend until they are idle, and their memory.
//
//   node bench/host-open-ledger.mjs [--sizes 0,30000,300000] [--runs 5] [--seed 1] [--interval 25]
//                                   [--shots] [--compare <another build of veyra>]... [--no-reference]
//   (after ./dev/setup.sh and a build into build/; runs under its own Xvfb)
//
// Size 0 is the first start: a fresh profile with nothing stored.
//
// The reference: a blank web view, a small GTK 3 + WebKitGTK program (the C source below,
// compiled here) whose window, of the main window's size, shows one line of HTML; once with
// accelerated compositing off, as Veyra has it, and once with WebKit's default. It is started
// and measured exactly like the app, in turn with it on every size, and every figure of the
// app is printed beside the blank one (compositing off) with their ratio. --no-reference
// leaves it out.
//
// For each size the deterministic ten-year state of bench/ledger-dataset.mjs is stored in the
// host's own IndexedDB through the page's own code: the test driver (the same shell with a
// control line) starts on a fresh profile with no PIN, its main page generates the state
// (the generator's source is sent over the control line; a 300,000-entry state is 79 MB as
// JSON) and stores it with `saveAppData` of js/services/databaseService.js; the app is then
// started once more on it, so that its boot trains the category classifier on those expenses
// and saves the model (a user who has opened the ledger before has it); each time the app is
// ended through the host (`exit_app`), so that IndexedDB is written out. After a warm-up run
// (file cache), the SHIPPED executable build/veyra is started `--runs` times, each time on a
// fresh copy of that profile, and measured from the moment it is spawned:
//
// - rows painted: the main window is watched through X. A small X client (compiled here from
//   the C source below; ImageMagick's `import` would cost far more CPU per picture than it
//   measures) reads the window's picture through shared memory (MIT-SHM) every `--interval`
//   ms and notes when it changes. The month's tables are far below the fold of the 1280×630
//   window, so they cannot be seen themselves; but the page draws everything of a redraw in
//   one synchronous task (year summary, accounts, alerts, the month's tables with their rows),
//   so the first picture of the window showing the drawn page is the first frame painted
//   after the rows exist. The time taken is that of the first picture equal to the window's
//   picture once the app is idle, leaving out the bottom 100 pixel rows (where the status
//   message fades in and out) and the overlay scroll bar (it fades out a second after the
//   page grows). One extra run per size with the test driver confirms this: a probe added to
//   the page at its start notes when the rows were inserted and when the next frame began,
//   printed beside the time the pictures gave in the same run (the probe's observer adds a
//   little work of its own). The probe also tells where the time goes: the page's navigation,
//   first script, modules, the IndexedDB opening and reads, and after the rows the page's
//   timer callbacks, writes, fetches and the stretches in which its thread was busy.
// - window mapped: the first picture the watcher saw of the window (it is looked for every
//   `--interval` ms), i.e. when the window came on screen.
// - CPU: user + system time of the executable and all its descendants (WebKit's web and
//   network processes), from /proc/<pid>/stat, reaped children included. Idle is the first
//   second in which that sum grows by at most 20 ms and the window's picture stays the same;
//   the figure is the sum when that quiet second began. Also given: the part spent until
//   the rows were painted, per process, and the busiest threads.
// - memory: the sum of PSS (/proc/<pid>/smaps_rollup) over the same processes, when idle.
//
// --compare runs another build of the executable (e.g. a copy of build/veyra made before a
//   change) in turn with build/veyra, on the same profiles, so that all meet the same load;
//   it may be given more than once.
// --shots keeps every picture the watcher saw in the last run of each size, as PNG named by
//   its time since the start, under test-output/bench/host-open-ledger-<size>/.
//
// Benchmarks are run by hand, never as tests. The machine's load average is printed with
// every figure: other work on this 2-core machine slows every step.
import { spawn, execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { processTree, statFields } from '../tests/host/support/cpu.js';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const driverPath = join(repo, 'build', 'veyra-test-driver');
const exePath = join(repo, 'build', 'veyra');
const MAIN_TITLE = 'Veyra';
const BLANK_TITLE = 'Blank web view';
const STATUS_BAND = 100; // bottom pixel rows left out of the comparison (status message)
const IDLE_WINDOW = 1000; // ms without CPU growth that count as idle
const IDLE_GROWTH = 0.02; // s of CPU that may still be spent in that window
const RUN_DEADLINE = 180000; // ms
const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const now = () => performance.timeOrigin + performance.now();
const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const todayIso = () => {
  const today = new Date();
  return `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, '0')}-${String(today.getDate()).padStart(2, '0')}`;
};

function readOptions(argv) {
  const options = { sizes: [0, 30000, 300000], runs: 5, seed: 1, interval: 25, shots: false, compare: [], reference: true };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--sizes') options.sizes = argv[++i].split(',').map(Number);
    else if (arg === '--runs') options.runs = Number(argv[++i]);
    else if (arg === '--seed') options.seed = Number(argv[++i]);
    else if (arg === '--interval') options.interval = Number(argv[++i]);
    else if (arg === '--shots') options.shots = true;
    else if (arg === '--compare') options.compare.push(resolve(argv[++i]));
    else if (arg === '--no-reference') options.reference = false;
    else throw new Error(`unknown option ${arg}`);
  }
  return options;
}

// ---------------------------------------------------------------------------------------------
// The window watcher: an X client that prints "<epoch ms> <hash> <width> <height> <id>" each time
// the picture of the mapped top-level window titled argv[1] changes (its bottom argv[2] rows and
// the scroll bar left out), looking every argv[3] ms; on end of input it looks once more and prints
// "END <epoch ms> <hash> <its own CPU seconds>".

const WATCHER_SOURCE = String.raw`
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <poll.h>
#include <sys/resource.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int ignore_errors(Display* d, XErrorEvent* e) { (void)d; (void)e; return 0; }

static double epoch_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static Window find_window(Display* d, const char* title) {
  Window root, parent, *children = NULL, found = 0;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; i++) {
    char* name = NULL;
    if (XFetchName(d, children[i], &name) && name) {
      XWindowAttributes a;
      if (strcmp(name, title) == 0 && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
        found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

#define SCROLLBAR 20 /* right-hand columns left out: the overlay scroll bar fades out a second after a change */

/* The window's picture is read into shared memory (MIT-SHM): no copy through the socket. */
static XImage* image = NULL;
static XShmSegmentInfo segment;

static void release_image(Display* d) {
  if (!image) return;
  XShmDetach(d, &segment);
  XDestroyImage(image);
  shmdt(segment.shmaddr);
  image = NULL;
}

static int prepare_image(Display* d, int width, int rows) {
  if (image && image->width == width && image->height == rows) return 1;
  release_image(d);
  image = XShmCreateImage(d, DefaultVisual(d, DefaultScreen(d)), DefaultDepth(d, DefaultScreen(d)), ZPixmap, NULL,
                          &segment, width, rows);
  if (!image) return 0;
  segment.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * rows, IPC_CREAT | 0600);
  segment.shmaddr = image->data = shmat(segment.shmid, NULL, 0);
  segment.readOnly = False;
  XShmAttach(d, &segment);
  XSync(d, False);
  shmctl(segment.shmid, IPC_RMID, NULL); /* freed once both sides have let go */
  return 1;
}

/* FNV-1a over the visible pixels, a 64-bit word at a time; 0 when the window cannot be read. */
static unsigned long long picture_hash(Display* d, Window w, int band, int* width, int* height) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 0;
  int rows = a.height > band ? a.height - band : a.height;
  int columns = a.width > SCROLLBAR ? a.width - SCROLLBAR : a.width;
  if (!prepare_image(d, columns, rows) || !XShmGetImage(d, w, image, 0, 0, AllPlanes)) return 0;
  unsigned long long hash = 1469598103934665603ULL;
  size_t words = (size_t)image->bytes_per_line * rows / 8;
  const unsigned long long* p = (const unsigned long long*)image->data;
  for (size_t i = 0; i < words; i++) { hash ^= p[i]; hash *= 1099511628211ULL; }
  *width = a.width;
  *height = a.height;
  return hash ? hash : 1;
}

/* Writes the picture just read as <folder>/<n>.ppm (for looking at what the watcher saw). */
static void save_frame(const char* folder, int n) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%03d.ppm", folder, n);
  FILE* out = fopen(path, "wb");
  if (!out) return;
  fprintf(out, "P6 %d %d 255\n", image->width, image->height);
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++) {
      unsigned long pixel = XGetPixel(image, x, y);
      const unsigned char rgb[3] = {(pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255};
      fwrite(rgb, 1, 3, out);
    }
  fclose(out);
}

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  const char* frames = argc == 5 ? argv[4] : NULL;
  int frame_count = 0;
  Display* d = XOpenDisplay(NULL);
  if (!d || !XShmQueryExtension(d)) { fprintf(stderr, "no display with MIT-SHM\n"); return 1; }
  XSetErrorHandler(ignore_errors);
  const int band = atoi(argv[2]), interval = atoi(argv[3]);
  Window w = 0;
  unsigned long long last = 0;
  int width = 0, height = 0;
  for (;;) {
    struct pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, interval) > 0) {
      char buffer[64];
      if (read(0, buffer, sizeof buffer) <= 0) break;
    }
    if (!w) w = find_window(d, argv[1]);
    if (!w) continue;
    unsigned long long hash = picture_hash(d, w, band, &width, &height);
    if (!hash) { w = 0; continue; }
    if (hash != last) {
      printf("%.1f %016llx %d %d %lu\n", epoch_ms(), hash, width, height, (unsigned long)w);
      if (frames) save_frame(frames, frame_count++);
      fflush(stdout);
      last = hash;
    }
  }
  if (w) {
    unsigned long long hash = picture_hash(d, w, band, &width, &height);
    if (hash && hash != last) {
      printf("%.1f %016llx %d %d %lu\n", epoch_ms(), hash, width, height, (unsigned long)w);
      last = hash;
    }
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  release_image(d);
  printf("END %.1f %016llx %.3f\n", epoch_ms(), last,
         usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
  fflush(stdout);
  XCloseDisplay(d);
  return 0;
}
`;

function buildWatcher(dir) {
  writeFileSync(join(dir, 'watch-window.c'), WATCHER_SOURCE);
  execFileSync('cc', ['-O2', '-o', join(dir, 'watch-window'), join(dir, 'watch-window.c'), '-lXext', '-lX11'], {
    stdio: 'inherit',
  });
  return join(dir, 'watch-window');
}

function startWatcher(watcherPath, env, interval, title, framesDir = null) {
  const child = spawn(watcherPath, [title, String(STATUS_BAND), String(interval), ...(framesDir ? [framesDir] : [])], {
    env,
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const changes = [];
  let end = null;
  const ended = new Promise((resolve) => {
    createInterface({ input: child.stdout }).on('line', (line) => {
      const parts = line.split(' ');
      if (parts[0] === 'END') {
        end = { at: Number(parts[1]), hash: parts[2], cpu: Number(parts[3]) };
        resolve();
        return;
      }
      changes.push({ at: Number(parts[0]), hash: parts[1], width: Number(parts[2]), height: Number(parts[3]), window: parts[4] });
    });
    child.once('exit', resolve);
  });
  return {
    changes,
    pid: child.pid,
    // Stops watching; gives the picture changes and the time the final picture first appeared.
    async finish() {
      child.stdin.end();
      await ended;
      const finalHash = end?.hash;
      const first = changes.find((change) => change.hash === finalHash);
      return { changes, finalHash, firstAt: changes[0]?.at ?? null, finalAt: first ? first.at : null, cpu: end?.cpu ?? NaN };
    },
  };
}

// ---------------------------------------------------------------------------------------------
// The blank web view: a window of the main window's size showing one line of HTML. argv[1] is
// its title; argv[2] "off" turns accelerated compositing off (as Veyra does), "default" leaves
// WebKit's own policy. It runs until it is ended.

const BLANK_SOURCE = String.raw`
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[1]);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 630);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  GtkWidget* view = webkit_web_view_new();
  if (strcmp(argv[2], "off") == 0)
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>Hello</p>", NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
`;

function buildBlank(dir) {
  writeFileSync(join(dir, 'blank-view.c'), BLANK_SOURCE);
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0', 'webkit2gtk-4.1'], { encoding: 'utf8' })
    .trim()
    .split(/\s+/);
  execFileSync('cc', ['-O2', '-o', join(dir, 'blank-view'), join(dir, 'blank-view.c'), ...flags], { stdio: 'inherit' });
  return join(dir, 'blank-view');
}

// What is started and measured: the app (a build of veyra) or the blank web view.
const appSubject = (executable) => ({
  name: executable.startsWith(repo + '/') ? relative(repo, executable) : executable,
  command: [executable],
  title: MAIN_TITLE,
  app: true,
});
const blankSubject = (blankPath, compositing) => ({
  name: `blank web view, compositing ${compositing === 'off' ? 'off' : 'on (default)'}`,
  command: [blankPath, BLANK_TITLE, compositing],
  title: BLANK_TITLE,
  app: false,
});

// ---------------------------------------------------------------------------------------------
// Processes: the tree of one application, its CPU time and its memory

function processCpu(pid) {
  try {
    const fields = statFields(pid);
    // utime, stime, cutime, cstime (fields 14 to 17 of stat; the list starts at field 3)
    return (Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14])) / TICKS;
  } catch {
    return 0; // the process has gone
  }
}

// The busiest threads of the tree: "<process>/<thread>" and their CPU seconds (own time only).
function busiestThreads(pid, count) {
  const threads = [];
  for (const p of processTree(pid)) {
    try {
      const processName = readFileSync(`/proc/${p}/comm`, 'utf8').trim();
      for (const tid of readdirSync(`/proc/${p}/task`)) {
        const name = readFileSync(`/proc/${p}/task/${tid}/comm`, 'utf8').trim();
        const fields = readFileSync(`/proc/${p}/task/${tid}/stat`, 'utf8');
        const rest = fields.slice(fields.lastIndexOf(')') + 2).split(' ');
        threads.push({ name: `${processName}/${name}`, cpu: (Number(rest[11]) + Number(rest[12])) / TICKS });
      }
    } catch {
      /* the process or thread has gone */
    }
  }
  return threads.sort((a, b) => b.cpu - a.cpu).slice(0, count);
}

// The CPU time of each process of the tree, by its command name.
function cpuByProcess(pid) {
  const byName = {};
  for (const p of processTree(pid)) {
    try {
      const name = readFileSync(`/proc/${p}/comm`, 'utf8').trim();
      byName[name] = (byName[name] ?? 0) + processCpu(p);
    } catch {
      /* the process has gone */
    }
  }
  return byName;
}

function treePssMiB(pid) {
  let kib = 0;
  for (const p of processTree(pid)) {
    try {
      const match = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (match) kib += Number(match[1]);
    } catch {
      /* the process has gone */
    }
  }
  return kib / 1024;
}

// Samples the tree's CPU time until it stays still for IDLE_WINDOW ms while the window shows
// a picture that did not change in that time; gives when that quiet stretch began and the CPU
// time spent until then.
async function waitForIdle(pid, started, watcher) {
  const samples = [];
  while (now() - started < RUN_DEADLINE) {
    const at = now();
    const split = cpuByProcess(pid);
    samples.push({ at, split, cpu: Object.values(split).reduce((sum, cpu) => sum + cpu, 0) });
    const windowStart = samples.findLast((sample) => sample.at <= at - IDLE_WINDOW);
    const lastPicture = watcher.changes.at(-1);
    if (windowStart && samples.at(-1).cpu - windowStart.cpu <= IDLE_GROWTH && lastPicture && lastPicture.at <= windowStart.at) {
      return { ...windowStart, samples };
    }
    await sleep(100);
  }
  throw new Error('the application did not become idle');
}

// Ends a process group started with detached: true, and whatever of its tree is left.
async function stopTree(child, pids) {
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    try {
      process.kill(-child.pid, signal);
    } catch {
      /* gone */
    }
    for (const pid of pids) {
      try {
        process.kill(pid, signal);
      } catch {
        /* gone */
      }
    }
    const deadline = now() + 3000;
    while (
      now() < deadline &&
      pids.some((pid) => {
        try {
          process.kill(pid, 0);
          return true;
        } catch {
          return false;
        }
      })
    ) {
      await sleep(50);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// X server and profiles

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    xvfb.stdio[3].once('data', (d) => {
      const display = ':' + String(d).trim();
      // The pointer starts at the screen's centre, on a button of the centred window: its hover
      // would ease in after the page is drawn and count as drawing. The corner is off every window.
      execFileSync('xdotool', ['mousemove', '0', '0'], { env: { ...process.env, DISPLAY: display } });
      resolve({ xvfb, display });
    });
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
  });
}

// The environment of a run, as the host tests give it: this display only, no session bus (a
// desktop's running Veyra must not answer), no accessibility bus to wait for.
function appEnv(display, home, extra = {}) {
  const env = { ...process.env };
  for (const name of ['WAYLAND_DISPLAY', 'GTK_THEME']) delete env[name];
  return {
    ...env,
    ...extra,
    DISPLAY: display,
    GDK_BACKEND: 'x11',
    NO_AT_BRIDGE: '1',
    DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/veyra-bench-no-session-bus',
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
  };
}

function newHome(template) {
  const home = mkdtempSync(join(tmpdir(), 'veyra-bench-'));
  if (template) cpSync(template, home, { recursive: true });
  else for (const dir of ['config', 'data', 'cache']) mkdirSync(join(home, dir));
  return home;
}

// ---------------------------------------------------------------------------------------------
// The test driver: one request at a time on its control line

async function startDriver(env) {
  const child = spawn(driverPath, [], { env, stdio: ['pipe', 'pipe', 'ignore'], detached: true });
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (line) => waiting.shift()?.(line));
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  child.stdin.on('error', () => {}); // a write after its end: the reply says that it ended
  const nextLine = () => new Promise((resolve) => waiting.push(resolve));
  const first = await Promise.race([nextLine(), exited.then((end) => `exited ${JSON.stringify(end)}`)]);
  if (first !== 'READY') throw new Error(`the driver did not start: ${first}`);
  let queue = Promise.resolve();
  const call = (body) => {
    const reply = queue.then(async () => {
      child.stdin.write(`call main ${JSON.stringify(body)}\n`);
      const line = await Promise.race([nextLine(), exited.then((end) => `ERR the driver ended: ${JSON.stringify(end)}`)]);
      if (line.startsWith('OK ')) return JSON.parse(line.slice(3));
      throw new Error(`the page failed: ${line}`);
    });
    queue = reply.catch(() => {});
    return reply;
  };
  const waitForMainPage = async () => {
    for (;;) {
      try {
        if (await call("return location.pathname === '/index.html' && document.readyState !== 'loading';")) return;
      } catch (error) {
        if (child.exitCode !== null || child.signalCode !== null) throw error;
        // no main window yet
      }
      await sleep(20);
    }
  };
  return { child, call, exited, waitForMainPage };
}

// The generator as a function body: its exports become plain declarations.
const datasetSource = () => readFileSync(join(repo, 'bench', 'ledger-dataset.mjs'), 'utf8').replace(/^export /gm, '');

// Stores the bench state of `entries` entries in a fresh profile through the page's own
// saveAppData, starts the app once more on it so that its boot trains the category classifier
// on those expenses and saves the model (as a user's profile holds it), ends the app through
// the host each time and gives the profile's folder.
async function seedProfile(display, entries, seed) {
  const home = newHome(null);
  const options = { entries, seed, today: todayIso() };
  const seeded = await withDriver(
    display,
    home,
    `
    const { appBoot } = await import('./js/core/main.js');
    await appBoot;
    ${datasetSource()}
    const data = generateDataset(${JSON.stringify(options)});
    const { saveAppData } = await import('./js/services/databaseService.js');
    await saveAppData(data);
    return { counts: countDataset(data), fingerprint: fingerprint(data) };`,
  );
  // Too few expenses were stored before for a model: the first one saved is this ledger's.
  await withDriver(
    display,
    home,
    `
    const { appBoot } = await import('./js/core/main.js');
    await appBoot;
    const { getAiModel } = await import('./js/services/databaseService.js');
    const deadline = Date.now() + 120000;
    while (!(await getAiModel())) {
      if (Date.now() > deadline) throw new Error('no classifier model was saved');
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return true;`,
  );
  const c = seeded.counts;
  console.log(
    `\n${entries.toLocaleString('en')} entries stored through the page: ${c.income} income, ${c.expenses} expenses, ` +
      `${c.movements} transfers, ${c.yearBuckets} years; ${(seeded.fingerprint.jsonLength / 1e6).toFixed(1)} MB as JSON, ` +
      `fingerprint ${seeded.fingerprint.hash} (seed ${seed}, today ${options.today})`,
  );
  return { home, counts: c };
}

// Starts the test driver on `home`, runs `script` in its main page, ends the app through the
// host and waits for its processes to end (the network process writes IndexedDB out before it
// ends). Gives what the script returned.
async function withDriver(display, home, script) {
  const driver = await startDriver(appEnv(display, home));
  const tree = () => processTree(driver.child.pid);
  let pids = tree();
  try {
    await driver.waitForMainPage();
    const result = await driver.call(script);
    pids = tree();
    await driver.call("setTimeout(() => window.hostBridge.invoke('exit_app'), 0); return true;");
    const end = await Promise.race([driver.exited, sleep(30000).then(() => null)]);
    if (!end || end.code !== 0) throw new Error(`the driver did not end cleanly: ${JSON.stringify(end)}`);
    const deadline = now() + 30000;
    while (
      now() < deadline &&
      pids.some((pid) => {
        try {
          process.kill(pid, 0);
          return true;
        } catch {
          return false;
        }
      })
    ) {
      await sleep(50);
    }
    return result;
  } finally {
    await stopTree(driver.child, pids);
  }
}

// ---------------------------------------------------------------------------------------------
// One run of the shipped executable

// subject: the app or the blank web view. framesDir: where to keep every picture the watcher
// saw, as PNG named by its time since the start.
async function runShipped(display, watcherPath, subject, template, options, framesDir = null) {
  const home = newHome(template);
  const env = appEnv(display, home);
  const watcher = startWatcher(watcherPath, env, options.interval, subject.title, framesDir);
  await sleep(200); // the watcher is connected and looking
  const started = now();
  const [executable, ...args] = subject.command;
  const app = spawn(executable, args, { env, stdio: 'ignore', detached: true });
  let pids = [app.pid];
  try {
    const idle = await waitForIdle(app.pid, started, watcher);
    pids = processTree(app.pid);
    const threads = busiestThreads(app.pid, 6);
    const pss = treePssMiB(app.pid);
    const load = loadAverage();
    const pictures = await watcher.finish();
    if (pictures.finalAt === null) throw new Error('the window changed after the app was idle');
    if (framesDir) savePictures(framesDir, pictures.changes, started);
    const atPainted = idle.samples.findLast((sample) => sample.at <= pictures.finalAt);
    const cpuPainted = atPainted?.cpu ?? NaN;
    const splitPainted = atPainted?.split ?? {};
    return {
      mapped: pictures.firstAt - started,
      painted: pictures.finalAt - started,
      idleAt: idle.at - started,
      cpu: idle.cpu,
      cpuPainted,
      pss,
      load,
      pictures: pictures.changes.length,
      watcherCpu: pictures.cpu,
      processes: pids.length,
      split: idle.split,
      splitPainted,
      threads,
    };
  } finally {
    await watcher.finish().catch(() => {});
    await stopTree(app, pids);
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

function savePictures(dir, changes, started) {
  for (const [i, change] of changes.entries()) {
    const ppm = join(dir, `${String(i).padStart(3, '0')}.ppm`);
    if (!existsSync(ppm)) continue; // the last look, at the end, keeps no picture
    const name = `${String(Math.round(change.at - started)).padStart(6, '0')}ms.png`;
    execFileSync('convert', [ppm, join(dir, name)]);
    rmSync(ppm);
  }
}

// ---------------------------------------------------------------------------------------------
// A driver run: the check of the method and where the time goes

// Added to the main page at its start through the driver (VEYRA_DRIVER_PROBE_SCRIPT): notes
// (epoch ms) when the page opened IndexedDB and read each store, when its HTML was parsed and
// its modules had run, when the first rows of the month's tables were inserted and when the
// frame after that began.
const START_PROBE = `(() => {
  if (!location.pathname.endsWith('/index.html')) return;
  const origin = performance.timeOrigin;
  const at = () => origin + performance.now();
  const probe = { navigationStart: origin, opens: [], reads: [] };
  window.__startProbe = probe;
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function probedOpen(...args) {
    const request = open.apply(this, args);
    const record = { requested: at() };
    probe.opens.push(record);
    request.addEventListener('success', () => { record.opened = at(); });
    return request;
  };
  const get = IDBObjectStore.prototype.get;
  IDBObjectStore.prototype.get = function probedGet(...args) {
    const request = get.apply(this, args);
    const record = { store: this.name, requested: at() };
    probe.reads.push(record);
    request.addEventListener('success', () => {
      record.delivered = at();
      void request.result; // turned back into objects on the first read
      record.deserialized = at();
    });
    return request;
  };
  // Timer and idle callbacks: how much of the page's thread they take, and the longest.
  probe.callbacks = [];
  const timed = (kind, callback) => function probedCallback(...args) {
    const begun = at();
    try { return callback.apply(this, args); } finally { probe.callbacks.push({ kind, begun, took: at() - begun }); }
  };
  const setTimer = window.setTimeout;
  window.setTimeout = (callback, ...rest) => setTimer(typeof callback === 'function' ? timed('timer', callback) : callback, ...rest);
  const requestIdle = window.requestIdleCallback;
  if (requestIdle) window.requestIdleCallback = (callback, ...rest) => requestIdle(timed('idle', callback), ...rest);
  const put = IDBObjectStore.prototype.put;
  probe.writes = [];
  IDBObjectStore.prototype.put = function probedPut(...args) {
    probe.writes.push({ store: this.name, at: at() });
    return put.apply(this, args);
  };
  const fetchOriginal = window.fetch;
  probe.fetches = [];
  window.fetch = function probedFetch(...args) {
    const record = { url: String(args[0]), at: at() };
    probe.fetches.push(record);
    const answer = fetchOriginal.apply(this, args);
    answer.then(() => { record.answered = at(); }, () => { record.failed = at(); });
    return answer;
  };
  document.addEventListener('DOMContentLoaded', () => {
    probe.modulesRun = at();
    const navigation = performance.getEntriesByType('navigation')[0];
    if (navigation) probe.htmlParsed = origin + navigation.domInteractive;
    const scripts = performance.getEntriesByType('resource').filter((entry) => /[.]js$/.test(new URL(entry.name).pathname));
    probe.scripts = scripts.length;
    if (scripts.length) probe.scriptsFetched = origin + Math.max(...scripts.map((entry) => entry.responseEnd));
    const rowsSelector = '#incomeTable tbody tr, #expensesTable tbody tr';
    const monthContent = document.getElementById('monthContent');
    const observer = new MutationObserver(() => {
      if (!monthContent.querySelector(rowsSelector)) return;
      observer.disconnect();
      probe.rowsInserted = at();
      probe.rows = document.querySelectorAll(rowsSelector).length;
      requestAnimationFrame(() => { probe.frame = at(); });
      // For 6 s after the rows: stretches in which the page's thread was busy (a 25 ms tick late by over 50 ms).
      probe.busy = [];
      let last = at();
      const ticker = setInterval(() => {
        const tick = at();
        if (tick - last > 75) probe.busy.push({ from: last, took: tick - last });
        last = tick;
        if (tick - probe.rowsInserted > 6000) clearInterval(ticker);
      }, 25);
    });
    observer.observe(monthContent, { childList: true, subtree: true });
  });
})();`;

// One start of the test driver with the probe, watched like the shipped executable: confirms
// that the first picture of the drawn window follows the rows' insertion, and shows where the
// time until then goes.
async function probeWithDriver(display, watcherPath, probePath, template, options, expected) {
  const home = newHome(template);
  const env = appEnv(display, home, { VEYRA_DRIVER_PROBE_SCRIPT: probePath });
  const watcher = startWatcher(watcherPath, env, options.interval, MAIN_TITLE);
  await sleep(200);
  const started = now();
  const driver = await startDriver(env);
  let pids = [driver.child.pid];
  try {
    const idle = await waitForIdle(driver.child.pid, started, watcher);
    pids = processTree(driver.child.pid);
    const page = await driver.call(`
      ${datasetSource()}
      const { appData } = await import('./js/data/state.js');
      return { ...window.__startProbe, documentStart: window.__driverDocumentStart, counts: countDataset(appData),
        title: document.getElementById('triggerTitle')?.textContent ?? '' };`);
    if (page.counts.entries !== expected.entries || page.counts.movements !== expected.movements) {
      throw new Error(`the page holds another state: ${JSON.stringify(page.counts)}`);
    }
    const pictures = await watcher.finish();
    const ms = (at) => (typeof at === 'number' ? `${(at - started).toFixed(0)}` : '—');
    const state = page.reads.find((read) => read.store === 'appDataStore');
    const others = page.reads.filter((read) => read !== state && read.requested < (page.rowsInserted ?? Infinity));
    console.log(`  test driver with a probe in the page, 1 run (load ${loadAverage()}), ms since the spawn:`);
    console.log(
      `    main page: navigation ${ms(page.navigationStart)}, first script ${ms(page.documentStart)}, HTML parsed ${ms(page.htmlParsed)}, ` +
        `${page.scripts} scripts fetched by ${ms(page.scriptsFetched)}, modules run (DOMContentLoaded) ${ms(page.modulesRun)}`,
    );
    console.log(
      `    IndexedDB: ${page.opens.length} opens before idle, first asked ${ms(page.opens[0]?.requested)} and open ${ms(page.opens[0]?.opened)}; ` +
        others.map((read) => `${read.store} asked ${ms(read.requested)}, delivered ${ms(read.delivered)}`).join('; '),
    );
    console.log(
      `    state: asked ${ms(state?.requested)}, delivered ${ms(state?.delivered)}, deserialized ${ms(state?.deserialized)}`,
    );
    const after = page.callbacks.filter((callback) => callback.begun >= (page.rowsInserted ?? 0));
    const busiest = [...after].sort((a, b) => b.took - a.took).slice(0, 3);
    console.log(
      `    after the rows: ${after.length} timer and idle callbacks took ${after.reduce((sum, c) => sum + c.took, 0).toFixed(0)} ms ` +
        `of the page's thread (longest: ${busiest.map((c) => `${c.kind} at ${ms(c.begun)} ${c.took.toFixed(0)} ms`).join(', ')}); ` +
        `writes: ${page.writes.map((write) => `${write.store} at ${ms(write.at)}`).join(', ') || 'none'}; ` +
        `fetches: ${page.fetches.map((f) => `${new URL(f.url).host} at ${ms(f.at)}, ${f.answered ? `answered ${ms(f.answered)}` : `failed ${ms(f.failed)}`}`).join(', ') || 'none'}`,
    );
    const longest = [...page.busy].sort((a, b) => b.took - a.took).slice(0, 4);
    console.log(
      `    page's thread busy after the rows (late ticks, 6 s): ${page.busy.length} stretches, ${page.busy.reduce((sum, b) => sum + b.took, 0).toFixed(0)} ms ` +
        `(longest: ${longest.map((b) => `from ${ms(b.from)} ${b.took.toFixed(0)} ms`).join(', ')})`,
    );
    console.log(
      `    rows inserted ${ms(page.rowsInserted)} (${page.rows} rows, "${page.title}"), next frame began ${ms(page.frame)}, ` +
        `drawn window first seen ${ms(pictures.finalAt)}, idle ${ms(idle.at)} (CPU ${idle.cpu.toFixed(2)} s)`,
    );
  } finally {
    await watcher.finish().catch(() => {});
    await stopTree(driver.child, pids);
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// ---------------------------------------------------------------------------------------------
// Output

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], min: sorted[0], max: sorted.at(-1) };
}

function report(runs, subject) {
  const line = (label, values, unit, digits) => {
    const s = stats(values);
    console.log(
      `  ${label.padEnd(44)} median ${s.median.toFixed(digits)} ${unit}, min ${s.min.toFixed(digits)}, max ${s.max.toFixed(digits)} (${values.length} runs)`,
    );
  };
  line(
    'start -> window mapped',
    runs.map((r) => r.mapped),
    'ms',
    0,
  );
  line(
    subject.app ? "start -> month's entry rows painted" : 'start -> page painted',
    runs.map((r) => r.painted),
    'ms',
    0,
  );
  line(
    'start -> idle',
    runs.map((r) => r.idleAt),
    'ms',
    0,
  );
  line(
    'CPU of all the processes, start -> idle',
    runs.map((r) => r.cpu),
    's',
    2,
  );
  line(
    '  of which until the final picture',
    runs.map((r) => r.cpuPainted),
    's',
    2,
  );
  line(
    'PSS of all the processes at idle',
    runs.map((r) => r.pss),
    'MiB',
    1,
  );
  for (const [i, r] of runs.entries()) {
    const split = Object.entries(r.split)
      .map(([name, cpu]) => `${name} ${(r.splitPainted[name] ?? 0).toFixed(2)}/${cpu.toFixed(2)}`)
      .join(', ');
    console.log(
      `    run ${i + 1}: mapped ${r.mapped.toFixed(0)} ms, painted ${r.painted.toFixed(0)} ms, idle ${r.idleAt.toFixed(0)} ms, ` +
        `CPU ${r.cpuPainted.toFixed(2)} s painted/${r.cpu.toFixed(2)} s idle (${split}), ` +
        `PSS ${r.pss.toFixed(1)} MiB, ${r.pictures} pictures (watcher CPU ${r.watcherCpu.toFixed(2)} s), load ${r.load}`,
    );
    console.log(`      busiest threads: ${r.threads.map((t) => `${t.name} ${t.cpu.toFixed(2)}`).join(', ')}`);
  }
}

// Each subject's medians beside the blank web view's (compositing off), with their ratio.
function reportAgainstBlank(results, entries) {
  const reference = results.find(({ subject }) => !subject.app && subject.command.includes('off'));
  if (!reference) return;
  const median = (runs, key) => stats(runs.map((r) => r[key])).median;
  const loads = results.flatMap(({ runs }) => runs.map((r) => Number(r.load.split(' ')[0])));
  console.log(
    `against the ${reference.subject.name} on ${entries.toLocaleString('en')} entries ` +
      `(medians; load average ${Math.min(...loads).toFixed(2)}–${Math.max(...loads).toFixed(2)}):`,
  );
  for (const { subject, runs } of results) {
    if (subject === reference.subject) continue;
    const figure = (key, unit, digits) => {
      const value = median(runs, key),
        blank = median(reference.runs, key);
      return `${value.toFixed(digits)} ${unit} / ${blank.toFixed(digits)} = ${(value / blank).toFixed(2)}×`;
    };
    const pssOver = median(runs, 'pss') - median(reference.runs, 'pss');
    console.log(
      `  ${subject.name}: mapped ${figure('mapped', 'ms', 0)}; final picture ${figure('painted', 'ms', 0)}; ` +
        `CPU to idle ${figure('cpu', 's', 2)}; PSS ${figure('pss', 'MiB', 1)} (${pssOver >= 0 ? '+' : ''}${pssOver.toFixed(1)} MiB)`,
    );
  }
}

// ---------------------------------------------------------------------------------------------

const options = readOptions(process.argv.slice(2));
const work = mkdtempSync(join(tmpdir(), 'veyra-bench-work-'));
const { xvfb, display } = await startXvfb();
try {
  const watcherPath = buildWatcher(work);
  const blankPath = options.reference ? buildBlank(work) : null;
  const probePath = join(work, 'start-probe.js');
  writeFileSync(probePath, START_PROBE);
  console.log(`host-open-ledger: ${options.runs} runs per size, pictures every ${options.interval} ms; load ${loadAverage()}`);
  const subjects = [
    appSubject(exePath),
    ...options.compare.map(appSubject),
    ...(blankPath ? [blankSubject(blankPath, 'off'), blankSubject(blankPath, 'default')] : []),
  ];
  for (const entries of options.sizes) {
    // Nothing stored: the first start, on a fresh profile.
    const seeded = entries > 0 ? await seedProfile(display, entries, options.seed) : { home: null, counts: null };
    if (entries === 0) console.log('\nan empty ledger: the first start, on a fresh profile');
    try {
      const runs = new Map(subjects.map((subject) => [subject, []]));
      if (options.runs > 0) {
        for (const subject of subjects) await runShipped(display, watcherPath, subject, seeded.home, options); // warm-up
      }
      for (let i = 0; i < options.runs; i++) {
        for (const subject of subjects) {
          // in turn, so that all meet the same load
          const frames =
            options.shots && i === options.runs - 1 && subject === subjects[0]
              ? join(repo, 'test-output', 'bench', `host-open-ledger-${entries}`)
              : null;
          if (frames) {
            rmSync(frames, { recursive: true, force: true });
            mkdirSync(frames, { recursive: true });
          }
          runs.get(subject).push(await runShipped(display, watcherPath, subject, seeded.home, options, frames));
        }
      }
      if (options.runs > 0) {
        for (const [subject, figures] of runs) {
          console.log(`${subject.name} on ${entries.toLocaleString('en')} entries:`);
          report(figures, subject);
        }
        reportAgainstBlank(
          [...runs].map(([subject, figures]) => ({ subject, runs: figures })),
          entries,
        );
      }
      if (entries > 0) await probeWithDriver(display, watcherPath, probePath, seeded.home, options, seeded.counts);
    } finally {
      if (seeded.home) rmSync(seeded.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    }
  }
} finally {
  xvfb.kill();
  rmSync(work, { recursive: true, force: true });
}
