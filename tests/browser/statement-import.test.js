// "Importar Extrato" in Chromium, with host-mock answering the open dialog with the file the
// test provides (as the host would read it): the review's statuses, the import and the
// balances it leaves, a second import of the same file, a CSV with its column step, refused
// files, and the window's fit at both ends of the width range in both themes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { saveScreenshot } from './support/screenshots.js';
import { findLayoutProblems } from './support/layout-check.js';
import { sharedRecordedApp, storedState, statusBar, waitForStatus, isOpen } from './support/recorded-app.js';
import { animationsDone } from './support/open-app.js';
import { fullYear } from '../unit/support/month-records.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const STORED = {
  settings: {
    currentYear: 2025,
    theme: 'light',
    dataVersion: 2,
    hasSeenWelcome: true,
    categories: { income: ['Salário'], expense: ['Alimentação', 'Transporte', 'Outras Despesas'] },
    categoryTypes: {},
    debts: [],
    recurringExpenses: [],
    budgets: {},
    creditCards: [],
    investmentParameters: [],
    accounts: [
      { id: 'acc-1', name: 'Conta Corrente', type: 'checking', balance: 100 },
      { id: 'acc-2', name: 'Poupança', type: 'savings', balance: 50 },
    ],
    balancesVisible: true,
    isYearSummaryVisible: true,
    cachedRates: { cdi: { value: 0, lastUpdated: null } },
  },
  2025: fullYear({
    Maio: {
      income: [],
      expenses: [
        {
          id: 'e-1',
          type: 'expense',
          description: 'Padaria do bairro',
          amount: 25,
          date: '2025-05-03',
          category: 'Alimentação',
          accountId: 'acc-1',
          tags: [],
          paymentStatus: 'Pago',
          isFromInstallment: false,
          isRecurring: false,
        },
      ],
      movements: [],
    },
  }),
};

// What the host answers for a checking-account OFX: a probable duplicate of e-1 (a day
// later), a salary, a ride (keyword category) and a row whose date the bank wrote badly.
const OFX = {
  format: 'ofx',
  fileName: 'extrato-maio.ofx',
  statements: [
    {
      accountKey: '0341 1234 56789-0',
      bankId: '0341',
      branchId: '1234',
      accountNumber: '56789-0',
      accountType: 'checking',
      currency: 'BRL',
      entries: [
        { fitId: 'F1', date: '2025-05-04', amount: -25, name: 'PADARIA', memo: 'Compra cartão débito' },
        { fitId: 'F2', date: '2025-05-05', amount: 3000, name: 'Salário Empresa <b>X</b>', memo: '' },
        { fitId: 'F3', date: '2025-05-06', amount: -89.9, name: 'UBER *TRIP', memo: '' },
        { fitId: 'F4', date: null, amount: -10, name: 'Tarifa', memo: '', problem: 'date' },
      ],
    },
  ],
};

const openShared = sharedRecordedApp(() => harness);
async function openApp(t, stored = STORED) {
  const opened = await openShared(t, { stored });
  await opened.page.clock.runFor(2500);
  return opened;
}

// Clicks "Importar Extrato" with `answer` as the file chosen in the dialog.
async function importFile(page, answer) {
  await page.evaluate((file) => {
    window.__veyraStatementFile = file;
  }, answer);
  await page.locator('#importStatementCardBtn').click();
}

const reviewRows = (page) =>
  page.locator('#statementImportRows tr[data-index]').evaluateAll((rows) =>
    rows.map((row) => {
      const box = row.querySelector('input[type=checkbox]');
      const cells = [...row.children].map((cell) => cell.textContent.trim());
      return {
        checked: box?.checked ?? null,
        disabled: box?.disabled ?? null,
        date: cells[1],
        amount: row.children[3].firstChild.textContent.replace(/\s/g, ' '),
        type: row.querySelector('.entry-type')?.textContent,
        category: row.querySelector('select')?.value ?? null,
        status: cells[5],
      };
    }),
  );

const balanceOf = (page, id) =>
  page.evaluate(
    (accountId) => import('./js/data/accountFigures.js').then((figures) => figures.calculateAccountBalance(accountId)),
    id,
  );

describe('statement import', () => {
  test('review, import, balances, and a second import of the same file', async (t) => {
    const { page, watcher } = await openApp(t);
    await importFile(page, OFX);
    assert.equal(await isOpen(page, 'statementImportModal'), true);
    assert.equal(await page.locator('#statementImportFileName').textContent(), 'extrato-maio.ofx');
    assert.equal(await page.locator('#statementImportSourceField').isVisible(), false); // one account in the file
    // No earlier import of this bank account: the account is asked for.
    assert.equal(await page.locator('#statementImportAccount').inputValue(), '');
    await page.locator('#statementImportAccount').selectOption('acc-1');

    assert.deepEqual(await reviewRows(page), [
      {
        checked: false,
        disabled: false,
        date: '04/05/2025',
        amount: 'R$ 25,00',
        type: 'Despesa',
        category: 'Alimentação',
        status: 'Provável duplicata',
      },
      {
        checked: true,
        disabled: false,
        date: '05/05/2025',
        amount: 'R$ 3.000,00',
        type: 'Receita',
        category: 'Outras Receitas',
        status: 'Nova',
      },
      {
        checked: true,
        disabled: false,
        date: '06/05/2025',
        amount: 'R$ 89,90',
        type: 'Despesa',
        category: 'Transporte',
        status: 'Nova',
      },
      {
        checked: false,
        disabled: true,
        date: '—',
        amount: 'R$ 10,00',
        type: 'Despesa',
        category: null,
        status: 'Não importável: data ilegível',
      },
    ]);
    // The duplicate is shown beside the entry it matches; texts from the file stay text.
    assert.match(
      await page.locator('#statementImportRows tr[data-index]').nth(0).textContent(),
      /Já existe: Padaria do bairro em 03\/05\/2025/,
    );
    assert.equal(await page.locator('#statementImportRows b').count(), 0);
    assert.equal(await page.locator('#confirmStatementImportButton').textContent(), 'Importar 2 lançamentos');

    // The user confirms the duplicate too and picks another category for the salary.
    await page.locator('#statementImportRows input[type=checkbox]').nth(0).check();
    await page.locator('#statementImportRows select').nth(1).selectOption('Salário');
    assert.equal(await page.locator('#confirmStatementImportButton').textContent(), 'Importar 3 lançamentos');
    await page.locator('#confirmStatementImportButton').click();
    assert.deepEqual(await waitForStatus(page, '3 lançamentos importados.'), {
      text: '3 lançamentos importados.',
      visible: true,
      error: false,
    });
    assert.equal(await isOpen(page, 'statementImportModal'), false);

    const stored = await storedState(page);
    const may = stored[2025].Maio;
    assert.deepEqual(
      may.expenses.map((e) => [e.bankTransactionId ?? null, e.amount, e.paymentStatus, e.accountId]),
      [
        [null, 25, 'Pago', 'acc-1'],
        ['F1', 25, 'Pago', 'acc-1'],
        ['F3', 89.9, 'Pago', 'acc-1'],
      ],
    );
    assert.deepEqual(
      may.income.map((e) => [e.bankTransactionId, e.amount, e.status, e.category]),
      [['F2', 3000, 'Recebido', 'Salário']],
    );
    // 100 opening − 25 stored − 25 − 89,90 + 3.000 = 2.960,10; the other account is untouched.
    assert.equal(Math.round((await balanceOf(page, 'acc-1')) * 100), 296010);
    assert.equal(await balanceOf(page, 'acc-2'), 50);

    // The same file again: the account is remembered and nothing can be imported twice.
    await importFile(page, OFX);
    assert.equal(await page.locator('#statementImportAccount').inputValue(), 'acc-1');
    assert.deepEqual(
      (await reviewRows(page)).map((row) => row.status),
      ['Já importada', 'Já importada', 'Já importada', 'Não importável: data ilegível'],
    );
    assert.equal(await page.locator('#confirmStatementImportButton').isDisabled(), true);
    assert.equal(await page.locator('#confirmStatementImportButton').textContent(), 'Importar 0 lançamentos');
    assert.deepEqual(watcher.problems, []);
  });

  test('a card statement goes to the chosen card as purchases of one installment, its payment left out', async (t) => {
    const stored = structuredClone(STORED);
    stored.settings.creditCards = [
      { id: 'cc-1', name: 'Cartão Roxo', bank: 'Nu', lastFour: '1234', closingDay: 10, dueDay: 17, limit: 5000 },
    ];
    const { page, watcher } = await openApp(t, stored);
    const bill = {
      format: 'ofx',
      fileName: 'fatura-maio.ofx',
      statements: [
        {
          accountKey: '5555',
          bankId: '',
          branchId: '',
          accountNumber: '5555',
          accountType: 'creditcard',
          currency: 'BRL',
          entries: [
            { fitId: 'C1', date: '2025-05-04', amount: -120, name: 'MERCADO', memo: '' },
            { fitId: 'C2', date: '2025-05-12', amount: -45.5, name: 'FARMACIA', memo: '' },
            { fitId: 'C3', date: '2025-05-15', amount: 500, name: 'PAGAMENTO RECEBIDO', memo: '' },
          ],
        },
      ],
    };
    await importFile(page, bill);
    assert.equal(await page.locator('label[for="statementImportAccount"]').textContent(), 'Cartão de destino');
    assert.deepEqual(await page.locator('#statementImportAccount option').evaluateAll((options) => options.map((o) => o.value)), [
      '',
      'cc-1',
    ]);
    await page.locator('#statementImportAccount').selectOption('cc-1');
    assert.deepEqual(
      (await reviewRows(page)).map((row) => [row.date, row.checked, row.status]),
      [
        ['04/05/2025', true, 'Nova'],
        ['12/05/2025', true, 'Nova'],
        ['15/05/2025', false, 'Não importável: pagamento da fatura'],
      ],
    );
    await page.locator('#confirmStatementImportButton').click();
    await waitForStatus(page, '2 lançamentos importados.');

    const saved = await storedState(page);
    assert.deepEqual(
      saved.settings.debts.map((d) => [d.totalAmount, d.totalInstallments, d.purchaseDate, d.creditCardId]),
      [
        [120, 1, '2025-05-04', 'cc-1'],
        [45.5, 1, '2025-05-12', 'cc-1'],
      ],
    );
    // Due on the card's day 17: in May before the closing day 10, in June after it; pending until the bill is paid.
    const installments = [...saved[2025].Maio.expenses, ...saved[2025].Junho.expenses].filter((e) => e.creditCardId);
    assert.deepEqual(
      installments.map((e) => [e.bankTransactionId, e.amount, e.date, e.paymentStatus]),
      [
        ['C1', 120, '2025-05-17', 'Pendente'],
        ['C2', 45.5, '2025-06-17', 'Pendente'],
      ],
    );
    assert.equal(await balanceOf(page, 'acc-1'), 75); // 100 opening − 25 stored: the card's purchases leave accounts alone

    // The same bill again: the card is remembered and nothing can be imported twice.
    await importFile(page, bill);
    assert.equal(await page.locator('#statementImportAccount').inputValue(), 'cc-1');
    assert.deepEqual(
      (await reviewRows(page)).map((row) => row.status),
      ['Já importada', 'Já importada', 'Não importável: pagamento da fatura'],
    );
    assert.deepEqual(watcher.problems, []);
  });

  test('a file with several accounts offers each of them, each remembered on its own', async (t) => {
    const { page } = await openApp(t);
    const savings = {
      accountKey: '11111-1',
      bankId: '0341',
      branchId: '1234',
      accountNumber: '11111-1',
      accountType: 'savings',
      currency: 'BRL',
      entries: [{ fitId: 'S1', date: '2025-05-09', amount: 40, name: 'Rendimento', memo: '' }],
    };
    const file = { ...OFX, statements: [OFX.statements[0], savings] };
    await importFile(page, file);
    assert.deepEqual(await page.locator('#statementImportSource option').allTextContents(), [
      '56789-0 (conta, 4 lançamentos)',
      '11111-1 (conta, 1 lançamento)',
    ]);
    await page.locator('#statementImportSource').selectOption('1');
    await page.locator('#statementImportAccount').selectOption('acc-2');
    assert.deepEqual(
      (await reviewRows(page)).map((row) => [row.date, row.amount, row.status]),
      [['09/05/2025', 'R$ 40,00', 'Nova']],
    );
    await page.locator('#confirmStatementImportButton').click();
    await waitForStatus(page, '1 lançamento importado.');
    const saved = await storedState(page);
    assert.deepEqual(
      saved[2025].Maio.income.map((e) => [e.bankTransactionId, e.accountId]),
      [['S1', 'acc-2']],
    );

    // The file again: the first account is still asked for, the second goes to its account.
    await importFile(page, file);
    assert.equal(await page.locator('#statementImportAccount').inputValue(), '');
    await page.locator('#statementImportSource').selectOption('1');
    assert.equal(await page.locator('#statementImportAccount').inputValue(), 'acc-2');
    assert.deepEqual(
      (await reviewRows(page)).map((row) => row.status),
      ['Já importada'],
    );
  });

  test('a CSV goes through its column step, and the layout is remembered', async (t) => {
    const { page } = await openApp(t);
    const csv = {
      format: 'csv',
      fileName: 'extrato.csv',
      encoding: 'windows-1252',
      text: 'Data;Histórico;Valor\r\n10/05/2025;Supermercado;-1.234,56\r\n11/05/2025;"Pix; recebido";2.000,00\r\n',
    };
    await importFile(page, csv);
    assert.equal(await page.locator('#statementCsvMapping').isVisible(), true);
    assert.deepEqual(await page.locator('#statementCsvMapping select').evaluateAll((selects) => selects.map((s) => s.value)), [
      '0',
      '1',
      '2',
      '-1',
      '-1',
      '-1',
      'income',
    ]);
    assert.equal(await page.locator('#csvSkippedLines').isVisible(), false);
    await page.locator('#csvMappingContinueButton').click();
    await page.locator('#statementImportAccount').selectOption('acc-2');
    assert.deepEqual(
      (await reviewRows(page)).map((row) => [row.date, row.amount, row.status]),
      [
        ['10/05/2025', 'R$ 1.234,56', 'Nova'],
        ['11/05/2025', 'R$ 2.000,00', 'Nova'],
      ],
    );
    await page.locator('#confirmStatementImportButton').click();
    await waitForStatus(page, '2 lançamentos importados.');
    // 50 − 1.234,56 + 2.000 = 815,44
    assert.equal(Math.round((await balanceOf(page, 'acc-2')) * 100), 81544);
    const stored = await storedState(page);
    assert.deepEqual(Object.values(stored.settings.csvLayouts), [
      { date: 0, description: 1, amount: 2, debit: -1, credit: -1, direction: -1, positive: 'income' },
    ]);

    await importFile(page, csv);
    await page.locator('#csvMappingContinueButton').click();
    await page.locator('#statementImportAccount').selectOption('acc-2');
    assert.deepEqual(
      (await reviewRows(page)).map((row) => row.status),
      ['Já importada', 'Já importada'],
    );
  });

  test('a failed save stores nothing, keeps the window open, and a second try imports once', async (t) => {
    const { page, watcher } = await openApp(t);
    watcher.expect(/Não foi possível salvar no IndexedDB: QuotaExceededError/);
    watcher.expect(/Erro ao salvar a importação do extrato: Error: Erro crítico ao salvar os dados!/);
    const before = await storedState(page);
    await importFile(page, OFX);
    await page.locator('#statementImportAccount').selectOption('acc-1');
    const refuseWrites = (on) =>
      page.evaluate((refuse) => {
        const store = IDBObjectStore.prototype;
        store.__realPut ??= store.put;
        store.put = refuse
          ? function refused() {
              throw new DOMException('O disco está cheio.', 'QuotaExceededError');
            }
          : store.__realPut;
      }, on);
    await refuseWrites(true);
    await page.locator('#confirmStatementImportButton').click();
    const failed = 'Erro ao salvar a importação. Nada foi importado.';
    assert.deepEqual(await waitForStatus(page, failed), { text: failed, visible: true, error: true });
    assert.equal(await isOpen(page, 'statementImportModal'), true);
    const memory = await page.evaluate(() => import('./js/data/state.js').then(({ appData }) => appData[2025].Maio));
    assert.deepEqual(
      memory.expenses.map((e) => e.id),
      ['e-1'],
    );
    assert.deepEqual(memory.income, []);
    assert.deepEqual(await storedState(page), before);

    await refuseWrites(false);
    await page.locator('#confirmStatementImportButton').click();
    await waitForStatus(page, '2 lançamentos importados.');
    const may = (await storedState(page))[2025].Maio;
    assert.deepEqual([...may.expenses, ...may.income].map((e) => e.bankTransactionId ?? null).sort(), ['F2', 'F3', null]);
  });

  test('refused files show their message, open nothing and store nothing', async (t) => {
    const { page } = await openApp(t);
    const before = await storedState(page);
    const cases = [
      [
        { error: 'truncated', fileName: 'a.ofx' },
        'O arquivo OFX está incompleto (termina antes do fim do extrato). Baixe-o de novo no banco. Nada foi importado.',
      ],
      [
        { error: 'currency', currency: 'USD', fileName: 'a.ofx' },
        'O extrato está em USD; só extratos em reais (BRL) podem ser importados. Nada foi importado.',
      ],
      [{ error: 'no_entries', fileName: 'a.ofx' }, 'O extrato não tem nenhum lançamento. Nada foi importado.'],
      [
        { format: 'csv', fileName: 'b.csv', encoding: 'utf-8', text: 'só uma coluna\nnada\n' },
        'Não encontramos colunas de data, descrição e valor neste CSV. Nada foi importado.',
      ],
      [
        { ...OFX, statements: [{ ...OFX.statements[0], accountType: 'creditcard' }] },
        'Cadastre um cartão antes de importar a fatura de um cartão de crédito.',
      ],
    ];
    for (const [answer, message] of cases) {
      await importFile(page, answer);
      assert.deepEqual(await waitForStatus(page, message), { text: message, visible: true, error: true });
      assert.equal(await isOpen(page, 'statementImportModal'), false);
    }
    // A cancelled dialog says nothing.
    await page.locator('#statusBar').evaluate((bar) => {
      bar.textContent = '';
    });
    await importFile(page, null);
    assert.equal((await statusBar(page)).text, '');
    assert.deepEqual(await storedState(page), before);
  });

  // The files of the shapes banks and card issuers export, each written here, imported, the
  // balances compared with figures worked out by hand, and imported again.
  const CARD = { id: 'cc-1', name: 'Cartão Roxo', bank: 'Nu', lastFour: '1234', closingDay: 10, dueDay: 17, limit: 5000 };
  const withCard = () => {
    const stored = structuredClone(STORED);
    stored.settings.creditCards = [CARD];
    return stored;
  };
  const cardFigures = (page, dueDates) =>
    page.evaluate(
      ([cardId, dates]) =>
        Promise.all([import('./js/rules/cardLimit.js'), import('./js/data/state.js')]).then(([cards, { appData }]) => ({
          used: Math.round(cards.usedCardLimit(appData, cardId) * 100),
          statements: dates.map((date) => Math.round(cards.cardStatementTotal(appData, cardId, date) * 100)),
        })),
      [CARD.id, dueDates],
    );
  const cents = async (page, id) => Math.round((await balanceOf(page, id)) * 100);
  const statuses = async (page) => (await reviewRows(page)).map((row) => row.status);
  const mappingValues = (page) =>
    page.locator('#statementCsvMapping select').evaluateAll((selects) => selects.map((s) => s.value));
  const summary = (page) => page.locator('#statementImportSummary').textContent();
  const closingLine = async (page) => (await page.locator('#statementImportBalance').textContent()).replace(/\s/g, ' ');
  const importNow = async (page, message) => {
    await page.locator('#confirmStatementImportButton').click();
    await waitForStatus(page, message);
  };
  async function statementViewerText(page) {
    await page.locator('#viewStatementsButton').click();
    await page.locator('#statementCardSelector').selectOption(CARD.id);
    const text = await page.locator('#statementDetailsContainer').textContent();
    await page.locator('#doneStatementViewerModal').click();
    return text.replace(/\s+/g, ' ');
  }

  test("a card CSV export: positive purchases, a refund and the bill's payment, to a card", async (t) => {
    const { page, watcher } = await openApp(t, withCard());
    const csv = {
      format: 'csv',
      fileName: 'Nubank_2025-05.csv',
      encoding: 'utf-8',
      text:
        'date,title,amount\n2025-05-02,Mercado Livre,120.00\n2025-05-04,Farmácia São João,45.90\n' +
        '2025-05-06,Estorno Farmácia São João,-45.90\n2025-05-08,Pagamento recebido,-800.00\n2025-05-12,Uber *Trip,23.50\n',
    };
    await importFile(page, csv);
    // "title" is the description, and a card export's positive amounts are money out.
    assert.deepEqual(await mappingValues(page), ['0', '1', '2', '-1', '-1', '-1', 'expense']);
    await page.locator('#csvMappingContinueButton').click();
    assert.deepEqual(await page.locator('#statementImportAccount optgroup').evaluateAll((groups) => groups.map((g) => g.label)), [
      'Contas',
      'Cartões',
    ]);
    await page.locator('#statementImportAccount').selectOption(CARD.id);
    assert.deepEqual(
      (await reviewRows(page)).map((row) => [row.date, row.amount, row.type, row.status, row.checked]),
      [
        ['02/05/2025', 'R$ 120,00', 'Despesa', 'Nova', true],
        ['04/05/2025', 'R$ 45,90', 'Despesa', 'Nova', true],
        ['06/05/2025', 'R$ 45,90', 'Estorno', 'Nova', true],
        ['08/05/2025', 'R$ 800,00', 'Receita', 'Não importável: pagamento da fatura', false],
        ['12/05/2025', 'R$ 23,50', 'Despesa', 'Nova', true],
      ],
    );
    assert.equal((await reviewRows(page))[2].category, 'Estornos');
    await importNow(page, '4 lançamentos importados.');
    // Closing day 10: the purchases of 02/05 and 04/05 and the refund of 06/05 are due on 17/05
    // (120 + 45,90 − 45,90 = 120,00), the ride of 12/05 on 17/06 (23,50); used 143,50.
    assert.deepEqual(await cardFigures(page, ['2025-05-17', '2025-06-17']), { used: 14350, statements: [12000, 2350] });
    assert.equal(await cents(page, 'acc-1'), 7500); // 100 − 25: a card's purchases and refunds move no account
    assert.equal(await cents(page, 'acc-2'), 5000);
    const stored = await storedState(page);
    const refund = stored[2025].Maio.income.find((entry) => entry.cardRefund);
    assert.deepEqual(
      [refund.amount, refund.date, refund.purchaseDate, refund.status, refund.creditCardId, refund.accountId ?? null],
      [45.9, '2025-05-17', '2025-05-06', 'A Receber', CARD.id, null],
    );
    assert.deepEqual(
      Object.values(stored.settings.csvLayouts).map((layout) => layout.positive),
      ['expense'],
    );
    assert.match(
      await statementViewerText(page),
      /Total: R\$ 120,00.*Estorno Farmácia São João− R\$ 45,90Estorno em 06\/05\/2025/,
    );

    await importFile(page, csv);
    assert.equal((await mappingValues(page)).at(-1), 'expense'); // remembered with the layout
    await page.locator('#csvMappingContinueButton').click();
    await page.locator('#statementImportAccount').selectOption(CARD.id);
    assert.deepEqual(await statuses(page), [
      'Já importada',
      'Já importada',
      'Já importada',
      'Não importável: pagamento da fatura',
      'Já importada',
    ]);
    assert.deepEqual(watcher.problems, []);
  });

  test("a CSV with a debit/credit column, balance lines and a total line, its closing balance beside Veyra's", async (t) => {
    const { page } = await openApp(t);
    const csv = {
      format: 'csv',
      fileName: 'extrato-dc.csv',
      encoding: 'windows-1252',
      text:
        'Data;Histórico;Valor;D/C\n30/04/2025;SALDO ANTERIOR;75,00;C\n02/05/2025;Mercado;200,00;D\n05/05/2025;Salário;3.000,00;C\n' +
        '05/05/2025;SALDO DO DIA;2.875,00;C\n10/05/2025;Conta de luz;150,00;D\n;TOTAL;3.350,00;\n31/05/2025;S A L D O;2.725,00;C\n',
    };
    await importFile(page, csv);
    assert.deepEqual(await mappingValues(page), ['0', '1', '2', '3', '-1', '-1', 'income']);
    await page.locator('#csvMappingContinueButton').click();
    await page.locator('#statementImportAccount').selectOption('acc-1');
    assert.deepEqual(
      (await reviewRows(page)).map((row) => [row.type, row.status]),
      [
        ['Receita', 'Não importável: linha de saldo'],
        ['Despesa', 'Nova'],
        ['Receita', 'Nova'],
        ['Receita', 'Não importável: linha de saldo'],
        ['Despesa', 'Nova'],
        ['Receita', 'Não importável: linha de total'],
        ['Receita', 'Não importável: linha de saldo'],
      ],
    );
    assert.equal(await summary(page), '7 no arquivo: 3 novas, 0 já importadas, 0 prováveis duplicatas, 4 não importáveis.');
    // 100 opening − 25 stored − 200 + 3.000 − 150 = 2.725,00 on 31/05, as the file says.
    assert.equal(
      await closingLine(page),
      'Saldo no arquivo em 31/05/2025: R$ 2.725,00 · no Veyra nessa data, com esta importação: R$ 2.725,00 (confere)',
    );
    await page.locator('#statementImportRows input[type=checkbox]').nth(4).uncheck();
    assert.match(await closingLine(page), /R\$ 2\.875,00 \(diferença de R\$ 150,00\)$/);
    await page.locator('#statementImportRows input[type=checkbox]').nth(4).check();
    await importNow(page, '3 lançamentos importados.');
    assert.equal(await cents(page, 'acc-1'), 272500);
    assert.equal(await cents(page, 'acc-2'), 5000);

    await importFile(page, csv);
    await page.locator('#csvMappingContinueButton').click();
    await page.locator('#statementImportAccount').selectOption('acc-1');
    assert.deepEqual(
      (await statuses(page)).filter((status) => !status.startsWith('Não importável')),
      ['Já importada', 'Já importada', 'Já importada'],
    );
    assert.equal(await summary(page), '7 no arquivo: 0 novas, 3 já importadas, 0 prováveis duplicatas, 4 não importáveis.');
  });

  test('a CSV with lines before its header: the header is found and the lines shown in the column step', async (t) => {
    const { page } = await openApp(t);
    const csv = {
      format: 'csv',
      fileName: 'extrato-banco.csv',
      encoding: 'windows-1252',
      text:
        'Banco Exemplo S.A.\r\nAgência: 1234;Conta: 56789-0\r\n\r\nPeríodo: 01/05/2025 a 31/05/2025\r\n' +
        'Data;Lançamento;Valor\r\n12/05/2025;Pix recebido Maria;250,00\r\n13/05/2025;Farmácia;-35,10\r\n',
    };
    await importFile(page, csv);
    assert.equal(await page.locator('#csvSkippedLines').isVisible(), true);
    assert.deepEqual(await page.locator('#csvSkippedLinesList li').allTextContents(), [
      'Banco Exemplo S.A.',
      'Agência: 1234 | Conta: 56789-0',
      'Período: 01/05/2025 a 31/05/2025',
    ]);
    assert.equal(
      await page.locator('#csvMappingPreview').textContent(),
      'Primeira linha: 12/05/2025 | Pix recebido Maria | 250,00',
    );
    await page.locator('#csvMappingContinueButton').click();
    await page.locator('#statementImportAccount').selectOption('acc-2');
    assert.deepEqual(
      (await reviewRows(page)).map((row) => [row.date, row.amount, row.status]),
      [
        ['12/05/2025', 'R$ 250,00', 'Nova'],
        ['13/05/2025', 'R$ 35,10', 'Nova'],
      ],
    );
    await importNow(page, '2 lançamentos importados.');
    assert.equal(await cents(page, 'acc-2'), 26490); // 50 + 250 − 35,10
    assert.equal(await cents(page, 'acc-1'), 7500);

    await importFile(page, csv);
    await page.locator('#csvMappingContinueButton').click();
    await page.locator('#statementImportAccount').selectOption('acc-2');
    assert.deepEqual(await statuses(page), ['Já importada', 'Já importada']);
    await page.locator('#cancelStatementImportModal').click();

    // Names that say nothing: the first row of several columns is the header, the columns chosen by hand.
    await importFile(page, {
      format: 'csv',
      fileName: 'sem-nomes.csv',
      encoding: 'utf-8',
      text: 'Conta 56789-0\nA;B;C\n14/05/2025;Mercado;-20,00\n',
    });
    assert.deepEqual(await mappingValues(page), ['-1', '-1', '-1', '-1', '-1', '-1', 'income']);
    assert.deepEqual(await page.locator('#csvSkippedLinesList li').allTextContents(), ['Conta 56789-0']);
    await page.locator('#csvMappingContinueButton').click();
    assert.equal((await statusBar(page)).text, 'Escolha as colunas de data, descrição e valor (ou de débito e crédito).');
    for (const [field, column] of [
      ['#csvColumnDate', '0'],
      ['#csvColumnDescription', '1'],
      ['#csvColumnAmount', '2'],
    ]) {
      await page.locator(field).selectOption(column);
    }
    await page.locator('#csvMappingContinueButton').click();
    await page.locator('#statementImportAccount').selectOption('acc-2');
    assert.deepEqual(
      (await reviewRows(page)).map((row) => [row.date, row.amount, row.status]),
      [['14/05/2025', 'R$ 20,00', 'Nova']],
    );
  });

  test('one bank id on different entries: each is new, only a true repeat is "Já importada"', async (t) => {
    const { page } = await openApp(t);
    const ofx = {
      format: 'ofx',
      fileName: 'ids-repetidos.ofx',
      statements: [
        {
          accountKey: '0001 1 2',
          bankId: '0001',
          branchId: '1',
          accountNumber: '2',
          accountType: 'checking',
          currency: 'BRL',
          closingBalance: { amount: 500, date: '2025-05-11' },
          entries: [
            { fitId: 'D1', date: '2025-05-10', amount: -30, name: 'PIX ENVIADO JOAO', memo: '', type: 'DEBIT' },
            { fitId: 'D1', date: '2025-05-10', amount: -45, name: 'PIX ENVIADO MARIA', memo: '', type: 'DEBIT' },
            { fitId: 'D1', date: '2025-05-10', amount: -30, name: 'PIX ENVIADO JOAO', memo: '', type: 'DEBIT' },
            { fitId: 'D2', date: '2025-05-11', amount: 500, name: 'TED RECEBIDA', memo: '', type: 'CREDIT' },
          ],
        },
      ],
    };
    await importFile(page, ofx);
    await page.locator('#statementImportAccount').selectOption('acc-1');
    assert.deepEqual(await statuses(page), ['Nova', 'Nova', 'Já importada', 'Nova']);
    assert.equal(await summary(page), '4 no arquivo: 3 novas, 1 já importada, 0 prováveis duplicatas, 0 não importáveis.');
    // 75 − 30 − 45 + 500 = 500,00 on 11/05.
    assert.match(await closingLine(page), /^Saldo no arquivo em 11\/05\/2025: R\$ 500,00 · .*: R\$ 500,00 \(confere\)$/);
    await importNow(page, '3 lançamentos importados.');
    assert.equal(await cents(page, 'acc-1'), 50000);
    assert.equal(await cents(page, 'acc-2'), 5000);

    await importFile(page, ofx);
    assert.deepEqual(await statuses(page), ['Já importada', 'Já importada', 'Já importada', 'Já importada']);
  });

  test("a card OFX with a refund and the bill's payment, read as UTF-8 under a one-byte header", async (t) => {
    const { page, watcher } = await openApp(t, withCard());
    const bill = {
      format: 'ofx',
      fileName: 'fatura-estorno.ofx',
      readAsUtf8: true,
      statements: [
        {
          accountKey: '5555',
          bankId: '',
          branchId: '',
          accountNumber: '5555',
          accountType: 'creditcard',
          currency: 'BRL',
          closingBalance: { amount: -120, date: '2025-05-09' },
          entries: [
            { fitId: 'C1', date: '2025-05-04', amount: -120, name: 'MERCADO', memo: '', type: 'DEBIT' },
            { fitId: 'C2', date: '2025-05-05', amount: -45.9, name: 'LOJA ÓTICA PARCELA 03/10', memo: '', type: 'DEBIT' },
            { fitId: 'C3', date: '2025-05-07', amount: 45.9, name: 'ESTORNO LOJA ÓTICA', memo: '', type: 'CREDIT' },
            { fitId: 'C4', date: '2025-05-08', amount: 500, name: 'CREDITO EM CONTA', memo: '', type: 'PAYMENT' },
          ],
        },
      ],
    };
    await importFile(page, bill);
    assert.match(await page.locator('#statementImportNote').textContent(), /lido como UTF-8/);
    await page.locator('#statementImportAccount').selectOption(CARD.id);
    assert.deepEqual(
      (await reviewRows(page)).map((row) => [row.type, row.status]),
      [
        ['Despesa', 'Nova'],
        ['Despesa', 'Nova'],
        ['Estorno', 'Nova'],
        ['Receita', 'Não importável: pagamento da fatura'],
      ],
    );
    // The bill due on 17/05: 120 + 45,90 − 45,90, as the file's balance says.
    assert.equal(
      await closingLine(page),
      'Saldo da fatura no arquivo em 09/05/2025: R$ 120,00 · fatura de 17/05/2025 no Veyra, com esta importação: R$ 120,00 (confere)',
    );
    await importNow(page, '3 lançamentos importados.');
    assert.deepEqual(await cardFigures(page, ['2025-05-17']), { used: 12000, statements: [12000] });
    assert.equal(await cents(page, 'acc-1'), 7500);
    const stored = await storedState(page);
    // The bank's text, without the "(1/1)" of a one-installment purchase.
    assert.deepEqual(
      stored[2025].Maio.expenses.filter((e) => e.creditCardId).map((e) => e.description),
      ['MERCADO', 'LOJA ÓTICA PARCELA 03/10'],
    );
    assert.match(
      await statementViewerText(page),
      /Fatura Atual.*Total: R\$ 120,00.*ESTORNO LOJA ÓTICA− R\$ 45,90Estorno em 07\/05\/2025/,
    );

    await importFile(page, bill);
    assert.deepEqual(await statuses(page), [
      'Já importada',
      'Já importada',
      'Já importada',
      'Não importável: pagamento da fatura',
    ]);
    await page.locator('#cancelStatementImportModal').click();

    // One undo takes the whole import back: purchases, their debts and the refund.
    await page.locator('#statusBar').evaluate((bar) => {
      bar.textContent = '';
    });
    await page.keyboard.press('Control+z');
    await page.waitForFunction(() => /desfeit/i.test(document.getElementById('statusBar').textContent));
    const undone = await storedState(page);
    assert.deepEqual(
      [undone.settings.debts, undone[2025].Maio.income, undone[2025].Maio.expenses.map((e) => e.id)],
      [[], [], ['e-1']],
    );
    assert.deepEqual(await cardFigures(page, ['2025-05-17']), { used: 0, statements: [0] });
    assert.deepEqual(watcher.problems, []);
  });

  test('a long statement draws only the rows in view; keyboard, checkboxes and counts stay right', async (t) => {
    const { page } = await openApp(t);
    const entries = Array.from({ length: 400 }, (_, i) => ({
      fitId: `L${i}`,
      date: `2025-05-${String(1 + (i % 28)).padStart(2, '0')}`,
      amount: -(1 + i),
      name: `COMPRA ${i}`,
      memo: '',
    }));
    await importFile(page, {
      format: 'ofx',
      fileName: 'longo.ofx',
      statements: [{ ...OFX.statements[0], accountNumber: '9', entries }],
    });
    await page.locator('#statementImportAccount').selectOption('acc-2');
    const drawn = () =>
      page.locator('#statementImportRows tr[data-index]').evaluateAll((rows) => rows.map((row) => Number(row.dataset.index)));
    let indexes = await drawn();
    assert.ok(indexes.length < 80, `${indexes.length} rows drawn`);
    assert.equal(indexes[0], 0);
    assert.equal(await summary(page), '400 no arquivo: 400 novas, 0 já importadas, 0 prováveis duplicatas, 0 não importáveis.');
    // Space on the focused checkbox, Tab to the row's category and on to the next row's checkbox.
    await page.locator('#statementImportRows input[type=checkbox]').first().focus();
    await page.keyboard.press('Space');
    assert.equal(await page.locator('#confirmStatementImportButton').textContent(), 'Importar 399 lançamentos');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.index), '1');
    // Tab through the rows: the next rows are drawn as the focus goes down.
    for (let i = 0; i < 60; i += 1) {
      await page.keyboard.press('Tab');
      await page.clock.runFor(20); // the frame in which the rows are drawn again
    }
    assert.equal(await page.evaluate(() => document.activeElement.closest('tr')?.dataset.index), '31');
    indexes = await drawn();
    assert.ok(indexes[0] > 0 && indexes.includes(40) && indexes.length < 80, `${indexes[0]}…${indexes.at(-1)}`);
    // To the end of the list: the last rows are drawn, and the first row's choice is kept.
    // The scroll event is sent at once rather than at the next real frame, which the test's clock does not wait for.
    const scrollTo = (end) =>
      page.locator('.statement-import-scroll').evaluate((scroller, bottom) => {
        scroller.scrollTop = bottom ? scroller.scrollHeight : 0;
        scroller.dispatchEvent(new Event('scroll'));
      }, end);
    await scrollTo(true);
    await page.clock.runFor(100);
    indexes = await drawn();
    assert.equal(indexes.at(-1), 399, JSON.stringify(indexes));
    assert.ok(indexes.length < 80, `${indexes.length} rows drawn`);
    await scrollTo(false);
    await page.clock.runFor(100);
    assert.equal(await page.locator('#statementImportRows input[type=checkbox]').first().isChecked(), false);
    await importNow(page, '399 lançamentos importados.');
    // 50 − (2 + 3 + … + 400) = 50 − 80.199 = −80.149,00
    assert.equal(await cents(page, 'acc-2'), -8014900);
  });

  // The review's category choices whose chosen name is wider than the choice leaves it (its
  // arrow takes about 1.5rem), measured in the choice's own font.
  const cutCategories = (page) =>
    page.locator('#statementImportRows select').evaluateAll((selects) =>
      selects
        .filter((select) => {
          const probe = document.createElement('span');
          const style = getComputedStyle(select);
          Object.assign(probe.style, { font: style.font, position: 'absolute', visibility: 'hidden', whiteSpace: 'nowrap' });
          probe.textContent = select.selectedOptions[0]?.textContent ?? '';
          document.body.append(probe);
          const room = select.clientWidth - parseFloat(style.paddingLeft) - 24;
          const cut = probe.offsetWidth > room;
          probe.remove();
          return cut;
        })
        .map((select) => select.value),
    );

  for (const colorScheme of ['light', 'dark']) {
    test(`the column step and the review fit from 940 to 1920 px with eight-digit amounts (${colorScheme})`, async (t) => {
      const stored = withCard();
      stored.settings.theme = colorScheme;
      const { page } = await openApp(t, stored);
      const fits = async (name) => {
        for (const width of [940, 1920]) {
          await page.setViewportSize({ width, height: 800 });
          await animationsDone(page);
          await saveScreenshot(page, `${name}-${width}-${colorScheme}`);
          const problems = await page.evaluate(findLayoutProblems, {
            rootSelector: '#statementImportModal .modal-content',
            sidewaysScrollAllowed: '.statement-import-scroll',
            narrowScrollAllowed: '.statement-import-scroll',
            narrowBelow: 940,
          });
          assert.deepEqual(problems, [], `${name}, ${width} px`);
          assert.deepEqual(await cutCategories(page), [], `${name}, ${width} px`);
        }
      };
      // A CSV with lines before its header and a debit/credit column, then its review on a card
      // with a refund and the bill's payment.
      await importFile(page, {
        format: 'csv',
        fileName: 'extrato-com-cabecalho-do-banco.csv',
        encoding: 'windows-1252',
        text:
          'Banco Exemplo S.A. - Extrato de conta corrente e de cartão de crédito\nAgência: 1234;Conta: 56789-0\n\n' +
          'Data;Histórico;Valor;D/C\n02/05/2025;Compra de imóvel com uma descrição bem longa, como alguns bancos escrevem;98.765.432,10;D\n' +
          '03/05/2025;Estorno de compra;12.345.678,90;C\n04/05/2025;PAGAMENTO RECEBIDO;500,00;C\n31/05/2025;SALDO FINAL;1.000,00;C\n',
      });
      await fits('statement-import-columns');
      await page.locator('#csvMappingContinueButton').click();
      await page.locator('#statementImportAccount').selectOption(CARD.id);
      await fits('statement-import-card');
      await page.locator('#cancelStatementImportModal').click();
      await page.setViewportSize({ width: 1280, height: 800 });
      const big = structuredClone(OFX);
      big.statements[0].entries.push(
        {
          fitId: 'B1',
          date: '2025-05-07',
          amount: -98765432.1,
          name: 'Compra de imóvel com uma descrição bem longa, como alguns bancos escrevem',
          memo: 'Transferência eletrônica disponível',
        },
        { fitId: 'B2', date: '2025-05-08', amount: 12345678.9, name: 'Venda', memo: '' },
      );
      await importFile(page, big);
      await page.locator('#statementImportAccount').selectOption('acc-1');
      for (const width of [940, 1920]) {
        await page.setViewportSize({ width, height: 800 });
        await animationsDone(page);
        await saveScreenshot(page, `statement-import-${width}-${colorScheme}`);
        const problems = await page.evaluate(findLayoutProblems, {
          rootSelector: '#statementImportModal .modal-content',
          sidewaysScrollAllowed: '.statement-import-scroll',
          narrowScrollAllowed: '.statement-import-scroll',
          narrowBelow: 940,
        });
        assert.deepEqual(problems, [], `${width} px`);
      }
    });
  }
});
