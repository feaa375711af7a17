// Nothing the user changes may be lost by the storage. Two safety nets, through the real main
// page in Chromium with its real IndexedDB:
//
// 1. Every kind of change, made through the page's own controls on a small state spanning
//    2024 to 2026: after each one the state read back with the page's own loadAppData() must
//    equal the state in memory field for field, and after the last one a reload must boot into
//    exactly the state that was in memory. Several changes touch a year other than the viewed
//    one (an installment purchase crossing New Year, an entry moved to another year by its date,
//    a template change rebuilding the pending bills of every year, an account deletion
//    unlinking entries of three years, a restored backup without one of the years).
// 2. A state stored the old way (the whole state under one key) in every shape the boot
//    accepts still opens, shows its data, is read back without losing anything, and keeps
//    everything across one change and a reload.
//
// The page's clock starts on 20 November 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { sharedApp, bootFinished } from './support/open-app.js';
import { saveScreenshot } from './support/screenshots.js';
import {
  CLOCK_START,
  VIEWPORT,
  WALLET,
  BANK,
  CARD,
  STEPS,
  differences,
  missingParts,
  withoutVersion,
  shown,
  memory,
  stored,
  expectStoredAsInMemory,
  statusText,
  clearStatus,
  openWindows,
  tableRow,
  expense,
  income,
  ledgerState,
} from './support/ledger-changes.js';
import { MONTHS, fullYear } from '../unit/support/month-records.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// Starts the file's one page over on `stored`, written the old way from a blank page of the same
// origin (see sharedApp). Any dialog the page opens is dismissed.
const openShared = sharedApp(() => harness, { clockStart: CLOCK_START, recordDialogs: true });
const openApp = (t, stored) => openShared(t, { stored, viewport: VIEWPORT });

describe('every change reaches the database', () => {
  test('each change through the page leaves the stored state equal to memory, and a reload boots into it', async (t) => {
    const { page, watcher } = await openApp(t, ledgerState());
    assert.equal(await page.locator('#welcomeModal').evaluate((el) => el.style.display), 'flex', 'the welcome window is up');
    assert.deepEqual(
      missingParts(withoutVersion(ledgerState()), await stored(page)),
      [],
      'the stored state is read back whole after the boot',
    );

    for (const step of STEPS) {
      // Windows a step left open (the accounts window behind the adjustment, the manager behind
      // a payment) are closed as the user would, with Escape; the welcome waits for its button.
      for (let tries = 0; tries < 5 && (await openWindows(page)).some((id) => id !== 'welcomeModal'); tries += 1) {
        await page.keyboard.press('Escape');
      }
      await clearStatus(page);
      const before = await memory(page);
      try {
        await step.run(page);
      } catch (error) {
        await saveScreenshot(page, 'every-change-failed-step', { fullPage: true });
        throw new Error(`"${step.name}" could not be made: ${error.message}\nstatus: ${await statusText(page)}`, {
          cause: error,
        });
      }
      const changed = differences(before, await memory(page), Infinity);
      assert.notEqual(changed.length, 0, `"${step.name}" changed nothing in memory`);
      for (const place of step.changes) {
        assert.ok(
          changed.some((line) => line.startsWith(`${place}:`) || line.startsWith(`${place}.`) || line.startsWith(`${place}[`)),
          `"${step.name}" did not change ${place}; it changed:\n  ${changed.slice(0, 15).join('\n  ')}`,
        );
      }
      await expectStoredAsInMemory(page, `after "${step.name}"`);
    }

    const beforeReload = await memory(page);
    await page.reload();
    await bootFinished(page);
    const found = differences(beforeReload, await memory(page));
    assert.deepEqual(found, [], 'the reloaded page holds what memory held before (memory before ≠ after)');
    assert.equal(await page.locator('#currentYearDisplay').textContent(), '2025');
    assert.deepEqual(watcher.problems, []);
  });
});

// ---------------------------------------------------------------------------------------------
// Old layout: the whole state under "mainState", in every shape the boot accepts.

// A complete state: 2025 viewed (November, by the clock), entries in 2024 and 2025.
function oldState() {
  const year2025 = fullYear();
  year2025.Novembro = {
    income: [income({ id: 'sal', description: 'Salário de novembro', amount: 5000, date: '2025-11-05' })],
    expenses: [expense({ id: 'rent', description: 'Aluguel de novembro', amount: 1500, date: '2025-11-10' })],
    movements: [
      {
        id: 'mov-1',
        sourceAccountId: BANK.id,
        destinationAccountId: WALLET.id,
        amount: 200,
        date: '2025-11-08',
        description: 'Saque',
      },
    ],
  };
  year2025.Março.expenses.push(expense({ id: 'mar', description: 'Luz de março', amount: 90, date: '2025-03-03' }));
  const year2024 = fullYear();
  year2024.Novembro.expenses.push(expense({ id: 'rent-24', description: 'Aluguel de 2024', amount: 1400, date: '2024-11-10' }));
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      balancesVisible: true,
      isYearSummaryVisible: true,
      categories: { income: ['Salário'], expense: ['Moradia', 'Compras Parceladas'] },
      categoryTypes: { Moradia: 'fixed' },
      accounts: [WALLET, BANK],
      creditCards: [CARD],
      debts: [],
      recurringExpenses: [],
      budgets: { '2025-Novembro': { Moradia: 2000 } },
      investmentParameters: [],
      cachedRates: { cdi: { value: 0, lastUpdated: null } },
    },
    2024: year2024,
    2025: year2025,
  };
}

const withSettings = (change) => () => {
  const state = oldState();
  change(state.settings, state);
  return state;
};

// Each shape: how it is stored, the year it opens on and the expense it shows in November of
// that year (2025 and "Aluguel de novembro" unless said), and whether the welcome window shows.
const SHAPES = [
  { name: 'a complete state', state: oldState },
  {
    name: 'no settings lists or maps',
    state: withSettings((settings) => {
      for (const key of [
        'creditCards',
        'debts',
        'recurringExpenses',
        'budgets',
        'categoryTypes',
        'investmentParameters',
        'cachedRates',
      ])
        delete settings[key];
    }),
  },
  {
    name: 'settings lists and maps set to null',
    state: withSettings((settings) => {
      for (const key of [
        'accounts',
        'creditCards',
        'debts',
        'recurringExpenses',
        'budgets',
        'categoryTypes',
        'investmentParameters',
      ])
        settings[key] = null;
    }),
  },
  {
    name: 'no accounts',
    state: withSettings((settings) => {
      delete settings.accounts;
    }),
  },
  {
    name: 'no categories',
    state: withSettings((settings) => {
      delete settings.categories;
    }),
  },
  {
    name: 'categories without their lists',
    state: withSettings((settings) => {
      settings.categories = {};
    }),
  },
  {
    name: 'category lists set to null',
    state: withSettings((settings) => {
      settings.categories = { income: null, expense: null };
    }),
  },
  {
    name: 'no flags, no theme',
    state: withSettings((settings) => {
      for (const key of ['theme', 'isYearSummaryVisible', 'balancesVisible']) delete settings[key];
    }),
  },
  {
    name: 'welcome never seen (no flag)',
    state: withSettings((settings) => {
      delete settings.hasSeenWelcome;
    }),
    welcome: true,
  },
  {
    name: 'currentYear as text',
    state: withSettings((settings) => {
      settings.currentYear = '2024';
    }),
    year: 2024,
    shows: 'Aluguel de 2024',
  },
  {
    name: 'currentYear as text with spaces',
    state: withSettings((settings) => {
      settings.currentYear = ' 2024 ';
    }),
    year: 2024,
    shows: 'Aluguel de 2024',
  },
  {
    name: 'no currentYear (the calendar year)',
    state: withSettings((settings) => {
      delete settings.currentYear;
    }),
  },
  {
    name: 'currentYear not a year (the calendar year)',
    state: withSettings((settings) => {
      settings.currentYear = 'ano';
    }),
  },
  {
    name: 'year buckets with missing months',
    state: withSettings((settings, state) => {
      for (const name of MONTHS) if (name !== 'Novembro') delete state['2024'][name];
      for (const name of ['Janeiro', 'Fevereiro', 'Dezembro']) delete state['2025'][name];
    }),
  },
  {
    name: 'months without lists, with null lists, and null months',
    state: withSettings((settings, state) => {
      delete state['2025'].Novembro.movements;
      state['2025'].Março.income = null;
      delete state['2025'].Março.movements;
      state['2025'].Abril = null;
      state['2024'].Dezembro = {};
    }),
  },
  {
    name: 'a null year bucket',
    state: withSettings((settings, state) => {
      state['2023'] = null;
    }),
  },
  {
    name: 'an empty year bucket',
    state: withSettings((settings, state) => {
      state['2026'] = {};
    }),
  },
  {
    name: 'dataVersion 1 (stamped and saved at boot)',
    state: withSettings((settings) => {
      settings.dataVersion = 1;
    }),
  },
  {
    name: 'dataVersion as the text "1"',
    state: withSettings((settings) => {
      settings.dataVersion = '1';
    }),
  },
  {
    name: 'no dataVersion',
    state: withSettings((settings) => {
      delete settings.dataVersion;
    }),
  },
  {
    name: 'unknown keys everywhere (kept)',
    state: withSettings((settings, state) => {
      settings.futureFeature = { enabled: true, list: [1, 2] };
      state.notes = 'anotações do usuário';
      state['02025'] = { note: 'não é um ano' };
      state['2025'].resumo = { fechado: true };
      state['2025'].Novembro.notes = ['revisar'];
      state['2025'].Novembro.expenses[0].receiptId = 'r-1';
      state['2025'].Novembro.expenses[0].extra = { nested: [null, 'x'] };
    }),
  },
  {
    name: 'entries lacking optional fields',
    state: withSettings((settings, state) => {
      const rent = state['2025'].Novembro.expenses[0];
      for (const key of ['tags', 'isFromInstallment', 'isRecurring', 'type']) delete rent[key];
      delete state['2025'].Novembro.income[0].tags;
    }),
  },
];

// What the state must still hold after the boot: the stored shape, with the theme the change
// below switched to. The version stamp is checked apart (expectCurrentVersion).
function expectedAfter(raw, theme) {
  const expected = withoutVersion(raw);
  if (theme !== undefined) expected.settings.theme = theme;
  return expected;
}

// The stored state carries a layout version of at least 2 (the boot stamps an older one and
// saves it at once; a later layout may stamp a higher one).
function expectCurrentVersion(state, when) {
  const version = state?.settings?.dataVersion;
  assert.ok(Number.isInteger(version) && version >= 2, `${when}: dataVersion ${shown(version)}`);
}

async function expectMonthShown(page, shape, when) {
  const year = shape.year ?? 2025;
  assert.equal(await page.locator('#currentYearDisplay').textContent(), String(year), `${when}: the year shown`);
  assert.equal(await page.locator('#triggerTitle').textContent(), `Novembro de ${year}`, `${when}: the month shown`);
  assert.equal(
    await tableRow(page, 'expensesTable', shape.shows ?? 'Aluguel de novembro').count(),
    1,
    `${when}: the month's expense is listed`,
  );
}

describe('a state stored the old way opens in every shape the boot accepts', () => {
  for (const shape of SHAPES) {
    test(shape.name, async (t) => {
      const raw = shape.state();
      const { page, watcher } = await openApp(t, raw);
      assert.equal(
        await page.locator('#welcomeModal').evaluate((el) => el.style.display === 'flex'),
        shape.welcome === true,
        'the welcome window',
      );
      if (shape.welcome) await page.keyboard.press('Escape');
      await expectMonthShown(page, shape, 'after the boot');

      const afterBoot = expectedAfter(raw);
      const storedAfterBoot = await stored(page);
      assert.deepEqual(missingParts(afterBoot, storedAfterBoot), [], 'loadAppData() after the boot gives the data back');
      expectCurrentVersion(storedAfterBoot, 'stored after the boot');
      assert.deepEqual(missingParts(afterBoot, await memory(page)), [], 'memory holds all of it');

      // One change, of the settings only: everything else must be stored with it all the same.
      await page.locator('#themeToggleButton').click();
      await page.waitForFunction(() => document.body.classList.contains('dark'));
      await expectStoredAsInMemory(page, 'after the theme change');
      const beforeReload = await memory(page);

      await page.reload();
      await bootFinished(page);
      assert.deepEqual(
        differences(beforeReload, await memory(page)),
        [],
        'the reloaded page holds what memory held (before ≠ after)',
      );
      const storedAfterReload = await stored(page);
      assert.deepEqual(missingParts(expectedAfter(raw, 'dark'), storedAfterReload), [], 'nothing stored is lost');
      expectCurrentVersion(storedAfterReload, 'stored after the reload');
      await expectMonthShown(page, shape, 'after the reload');
      assert.deepEqual(watcher.problems, []);
    });
  }
});
