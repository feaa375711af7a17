// The main window never appears blank: it is mapped once its page has loaded, so the first
// picture the user gets of it already shows the page (the data may still be on its way).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { createProfile, launchDriver, launchShipped } from './support/app.js';
import { cleanupFor } from './support/cleanup.js';
import { startDisplay } from './support/display.js';
import { smallLedger, storeLedger } from './support/ledger.js';
import { MAIN_TITLE } from './support/windows.js';
import { screenshot, visibleWindows } from './support/x11.js';
import { waitFor } from './support/wait.js';

const run = promisify(execFile);

let display;
before(async () => {
  display = await startDisplay({ windowManager: false });
});
after(async () => {
  await display?.close();
});

// Distinct colours in a picture: a window showing only its background has one or two;
// a page with text, borders and icons has hundreds.
async function colourCount(path) {
  const { stdout } = await run('identify', ['-format', '%k', path]);
  return Number(stdout.trim());
}

test('the main window shows the page from the first moment it is on screen', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const first = await launchDriver({ display, profile });
  defer(() => first.stop());
  await storeLedger(first, smallLedger());
  await first.stop();

  const app = launchShipped({ display, profile });
  defer(() => app.stop());
  // Polled as fast as the X tools answer, so the picture is taken as the window maps.
  const id = await waitFor('the main window to be mapped', async () => (await visibleWindows(display, MAIN_TITLE))[0], {
    interval: 0,
  });
  // Until the host's first draw of a freshly mapped window reaches the X server, the server
  // shows the window's background: a picture taken in that instant may be flat, so the one
  // taken right after it counts as well. A window mapped before its page was drawn stays
  // blank for far longer than both.
  const counts = [];
  for (const name of ['host-main-first-picture', 'host-main-second-picture']) {
    counts.push(await colourCount(await screenshot(display, id, name)));
    if (counts.at(-1) > 50) break;
  }
  assert.ok(counts.at(-1) > 50, `the main window's first pictures have ${counts.join(' and ')} colour(s): it is blank`);
});
