// The statement viewer ("Visualizador de Faturas"): for one card, how much of its limit is
// taken, the best day for purchases, and its open statements (the current one and the next).
// A statement is read, never stored: the card's pending installments that share a due date.
// It only reads appData; its figures are rules (rules/cardStatements.js).

import { appData } from '../data/state.js';
import { findCard } from '../data/creditCards.js';
import { installmentLine, limitSummary, readCardLedger } from '../rules/cardStatements.js';
import { bestPurchaseDay, statementClosingDate } from '../rules/cardCycle.js';
import { ui } from '../ui/uiElements.js';
import { formatCurrency } from '../core/money.js';
import { formatDateForDisplay } from '../core/dates.js';
import { h, icon } from '../ui/dom.js';
import { callPageHandler } from '../core/pageActions.js';

/** @typedef {import('../core/stateTypes.js').AppData} AppData */
/** @typedef {import('../core/stateTypes.js').Entry} Entry */
/** @typedef {import('../core/stateTypes.js').Debt} Debt */

const STATEMENTS_SHOWN = 2;

// ---------------------------------------------------------------------------------------------
// Drawing

function placeholder() {
  return h(
    'div',
    { className: 'py-8 text-center text-gray-500 dark:text-gray-400' },
    icon('fas fa-credit-card mb-2 text-3xl'),
    h('p', { text: 'Selecione um cartão para visualizar as faturas.' }),
  );
}

/** Fills the card selector and shows the viewer with its placeholder. */
export function openStatementViewer() {
  ui.statementDetailsContainer?.replaceChildren(placeholder());
  const selector = ui.statementCardSelector;
  if (selector) {
    const cards = (appData.settings?.creditCards ?? []).filter(Boolean);
    selector.replaceChildren(
      ...(cards.length === 0
        ? [h('option', { value: '', disabled: true, text: 'Nenhum cartão cadastrado' })]
        : [
            h('option', { value: '', text: '--- Escolha um cartão ---' }),
            ...cards.map((card) => h('option', { value: card.id, text: `${card.name ?? ''} (Final ${card.lastFour ?? ''})` })),
          ]),
    );
    selector.value = '';
  }
  if (ui.statementViewerModalEl) ui.statementViewerModalEl.style.display = 'flex';
}

/** Draws one card's limit summary, purchase-day tip and open statements. */
export function renderStatementDetails(cardId) {
  if (!cardId) {
    openStatementViewer();
    return;
  }
  const card = findCard(cardId);
  const container = ui.statementDetailsContainer;
  if (!card || !container) return;
  const debtsById = new Map((appData.settings?.debts ?? []).filter(Boolean).map((debt) => [debt.id, debt]));
  const { used, statements } = readCardLedger(appData, cardId);
  const tipDay = bestPurchaseDay(card.closingDay);
  container.replaceChildren(
    limitBox(card, limitSummary(card, used)),
    tipDay !== null &&
      h(
        'div',
        {
          className:
            'rounded-lg border border-blue-200 bg-blue-50 p-3 text-sm text-blue-800 dark:border-blue-800 dark:bg-blue-900/30 dark:text-blue-200',
        },
        icon('fas fa-lightbulb mr-1'),
        h('strong', { text: 'Dica Estratégica:' }),
        ' Para este cartão, o melhor dia para compras é todo dia ',
        h('strong', { text: String(tipDay) }),
        '.',
      ),
    ...(statements.length === 0
      ? [
          h(
            'div',
            { className: 'py-6 text-center' },
            icon('fas fa-check-circle mb-2 text-3xl text-green-500'),
            h('p', { className: 'font-semibold', text: 'Tudo em dia!' }),
            h('p', { className: 'text-sm text-gray-500 dark:text-gray-400', text: 'Não há faturas em aberto para este cartão.' }),
          ),
        ]
      : statements.slice(0, STATEMENTS_SHOWN).map((statement, index) => statementBlock(statement, index === 0, card, debtsById))),
  );
}

function limitBox(card, summary) {
  if (!summary) {
    return h(
      'div',
      {
        className:
          'rounded-lg border border-amber-300 bg-amber-50 p-3 text-sm text-amber-800 dark:border-amber-700 dark:bg-amber-900/30 dark:text-amber-200',
      },
      h('p', { className: 'mb-2', text: 'O limite total deste cartão ainda não foi cadastrado.' }),
      h(
        'button',
        {
          type: 'button',
          className: 'btn btn-warning btn-xs',
          onClick: () => callPageHandler('handleOpenCardEditorFromStatement', card.id),
        },
        icon('fas fa-edit'),
        'Cadastrar Limite',
      ),
    );
  }
  const fill = h('div', { className: `statement-limit-fill h-full rounded-full ${summary.color}` });
  fill.style.width = summary.barWidth;
  const figure = (label, value, colorClass) =>
    h(
      'div',
      { className: 'min-w-0' },
      h('p', { className: 'text-xs text-gray-500 dark:text-gray-400', text: label }),
      h('p', { className: `break-words font-semibold ${colorClass}`, text: formatCurrency(value) }),
    );
  return h(
    'div',
    { className: 'statement-limit rounded-lg border border-gray-200 p-3 dark:border-gray-700' },
    h('p', { className: 'mb-2 font-semibold', text: 'Resumo do Limite' }),
    h(
      'div',
      {
        className: 'mb-3 h-3 w-full overflow-hidden rounded-full bg-gray-200 dark:bg-gray-700',
        role: 'progressbar',
        'aria-valuenow': summary.percentage.toFixed(0),
        'aria-valuemin': '0',
        'aria-valuemax': '100',
      },
      fill,
    ),
    h(
      'div',
      { className: 'grid grid-cols-1 gap-2 text-sm sm:grid-cols-3' },
      figure(
        'Disponível',
        summary.available,
        summary.available >= 0 ? 'text-green-600 dark:text-green-400' : 'text-red-600 dark:text-red-400',
      ),
      figure('Utilizado', summary.used, ''),
      figure('Total', summary.total, ''),
    ),
  );
}

function statementBlock(statement, isCurrent, card, debtsById) {
  const closing = isCurrent ? statementClosingDate(statement.dueDate, Number(card.closingDay), Number(card.dueDay)) : null;
  const tone = isCurrent
    ? 'border-red-200 bg-red-50 dark:border-red-800 dark:bg-red-900/20'
    : 'border-blue-200 bg-blue-50 dark:border-blue-800 dark:bg-blue-900/20';
  const titleTone = isCurrent ? 'text-red-700 dark:text-red-300' : 'text-blue-700 dark:text-blue-300';
  return h(
    'section',
    { className: `statement rounded-lg border p-3 ${tone}` },
    h(
      'div',
      { className: 'flex flex-wrap items-start justify-between gap-2' },
      h(
        'div',
        { className: 'min-w-0' },
        h(
          'p',
          { className: `font-semibold ${titleTone}` },
          `${isCurrent ? 'Fatura Atual' : 'Próxima Fatura'} (Vencimento) `,
          h('span', { text: formatDateForDisplay(statement.dueDate) }),
        ),
        closing &&
          h('p', { className: 'text-xs text-gray-600 dark:text-gray-300', text: `Fecha em: ${formatDateForDisplay(closing)}` }),
      ),
      h('p', { className: `whitespace-nowrap font-bold ${titleTone}`, text: `Total: ${formatCurrency(statement.total)}` }),
    ),
    statement.entries.length === 0
      ? h('p', { className: 'mt-2 text-sm text-gray-500', text: 'Nenhum lançamento nesta fatura.' })
      : h(
          'ul',
          { className: 'mt-2 divide-y divide-gray-200 dark:divide-gray-700' },
          statement.entries.map((entry) =>
            entry.cardRefund === true
              ? refundItem(entry)
              : h(
                  'li',
                  { className: 'statement-entry py-2 text-sm' },
                  h(
                    'div',
                    { className: 'flex items-start justify-between gap-3' },
                    h('span', { className: 'min-w-0 break-words', text: entry.description ?? '' }),
                    h('span', { className: 'whitespace-nowrap font-medium', text: formatCurrency(entry.amount) }),
                  ),
                  h('p', {
                    className: 'text-xs text-gray-500 dark:text-gray-400',
                    text: installmentLine(entry, debtsById.get(entry.debtId)),
                  }),
                ),
          ),
        ),
  );
}

// A refund: money back on the card, taken off the statement's total.
function refundItem(entry) {
  return h(
    'li',
    { className: 'statement-entry statement-refund py-2 text-sm' },
    h(
      'div',
      { className: 'flex items-start justify-between gap-3' },
      h('span', { className: 'min-w-0 break-words', text: entry.description ?? '' }),
      h('span', {
        className: 'whitespace-nowrap font-medium text-green-700 dark:text-green-400',
        text: `− ${formatCurrency(entry.amount)}`,
      }),
    ),
    h('p', {
      className: 'text-xs text-gray-500 dark:text-gray-400',
      text: `Estorno em ${formatDateForDisplay(entry.purchaseDate ?? entry.date)}`,
    }),
  );
}
