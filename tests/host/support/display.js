// A private X server per test file, so that test files never share or clash over a
// display, with an optional window manager (openbox): keep-above, frames, size limits
// and closing a window through WM_DELETE_WINDOW (wmctrl) all need one.
import { startProcess } from './processes.js';
import { withTimeout, waitFor } from './wait.js';
import { x } from './x11.js';

export const SCREEN = { width: 1600, height: 1000 };

export async function startDisplay({ windowManager = true } = {}) {
  // -displayfd: the server picks a free display number and writes it to fd 3.
  // -noreset: by default the server resets whenever its last client leaves, which can
  // drop a client (openbox, the app) that connects at that moment.
  const server = startProcess(
    'Xvfb',
    ['-displayfd', '3', '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`, '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
  );
  let number;
  try {
    number = await withTimeout(readDisplayNumber(server.child.stdio[3]), 10000, 'Xvfb to report its display');
  } catch (error) {
    await server.stop();
    throw new Error(`${error.message}; Xvfb said: ${server.stderr().trim()}`, { cause: error });
  }
  const name = `:${number}`;
  const display = { name, windowManager, processes: [server] };

  display.close = async () => {
    for (const processHandle of [...display.processes].reverse()) await processHandle.stop();
  };

  if (windowManager) {
    // openbox writes its messages to standard output: kept with its errors for diagnosis.
    const wm = startProcess('openbox', ['--sm-disable'], {
      stdio: ['ignore', 'pipe', 'pipe'],
      mergeStdout: true,
      env: { ...process.env, DISPLAY: name },
    });
    display.processes.push(wm);
    try {
      // openbox is ready once it has announced itself on the root window.
      await waitFor('openbox to manage the display', async () => {
        if (!wm.isRunning()) {
          throw new Error(`openbox ended (${JSON.stringify(wm.exitStatus)}): ${wm.stderr().trim() || 'no message'}`);
        }
        return /window id # 0x/.test(await x(display, 'xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']));
      });
    } catch (error) {
      await display.close();
      throw error;
    }
  }
  return display;
}

function readDisplayNumber(stream) {
  return new Promise((resolve, reject) => {
    let text = '';
    stream.setEncoding('utf8');
    stream.on('data', (chunk) => {
      text += chunk;
      const match = /^(\d+)\n/.exec(text);
      if (match) resolve(Number(match[1]));
    });
    stream.on('end', () => reject(new Error('Xvfb closed its display pipe without a number')));
  });
}
