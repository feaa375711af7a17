// The main page's first picture, drawn from the head's month totals and the viewed month
// before the rest of the ledger is read, in Chromium with its real IndexedDB. The read of the
// whole state is held back (its month records are kept from the page until the test lets
// them go), so that the picture drawn before it can be checked, and what happens in that
// window. The page's clock starts on 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { openApp, bootFinished, animationsDone } from './support/open-app.js';
import { saveScreenshot } from './support/screenshots.js';
import { readStoredEntry } from './support/stored-state.js';

const CLOCK_START = new Date('2025-05-20T10:00:00');

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const month = (income = [], expenses = [], movements = []) => ({ income, expenses, movements });

// Three years of entries. Account A: 1000 + 500 received (2023) − 200 paid (2024) − 100
// moved to B (2025) = 1200; B: 100. The debt's two pending installments (2024 and 2025): 300,
// so the net worth is 1300 − 300.
const LEDGER = {
  settings: {
    currentYear: 2025,
    theme: 'light',
    dataVersion: 2,
    hasSeenWelcome: true,
    categories: { income: ['Salário'], expense: ['Moradia', 'Compras Parceladas'] },
    accounts: [
      { id: 'a', name: 'Conta Corrente', type: 'checking', balance: 1000 },
      { id: 'b', name: 'Poupança', type: 'savings', balance: 0 },
    ],
    debts: [
      {
        id: 'd1',
        description: 'Geladeira',
        totalInstallments: 3,
        installmentAmount: 150,
        totalAmount: 450,
        purchaseDate: '2024-06-10',
        creditCardId: null,
      },
    ],
  },
  2023: {
    Março: month([
      {
        id: 'i1',
        description: 'Bônus',
        amount: 500,
        date: '2023-03-05',
        category: 'Salário',
        accountId: 'a',
        status: 'Recebido',
      },
    ]),
  },
  2024: {
    Julho: month(
      [],
      [
        {
          id: 'e1',
          description: 'Conserto',
          amount: 200,
          date: '2024-07-02',
          category: 'Moradia',
          accountId: 'a',
          paymentStatus: 'Pago',
        },
        {
          id: 'p1',
          description: 'Geladeira (1/3)',
          amount: 150,
          date: '2024-07-10',
          category: 'Compras Parceladas',
          debtId: 'd1',
          isFromInstallment: true,
          installmentNumber: 1,
          paymentStatus: 'Pendente',
          accountId: 'a',
        },
      ],
    ),
  },
  2025: {
    Maio: month(
      [
        {
          id: 'i2',
          description: 'Freela',
          amount: 50,
          date: '2025-05-10',
          category: 'Salário',
          accountId: 'a',
          status: 'A Receber',
        },
      ],
      [
        {
          id: 'e2',
          description: 'Aluguel',
          amount: 80,
          date: '2025-05-25',
          category: 'Moradia',
          accountId: 'a',
          paymentStatus: 'Pendente',
        },
      ],
      [{ id: 'm1', description: 'Reserva', amount: 100, date: '2025-05-12', sourceAccountId: 'a', destinationAccountId: 'b' }],
    ),
    Junho: month(
      [],
      [
        {
          id: 'p2',
          description: 'Geladeira (2/3)',
          amount: 150,
          date: '2025-06-10',
          category: 'Compras Parceladas',
          debtId: 'd1',
          isFromInstallment: true,
          installmentNumber: 2,
          paymentStatus: 'Pendente',
          accountId: 'a',
        },
        {
          id: 'e3',
          description: 'Internet',
          amount: 99.9,
          date: '2025-06-01',
          category: 'Moradia',
          accountId: 'a',
          paymentStatus: 'Pendente',
        },
      ],
    ),
  },
};

const RIGHT_FIGURES = {
  netWorth: 'R$ 1.000,00',
  assets: 'R$ 1.300,00',
  liabilities: 'R$ 300,00',
  accounts: ['R$ 1.200,00', 'R$ 100,00'],
};

// Runs in the page before its scripts: the month records of the read of the whole state (the
// only getAll over "month:") are given to the page only when window.__releaseFullRead() is
// called. Every read-write transaction of the state, a deletion of every year record and the
// delivery are noted in window.__idbLog.
function holdFullRead() {
  if (!location.pathname.endsWith('/index.html')) return;
  const log = [];
  window.__idbLog = log;
  let release;
  const released = new Promise((resolve) => {
    release = resolve;
  });
  window.__releaseFullRead = () => release();
  const realGetAll = IDBObjectStore.prototype.getAll;
  let held = false;
  IDBObjectStore.prototype.getAll = function getAll(range, ...rest) {
    const request = realGetAll.call(this, range, ...rest);
    if (held || !(range instanceof IDBKeyRange) || range.lower !== 'month:') return request;
    held = true;
    const stand = { result: undefined, error: null, onsuccess: null, onerror: null };
    request.onsuccess = () =>
      released.then(() => {
        log.push('whole state delivered');
        stand.result = request.result;
        stand.onsuccess?.();
      });
    request.onerror = () => {
      stand.error = request.error;
      stand.onerror?.();
    };
    return stand;
  };
  const realDelete = IDBObjectStore.prototype.delete;
  IDBObjectStore.prototype.delete = function remove(key) {
    if (key instanceof IDBKeyRange && key.lower === 'year:') log.push('every year deleted');
    return realDelete.call(this, key);
  };
  const realTransaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function transaction(names, mode, ...rest) {
    if (mode === 'readwrite' && [names].flat().includes('appDataStore')) log.push('save');
    return realTransaction.call(this, names, mode, ...rest);
  };
}

// The raw head record.
const storedHead = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const request = indexedDB.open('QuilaraDB');
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const db = request.result;
          const get = db.transaction('appDataStore').objectStore('appDataStore').get('head');
          get.onsuccess = () => {
            db.close();
            resolve(get.result);
          };
          get.onerror = () => reject(get.error);
        };
      }),
  );

const putHead = (page, head) =>
  page.evaluate(
    (value) =>
      new Promise((resolve, reject) => {
        const request = indexedDB.open('QuilaraDB');
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const db = request.result;
          const transaction = db.transaction('appDataStore', 'readwrite');
          transaction.objectStore('appDataStore').put(value, 'head');
          transaction.oncomplete = () => {
            db.close();
            resolve();
          };
          transaction.onabort = () => reject(transaction.error);
        };
      }),
    head,
  );

// What the page shows of the year summary, the accounts, the month picker and the month.
// (Amounts are written with a no-break space after "R$".)
const shownFigures = (page) =>
  page.evaluate(() => {
    const text = (element) => element.textContent.replace(/\u00a0/g, ' ');
    return {
      netWorth: text(document.getElementById('kpiNetWorth')),
      assets: text(document.getElementById('kpiTotalAssets')),
      liabilities: text(document.getElementById('kpiTotalLiabilities')),
      accounts: [...document.querySelectorAll('#accountsDashboard .figure')].map(text),
    };
  });
const shownMonth = (page) =>
  page.evaluate(() => ({
    title: document.getElementById('triggerTitle').textContent,
    picker: [...document.querySelectorAll('#monthsGrid .month-card .month-info')].map((element) => element.textContent),
    summary: [...document.querySelectorAll('#monthSummary .figure')].map((element) => element.textContent),
    rows: [...document.querySelectorAll('#monthContent tbody tr')].map((row) => row.textContent.replace(/\s+/g, ' ').trim()),
    transfers: document.querySelectorAll('#movementsListContainer .movement-row').length,
    reminders: [...document.querySelectorAll('#fixedExpensesAlertsContainer .reminder-item')].map((item) =>
      item.textContent.replace(/\s+/g, ' ').trim(),
    ),
  }));

const firstPictureDrawn = (page) =>
  page.waitForFunction(() => document.querySelectorAll('#monthsGrid .month-card').length === 12);

// Opens the page on LEDGER (stored as records with their totals by that first boot), lets
// `change` alter the stored records, then reloads with the whole state's read held back.
async function openHeld(t, { change = async () => {}, colorScheme = 'light' } = {}) {
  const { page, watcher } = await openApp(harness, t, {
    stored: LEDGER,
    clockStart: CLOCK_START,
    viewport: { width: 940, height: 900 },
    colorScheme,
  });
  // The CDI rate asked at the end of the boot may still be on its way when a short test ends,
  // and the icon the first load asks for may be cut by the reload below or by the test's end.
  watcher.expect(/^request failed: .*\/api\/taxas\//, { required: false });
  watcher.expect(/^request failed: .*\/favicon\.svg$/, { required: false });
  await change(page);
  await page.addInitScript(holdFullRead);
  await page.reload();
  return { page, watcher };
}

async function releaseFullRead(page) {
  await page.evaluate(() => window.__releaseFullRead());
  await bootFinished(page);
}

describe('the first picture', () => {
  test('drawn before the rest of the ledger is read, it shows the figures of every year, and the same after the read', async (t) => {
    const { page } = await openHeld(t);
    await firstPictureDrawn(page);
    assert.deepEqual(await page.evaluate(() => window.__idbLog), [], 'the whole state is not delivered yet');
    assert.deepEqual(await shownFigures(page), RIGHT_FIGURES);
    const first = await shownMonth(page);
    assert.equal(first.title, 'Maio de 2025');
    assert.deepEqual(first.picker.slice(4, 6), ['1 pendência', '2 pendências'], 'June counted from its totals');
    for (const description of ['Freela', 'Aluguel', 'Reserva']) {
      assert.ok(
        first.rows.some((row) => row.includes(description)),
        `${description} in ${first.rows}`,
      );
    }
    assert.equal(first.transfers, 1);
    assert.deepEqual(
      first.reminders.map((item) => item.replace(/\u00a0/g, ' ')),
      ['AluguelVence em 5 dia(s)R$ 80,00', 'InternetVence em 12 dia(s)R$ 99,90'],
      'this month and the next',
    );
    await animationsDone(page);
    await saveScreenshot(page, 'first-screen-before-full-read');

    await releaseFullRead(page);
    assert.deepEqual(await shownFigures(page), RIGHT_FIGURES);
    assert.deepEqual(await shownMonth(page), first);
  });

  test('in the dark theme, the first picture is drawn in it', async (t) => {
    const { page } = await openHeld(t, {
      colorScheme: 'dark',
      change: async (p) => {
        const head = await storedHead(p);
        await putHead(p, { ...head, rest: { ...head.rest, settings: { ...head.rest.settings, theme: 'dark' } } });
      },
    });
    await firstPictureDrawn(page);
    assert.equal(await page.evaluate(() => document.body.classList.contains('dark-mode')), true);
    await animationsDone(page);
    await saveScreenshot(page, 'first-screen-before-full-read-dark');
    await releaseFullRead(page);
  });

  test('until the whole state is read nothing acts: no save, no handler; afterwards the controls work', async (t) => {
    const { page } = await openHeld(t);
    await firstPictureDrawn(page);
    for (const selector of [
      '#themeToggleButton',
      '#monthsGrid .month-card >> nth=0',
      '#toggleBalancesButton',
      '#monthContent button.btn-success',
    ]) {
      await page.locator(selector).dispatchEvent('click');
    }
    assert.equal(await page.evaluate(() => typeof window.openTransactionModalHandler), 'undefined');
    assert.equal(await page.evaluate(() => document.body.classList.contains('dark-mode')), false);
    assert.equal((await shownMonth(page)).title, 'Maio de 2025');
    assert.deepEqual(await page.evaluate(() => window.__idbLog), []);

    await releaseFullRead(page);
    await page.locator('#themeToggleButton').click();
    await page.waitForFunction(() => window.__idbLog.includes('save'));
    assert.deepEqual(await page.evaluate(() => window.__idbLog), ['whole state delivered', 'save']);
  });

  test('a save asked before the whole state is read waits for it, then writes only what changed', async (t) => {
    const { page } = await openHeld(t);
    await firstPictureDrawn(page);
    const changed = structuredClone(LEDGER);
    changed.settings.accounts[1].name = 'Reserva de emergência';
    // A save straight through the store: nothing on the page can ask one yet.
    await page.evaluate((state) => {
      window.__save = import('./js/services/databaseService.js').then((store) => store.saveAppData(state));
    }, changed);
    await releaseFullRead(page);
    await page.evaluate(() => window.__save);
    assert.deepEqual(
      await page.evaluate(() => window.__idbLog),
      ['whole state delivered', 'save'],
      'planned against the records read',
    );
    const stored = await page.evaluate(readStoredEntry);
    assert.deepEqual(stored, { found: true, value: changed });
  });
});

describe('totals that do not match the entries', () => {
  const CASES = [
    [
      'a balance changed by hand',
      (head) => {
        const march = head.totals.months.find(([key]) => key === '2023:Março');
        march[1].accounts = [['a', 1500]];
        return head;
      },
      { ...RIGHT_FIGURES, netWorth: 'R$ 2.000,00', assets: 'R$ 2.300,00', accounts: ['R$ 2.200,00', 'R$ 100,00'] },
    ],
    [
      'none (written by an older release)',
      (head) => {
        delete head.totals;
        return head;
      },
      null,
    ],
  ];
  for (const [label, damage, firstFigures] of CASES) {
    test(`${label}: the right figures once the ledger is read, and the head is repaired`, async (t) => {
      let rightHead;
      const { page } = await openHeld(t, {
        change: async (p) => {
          rightHead = await storedHead(p);
          await putHead(p, damage(structuredClone(rightHead)));
        },
      });
      if (firstFigures) {
        await firstPictureDrawn(page);
        assert.deepEqual(await shownFigures(page), firstFigures, 'the stored totals are drawn first');
      } else {
        await page.waitForFunction(() => typeof window.__releaseFullRead === 'function');
        assert.equal(await page.locator('#monthsGrid .month-card').count(), 0, 'nothing is drawn without totals');
      }
      await releaseFullRead(page);
      assert.deepEqual(await shownFigures(page), RIGHT_FIGURES);
      // The boot wrote the head again with the totals counted from the entries, before it ended.
      assert.deepEqual(await page.evaluate(() => window.__idbLog), ['whole state delivered', 'save']);
      assert.deepEqual((await storedHead(page)).totals, rightHead.totals);
    });
  }
});
