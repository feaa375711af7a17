// Backup, restore and the month report in Chromium, with host-mock as the bridge and the save
// dialog's arguments recorded: a backup restores the same data elsewhere, refused files change
// nothing, a restore asks first and can be cancelled, a restore that cannot be saved puts the
// previous data back, and the CSV report and its notice. The page's clock is 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { saveScreenshot } from './support/screenshots.js';
import {
  sharedRecordedApp,
  bridgeCalls,
  answerCommand,
  appData,
  storedState,
  statusBar,
  waitForStatus,
  isOpen,
} from './support/recorded-app.js';
import { animationsDone } from './support/open-app.js';
import { emptyMonth, fullYear } from '../unit/support/month-records.js';

const INVALID = 'Arquivo JSON inválido ou estrutura incompatível.';
const NOT_JSON = 'Erro ao importar arquivo. Verifique se é um JSON válido.';
const NOT_SAVED = 'O backup é válido, mas não pôde ser salvo. Nada foi alterado.';
const IMPORTED = 'Dados importados com sucesso!';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// ---------------------------------------------------------------------------------------------
// Fixtures

const income = (id, date, description, amount) => ({
  id,
  type: 'income',
  description,
  amount,
  date,
  category: 'Salário',
  accountId: 'acc-1',
  tags: [],
  status: 'Recebido',
});
const expense = (id, date, description, amount) => ({
  id,
  type: 'expense',
  description,
  amount,
  date,
  category: 'Moradia',
  accountId: 'acc-1',
  tags: [],
  paymentStatus: 'Pago',
});
const transfer = (id, date, amount) => ({
  id,
  sourceAccountId: 'acc-1',
  destinationAccountId: 'acc-2',
  amount,
  date,
  description: 'Reserva',
});

function settings(overrides = {}) {
  return {
    currentYear: 2025,
    theme: 'light',
    dataVersion: 2,
    hasSeenWelcome: true,
    categories: { income: ['Salário'], expense: ['Moradia'] },
    categoryTypes: { Moradia: 'fixed' },
    debts: [],
    recurringExpenses: [],
    budgets: {},
    creditCards: [],
    investmentParameters: [],
    accounts: [
      { id: 'acc-1', name: 'Conta Corrente', type: 'checking', balance: 100 },
      { id: 'acc-2', name: 'Poupança', type: 'savings', balance: 0 },
    ],
    balancesVisible: true,
    isYearSummaryVisible: true,
    cachedRates: { cdi: { value: 0, lastUpdated: null } },
    ...overrides,
  };
}

// The data that is backed up: two years, a dark theme.
const SOURCE = {
  settings: settings({ theme: 'dark', budgets: { '2025-Maio': { Moradia: 1500 } } }),
  2024: fullYear({ Dezembro: { income: [income('i-1', '2024-12-05', 'Salário', 5000)], expenses: [], movements: [] } }),
  2025: fullYear({
    Maio: {
      income: [income('i-2', '2025-05-05', 'Salário', 987.5)],
      expenses: [expense('e-1', '2025-05-10', 'Aluguel; "centro", maio', 1037.5)],
      movements: [transfer('mov-1', '2025-05-11', 200)],
    },
  }),
};

// Other data already in the app where the backup is restored.
const OTHER = {
  settings: settings({ currentYear: 2023, accounts: [{ id: 'acc-9', name: 'Carteira', type: 'cash', balance: 7 }] }),
  2023: fullYear({ Maio: { income: [], expenses: [expense('e-9', '2023-05-02', 'Mercado', 80)], movements: [] } }),
};

const jsonFile = (name, content) => ({
  name,
  mimeType: 'application/json',
  buffer: Buffer.from(typeof content === 'string' ? content : JSON.stringify(content, null, 2)),
});

// ---------------------------------------------------------------------------------------------
// Helpers

const openShared = sharedRecordedApp(() => harness);
async function openApp(t, stored) {
  const opened = await openShared(t, { stored });
  // The boot's status message goes first, so that later messages are the page's answers.
  await opened.page.clock.runFor(2500);
  return opened;
}

const saveDialogCalls = async (page) =>
  (await bridgeCalls(page)).filter((call) => call.command === 'save_file_dialog').map((call) => call.args);

async function chooseFile(page, file) {
  await page.locator('#importDataInput').setInputFiles(file);
}

// Chooses the file, waits for the confirmation window and confirms it.
async function restore(page, file) {
  await chooseFile(page, file);
  await page.waitForFunction(() => document.getElementById('confirmationModal').style.display === 'flex');
  await page.locator('#confirmActionButton').click();
  assert.deepEqual(await waitForStatus(page, IMPORTED), { text: IMPORTED, visible: true, error: false });
  await page.locator('#statusBar').evaluate((bar) => {
    bar.textContent = '';
  });
}

const fileInputValue = (page) => page.locator('#importDataInput').evaluate((input) => input.value);
const yearShown = (page) => page.locator('#currentYearDisplay').textContent();
const darkTheme = (page) =>
  page.evaluate(() => document.body.classList.contains('dark-mode') && document.body.classList.contains('dark'));

// ---------------------------------------------------------------------------------------------

describe('backup and restore', () => {
  test('a backup saved through the dialog restores the same data in another app', async (t) => {
    const source = await openApp(t, SOURCE);
    await answerCommand(source.page, 'save_file_dialog', true);
    await source.page.locator('#exportJsonCardBtn').click();
    assert.deepEqual(await waitForStatus(source.page, 'Backup salvo com sucesso!'), {
      text: 'Backup salvo com sucesso!',
      visible: true,
      error: false,
    });

    const [saved, ...more] = await saveDialogCalls(source.page);
    assert.equal(more.length, 0);
    assert.deepEqual(
      { ...saved, data: '(below)' },
      {
        defaultFilename: 'backup_financeiro_20-05-2025.json',
        data: '(below)',
        filterName: 'Arquivo JSON',
        filterExtensions: ['json'],
      },
    );
    const expectedText = await source.page.evaluate(() =>
      import('./js/data/state.js').then((state) => JSON.stringify(state.appData, null, 2)),
    );
    assert.equal(saved.data, expectedText, 'the whole state as two-space JSON');
    const backup = JSON.parse(saved.data);
    assert.deepEqual(backup, SOURCE, 'the backup holds the data as it was stored');

    const target = await openApp(t, OTHER);
    assert.equal(await yearShown(target.page), '2023');
    await restore(target.page, jsonFile('backup_financeiro_20-05-2025.json', saved.data));

    assert.deepEqual(await appData(target.page), backup);
    assert.deepEqual(await storedState(target.page), backup, 'the restored data is saved');
    assert.equal(await yearShown(target.page), '2025');
    assert.equal(await darkTheme(target.page), true, 'the backup brings its theme');
    assert.equal(await fileInputValue(target.page), '');
    assert.deepEqual(target.watcher.problems, []);
  });

  test('the same file can be restored twice in a row', async (t) => {
    const { page } = await openApp(t, OTHER);
    const file = jsonFile('copia.json', SOURCE);
    await restore(page, file);
    assert.equal(await fileInputValue(page), '', 'emptied, so the same file is a new choice');

    await page.locator('#nextYearButton').click(); // a change: 2026 is prepared and saved
    await page.waitForFunction(() => document.getElementById('currentYearDisplay').textContent === '2026');
    await restore(page, file);
    assert.deepEqual(await appData(page), SOURCE);
    assert.deepEqual(await storedState(page), SOURCE);
    assert.equal(await yearShown(page), '2025');
  });

  test('restoring asks first, naming the file as text; cancelling changes nothing', async (t) => {
    const { page } = await openApp(t, OTHER);
    const before = await appData(page);
    const name = '<img src=x onerror="window.__injected=1">.json';
    await chooseFile(page, jsonFile(name, SOURCE));
    await page.waitForFunction(() => document.getElementById('confirmationModal').style.display === 'flex');

    const prompt = await page.locator('#confirmationModal').evaluate((modal) => ({
      title: modal.querySelector('#confirmationTitle').textContent,
      message: modal.querySelector('#confirmationMessage').textContent,
      fileName: modal.querySelector('#confirmationMessage strong')?.textContent,
      markup: modal.querySelectorAll('#confirmationMessage img').length,
      button: modal.querySelector('#confirmActionButton').textContent,
    }));
    assert.deepEqual(prompt, {
      title: 'Substituir todos os dados?',
      message:
        `Todos os dados atuais serão substituídos pelos dados do arquivo ${name}. ` +
        'Se quiser guardar os dados atuais, cancele e use "Exportar Backup" antes.',
      fileName: name,
      markup: 0,
      button: 'Importar e Substituir',
    });
    await animationsDone(page);
    await saveScreenshot(page, 'restore-confirmation');

    await page.locator('#cancelConfirmationButton').click();
    assert.equal(await isOpen(page, 'confirmationModal'), false);
    assert.deepEqual(await appData(page), before);
    assert.deepEqual(await storedState(page), OTHER, 'nothing saved');
    assert.equal(await yearShown(page), '2023');
    assert.equal((await statusBar(page)).visible, false);
    assert.equal(await page.evaluate(() => window.__injected), undefined);
  });

  test('files that are not a usable backup are refused, and nothing changes', async (t) => {
    const { page, watcher } = await openApp(t, OTHER);
    // Each refusal is logged for the developer: what the backup lacks, or the JSON error.
    watcher.expect(/Backup recusado: /);
    watcher.expect(/Error importing data: SyntaxError/);
    const before = await appData(page);
    const month = (value) => ({ settings: settings(), 2025: { ...fullYear(), Maio: value } });
    const cases = [
      ['no categories', { settings: { currentYear: 2030, theme: 'dark' } }, INVALID],
      ['a month that is a text', month('vazio'), INVALID],
      [
        'an entry without an amount',
        month({ ...emptyMonth(), expenses: [{ id: 'e', date: '2025-05-01', description: 'x' }] }),
        INVALID,
      ],
      ['accounts that are not a list', { settings: settings({ accounts: { 'acc-1': 'Conta' } }) }, INVALID],
      ['text that is not JSON', 'isto não é { JSON', NOT_JSON],
      ['an empty file', '', NOT_JSON],
    ];
    for (const [what, content, message] of cases) {
      await page.locator('#statusBar').evaluate((bar) => {
        bar.textContent = '';
      });
      await chooseFile(page, jsonFile('backup.json', content));
      assert.deepEqual(await waitForStatus(page, message), { text: message, visible: true, error: true }, what);
      assert.equal(await isOpen(page, 'confirmationModal'), false, what);
      assert.deepEqual(await appData(page), before, what);
      assert.equal(await fileInputValue(page), '', what);
    }
    assert.deepEqual(await storedState(page), OTHER);
    assert.equal(await yearShown(page), '2023');
    assert.equal(await darkTheme(page), false);
  });

  test('a backup with gaps gets empty lists, twelve months per year and the calendar year', async (t) => {
    const { page } = await openApp(t, OTHER);
    const sparse = {
      settings: { categories: { income: ['Salário'], expense: ['Moradia'] }, theme: 'dark' },
      2022: { Março: { expenses: [expense('e-5', '2022-03-03', 'Luz', 90)] } },
    };
    await restore(page, jsonFile('antigo.json', sparse));

    const data = await appData(page);
    for (const key of ['debts', 'recurringExpenses', 'accounts', 'creditCards']) assert.deepEqual(data.settings[key], [], key);
    assert.deepEqual(data.settings.categoryTypes, { Moradia: 'fixed' }, 'a category fixed by nature, no type chosen: fixed');
    assert.equal(data.settings.currentYear, undefined, 'the year shown is not written into the settings');
    assert.equal(await yearShown(page), '2025');
    assert.deepEqual(Object.keys(data).sort(), ['2022', '2025', 'settings']);
    assert.deepEqual(
      data['2022'],
      fullYear({ Março: { income: [], expenses: [sparse[2022].Março.expenses[0]], movements: [] } }),
    );
    assert.deepEqual(data['2025'], fullYear());
    assert.deepEqual(await storedState(page), data);
  });

  test('when the restored data cannot be saved, the previous data, year and theme stay', async (t) => {
    const { page, watcher } = await openApp(t, OTHER);
    watcher.expect(/Não foi possível salvar no IndexedDB: QuotaExceededError/);
    watcher.expect(/Error importing data: Error: Erro crítico ao salvar os dados!/);
    const before = await appData(page);
    // Every write to IndexedDB fails from now on.
    await page.evaluate(() => {
      IDBObjectStore.prototype.put = () => {
        throw new DOMException('Quota exceeded', 'QuotaExceededError');
      };
    });
    await chooseFile(page, jsonFile('backup.json', SOURCE));
    await page.waitForFunction(() => document.getElementById('confirmationModal').style.display === 'flex');
    await page.locator('#confirmActionButton').click();

    assert.deepEqual(await waitForStatus(page, NOT_SAVED), { text: NOT_SAVED, visible: true, error: true });
    assert.deepEqual(await appData(page), before);
    assert.equal(await yearShown(page), '2023');
    assert.equal(await darkTheme(page), false);
    assert.deepEqual(await storedState(page), OTHER);
  });

  test('descriptions with markup in a restored backup show as text', async (t) => {
    const { page } = await openApp(t, OTHER);
    const description = '<img src=x onerror="window.__injected=1">Aluguel <b>maio</b>';
    const backup = {
      settings: settings(),
      2025: fullYear({ Maio: { income: [], expenses: [expense('e-7', '2025-05-10', description, 1200)], movements: [] } }),
    };
    await restore(page, jsonFile('backup.json', backup));

    const shown = await page.locator('#monthContent').evaluate((content) => ({
      text: content.textContent.includes('<img src=x onerror="window.__injected=1">Aluguel <b>maio</b>'),
      elements: content.querySelectorAll('img, b').length,
    }));
    assert.deepEqual(shown, { text: true, elements: 0 });
    assert.equal(await page.evaluate(() => window.__injected), undefined);
    assert.equal((await appData(page))['2025'].Maio.expenses[0].description, description, 'stored as it came');
  });
});

describe('the month report', () => {
  test('the viewed month goes to the save dialog as CSV, with its name and filter', async (t) => {
    const { page } = await openApp(t, SOURCE);
    await answerCommand(page, 'save_file_dialog', true);
    await page.locator('#exportCsvCardBtn').click();
    const message = 'Relatório do mês exportado para .csv!';
    assert.deepEqual(await waitForStatus(page, message), { text: message, visible: true, error: false });

    assert.deepEqual(await saveDialogCalls(page), [
      {
        defaultFilename: 'relatorio_maio_2025.csv',
        data:
          '\uFEFF' +
          [
            'Data;Descrição;Categoria;Receita;Despesa;Status;Conta',
            '05/05/2025;Salário;Salário;"987,50";;Recebido;Conta Corrente',
            '10/05/2025;"Aluguel; ""centro"", maio";Moradia;;"1037,50";Pago;Conta Corrente',
            '',
            ';;Total Receitas:;"987,50"',
            ';;Total Despesas:;;"1037,50"',
            ';;Total Recebido:;"987,50"',
            ';;Total a Receber:;"0,00"',
            ';;Total Pago:;;"1037,50"',
            ';;Total a Pagar:;;"0,00"',
            ';;Saldo do Mês:;"-50,00"',
            ';;Saldo Previsto:;"-50,00"',
          ].join('\n'),
        filterName: 'Arquivo CSV',
        filterExtensions: ['csv'],
      },
    ]);
  });

  test('chart, month summary and report agree on what was received and paid and on what is pending', async (t) => {
    // A first month as a new user has it: salary received, a receivable, bills paid and bills
    // still to pay (one of them an installment). Counted as if all were done the balance
    // would be 5.480,17 − 5.370,00 = 110,17; what happened gives 3.750,07 − 4.370,00 = −619,93.
    const pending = (entry, status) => ({ ...entry, ...status, accountId: undefined });
    const month = {
      income: [
        income('i-1', '2025-05-05', 'Salário', 3750.07),
        pending(income('i-2', '2025-05-20', 'Freela', 1730.1), { status: 'A Receber' }),
      ],
      expenses: [
        expense('e-1', '2025-05-10', 'Aluguel', 2800),
        { ...expense('e-2', '2025-05-12', 'Mercado', 1570), category: 'Supermercado' },
        pending({ ...expense('e-3', '2025-05-25', 'Luz', 300), category: 'Luz' }, { paymentStatus: 'Pendente' }),
        pending(
          {
            ...expense('e-4', '2025-05-15', 'Celular (1/10)', 700),
            category: 'Compras Parceladas',
            debtId: 'd',
            isFromInstallment: true,
          },
          { paymentStatus: 'Pendente' },
        ),
      ],
      movements: [],
    };
    const { page } = await openApp(t, { settings: settings(), 2025: fullYear({ Maio: month }) });
    await answerCommand(page, 'save_file_dialog', true);
    const shown = await page.evaluate(() => ({
      summary: [...document.querySelectorAll('#monthSummary .summary-card')].map((card) =>
        [...card.children].map((el) => el.textContent),
      ),
      bars: [...document.querySelectorAll('#incomeExpenseBarChartContainer rect')].map(
        (rect) => rect.querySelector('title')?.textContent,
      ),
      balance: [...document.querySelectorAll('#incomeExpenseBarChartContainer text')]
        .map((text) => text.textContent)
        .find((text) => text.startsWith('Saldo')),
      legend: [...document.getElementById('incomeExpenseBarChartLegend').children].map((el) => el.textContent),
    }));
    const money = (text) => text.replace(/\u00a0/g, ' ');
    assert.deepEqual(
      shown.summary.map((card) => card.map(money)),
      [
        ['Total Recebido', 'R$ 3.750,07', 'A receber: R$ 1.730,10'],
        ['Gastos Pagos', 'R$ 4.370,00', 'A pagar: R$ 300,00'],
        ['Dívidas Pagas', 'R$ 0,00', 'A pagar: R$ 700,00'],
        ['Saldo do Mês', '-R$ 619,93', 'Previsto, com os pendentes: R$ 110,17'],
      ],
    );
    assert.deepEqual(shown.bars.map(money), [
      'Receitas (recebido): R$ 3.750,07',
      'Receitas (a receber): R$ 1.730,10',
      'Despesas (pago): R$ 4.370,00',
      'Despesas (a pagar): R$ 1.000,00',
    ]);
    assert.equal(money(shown.balance), 'Saldo: -R$ 619,93');
    assert.deepEqual(shown.legend.map(money), [
      'Recebido / pago',
      'A receber: R$ 1.730,10',
      'A pagar: R$ 1.000,00',
      'Saldo previsto, com os pendentes: R$ 110,17',
    ]);

    await page.locator('#exportCsvCardBtn').click();
    await waitForStatus(page, 'Relatório do mês exportado para .csv!');
    const [{ data }] = await saveDialogCalls(page);
    assert.deepEqual(data.split('\n').slice(0, 4), [
      '\uFEFFData;Descrição;Categoria;Receita;Despesa;Status;Conta',
      '05/05/2025;Salário;Salário;"3750,07";;Recebido;Conta Corrente',
      '20/05/2025;Freela;Salário;"1730,10";;A Receber;',
      '10/05/2025;Aluguel;Moradia;;"2800,00";Pago;Conta Corrente',
    ]);
    assert.deepEqual(data.split('\n').slice(-8), [
      ';;Total Receitas:;"5480,17"',
      ';;Total Despesas:;;"5370,00"',
      ';;Total Recebido:;"3750,07"',
      ';;Total a Receber:;"1730,10"',
      ';;Total Pago:;;"4370,00"',
      ';;Total a Pagar:;;"1000,00"',
      ';;Saldo do Mês:;"-619,93"',
      ';;Saldo Previsto:;"110,17"',
    ]);
  });

  test('a month with only transfers gives the notice and no file', async (t) => {
    const onlyTransfers = {
      settings: settings(),
      2025: fullYear({ Maio: { income: [], expenses: [], movements: [transfer('mov-2', '2025-05-03', 50)] } }),
    };
    const { page } = await openApp(t, onlyTransfers);
    await page.locator('#exportCsvCardBtn').click();
    await page.waitForFunction(() => document.getElementById('confirmationModal').style.display === 'flex');
    const notice = await page.locator('#confirmationModal').evaluate((modal) => ({
      title: modal.querySelector('#confirmationTitle').textContent,
      message: modal.querySelector('#confirmationMessage').textContent,
      button: modal.querySelector('#confirmActionButton').textContent,
    }));
    assert.deepEqual(notice, {
      title: 'Exportação não realizada',
      message: 'Não há nenhuma receita ou despesa registrada em Maio de 2025 para ser exportada.',
      button: 'Entendido',
    });
    await animationsDone(page);
    await saveScreenshot(page, 'csv-export-notice');
    await page.locator('#confirmActionButton').click();
    assert.equal(await isOpen(page, 'confirmationModal'), false);
    assert.deepEqual(await saveDialogCalls(page), []);
  });

  test('a cancelled or unwritten save shows no message, for both exports', async (t) => {
    const { page } = await openApp(t, SOURCE);
    // false: the dialog was cancelled; no answer: host-mock, which writes nothing.
    for (const answer of [false, undefined]) {
      if (answer === false) await answerCommand(page, 'save_file_dialog', false);
      else
        await page.evaluate(() => {
          delete window.__bridge.answers.save_file_dialog;
        });
      for (const button of ['#exportJsonCardBtn', '#exportCsvCardBtn']) {
        const callsBefore = (await saveDialogCalls(page)).length;
        await page.locator(button).click();
        await page.waitForFunction(
          (count) => window.__bridge.calls.filter((call) => call.command === 'save_file_dialog').length > count,
          callsBefore,
        );
        await page.evaluate(() => new Promise((resolve) => queueMicrotask(resolve)));
        assert.equal((await statusBar(page)).visible, false, `${button}, answer ${answer}`);
      }
    }
  });
});
