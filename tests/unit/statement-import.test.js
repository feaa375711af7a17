// Statement import without the page: CSV records, columns, Brazilian dates and amounts; the
// review statuses against the target account's ledger; the import as one saved change that a
// failed save takes back whole.
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { IDBObjectStore } from 'fake-indexeddb';
import { resetDatabase } from './support/database.js';
import * as state from '../../src/js/data/state.js';
import { applyLoggedAndSave } from '../../src/js/data/savedChange.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import {
  parseCsvRecords,
  guessCsvMapping,
  isUsableMapping,
  csvLayoutKey,
  parseStatementAmount,
  parseStatementDate,
  statementRowsFromCsv,
  findHeaderRow,
  guessPositiveMeans,
  readDirection,
  csvClosingBalance,
} from '../../src/js/rules/statementCsv.js';
import {
  statementRowsFromOfx,
  buildReviewRows,
  countStatuses,
  buildImportedEntries,
  buildCardPurchases,
  linkedAccountId,
  statementAccountKey,
  summaryLineKind,
  accountBalanceOn,
} from '../../src/js/rules/statementReview.js';
import { importStatementEntries } from '../../src/js/data/statementEntries.js';
import { usedCardLimit, cardStatementTotal } from '../../src/js/rules/cardLimit.js';
import { readCardLedger } from '../../src/js/rules/cardStatements.js';
import { moveEntryToTrash, restoreFromTrash } from '../../src/js/rules/trash.js';
import { createChangeLog } from '../../src/js/data/changeLog.js';
import { quietConsole } from './support/quiet-console.js';

const Papa = createRequire(import.meta.url)('papaparse');

describe('CSV statements', () => {
  test('amounts in the Brazilian and plain forms', () => {
    const cases = [
      ['1.234,56', 1234.56],
      ['-1.234,56', -1234.56],
      ['-1234.56', -1234.56],
      ['1234,5', 1234.5],
      ['R$ 12,00', 12],
      ['R$ -12,00', -12],
      ['(12,00)', -12],
      ['12,00-', -12],
      ['1,234.56', 1234.56],
      ['+7', 7],
      ['.5', 0.5],
      ['1.234.567,89', 1234567.89],
      ['', null],
      ['abc', null],
      ['1,2,3', null],
      ['12..0', null],
      ['--5', null],
    ];
    for (const [text, expected] of cases) assert.equal(parseStatementAmount(text), expected, text);
  });

  test('dates as DD/MM/AAAA, DD/MM/AA and AAAA-MM-DD, real days only', () => {
    const cases = [
      ['05/03/2025', '2025-03-05'],
      ['5/3/2025', '2025-03-05'],
      ['05-03-2025', '2025-03-05'],
      ['05.03.25', '2025-03-05'],
      ['2025-03-05', '2025-03-05'],
      ['2025-03-05T10:00:00', '2025-03-05'],
      ['29/02/2024', '2024-02-29'],
      ['29/02/2025', null],
      ['31/04/2025', null],
      ['2025/03/05', null],
      ['março', null],
      ['', null],
    ];
    for (const [text, expected] of cases) assert.equal(parseStatementDate(text), expected, text);
  });

  test('records split at ";" or ",", quoted fields kept whole, the byte-order mark and empty lines dropped', () => {
    assert.deepEqual(parseCsvRecords('\uFEFFData;Histórico;Valor\r\n05/03/2025;"Pão; leite";-1.234,56\r\n\r\n', Papa), [
      ['Data', 'Histórico', 'Valor'],
      ['05/03/2025', 'Pão; leite', '-1.234,56'],
    ]);
    assert.deepEqual(parseCsvRecords('date,description,amount\n2025-03-05,"Coffee, large",-4.50\n', Papa), [
      ['date', 'description', 'amount'],
      ['2025-03-05', 'Coffee, large', '-4.50'],
    ]);
  });

  test('columns guessed from the header, usable or not, and the layout key ignores case and accents', () => {
    assert.deepEqual(guessCsvMapping(['Data', 'Histórico', 'Valor (R$)']), {
      date: 0,
      description: 1,
      amount: 2,
      debit: -1,
      credit: -1,
      direction: -1,
    });
    assert.deepEqual(guessCsvMapping(['Data Lançamento', 'Descrição', 'Débito', 'Crédito', 'Saldo']), {
      date: 0,
      description: 1,
      amount: -1,
      debit: 2,
      credit: 3,
      direction: -1,
    });
    assert.equal(isUsableMapping(guessCsvMapping(['Data', 'Histórico', 'Valor']), 3), true);
    assert.equal(isUsableMapping(guessCsvMapping(['a', 'b', 'c']), 3), false);
    assert.equal(isUsableMapping({ date: 0, description: 1, amount: 5, debit: -1, credit: -1 }, 3), false);
    assert.equal(csvLayoutKey(['Data', 'HISTÓRICO']), csvLayoutKey(['data', 'historico']));
  });

  test('rows from one amount column or from debit and credit columns; unreadable rows marked', () => {
    const single = statementRowsFromCsv(
      [
        ['Data', 'Histórico', 'Valor'],
        ['05/03/2025', 'Padaria', '-12,50'],
        ['06/03/2025', 'Salário', '5.000,00'],
        ['32/03/2025', 'Data ruim', '1,00'],
        ['07/03/2025', 'Valor ruim', 'x'],
        ['07/03/2025', 'Zero', '0,00'],
      ],
      { date: 0, description: 1, amount: 2, debit: -1, credit: -1 },
    );
    assert.deepEqual(
      single.map(({ date, amount, type, problem }) => [date, amount, type, problem]),
      [
        ['2025-03-05', 12.5, 'expense', null],
        ['2025-03-06', 5000, 'income', null],
        [null, 1, 'income', 'date'],
        ['2025-03-07', null, 'expense', 'amount'],
        ['2025-03-07', 0, 'expense', 'amount'],
      ],
    );
    const split = statementRowsFromCsv(
      [
        ['Data', 'Descrição', 'Débito', 'Crédito'],
        ['05/03/2025', 'Luz', '150,00', ''],
        ['06/03/2025', 'Pix', '', '80,00'],
      ],
      { date: 0, description: 1, amount: -1, debit: 2, credit: 3 },
    );
    assert.deepEqual(
      split.map(({ amount, type }) => [amount, type]),
      [
        [150, 'expense'],
        [80, 'income'],
      ],
    );
  });

  test('a card export: "title" is the description, positive amounts are purchases, and the sign choice turns them', () => {
    const records = parseCsvRecords(
      'date,title,amount\n2025-05-02,Mercado Livre,120.00\n2025-05-03,Uber *Trip,23.50\n' +
        '2025-05-04,Farmácia,45.90\n2025-05-06,Estorno Farmácia,-45.90\n2025-05-10,Pagamento recebido,-800.00\n',
      Papa,
    );
    const mapping = guessCsvMapping(records[0], records.slice(1));
    assert.deepEqual([mapping.date, mapping.description, mapping.amount], [0, 1, 2]);
    assert.equal(guessPositiveMeans(records[0], records.slice(1), mapping), 'expense');
    const rows = statementRowsFromCsv(records, { ...mapping, positive: 'expense' });
    assert.deepEqual(
      rows.map(({ type, amount }) => [type, amount]),
      [
        ['expense', 120],
        ['expense', 23.5],
        ['expense', 45.9],
        ['income', 45.9],
        ['income', 800],
      ],
    );
    // A bank account's export: mostly money out, written negative.
    const bank = parseCsvRecords(
      'Data;Histórico;Valor\n01/05/2025;Salário;5.000,00\n02/05/2025;Luz;-150,00\n03/05/2025;Água;-80,00\n',
      Papa,
    );
    assert.equal(guessPositiveMeans(bank[0], bank.slice(1), guessCsvMapping(bank[0])), 'income');
  });

  test('a debit/credit column gives the type of positive amounts', () => {
    assert.deepEqual(['D', 'c', 'Débito', 'CRÉDITO', 'deb', 'x', ''].map(readDirection), ['D', 'C', 'D', 'C', 'D', null, null]);
    for (const name of ['D/C', 'Deb/Cred', 'Débito/Crédito', 'Tipo', 'Natureza']) {
      const records = [
        ['Data', 'Histórico', 'Valor', name],
        ['05/05/2025', 'Luz', '150,00', 'D'],
        ['06/05/2025', 'Pix', '80,00', 'C'],
      ];
      const mapping = guessCsvMapping(records[0], records.slice(1));
      assert.equal(mapping.direction, 3, name);
      assert.deepEqual(
        statementRowsFromCsv(records, mapping).map(({ type, amount }) => [type, amount]),
        [
          ['expense', 150],
          ['income', 80],
        ],
        name,
      );
    }
    // A "Tipo" column of other texts is not a direction.
    const other = [
      ['Data', 'Histórico', 'Valor', 'Tipo'],
      ['05/05/2025', 'Luz', '-150,00', 'Boleto'],
      ['06/05/2025', 'Pix', '80,00', 'Pix'],
    ];
    assert.equal(guessCsvMapping(other[0], other.slice(1)).direction, -1);
  });

  test('balance and total lines are not entries, and the last balance line is the closing balance', () => {
    const records = [
      ['Data', 'Histórico', 'Valor'],
      ['30/04/2025', 'SALDO ANTERIOR', '1.000,00'],
      ['02/05/2025', 'Padaria', '-20,00'],
      ['02/05/2025', 'SALDO DO DIA', '980,00'],
      ['05/05/2025', 'Pix recebido', '5.170,00'],
      ['05/05/2025', 'S A L D O', '6.150,00'],
      ['', 'TOTAL', '5.150,00'],
      ['31/05/2025', 'SALDO FINAL', '6.150,00'],
    ];
    const rows = statementRowsFromCsv(records, guessCsvMapping(records[0]));
    assert.deepEqual(
      rows.map((row) => row.problem),
      ['balance', null, 'balance', null, 'balance', 'total', 'balance'],
    );
    assert.deepEqual(csvClosingBalance(rows), { amount: 6150, date: '2025-05-31' });
    assert.equal(csvClosingBalance(rows.slice(0, 2)), null); // only the opening balance
    assert.deepEqual(
      ['SALDO ANTERIOR', 'Saldo do dia', 'S A L D O', 'TOTAL DA FATURA', 'Sal Doce Padaria', 'Resgate saldo'].map(
        summaryLineKind,
      ),
      ['balance', 'balance', 'balance', 'total', null, null],
    );
    // An OFX that writes its balance as an entry.
    assert.equal(
      statementRowsFromOfx({ entries: [{ fitId: 's', date: '2025-05-31', amount: 6150, name: 'SALDO DO DIA', memo: '' }] })[0]
        .problem,
      'balance',
    );
  });

  test('lines before the header are skipped: the header is the first row with date, description and amount', () => {
    const records = parseCsvRecords(
      'Banco Exemplo S.A.\nAgência: 1234;Conta: 56789-0\n\nPeríodo: 01/05/2025 a 31/05/2025\n' +
        'Data;Lançamento;Valor\n05/05/2025;Padaria;-12,50\n',
      Papa,
    );
    assert.equal(findHeaderRow(records), 3);
    const rows = statementRowsFromCsv(records, { ...guessCsvMapping(records[3]), headerRow: 3 });
    assert.deepEqual(
      rows.map(({ date, amount, description }) => [date, amount, description]),
      [['2025-05-05', 12.5, 'Padaria']],
    );
    assert.equal(findHeaderRow([['só texto'], ['a', 'b']]), -1);
    // A remembered layout counts as a header too, whatever its names.
    const odd = [['Banco'], ['Quando', 'O quê', 'Quanto'], ['05/05/2025', 'X', '1,00']];
    assert.equal(
      findHeaderRow(odd, { [csvLayoutKey(odd[1])]: { date: 0, description: 1, amount: 2, debit: -1, credit: -1 } }),
      1,
    );
  });

  test('equal rows get different ids, and the same file gives the same ids again', () => {
    const records = [
      ['Data', 'Histórico', 'Valor'],
      ['05/03/2025', 'Café', '-5,00'],
      ['05/03/2025', 'Café', '-5,00'],
    ];
    const mapping = guessCsvMapping(records[0]);
    const first = statementRowsFromCsv(records, mapping).map((row) => row.fitId);
    assert.notEqual(first[0], first[1]);
    assert.deepEqual(
      statementRowsFromCsv(records, mapping).map((row) => row.fitId),
      first,
    );
  });
});

describe('the review', () => {
  const target = { kind: 'account', id: 'acc-1' };
  const ledger = () => ({
    settings: {
      accounts: [
        { id: 'acc-1', balance: 0 },
        { id: 'acc-2', balance: 0 },
      ],
    },
    2025: {
      Março: {
        income: [],
        expenses: [
          { id: 'e1', date: '2025-03-04', amount: 50, accountId: 'acc-1', paymentStatus: 'Pago', bankTransactionId: 'F1' },
          { id: 'e2', date: '2025-03-10', amount: 99.9, accountId: 'acc-1', paymentStatus: 'Pendente' },
          { id: 'e3', date: '2025-03-10', amount: 20, accountId: 'acc-2', paymentStatus: 'Pago', bankTransactionId: 'F9' },
          { id: 'e4', date: '2025-03-20', amount: 30, accountId: 'acc-1', paymentStatus: 'Pago' },
        ],
        movements: [],
      },
    },
  });
  const row = (fitId, date, amount, type = 'expense', problem = null) => ({
    fitId,
    date,
    amount,
    type,
    description: fitId,
    problem,
  });

  test('statuses: new, already imported, probable duplicate within three days, each entry matched once, invalid', () => {
    const rows = buildReviewRows(
      [
        row('F1', '2025-03-04', 50), // imported before into this account
        row('F9', '2025-03-10', 20), // that id belongs to another account: new here
        row('N1', '2025-03-13', 99.9), // e2 is three days away, but N2 is nearer
        row('N2', '2025-03-11', 99.9), // e2 is a day away: the pair
        row('N3', '2025-03-24', 30), // e4 is four days away
        row('N4', '2025-03-17', 30, 'income'), // an income never matches an expense
        row('N1', '2025-03-13', 99.9), // the same id twice in one file
        row('B1', null, 10, 'expense', 'date'),
      ],
      ledger(),
      target,
      (description) => (description === 'N3' ? 'Lazer' : null),
    );
    assert.deepEqual(
      rows.map((r) => r.status),
      ['imported', 'new', 'new', 'duplicate', 'new', 'new', 'imported', 'invalid'],
    );
    assert.equal(rows[3].match.id, 'e2');
    assert.deepEqual(
      rows.map((r) => r.checked),
      [false, true, true, false, true, true, false, false],
    );
    assert.equal(rows[4].category, 'Lazer');
    assert.deepEqual(countStatuses(rows), { new: 4, imported: 2, duplicate: 1, invalid: 1 });
  });

  test('a duplicate is matched to the nearest entry in date', () => {
    const data = ledger();
    data[2025].Março.expenses.push({ id: 'near', date: '2025-03-12', amount: 99.9, accountId: 'acc-1' });
    const [only] = buildReviewRows([row('X', '2025-03-13', 99.9)], data, target);
    assert.equal(only.match.id, 'near');
  });

  test('one bank id on two different entries: the same entry only with the same type, amount and date', () => {
    const data = ledger();
    const rows = buildReviewRows(
      [
        row('F1', '2025-03-04', 50), // e1: the same entry
        row('F1', '2025-03-04', 75), // the bank's id again, another amount: new
        row('F1', '2025-03-05', 50), // another day: not that entry, but a probable duplicate of it
        row('R1', '2025-03-06', 10),
        row('R1', '2025-03-06', 12),
        row('R1', '2025-03-06', 10),
      ],
      data,
      target,
    );
    assert.deepEqual(
      rows.map((r) => r.status),
      ['imported', 'new', 'duplicate', 'new', 'new', 'imported'],
    );
    assert.equal(rows[2].match.id, 'e1');
  });

  test('duplicates paired by the nearest date, ties by the closer description', () => {
    const data = ledger();
    data[2025].Março.expenses.push({
      id: 'typed',
      description: 'Mercado Central',
      date: '2025-03-15',
      amount: 61,
      accountId: 'acc-1',
    });
    const far = { ...row('A', '2025-03-17', 61), description: 'MERCADO CENTRAL' };
    const same = { ...row('B', '2025-03-15', 61), description: 'PIX ENVIADO' };
    let rows = buildReviewRows([far, same], data, target);
    assert.deepEqual(
      rows.map((r) => r.status),
      ['new', 'duplicate'],
    );
    const before = { ...row('C', '2025-03-14', 61), description: 'PIX ENVIADO' };
    const after = { ...row('D', '2025-03-16', 61), description: 'MERCADO CENTRAL' };
    rows = buildReviewRows([before, after], data, target);
    assert.deepEqual(
      rows.map((r) => r.status),
      ['new', 'duplicate'],
    );
  });

  test('a card statement: purchases matched by the day they were made, credits not importable, one installment each', () => {
    const card = { kind: 'card', id: 'cc-1', closingDay: 10, dueDay: 17 };
    const data = ledger();
    data[2025].Maio = {
      income: [],
      movements: [],
      expenses: [
        { id: 'i1', date: '2025-05-17', purchaseDate: '2025-05-03', amount: 120, creditCardId: 'cc-1', debtId: 'd1' },
        { id: 'i2', date: '2025-05-17', purchaseDate: '2025-05-05', amount: 60, creditCardId: 'cc-1', bankTransactionId: 'C9' },
        { id: 'a1', date: '2025-05-04', amount: 80, accountId: 'acc-1' },
      ],
    };
    const rows = buildReviewRows(
      [
        row('C1', '2025-05-04', 120), // i1 was bought a day before
        row('C9', '2025-05-05', 60),
        row('C2', '2025-05-04', 80), // a1 is an account's, not the card's
        row('C3', '2025-05-12', 30), // after the closing day: next month's bill
        { ...row('C4', '2025-05-15', 500, 'income'), description: 'PAGAMENTO RECEBIDO' }, // the bill's payment
      ],
      data,
      card,
    );
    assert.deepEqual(
      rows.map((r) => [r.status, r.match?.id ?? null, r.problem]),
      [
        ['duplicate', 'i1', null],
        ['imported', null, null],
        ['new', null, null],
        ['new', null, null],
        ['invalid', null, 'payment'],
      ],
    );
    let counter = 0;
    const { debts, entries } = buildCardPurchases(
      rows,
      card,
      () => `id-${(counter += 1)}`,
      () => 'Outras Despesas',
    );
    assert.deepEqual(
      debts.map((d) => [d.description, d.totalAmount, d.totalInstallments, d.purchaseDate, d.creditCardId]),
      [
        ['C2', 80, 1, '2025-05-04', 'cc-1'],
        ['C3', 30, 1, '2025-05-12', 'cc-1'],
      ],
    );
    assert.deepEqual(
      entries.map((e) => [e.debtId, e.bankTransactionId, e.amount, e.date, e.paymentStatus, e.creditCardId]),
      [
        [debts[0].id, 'C2', 80, '2025-05-17', 'Pendente', 'cc-1'],
        [debts[1].id, 'C3', 30, '2025-06-17', 'Pendente', 'cc-1'],
      ],
    );
  });

  test('card credits: a payment is not importable, any other credit is a refund that lowers its statement and the used limit', () => {
    const card = { kind: 'card', id: 'cc-1', closingDay: 10, dueDay: 17 };
    const data = {
      settings: {
        accounts: [{ id: 'acc-1', balance: 1000 }],
        creditCards: [{ id: 'cc-1', closingDay: 10, dueDay: 17, limit: 5000 }],
        debts: [],
      },
    };
    const statementRows = statementRowsFromOfx({
      entries: [
        { fitId: 'P1', date: '2025-05-02', amount: -120, name: 'MERCADO', type: 'POS' },
        { fitId: 'P2', date: '2025-05-04', amount: -45.9, name: 'FARMACIA PARCELA 03/10', type: 'DEBIT' },
        { fitId: 'R1', date: '2025-05-06', amount: 45.9, name: 'FARMACIA', type: 'CREDIT' },
        { fitId: 'X1', date: '2025-05-07', amount: 300, name: 'CREDITO', type: 'PAYMENT' },
        { fitId: 'X2', date: '2025-05-08', amount: 200, name: 'PAG FATURA', type: 'CREDIT' },
        { fitId: 'X3', date: '2025-05-08', amount: 100, name: 'PGTO DEBITO CONTA', type: '' },
      ],
    });
    const rows = buildReviewRows(statementRows, data, card);
    assert.deepEqual(
      rows.map((r) => [r.status, r.problem, r.refund]),
      [
        ['new', null, false],
        ['new', null, false],
        ['new', null, true],
        ['invalid', 'payment', false],
        ['invalid', 'payment', false],
        ['invalid', 'payment', false],
      ],
    );
    let counter = 0;
    const { debts, entries } = buildCardPurchases(
      rows,
      card,
      () => `id-${(counter += 1)}`,
      () => 'Outras Despesas',
    );
    assert.deepEqual(
      entries.map((e) => e.description),
      ['MERCADO', 'FARMACIA PARCELA 03/10', 'FARMACIA'],
    );
    const refund = entries[2];
    assert.deepEqual(
      [
        refund.type,
        refund.amount,
        refund.date,
        refund.purchaseDate,
        refund.status,
        refund.cardRefund,
        refund.creditCardId,
        refund.accountId,
        refund.category,
      ],
      ['income', 45.9, '2025-05-17', '2025-05-06', 'A Receber', true, 'cc-1', undefined, 'Estornos'],
    );
    // Stored: the statement due on 17/05 is 120 + 45,90 − 45,90; the used limit too; no account moves.
    data.settings.debts = debts;
    data[2025] = { Maio: { income: [refund], expenses: entries.slice(0, 2), movements: [] } };
    assert.equal(usedCardLimit(data, 'cc-1'), 120);
    assert.equal(cardStatementTotal(data, 'cc-1', '2025-05-17'), 120);
    const { used, statements } = readCardLedger(data, 'cc-1');
    assert.equal(used, 120);
    assert.deepEqual(
      statements.map((statement) => [statement.dueDate, Math.round(statement.total * 100), statement.entries.length]),
      [['2025-05-17', 12000, 3]],
    );
    assert.equal(accountBalanceOn(data, 'acc-1', '2025-12-31'), 1000);
    // Deleted, the refund goes to the trash and the statement is whole again; restored, it counts again.
    moveEntryToTrash(data, { list: 'income', yearKey: '2025', monthName: 'Maio', id: refund.id }, createChangeLog());
    assert.equal(usedCardLimit(data, 'cc-1'), 165.9);
    restoreFromTrash(data, data.trash[0].id, createChangeLog());
    assert.deepEqual(
      data[2025].Maio.income.map((entry) => entry.id),
      [refund.id],
    );
    assert.equal(usedCardLimit(data, 'cc-1'), 120);
    // Received into the account that pays the bill, it leaves the statement and gives the money back.
    Object.assign(refund, { status: 'Recebido', accountId: 'acc-1' });
    assert.equal(usedCardLimit(data, 'cc-1'), 165.9);
    assert.equal(accountBalanceOn(data, 'acc-1', '2025-12-31'), 1045.9);
    // The same file again: every importable row is already imported.
    assert.deepEqual(
      buildReviewRows(statementRows, data, card).map((r) => r.status),
      ['imported', 'imported', 'imported', 'invalid', 'invalid', 'invalid'],
    );
  });

  test("an account's balance on a day counts what is dated up to it, and the entries about to be stored", () => {
    const data = ledger();
    data[2025].Março.movements.push({
      id: 'm',
      date: '2025-03-05',
      amount: 10,
      sourceAccountId: 'acc-2',
      destinationAccountId: 'acc-1',
    });
    data[2025].Março.income.push({ id: 'i', date: '2025-03-21', amount: 500, accountId: 'acc-1', status: 'Recebido' });
    assert.equal(accountBalanceOn(data, 'acc-1', '2025-03-20'), -50 + 10 - 30);
    assert.equal(
      accountBalanceOn(data, 'acc-1', '2025-03-21', [
        { type: 'expense', amount: 5, date: '2025-03-21', accountId: 'acc-1', paymentStatus: 'Pago' },
      ]),
      -50 + 10 - 30 + 500 - 5,
    );
  });

  test('OFX entries become rows: sign gives the type, name and memo the description, problems kept', () => {
    const rows = statementRowsFromOfx({
      entries: [
        { fitId: 'a', date: '2025-03-05', amount: -12.5, name: 'PADARIA', memo: 'Compra débito' },
        { fitId: 'b', date: '2025-03-06', amount: 100, name: '', memo: 'Pix recebido' },
        { fitId: 'c', date: null, amount: -1, name: 'x', memo: '', problem: 'date' },
        { fitId: 'd', date: '2025-03-06', amount: 0, name: 'Tarifa zero', memo: '' },
      ],
    });
    assert.deepEqual(
      rows.map(({ description, amount, type, problem }) => [description, amount, type, problem]),
      [
        ['PADARIA - Compra débito', 12.5, 'expense', null],
        ['Pix recebido', 100, 'income', null],
        ['x', 1, 'expense', 'date'],
        ['Tarifa zero', 0, 'expense', 'amount'],
      ],
    );
  });

  test("the file's bank account is remembered by bank, branch and number, and only links to a living account", () => {
    const key = statementAccountKey({ bankId: '0341', branchId: '1234', accountNumber: '56789-0' });
    assert.equal(key, 'ofx:0341/1234/56789-0');
    const settings = { accounts: [{ id: 'acc-1' }], statementLinks: { [key]: 'acc-1', 'ofx:x': 'gone' } };
    assert.equal(linkedAccountId(settings, key), 'acc-1');
    assert.equal(linkedAccountId(settings, 'ofx:x'), null);
    const cards = { creditCards: [{ id: 'cc-1' }], statementLinks: { 'ofx:card': 'cc-1', [key]: 'acc-1' } };
    assert.equal(linkedAccountId(cards, 'ofx:card', 'card'), 'cc-1');
    assert.equal(linkedAccountId(cards, key, 'card'), null);
  });
});

describe('the import change', () => {
  beforeEach(() => {
    resetDatabase();
  });
  const target = { kind: 'account', id: 'acc-1' };
  let counter = 0;
  const newId = () => `id-${(counter += 1)}`;
  const fallback = (type) => (type === 'income' ? 'Outras Receitas' : 'Outras Despesas');
  const reviewed = () => [
    {
      status: 'new',
      checked: true,
      fitId: 'F1',
      date: '2025-12-30',
      amount: 10,
      type: 'expense',
      description: 'A',
      category: 'Lazer',
    },
    {
      status: 'new',
      checked: true,
      fitId: 'F2',
      date: '2026-01-02',
      amount: 200,
      type: 'income',
      description: 'B',
      category: null,
    },
    { status: 'duplicate', checked: false, fitId: 'F3', date: '2026-01-02', amount: 5, type: 'expense', description: 'C' },
    { status: 'imported', checked: true, fitId: 'F4', date: '2026-01-02', amount: 5, type: 'expense', description: 'D' },
  ];

  test('chosen rows are stored paid or received, in the months of their dates, with the bank id and the link', async () => {
    state.setAppData({ settings: { accounts: [{ id: 'acc-1', balance: 0 }], recurringExpenses: [] } });
    const entries = buildImportedEntries(reviewed(), target, newId, fallback);
    assert.deepEqual(
      entries.map((e) => [e.bankTransactionId, e.paymentStatus ?? e.status, e.category]),
      [
        ['F1', 'Pago', 'Lazer'],
        ['F2', 'Recebido', 'Outras Receitas'],
      ],
    );
    const stored = await applyLoggedAndSave((log) =>
      importStatementEntries(state.appData, entries, { accountKey: 'ofx:1/2/3', layoutKey: null, mapping: null, target }, log),
    );
    assert.equal(stored, 2);
    const saved = await loadAppData();
    assert.equal(saved[2025].Dezembro.expenses[0].bankTransactionId, 'F1');
    assert.equal(saved[2026].Janeiro.income[0].amount, 200);
    assert.deepEqual(saved.settings.statementLinks, { 'ofx:1/2/3': 'acc-1' });
  });

  test('card purchases are stored with their debts, pending, in the months they are due, and only once', async () => {
    state.setAppData({ settings: { accounts: [], creditCards: [{ id: 'cc-1' }], recurringExpenses: [] } });
    const card = { kind: 'card', id: 'cc-1', closingDay: 10, dueDay: 17 };
    const rows = [
      {
        status: 'new',
        checked: true,
        fitId: 'C1',
        date: '2025-12-20',
        amount: 40,
        type: 'expense',
        description: 'Loja',
        category: null,
      },
    ];
    const importCard = () => {
      const { debts, entries } = buildCardPurchases(rows, card, newId, fallback);
      return applyLoggedAndSave((log) =>
        importStatementEntries(
          state.appData,
          entries,
          { accountKey: 'ofx:card', layoutKey: null, mapping: null, target: card, debts },
          log,
        ),
      );
    };
    assert.equal(await importCard(), 1);
    assert.equal(await importCard(), 0); // the bank id is on the card by now: neither entry nor debt again
    const saved = await loadAppData();
    const [installment] = saved[2026].Janeiro.expenses;
    assert.deepEqual(
      [installment.bankTransactionId, installment.date, installment.paymentStatus],
      ['C1', '2026-01-17', 'Pendente'],
    );
    assert.deepEqual(
      saved.settings.debts.map((debt) => debt.id),
      [installment.debtId],
    );
    assert.deepEqual(saved.settings.statementLinks, { 'ofx:card': 'cc-1' });
  });

  test('a failed save stores nothing and leaves memory as it was', async (t) => {
    quietConsole(t, ['error']);
    const before = {
      settings: { accounts: [{ id: 'acc-1', balance: 0 }], recurringExpenses: [], csvLayouts: { old: {} } },
      2025: { Dezembro: { income: [], expenses: [], movements: [] } },
    };
    state.setAppData(structuredClone(before));
    const entries = buildImportedEntries(reviewed(), target, newId, fallback);
    t.mock.method(IDBObjectStore.prototype, 'put', () => {
      throw new Error('disco cheio');
    });
    await assert.rejects(
      applyLoggedAndSave((log) =>
        importStatementEntries(
          state.appData,
          entries,
          { accountKey: 'ofx:1/2/3', layoutKey: 'csv:a|b', mapping: { date: 0 }, target },
          log,
        ),
      ),
    );
    assert.deepEqual(state.appData[2025].Dezembro.expenses, []);
    assert.deepEqual(state.appData[2026]?.Janeiro?.income ?? [], []);
    assert.deepEqual(state.appData.settings.csvLayouts, { old: {} });
    assert.equal(state.appData.settings.statementLinks, undefined);
  });
});
