// Automatic backups in Chromium, through the host's substitute: a saved change writes the whole
// state in the backup JSON with its summary, the next change within the hour writes none, a
// risky change always does, a failed write is told once per fault until it changes, and the
// "Backups automáticos" switch stops them and is kept in the settings.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { sharedRecordedApp, bridgeCalls, appData, storedState, waitForStatus, statusBar } from './support/recorded-app.js';
import { fullYear } from '../unit/support/month-records.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const openApp = sharedRecordedApp(() => harness);

function fixture() {
  const year = fullYear();
  year.Maio.income.push({
    id: 'r-1',
    description: 'Salário',
    amount: 12345678.9,
    date: '2025-05-05',
    category: 'Salário',
    accountId: 'acc-1',
    status: 'Recebido',
    tags: [],
  });
  year.Maio.expenses.push({
    id: 'e-1',
    description: 'Aluguel <b>centro</b>',
    amount: 1500.25,
    date: '2025-05-10',
    category: 'Moradia',
    accountId: 'acc-1',
    paymentStatus: 'Pago',
    tags: [],
  });
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: { income: ['Salário'], expense: ['Moradia'] },
      categoryTypes: {},
      debts: [],
      recurringExpenses: [],
      budgets: {},
      creditCards: [],
      investmentParameters: [],
      accounts: [
        { id: 'acc-1', name: 'Banco', type: 'checking', balance: 1000 },
        { id: 'acc-2', name: 'Carteira', type: 'cash', balance: 50.5 },
      ],
      balancesVisible: true,
      isYearSummaryVisible: true,
      cachedRates: { cdi: { value: 0, lastUpdated: null } },
    },
    2025: year,
  };
}

const callsOf = async (page, command) => (await bridgeCalls(page)).filter((call) => call.command === command);
const waitForCalls = (page, command, count) =>
  page.waitForFunction(
    ([name, n]) => window.__bridge.calls.filter((call) => call.command === name).length >= n,
    [command, count],
  );
// The backups the substitute holds, newest first.
const listed = (page) => page.evaluate(() => window.hostBridge.invoke('list_backups', {}));
// A saved change of the ledger's settings through the one road of changes.
const saveChange = (page) =>
  page.evaluate(() =>
    Promise.all([import('./js/data/savedChange.js'), import('./js/data/state.js')]).then(([road, state]) =>
      road.applyLoggedAndSave((log) =>
        log.set(state.appData.settings, 'balancesVisible', state.appData.settings.balancesVisible === false),
      ),
    ),
  );
const riskyChange = (page) => page.evaluate(() => import('./js/data/savedChange.js').then((road) => road.beforeRiskyChange()));
const clearStatusBar = (page) =>
  page.locator('#statusBar').evaluate((bar) => {
    bar.textContent = '';
  });

describe('automatic backups', () => {
  test('a saved change writes the whole state with its summary; the next one within the hour writes none', async (t) => {
    const { page } = await openApp(t, { stored: fixture() });
    await saveChange(page);
    await waitForCalls(page, 'finish_backup', 1);
    const state = await appData(page);
    const [begun] = await callsOf(page, 'begin_backup');
    assert.equal(begun.args.summary.entries, 2);
    assert.deepEqual(begun.args.summary.accounts, [
      { name: 'Banco', balance: 1000 + 12345678.9 - 1500.25 },
      { name: 'Carteira', balance: 50.5 },
    ]);
    const text = (await callsOf(page, 'append_backup')).map((call) => call.args.text).join('');
    assert.equal(text, JSON.stringify(state, null, 2));
    assert.equal(state.settings.balancesVisible, false, 'the backup holds the change just saved');
    const { backups } = await listed(page);
    assert.equal(backups.length, 1);

    await saveChange(page);
    await page.waitForFunction(() =>
      import('./js/services/databaseService.js').then((db) => db.loadAppData()).then((s) => s.settings.balancesVisible === true),
    );
    assert.equal((await callsOf(page, 'begin_backup')).length, 1, 'no second backup within the hour');

    await riskyChange(page);
    assert.equal((await listed(page)).backups.length, 2, 'a risky change always writes one');
  });

  test('a failed write is told once per fault, until a backup succeeds or the fault changes', async (t) => {
    const { page, watcher } = await openApp(t, { stored: fixture() });
    watcher.expect(/^console error: Backup automático não gravado: (no-space|read-only) /);
    const noSpace =
      'Backup automático não gravado: não há espaço livre no disco da pasta de backups. Seus dados continuam salvos no aplicativo.';
    const steps = [
      ['no-space', noSpace],
      ['no-space', null],
      [
        'read-only',
        'Backup automático não gravado: a pasta de backups não permite gravação. Seus dados continuam salvos no aplicativo.',
      ],
      [null, null],
      ['no-space', noSpace],
    ];
    for (const [code, message] of steps) {
      await clearStatusBar(page);
      await page.evaluate((forced) => {
        window.__veyraBackupError = forced ?? undefined;
      }, code);
      await riskyChange(page);
      const bar = await statusBar(page);
      assert.equal(bar.text, message ?? '', `after ${code ?? 'a success'}`);
      if (message) assert.ok(bar.error);
    }
    assert.equal((await listed(page)).backups.length, 1, 'only the write without a fault is kept');
    assert.equal((await storedState(page)).settings.categories.income[0], 'Salário', 'the ledger is untouched');
  });

  test('"Backups automáticos" off: no backup after a change nor before a risky one; the choice is saved', async (t) => {
    const { page } = await openApp(t, { stored: fixture() });
    const toggle = page.locator('#autoBackupsSwitch');
    assert.equal(await toggle.isChecked(), true, 'on by default');
    await toggle.uncheck();
    await waitForStatus(page, 'Backups automáticos desativados.');
    assert.equal((await storedState(page)).settings.autoBackups, false);
    await saveChange(page);
    await page.waitForFunction(() =>
      import('./js/services/databaseService.js').then((db) => db.loadAppData()).then((s) => s.settings.balancesVisible === false),
    );
    await riskyChange(page);
    assert.equal((await callsOf(page, 'begin_backup')).length, 0);

    await toggle.check();
    await waitForStatus(page, 'Backups automáticos ativados.');
    await waitForCalls(page, 'finish_backup', 1);
    assert.equal((await storedState(page)).settings.autoBackups, true);
  });
});
