// Card statements: the limit summary and its thresholds, the closing date shown under
// "Fecha em:" (a closing day the month lacks closes on its last day), which pending entries
// make up each statement, and the viewer drawn on the real main page.
import { test, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { months } from '../../src/js/core/config.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { openStatementViewer, renderStatementDetails } from '../../src/js/features/statements.js';
import { limitSummary, readCardLedger, installmentLine } from '../../src/js/rules/cardStatements.js';
import { statementClosingDate } from '../../src/js/rules/cardCycle.js';
import { usedCardLimit } from '../../src/js/rules/cardLimit.js';
import { loadMainPageIntoDocument } from './support/main-page.js';

const emptyYear = () => Object.fromEntries(months.map((name) => [name, { income: [], expenses: [], movements: [] }]));
const plain = (text) => text.replace(/\u00a0/g, ' ');
const collectStatements = (data, cardId) => readCardLedger(data, cardId).statements;

const entry = (id, cardId, date, amount, extra = {}) => ({
  id,
  creditCardId: cardId,
  date,
  amount,
  paymentStatus: 'Pendente',
  isFromInstallment: true,
  installmentNumber: 1,
  description: id,
  purchaseDate: '2025-01-01',
  ...extra,
});

function ledger() {
  const data = {
    settings: {
      creditCards: [
        { id: 'cc-1', name: 'Nubank <b>Roxo</b>', lastFour: '1234', closingDay: 3, dueDay: 10, limit: 1000 },
        { id: 'cc-2', name: 'Sem limite', lastFour: '5678', closingDay: 31, dueDay: 10 },
      ],
      debts: [
        { id: 'd1', totalAmount: 300, purchaseDate: '2025-02-14', totalInstallments: 3, creditCardId: 'cc-1' },
        { id: 'd2', totalAmount: 100, purchaseDate: '2025-01-20', totalInstallments: 2, creditCardId: 'cc-1' },
      ],
    },
    2025: emptyYear(),
    2026: emptyYear(),
  };
  data[2025].Março.expenses.push(
    entry('Celular (1/3)', 'cc-1', '2025-03-10', 100, { debtId: 'd1', installmentNumber: 1, purchaseDate: '2025-02-14' }),
    entry('Fone <img src=x> (1/2)', 'cc-1', '2025-03-10', 50, { debtId: 'd2', installmentNumber: 1, purchaseDate: '2025-01-20' }),
    entry('Outro cartão', 'cc-2', '2025-03-10', 999),
    entry('Paga', 'cc-1', '2025-03-10', 70, { paymentStatus: 'Pago' }),
  );
  data[2025].Abril.expenses.push(
    entry('Celular (2/3)', 'cc-1', '2025-04-10', 100, { debtId: 'd1', installmentNumber: 2, purchaseDate: '2025-02-14' }),
    entry('Fone <img src=x> (2/2)', 'cc-1', '2025-04-10', 50, { debtId: 'd2', installmentNumber: 2, purchaseDate: '2025-01-20' }),
  );
  data[2026].Janeiro.expenses.push(
    entry('Sem dívida', 'cc-1', '2026-01-10', 30, { debtId: 'gone', isFromInstallment: true, installmentNumber: undefined }),
  );
  return data;
}

describe('figures', () => {
  test('limit summary: thresholds at 70 % and 90 %, a full bar when exceeded, none without a limit', () => {
    const card = { limit: 1000 };
    const CASES = [
      [950, { available: 50, barWidth: '95.00%', color: 'bg-red-500' }],
      [900, { available: 100, barWidth: '90.00%', color: 'bg-yellow-500' }],
      [800, { available: 200, barWidth: '80.00%', color: 'bg-yellow-500' }],
      [700, { available: 300, barWidth: '70.00%', color: 'bg-green-500' }],
      [1200, { available: -200, barWidth: '100.00%', color: 'bg-red-500' }],
      [0, { available: 1000, barWidth: '0.00%', color: 'bg-green-500' }],
    ];
    for (const [used, expected] of CASES) {
      const { available, barWidth, color } = limitSummary(card, used);
      assert.deepEqual({ available, barWidth, color }, expected, String(used));
    }
    assert.equal(limitSummary({ limit: 0 }, 50), null);
    assert.equal(limitSummary({}, 50), null);
  });

  test("closing date: in the due month or the month before, on the month's last day when it lacks the closing day", () => {
    const CASES = [
      [['2025-03-10', 3], '2025-03-03'],
      [['2025-03-10', 28], '2025-02-28'],
      [['2025-03-10', 10], '2025-03-10'],
      [['2025-05-10', 31], '2025-04-30'],
      [['2025-03-10', 30], '2025-02-28'],
      [['2024-03-10', 30], '2024-02-29'],
      [['2025-01-05', 20], '2024-12-20'],
      // A card due on the 31st: its February statement (due 28/02) closes in February like the others.
      [['2025-02-28', 29, 31], '2025-02-28'],
      [['2025-03-31', 29, 31], '2025-03-29'],
      [['x', 3], null],
    ];
    for (const [args, expected] of CASES) assert.equal(statementClosingDate(...args), expected, JSON.stringify(args));
  });

  test("statements: the card's pending entries grouped by due date, in date order, sorted by purchase date inside", () => {
    const statements = collectStatements(ledger(), 'cc-1');
    assert.deepEqual(
      statements.map(({ dueDate, total, entries }) => [dueDate, total, entries.map((e) => e.id)]),
      [
        ['2025-03-10', 150, ['Fone <img src=x> (1/2)', 'Celular (1/3)']],
        ['2025-04-10', 150, ['Fone <img src=x> (2/2)', 'Celular (2/3)']],
        ['2026-01-10', 30, ['Sem dívida']],
      ],
    );
    assert.deepEqual(
      collectStatements(ledger(), 'cc-2').map((s) => s.total),
      [999],
    );
    assert.deepEqual(collectStatements(ledger(), 'cc-none'), []);
    for (const cardId of ['cc-1', 'cc-2'])
      assert.equal(
        readCardLedger(ledger(), cardId).used,
        usedCardLimit(ledger(), cardId),
        'the same used limit in the same walk',
      );
    const data = ledger();
    assert.equal(
      plain(installmentLine(data[2025].Março.expenses[0], data.settings.debts[0])),
      'Parcela 1 de 3 | Compra de R$ 300,00 em 14/02/2025',
    );
    assert.equal(installmentLine({ isFromInstallment: true }, undefined), 'Parcela 1 de 1');
  });
});

describe('the viewer', () => {
  beforeEach(() => {
    loadMainPageIntoDocument();
    initializeUiElements();
  });

  const details = () => plain(ui.statementDetailsContainer.textContent);

  test('selector, limit box, tip, the first two statements with "Fecha em:" on the current one; texts stay text', () => {
    state.setAppData(ledger());
    openStatementViewer();
    assert.equal(ui.statementViewerModalEl.style.display, 'flex');
    assert.deepEqual(
      [...ui.statementCardSelector.options].map((o) => [o.value, o.textContent]),
      [
        ['', '--- Escolha um cartão ---'],
        ['cc-1', 'Nubank <b>Roxo</b> (Final 1234)'],
        ['cc-2', 'Sem limite (Final 5678)'],
      ],
    );
    assert.equal(details(), 'Selecione um cartão para visualizar as faturas.');

    renderStatementDetails('cc-1');
    const text = details(); // used: the pending installments of d1 and d2; the entry of a gone debt is not linked to the card
    assert.match(text, /^Resumo do Limite.*DisponívelR\$ 700,00UtilizadoR\$ 300,00TotalR\$ 1\.000,00/);
    assert.match(text, /Dica Estratégica: Para este cartão, o melhor dia para compras é todo dia 3\./);
    assert.match(text, /Fatura Atual \(Vencimento\) 10\/03\/2025Fecha em: 03\/03\/2025Total: R\$ 150,00/);
    assert.match(text, /Próxima Fatura \(Vencimento\) 10\/04\/2025Total: R\$ 150,00/);
    assert.doesNotMatch(text, /2026/, 'later statements are not shown');
    assert.match(text, /Fone <img src=x> \(1\/2\)R\$ 50,00Parcela 1 de 2 \| Compra de R\$ 100,00 em 20\/01\/2025/);
    assert.equal(ui.statementDetailsContainer.querySelector('img'), null);
    assert.equal(ui.statementDetailsContainer.querySelector('.statement-limit-fill').style.width, '30.00%');

    renderStatementDetails('cc-2');
    assert.match(details(), /^O limite total deste cartão ainda não foi cadastrado\.Cadastrar Limite/);
    assert.match(details(), /todo dia 31\./);

    renderStatementDetails('');
    assert.equal(details(), 'Selecione um cartão para visualizar as faturas.');
  });

  test('a card with nothing pending is "Tudo em dia!"; without cards the selector says so', () => {
    const data = ledger();
    for (const monthName of months) for (const expense of data[2025][monthName].expenses) expense.paymentStatus = 'Pago';
    data[2026].Janeiro.expenses = [];
    state.setAppData(data);
    openStatementViewer();
    renderStatementDetails('cc-1');
    assert.match(details(), /Tudo em dia!Não há faturas em aberto para este cartão\.$/);
    renderStatementDetails('cc-unknown');
    assert.match(details(), /Tudo em dia!/, 'an unknown card draws nothing');

    state.setAppData({ settings: { creditCards: [] } });
    openStatementViewer();
    assert.deepEqual(
      [...ui.statementCardSelector.options].map((o) => [o.textContent, o.disabled]),
      [['Nenhum cartão cadastrado', true]],
    );
  });
});
