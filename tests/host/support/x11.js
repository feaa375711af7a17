// What the tests see and do on the X display, through the standard X tools: find mapped
// windows by title, read their geometry and window-manager properties, click, type,
// close politely and take screenshots.
import { execFile, spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { screenshotDir } from './paths.js';
import { waitFor, withTimeout } from './wait.js';
import { patient } from '../../patience.js';

const run = promisify(execFile);

// Runs an X tool against `display` and returns its standard output.
export async function x(display, tool, args) {
  const { stdout } = await run(tool, args, { env: { ...process.env, DISPLAY: display.name }, timeout: patient(10000) });
  return stdout;
}

const escapeRegex = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// Ids of the mapped (viewable) windows whose title is exactly `title`.
export async function visibleWindows(display, title) {
  try {
    const out = await x(display, 'xdotool', ['search', '--onlyvisible', '--name', `^${escapeRegex(title)}$`]);
    return out.split('\n').filter(Boolean).map(Number);
  } catch (error) {
    if (error.code === 1) return []; // xdotool: nothing found
    throw error;
  }
}

// Mapped windows of the process `pid` (through _NET_WM_PID).
export async function visibleWindowsOfProcess(display, pid) {
  try {
    const out = await x(display, 'xdotool', ['search', '--onlyvisible', '--pid', String(pid)]);
    return out.split('\n').filter(Boolean).map(Number);
  } catch (error) {
    if (error.code === 1) return [];
    throw error;
  }
}

// Waits for the one visible window of process `pid` beside the windows `known` (a dialog it
// opened), gives it the focus and returns it.
export async function focusedDialog(display, pid, known, what) {
  const dialog = await waitFor(what, async () => {
    const others = (await visibleWindowsOfProcess(display, pid)).filter((id) => !known.includes(id));
    return others.length === 1 ? others[0] : undefined;
  });
  await focusWindow(display, dialog);
  return dialog;
}

export function waitForWindow(display, title, options) {
  return waitFor(
    `a visible window titled "${title}"`,
    async () => {
      const ids = await visibleWindows(display, title);
      return ids.length === 1 ? ids[0] : undefined;
    },
    options,
  );
}

export function waitForNoWindow(display, title, options) {
  return waitFor(`no visible window titled "${title}"`, async () => (await visibleWindows(display, title)).length === 0, options);
}

// Position on screen and inner size of the window itself (not its frame).
export async function geometry(display, id) {
  const out = await x(display, 'xwininfo', ['-id', String(id)]);
  const field = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)[1]);
  return {
    x: field('Absolute upper-left X'),
    y: field('Absolute upper-left Y'),
    width: field('Width'),
    height: field('Height'),
    mapped: /Map State: IsViewable/.test(out),
  };
}

// The raw value of one X property, or null when the window does not have it.
export async function property(display, id, name) {
  const out = await x(display, 'xprop', ['-id', String(id), name]);
  const match = /^[^=]+=\s*(.*)$/m.exec(out);
  return match ? match[1].trim() : null;
}

export async function netWmState(display, id) {
  const value = await property(display, id, '_NET_WM_STATE');
  return value ? value.split(/,\s*/) : [];
}

// _MOTIF_WM_HINTS is flags, functions, decorations, ...: decorations apply when flag 2 is set.
export async function motifDecorations(display, id) {
  const value = await property(display, id, '_MOTIF_WM_HINTS');
  if (!value) return null;
  const [flags, , decorations] = value.split(/,\s*/).map(Number);
  return flags & 2 ? decorations : null;
}

// Left, right, top, bottom widths of the frame the window manager drew around the window.
export async function frameExtents(display, id) {
  const value = await property(display, id, '_NET_FRAME_EXTENTS');
  return value ? value.split(/,\s*/).map(Number) : null;
}

// Asks the window to close as the user would (WM_DELETE_WINDOW through the window
// manager), so the application's close handling runs. Needs a window manager.
export async function closeWindow(display, id) {
  await x(display, 'wmctrl', ['-i', '-c', `0x${id.toString(16)}`]);
}

// Gives the window the keyboard focus and waits until X reports it focused.
export async function focusWindow(display, id) {
  await x(display, 'xdotool', [display.windowManager ? 'windowactivate' : 'windowfocus', '--sync', String(id)]);
  await waitFor(
    `window ${id} to have the focus`,
    async () => Number((await x(display, 'xdotool', ['getwindowfocus'])).trim()) === id,
  );
}

// A left click at (left, top) inside the window.
export async function clickAt(display, id, left, top) {
  await x(display, 'xdotool', [
    'mousemove',
    '--window',
    String(id),
    String(Math.round(left)),
    String(Math.round(top)),
    'click',
    '1',
  ]);
}

// Key presses in the focused window, by X key name ("1", "Return", "ctrl+a").
export async function pressKeys(display, ...keys) {
  await x(display, 'xdotool', ['key', ...keys]);
}

// Types `text` as key presses; "--" keeps a text that starts with a minus from being read as an option.
export async function typeText(display, text) {
  await x(display, 'xdotool', ['type', '--delay', '15', '--', text]);
}

// The text on the display's clipboard ("" when no one offers text there).
export async function readClipboard(display) {
  try {
    return await x(display, 'xclip', ['-o', '-selection', 'clipboard']);
  } catch {
    return '';
  }
}

// Puts `text` on the display's clipboard and keeps it there until another client (a field
// copying its text) takes the clipboard over: `taken` settles then.
async function holdClipboard(display, text) {
  const child = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-i'], {
    env: { ...process.env, DISPLAY: display.name },
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  const taken = new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('exit', resolve);
  });
  taken.catch(() => {});
  child.stdin.end(text);
  await waitFor('the clipboard to hold the text', async () => (await readClipboard(display)) === text);
  return { taken, stop: () => child.kill() };
}

// The whole text of the focused field as it copies it (select all, copy), or null when
// nothing was copied (no text field has the focus).
async function copyFocusedField(display) {
  const holder = await holdClipboard(display, 'nothing copied yet');
  try {
    await pressKeys(display, 'ctrl+a', 'ctrl+c');
    await withTimeout(holder.taken, 15000, 'a field to copy its text');
  } catch {
    return null;
  } finally {
    holder.stop();
  }
  return readClipboard(display);
}

// Types `path` into the location field of a focused GTK file chooser and waits until the field
// holds exactly that path. The field completes file names while they are typed, so under load
// a completion can land between two keys: the field is read back and typed again until it
// holds the path.
export async function typeIntoFileChooser(display, path) {
  let inField = false;
  await waitFor(
    `the file chooser's location field to hold ${path}`,
    async () => {
      // Ctrl+L shows the location field and focuses it; on the focused field it would hide it.
      if (!inField) await pressKeys(display, 'ctrl+l');
      await pressKeys(display, 'ctrl+a');
      await typeText(display, path);
      const held = await copyFocusedField(display);
      inField = held !== null;
      if (held !== path) throw new Error(inField ? `the field holds "${held}"` : 'no field took the keys');
      return true;
    },
    { timeout: 120000, interval: 500 },
  );
}

export async function resizeWindow(display, id, width, height) {
  await x(display, 'xdotool', ['windowsize', String(id), String(width), String(height)]);
}

// Saves a PNG of one window (or the whole screen with id "root") under test-output/screenshots.
export async function screenshot(display, id, name) {
  mkdirSync(screenshotDir, { recursive: true });
  const path = join(screenshotDir, `${name}.png`);
  await x(display, 'import', ['-window', String(id), path]);
  return path;
}
