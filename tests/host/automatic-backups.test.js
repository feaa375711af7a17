// Automatic backups through the host's commands, in the real executable: a backup sent from
// the main page in pieces lands in the backup folder as one whole private file; a SIGKILL in
// the middle of a write leaves only whole files under final names (the next start removes the
// temporary one); with a recovery key the file is encrypted, opens after a restart only with
// that key, and a wrong key is refused.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { cleanupFor } from './support/cleanup.js';
import { IDENTIFIER, createProfile, launchDriver } from './support/app.js';
import { startDisplay } from './support/display.js';
import { LOCKED_SETTINGS, PIN, RECOVERY_KEY } from './support/fixtures.js';
import { delay, waitFor } from './support/wait.js';
import { patient } from '../patience.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: false });
});
after(async () => {
  await display?.close();
});

const backupFolder = (profile) => join(profile.dataHome, IDENTIFIER, 'backups');
const entries = (profile) => readdirSync(backupFolder(profile)).sort();
const FINAL_NAME = /^veyra-backup-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}Z\.(json|summary|vbak)$/;
const TEMPORARY_NAME = /^\.veyra-backup-.*\.partial-[0-9a-f]+$/;
const SUMMARY = { time: '2027-01-04T11:30:00-03:00', entries: 2, accounts: [{ name: 'Caixa', balance: 1234.56 }] };

async function start(t, profile) {
  const defer = cleanupFor(t);
  const app = await launchDriver({ display, profile });
  defer(() => app.stop());
  return app;
}

// The main page's bridge, once the main window has its page (unlocked or not).
const invoke = (app, command, args) =>
  app.run(
    'main',
    async (name, values) => {
      try {
        return { value: await window.hostBridge.invoke(name, values) };
      } catch (error) {
        return { error: String(error) };
      }
    },
    command,
    args,
  );

// A backup text of about `megabytes` MB, built in the page (so that it need not cross the
// control line), with a description that must never be found in the clear when encrypted.
// The page keeps it as window.__backupText; its length comes back.
const makeText = (app, megabytes) =>
  app.run(
    'main',
    (size) => {
      const entry = JSON.stringify({ description: 'Padaria Pão de Açúcar', amount: 12.5, date: '2027-01-04' });
      const count = Math.ceil((size * 1024 * 1024) / (entry.length + 1));
      window.__backupText = `{"settings":{"categories":["Mercado"]},"2027":{"Janeiro":{"expenses":[${Array(count).fill(entry).join(',')}]}}}`;
      return window.__backupText.length;
    },
    megabytes,
  );

// Sends window.__backupText in pieces and asks for the write. With `wait` false the page does
// not wait for the answer (it lands in window.__backupAnswer).
const sendBackup = (app, summary, wait = true) =>
  app.run(
    'main',
    async (sum, waitForAnswer) => {
      const bridge = window.hostBridge;
      const begun = await bridge.invoke('begin_backup', { summary: sum });
      if (!begun.backupId) return begun;
      const text = window.__backupText;
      for (let at = 0; at < text.length; at += begun.chunkBytes) {
        await bridge.invoke('append_backup', { backupId: begun.backupId, text: text.slice(at, at + begun.chunkBytes) });
      }
      window.__backupAnswer = undefined;
      const finished = bridge.invoke('finish_backup', { backupId: begun.backupId }).then((answer) => {
        window.__backupAnswer = answer;
        return answer;
      });
      return waitForAnswer ? await finished : 'sent';
    },
    summary,
    wait,
  );

// Reads a backup back in pieces; true when it equals window.__backupText, else the refusal.
const readsBack = (app, file, recoveryKey) =>
  app.run(
    'main',
    async (name, key) => {
      const bridge = window.hostBridge;
      const opened = await bridge.invoke('read_backup', key ? { file: name, recoveryKey: key } : { file: name });
      if (!opened.readId) return opened;
      let text = '';
      let offset = 0;
      while (offset !== null) {
        const piece = await bridge.invoke('read_backup_chunk', { readId: opened.readId, offset });
        text += piece.text;
        offset = piece.next;
      }
      return text === window.__backupText;
    },
    file,
    recoveryKey,
  );

test('a backup sent in pieces lands whole and private, and is listed with its summary', async (t) => {
  const profile = createProfile();
  t.after(() => profile.remove());
  const app = await start(t, profile);
  await app.waitForPage('main', '/index.html');

  const length = await makeText(app, 3);
  const written = await sendBackup(app, SUMMARY);
  assert.match(written.file, /\.json$/, JSON.stringify(written));
  const file = join(backupFolder(profile), written.file);
  assert.equal(statSync(file).mode & 0o777, 0o600);
  assert.equal(statSync(file).size, Buffer.byteLength(readFileSync(file, 'utf8')));
  assert.equal(readFileSync(file, 'utf8').length, length);
  assert.equal(await readsBack(app, written.file), true);

  const listed = (await invoke(app, 'list_backups')).value;
  assert.equal(listed.backups.length, 1);
  assert.deepEqual(listed.backups[0].summary, SUMMARY);
  assert.equal(listed.backups[0].readable, true);
  for (const name of entries(profile)) assert.match(name, FINAL_NAME);
});

test('a kill during a backup write leaves only whole files, and the next start clears the rest', async (t) => {
  const profile = createProfile();
  t.after(() => profile.remove());
  let app = await start(t, profile);
  await app.waitForPage('main', '/index.html');
  await makeText(app, 2);
  const first = await sendBackup(app, SUMMARY);
  const wholeText = readFileSync(join(backupFolder(profile), first.file), 'utf8');

  // A large backup, and a kill as soon as its temporary file shows: the kill lands while the
  // file is written (or, on a fast disk, just after; then it is tried again).
  let landed = 0;
  for (let kill = 1; kill <= 8 && landed < 2; kill += 1) {
    await makeText(app, 60);
    const sent = await sendBackup(app, { ...SUMMARY, kill }, false);
    assert.equal(sent, 'sent');
    const deadline = Date.now() + patient(30000);
    let sawTemporary = false;
    while (Date.now() < deadline && !sawTemporary) {
      sawTemporary = entries(profile).some((name) => TEMPORARY_NAME.test(name));
      if (!sawTemporary) await delay(1);
    }
    process.kill(-app.pid, 'SIGKILL');
    await waitFor('the killed application to be gone', () => app.groupEnded() || undefined);

    const names = entries(profile);
    if (names.some((name) => TEMPORARY_NAME.test(name))) landed += 1;
    for (const name of names) {
      if (TEMPORARY_NAME.test(name)) continue;
      assert.match(name, FINAL_NAME);
      if (name === first.file) assert.equal(readFileSync(join(backupFolder(profile), name), 'utf8'), wholeText);
    }

    // The next start: temporaries are gone, every backup listed reads back whole.
    app = await start(t, profile);
    await app.waitForPage('main', '/index.html');
    assert.deepEqual(
      entries(profile).filter((name) => TEMPORARY_NAME.test(name)),
      [],
    );
    const listed = (await invoke(app, 'list_backups')).value;
    assert.ok(listed.backups.some((item) => item.file === first.file));
    for (const item of listed.backups) assert.equal(item.readable, true, item.file);
  }
  assert.ok(landed >= 1, 'no kill landed while a backup was being written');
});

test('with a recovery key backups are encrypted, and open after a restart with that key only', async (t) => {
  const profile = createProfile();
  t.after(() => profile.remove());
  profile.writeSettings(LOCKED_SETTINGS);
  const unlock = async (app) => {
    await app.waitForPage('pin', '/pin.html');
    assert.deepEqual(await app.run('pin', (pin) => window.hostBridge.invoke('verify_pin', { pin }), PIN), true);
    await app.waitForPage('main', '/index.html');
  };

  let app = await start(t, profile);
  await app.waitForPage('main', '/index.html');
  // Before unlock nothing is written or read.
  assert.match((await invoke(app, 'list_backups')).error, /Acesso negado/);
  await unlock(app);
  await makeText(app, 1);
  // A lock made before backups were encrypted: never a plain backup, the key is asked once.
  assert.deepEqual(await sendBackup(app, SUMMARY), { error: 'recovery-key-needed' });
  assert.deepEqual((await invoke(app, 'unlock_backups', { recoveryKey: RECOVERY_KEY })).value, true);
  const written = await sendBackup(app, SUMMARY);
  assert.match(written.file, /\.vbak$/, JSON.stringify(written));
  const file = join(backupFolder(profile), written.file);
  assert.equal(statSync(file).mode & 0o777, 0o600);
  const bytes = readFileSync(file);
  for (const clear of ['Padaria', 'Caixa', '1234.56']) assert.equal(bytes.includes(clear), false, clear);
  assert.deepEqual(entries(profile), [written.file]);
  const keyFile = join(profile.settingsDir, 'backup-key.json');
  assert.equal(statSync(keyFile).mode & 0o777, 0o600);
  assert.equal(readFileSync(keyFile, 'utf8').includes(RECOVERY_KEY), false);
  await app.stop();

  // After a restart unlocked by the PIN alone: listed as locked, refused with a wrong key,
  // read with the right one.
  app = await start(t, profile);
  await unlock(app);
  await makeText(app, 1);
  const listed = (await invoke(app, 'list_backups')).value;
  assert.equal(listed.backups[0].locked, true);
  assert.equal(listed.backups[0].summary, null);
  assert.deepEqual(await readsBack(app, written.file), { error: 'locked' });
  assert.deepEqual(await readsBack(app, written.file, 'VYR-AAAA-BBBB-CCCC-DDDD'), { error: 'wrong-key' });
  assert.equal(await readsBack(app, written.file, RECOVERY_KEY), true);
});
