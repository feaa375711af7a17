// The texts and checks behind backup, restore and the month report: CSV fields, amounts and
// the whole report, file names, the rule a backup must meet, the checks that keep a broken
// backup out, and the settings a restored backup gets.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  escapeCsvCell,
  formatCsvAmount,
  buildMonthCsv,
  hasIncomeOrExpenses,
  monthReportFileName,
  neutralizeFormula,
} from '../../src/js/rules/monthCsv.js';
import {
  backupFileName,
  serializeBackup,
  isAcceptedBackup,
  findBackupProblem,
  completeImportedSettings,
  importedYearToShow,
} from '../../src/js/rules/backupFile.js';
import { nestsDeeperThan, MAX_NESTING_DEPTH } from '../../src/js/rules/stateLayout.js';

const BOM = '\uFEFF';

test('CSV fields: missing values are empty; separators, quotes and line breaks are quoted with quotes doubled', () => {
  const cases = [
    [null, ''],
    [undefined, ''],
    ['', ''],
    ['Mercado', 'Mercado'],
    [0, '0'],
    ['Pão; leite', '"Pão; leite"'],
    ['Luz, água', '"Luz, água"'],
    ['TV 50" nova', '"TV 50"" nova"'],
    ['"', '""""'],
    ['linha 1\nlinha 2', '"linha 1\nlinha 2"'],
    ['linha 1\rlinha 2', '"linha 1\rlinha 2"'],
    ['987,50', '"987,50"'],
  ];
  for (const [value, field] of cases) assert.equal(escapeCsvCell(value), field, JSON.stringify(value));
});

test('CSV amounts: two decimals rounded half away from zero, decimal comma, no grouping, "-" when negative', () => {
  const cases = [
    [987.5, '987,50'],
    [-50, '-50,00'],
    [0, '0,00'],
    [1234567.891, '1234567,89'],
    // Halves round away from zero, on the amount as written (2.675 is stored as 2.67499…).
    [0.125, '0,13'],
    [-0.125, '-0,13'],
    [2.675, '2,68'],
    [-2.675, '-2,68'],
    [1.005, '1,01'],
    [10.994, '10,99'],
    [0.1 + 0.2, '0,30'],
    // What rounds to zero has no sign.
    [-0.004, '0,00'],
    [1e-7, '0,00'],
  ];
  for (const [value, text] of cases) assert.equal(formatCsvAmount(value), text, String(value));
});

test('the month report: BOM, header, income then expense lines with status and account, an empty line and the totals', () => {
  const month = {
    income: [
      { date: '2025-03-05', description: 'Salário', category: 'Salário', amount: 987.5, status: 'Recebido', accountId: 'acc-1' },
      {
        date: '2025-03-20',
        description: 'Venda "usada"; bicicleta',
        amount: 100.005,
        status: 'A Receber',
        accountId: 'acc-gone',
      },
    ],
    expenses: [
      {
        date: '2025-03-10',
        description: 'Aluguel, março',
        category: 'Moradia',
        amount: 1137.505,
        paymentStatus: 'Pago',
        accountId: 'acc-2',
      },
      {
        date: '2025-03-15',
        description: 'Celular (2/10)',
        category: 'Compras Parceladas',
        amount: 200,
        paymentStatus: 'Pendente',
      },
      { date: '2025-03-16', description: 'Luz', category: 'Luz', amount: 80, paymentStatus: 'Conciliado', accountId: 'acc-1' },
    ],
    movements: [{ amount: 500, date: '2025-03-11', description: 'não entra' }],
  };
  const accounts = [
    { id: 'acc-1', name: 'Carteira (Dinheiro)' },
    { id: 'acc-2', name: 'Conta; Principal' },
  ];
  const expected =
    BOM +
    [
      'Data;Descrição;Categoria;Receita;Despesa;Status;Conta',
      '05/03/2025;Salário;Salário;"987,50";;Recebido;Carteira (Dinheiro)',
      '20/03/2025;"Venda ""usada""; bicicleta";;"100,01";;A Receber;Conta Excluída',
      '10/03/2025;"Aluguel, março";Moradia;;"1137,51";Pago;"Conta; Principal"',
      '15/03/2025;Celular (2/10);Compras Parceladas;;"200,00";Pendente;',
      '16/03/2025;Luz;Luz;;"80,00";Conciliado;Carteira (Dinheiro)',
      '',
      // The columns' sums, then apart what happened and what is pending, as in the month summary.
      ';;Total Receitas:;"1087,51"',
      ';;Total Despesas:;;"1417,51"',
      ';;Total Recebido:;"987,50"',
      ';;Total a Receber:;"100,01"',
      ';;Total Pago:;;"1217,51"',
      ';;Total a Pagar:;;"200,00"',
      ';;Saldo do Mês:;"-230,01"',
      ';;Saldo Previsto:;"-330,00"',
    ].join('\n');
  const csv = buildMonthCsv(month, accounts);
  assert.equal(csv, expected);

  assert.equal(csv.includes('\r'), false, 'single line feeds only');
  assert.deepEqual(Buffer.from(csv, 'utf8').subarray(0, 3), Buffer.from([0xef, 0xbb, 0xbf]));
  const totals = csv
    .split('\n')
    .slice(-8)
    .map((line) => line.split(';').length);
  assert.deepEqual(totals, [4, 5, 4, 4, 5, 5, 4, 4]);
});

test('the month report: text a spreadsheet would run as a formula gets an apostrophe; amounts stay numbers', () => {
  const cases = [
    ['=HYPERLINK("http://x")', '\'=HYPERLINK("http://x")'],
    ['+55 21 9999', "'+55 21 9999"],
    ['-2+3', "'-2+3"],
    ['@SUM(A1)', "'@SUM(A1)"],
    ['\tcmd', "'\tcmd"],
    ['\rcmd', "'\rcmd"],
    ['Mercado = bom', 'Mercado = bom'],
    ['', ''],
    [null, null],
    [undefined, undefined],
  ];
  for (const [value, text] of cases) assert.equal(neutralizeFormula(value), text, JSON.stringify(value));

  const csv = buildMonthCsv(
    {
      income: [],
      expenses: [
        { date: '2025-03-10', description: '=1+1', category: '@Moradia', amount: 50, paymentStatus: 'Pago', accountId: 'a' },
      ],
    },
    [{ id: 'a', name: '=conta' }],
  );
  const lines = csv.split('\n');
  assert.equal(lines[1], "10/03/2025;'=1+1;'@Moradia;;\"50,00\";Pago;'=conta");
  assert.equal(
    lines.find((line) => line.includes('Total Despesas:')),
    ';;Total Despesas:;;"50,00"',
  );
  assert.equal(
    lines.find((line) => line.includes('Saldo do Mês:')),
    ';;Saldo do Mês:;"-50,00"',
    'a negative amount is written as a number',
  );
});

test("the nesting check: the app's own depth passes, a far deeper file does not, without recursion", () => {
  const nested = (depth) => {
    let value = 1;
    for (let level = 0; level < depth; level += 1) value = [value];
    return value;
  };
  assert.equal(nestsDeeperThan({ settings: { debts: [{ history: [{ items: [{ id: 1 }] }] }] } }), false);
  assert.equal(nestsDeeperThan(nested(MAX_NESTING_DEPTH)), false);
  assert.equal(nestsDeeperThan(nested(MAX_NESTING_DEPTH + 1)), true);
  assert.equal(nestsDeeperThan({ settings: { categories: {} }, 2025: { x: nested(200000) } }), true);
  assert.equal(nestsDeeperThan(null), false);
  assert.equal(nestsDeeperThan('texto'), false);
});

test('the month report: an entry without a numeric amount gets an empty field and stays out of the totals', () => {
  const csv = buildMonthCsv({ expenses: [{ date: '2025-01-02', description: 'x', amount: 10 }, { description: 'sem valor' }] });
  const lines = csv.slice(1).split('\n');
  assert.equal(lines[2], 'N/A;sem valor;;;;;');
  assert.equal(
    lines.find((line) => line.includes('Total Despesas:')),
    ';;Total Despesas:;;"10,00"',
  );
});

test('a month has something to report only with income or expenses; transfers do not count', () => {
  const cases = [
    [undefined, false],
    [{}, false],
    [{ income: [], expenses: [], movements: [{ amount: 1 }] }, false],
    [{ income: [{ amount: 1 }], expenses: [] }, true],
    [{ expenses: [{ amount: 1 }] }, true],
  ];
  for (const [month, expected] of cases) assert.equal(hasIncomeOrExpenses(month), expected, JSON.stringify(month));
});

test('file names: the backup by the local date, the report by the month in lower case', () => {
  assert.equal(backupFileName(new Date(2025, 2, 5, 23, 59)), 'backup_financeiro_05-03-2025.json');
  assert.equal(backupFileName(new Date(2024, 11, 31, 0, 0)), 'backup_financeiro_31-12-2024.json');
  assert.equal(monthReportFileName('Março', 2025), 'relatorio_março_2025.csv');
});

test('the backup text is the state as two-space JSON with nothing around it', () => {
  const data = { settings: { categories: { income: ['A'] } }, 2025: { Janeiro: { income: [] } } };
  assert.equal(
    serializeBackup(data),
    '{\n  "2025": {\n    "Janeiro": {\n      "income": []\n    }\n  },\n  "settings": {\n    "categories": {\n      "income": [\n        "A"\n      ]\n    }\n  }\n}',
  );
});

test('the accepted-backup rule: a record with a settings record whose categories is not empty-valued', () => {
  const cases = [
    [null, false],
    ['texto', false],
    [[], false],
    [{}, false],
    [{ settings: null }, false],
    [{ settings: [] }, false],
    [{ settings: 'x' }, false],
    [{ settings: {} }, false],
    ...[null, false, 0, ''].map((categories) => [{ settings: { categories } }, false]),
    [{ settings: { categories: {} } }, true],
    [{ settings: { categories: { income: ['Salário'] } } }, true],
    [{ settings: { categories: 'x' } }, true], // the rule alone; the structure check refuses it
  ];
  for (const [value, accepted] of cases) assert.equal(isAcceptedBackup(value), accepted, JSON.stringify(value));
});

test('a backup that the page could not read is refused; a sound one, with gaps, is not', () => {
  const entry = { id: 'a', date: '2025-01-05', description: 'x', category: 'Moradia', amount: 10 };
  const backup = (settings = {}, buckets = {}) => ({
    settings: { categories: { income: ['Salário'], expense: ['Moradia'] }, ...settings },
    ...buckets,
  });
  const refused = [
    ['no categories', { settings: {} }],
    ['categories that are a text', backup({ categories: 'x' })],
    ['accounts that are not a list', backup({ accounts: { id: 'acc-1' } })],
    ['an account that is a text', backup({ accounts: ['Carteira'] })],
    ['a year that is a list', backup({}, { 2025: [] })],
    ['a month that is a text', backup({}, { 2025: { Janeiro: 'nada' } })],
    ['expenses that are a record', backup({}, { 2025: { Janeiro: { expenses: {} } } })],
    ['an entry without an amount', backup({}, { 2025: { Janeiro: { expenses: [{ ...entry, amount: undefined }] } } })],
    ['an amount written as text', backup({}, { 2025: { Março: { income: [{ ...entry, amount: '10' }] } } })],
    ['an entry that is null', backup({}, { 2025: { Janeiro: { income: [null] } } })],
    ['a transfer without an amount', backup({}, { 2025: { Janeiro: { movements: [{ id: 'mov-1' }] } } })],
  ];
  for (const [what, value] of refused) assert.equal(typeof findBackupProblem(value), 'string', what);

  const accepted = [
    ['settings with only categories', backup()],
    ['a year with some months and lists missing', backup({}, { 2025: { Janeiro: { expenses: [entry] }, Fevereiro: null } })],
    ['full settings', backup({ accounts: [{ id: 'acc-1', name: 'C', type: 'cash', balance: 0 }], debts: [] })],
    // Keys that are not years are not read by the page.
    ['a stray top-level key', backup({}, { notas: 'livre' })],
  ];
  for (const [what, value] of accepted) assert.equal(findBackupProblem(value), null, what);
});

test('a restored backup gets the settings it lacks, and keeps the ones it has', () => {
  const accounts = [{ id: 'acc-1', name: 'Conta', type: 'checking', balance: 5 }];
  const settings = completeImportedSettings({ categories: { income: ['Salário'], expense: ['Moradia'] }, accounts });
  assert.deepEqual(settings.debts, []);
  assert.deepEqual(settings.recurringExpenses, []);
  assert.deepEqual(settings.creditCards, []);
  assert.deepEqual(settings.categoryTypes, { Moradia: 'fixed' }, 'a category fixed by nature with no type chosen is typed fixed');
  assert.equal(settings.accounts, accounts, 'present values are kept as they are');
  assert.deepEqual(settings.categories, { income: ['Salário'], expense: ['Moradia'] });

  assert.deepEqual(
    completeImportedSettings({ categories: { income: ['X'] } }).accounts,
    [],
    'a backup without accounts gets an empty list',
  );
});

test('a restored backup opens on its year, or on the calendar year when it has none', () => {
  const today = new Date(2025, 4, 20);
  const cases = [
    [{ currentYear: 2023 }, 2023],
    [{ currentYear: '2024' }, 2024],
    [{ currentYear: 0 }, 2025],
    [{}, 2025],
    [{ currentYear: 'abc' }, 2025],
  ];
  for (const [settings, year] of cases) assert.equal(importedYearToShow(settings, today), year, JSON.stringify(settings));
});
