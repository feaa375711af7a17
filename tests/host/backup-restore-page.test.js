// Automatic backups from the main page in the real executable: a saved change makes the page
// write a backup file into the backup folder (the state as saved, with its summary beside
// it), and "Restaurar" in the backups window, confirmed by a click on the display, brings that
// earlier state back, after keeping the state it replaces as a backup of its own.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { cleanupFor } from './support/cleanup.js';
import { IDENTIFIER, createProfile } from './support/app.js';
import { startDisplay } from './support/display.js';
import { waitFor } from './support/wait.js';
import { clickInMain, startOnMainPage } from './support/main-window.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

const backupFolder = (profile) => join(profile.dataHome, IDENTIFIER, 'backups');
const backupFiles = (profile) => {
  try {
    return readdirSync(backupFolder(profile))
      .filter((name) => /^veyra-backup-.*\.json$/.test(name))
      .sort();
  } catch {
    return [];
  }
};
const descriptionsIn = (state) =>
  Object.keys(state)
    .filter((key) => /^\d+$/.test(key))
    .flatMap((year) => Object.values(state[year]).flatMap((month) => (month.expenses ?? []).map((entry) => entry.description)))
    .sort();

const incomeCount = (state) =>
  Object.keys(state)
    .filter((key) => /^\d+$/.test(key))
    .reduce((sum, year) => sum + Object.values(state[year]).reduce((count, month) => count + (month.income?.length ?? 0), 0), 0);

// The descriptions of every stored expense.
const storedDescriptions = (app) =>
  app.run('main', async () => {
    const { loadAppData } = await import('./js/services/databaseService.js');
    const data = await loadAppData();
    return Object.keys(data)
      .filter((key) => /^\d+$/.test(key))
      .flatMap((year) => Object.values(data[year]).flatMap((month) => (month.expenses ?? []).map((entry) => entry.description)))
      .sort();
  });

// An expense of the viewed month, saved through the one road of changes.
const addExpense = (app, description) =>
  app.run(
    'main',
    async (text) => {
      const { applyLoggedAndSave } = await import('./js/data/savedChange.js');
      const { appData, currentMonth } = await import('./js/data/state.js');
      const year = appData.settings.currentYear;
      const date = `${year}-${String(new Date().getMonth() + 1).padStart(2, '0')}-01`;
      await applyLoggedAndSave((log) =>
        log.push(appData[year][currentMonth].expenses, {
          id: `e-${text}`,
          type: 'expense',
          description: text,
          amount: 42,
          date,
          category: 'Saúde',
          accountId: appData.settings.accounts[0]?.id,
          tags: [],
          paymentStatus: 'Pendente',
        }),
      );
    },
    description,
  );

test('a saved change writes a backup file, and "Restaurar" brings that earlier state back', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const { app, mainWindow } = await startOnMainPage(display, profile, defer);

  await addExpense(app, 'Farmacia');
  const file = await waitFor('a backup file in the backup folder', () => backupFiles(profile)[0]);
  const earlier = JSON.parse(readFileSync(join(backupFolder(profile), file), 'utf8'));
  const earlierDescriptions = descriptionsIn(earlier);
  const summary = JSON.parse(readFileSync(join(backupFolder(profile), file.replace(/\.json$/, '.summary')), 'utf8')).summary;
  assert.equal(summary.entries, earlierDescriptions.length + incomeCount(earlier));
  assert.ok(earlierDescriptions.includes('Farmacia'), 'the backup holds the change that made it');

  // A change within the hour writes no other backup.
  await addExpense(app, 'Padaria');
  assert.deepEqual(await storedDescriptions(app), [...new Set([...earlierDescriptions, 'Farmacia', 'Padaria'])].sort());
  assert.equal(backupFiles(profile).length, 1);

  await clickInMain(display, app, mainWindow, '#openAutoBackupsCardBtn');
  await clickInMain(display, app, mainWindow, '#backupList button[data-action="restore"]');
  await clickInMain(display, app, mainWindow, '#confirmActionButton');
  await waitFor('the earlier state to be stored again', async () => {
    const now = await storedDescriptions(app);
    return JSON.stringify(now) === JSON.stringify(earlierDescriptions) || undefined;
  });

  // The state replaced was kept first: the newest backup holds it.
  const files = backupFiles(profile);
  assert.equal(files.length, 2);
  const kept = JSON.parse(readFileSync(join(backupFolder(profile), files[1]), 'utf8'));
  assert.ok(descriptionsIn(kept).includes('Padaria'));
});
