// The host's side of an automatic backup of a large ledger, in the real test driver under its
// own Xvfb: the trip of the backup's text through the bridge in pieces (begin_backup, one
// append_backup per piece), and the host's write of the file (finish_backup: the write off the
// loop, flushed, renamed, read back, the versions kept), plain and encrypted.
//
//   node bench/host-backup.mjs [--entries 300000] [--runs 5]
//
// The backup text is the JSON of bench/ledger-dataset.mjs's state at that size, indented as
// "Exportar Backup" writes it; it is put in the page beforehand (not measured).
import { generateDataset } from './ledger-dataset.mjs';
import { createProfile, launchDriver } from '../tests/host/support/app.js';
import { startDisplay } from '../tests/host/support/display.js';
import { LOCKED_SETTINGS, PIN, RECOVERY_KEY } from '../tests/host/support/fixtures.js';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}
const ENTRIES = option('entries', 300000);
const RUNS = option('runs', 5);

const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `median ${median.toFixed(1)} (min ${sorted[0].toFixed(1)}, max ${sorted.at(-1).toFixed(1)})`;
};

// Puts `text` in the page as window.__backupText, in pieces the control line carries well.
async function putText(app, text) {
  await app.run('main', () => {
    window.__backupParts = [];
  });
  const piece = 4 * 1024 * 1024;
  for (let at = 0; at < text.length; at += piece) {
    await app.run(
      'main',
      (part) => {
        window.__backupParts.push(part);
      },
      text.slice(at, at + piece),
    );
  }
  await app.run('main', () => {
    window.__backupText = window.__backupParts.join('');
    window.__backupParts = null;
    return window.__backupText.length;
  });
}

// One backup from the page: the times of the pieces' trips and of the host's write, in ms.
const oneBackup = (app, pieceBytes) =>
  app.run(
    'main',
    async (size) => {
      const bridge = window.hostBridge;
      const text = window.__backupText;
      const started = performance.now();
      const begun = await bridge.invoke('begin_backup', { summary: { entries: 0, accounts: [] } });
      if (!begun.backupId) throw new Error(JSON.stringify(begun));
      let longest = 0;
      let pieces = 0;
      const piece = size ?? begun.chunkBytes;
      for (let at = 0; at < text.length; at += piece) {
        const before = performance.now();
        await bridge.invoke('append_backup', { backupId: begun.backupId, text: text.slice(at, at + piece) });
        longest = Math.max(longest, performance.now() - before);
        pieces += 1;
      }
      const sent = performance.now();
      const answer = await bridge.invoke('finish_backup', { backupId: begun.backupId });
      if (!answer.file) throw new Error(JSON.stringify(answer));
      return { bridge: sent - started, longest, pieces, write: performance.now() - sent, encrypted: answer.encrypted };
    },
    pieceBytes,
  );

async function measure(display, text, encrypted, pieceBytes) {
  const profile = createProfile();
  if (encrypted) profile.writeSettings(LOCKED_SETTINGS);
  const app = await launchDriver({ display, profile });
  try {
    if (encrypted) {
      await app.waitForPage('pin', '/pin.html');
      await app.run('pin', (pin) => window.hostBridge.invoke('verify_pin', { pin }), PIN);
    }
    await app.waitForPage('main', '/index.html');
    if (encrypted) await app.run('main', (key) => window.hostBridge.invoke('unlock_backups', { recoveryKey: key }), RECOVERY_KEY);
    await putText(app, text);
    const runs = [];
    for (let run = 0; run < RUNS; run += 1) runs.push(await oneBackup(app, pieceBytes));
    return runs;
  } finally {
    await app.stop();
    profile.remove();
  }
}

const text = JSON.stringify(generateDataset({ entries: ENTRIES, today: '2026-12-14', seed: 1 }), null, 2);
console.log(`${ENTRIES} entries: backup text of ${(Buffer.byteLength(text) / 1048576).toFixed(1)} MiB`);
const display = await startDisplay({ windowManager: false });
try {
  // The host's piece size (256 KiB), plain and encrypted; then, plain, four and eight times it.
  const KiB = 1024;
  for (const [encrypted, pieceBytes] of [
    [false, 256 * KiB],
    [true, 256 * KiB],
    [false, 1024 * KiB],
    [false, 2048 * KiB],
  ]) {
    const runs = await measure(display, text, encrypted, pieceBytes);
    const kind = encrypted ? 'encrypted' : 'plain';
    console.log(`${kind}, ${runs[0].pieces} pieces of ${pieceBytes / KiB} KiB characters, ${RUNS} runs:`);
    console.log(`  through the bridge (begin + appends): ${stats(runs.map((r) => r.bridge))} ms`);
    console.log(`  longest single piece's trip: ${stats(runs.map((r) => r.longest))} ms`);
    console.log(`  host write (finish_backup): ${stats(runs.map((r) => r.write))} ms`);
  }
} finally {
  await display.close();
}
