// Receivables: income still "A Receber", summed into the cards "Vencido" (late) and
// "A Receber (Futuro)" and listed in the window "Gerenciar Contas a Receber", where each can be
// received through the income form. This module writes nothing.
//
// Which entries the cards hold, for a viewed month:
// - a month before the current one shows no cards;
// - otherwise "Vencido" holds every receivable dated before today, of any month or year, so an
//   unpaid invoice does not vanish when a later month is viewed; "A Receber (Futuro)" holds
//   those dated today or later, from the first day of the viewed month onwards.
// The receivables come from the redraw's ledger index, so no second walk of the ledger is made.
// Dates are "YYYY-MM-DD" texts compared as calendar days; an entry without a readable date is
// left out.

import { appData } from '../data/state.js';
import { buildLedgerIndex } from '../rules/ledgerIndex.js';
import { ui } from '../ui/uiElements.js';
import { formatCurrency } from '../core/money.js';
import { formatDateForDisplay, getTodayLocalISOString } from '../core/dates.js';
import { h, icon } from '../ui/dom.js';
import { callPageHandler } from '../core/pageActions.js';
import { classifyReceivables, receivablesTotal, managerRows } from '../rules/receivableGroups.js';

export const EMPTY_LIST_MESSAGE = 'Nenhuma conta a receber pendente.';

// ---------------------------------------------------------------------------------------------
// Cards

// What the last redraw found; the window lists it.
let lateReceivables = [];
let futureReceivables = [];

/**
 * Rebuilds the two lists for the viewed month and redraws the cards. `index` is the redraw's
 * ledger index; called alone it builds one. Cards drawn not `interactive` open nothing.
 * @param {import('../rules/ledgerIndex.js').LedgerFigures} [index]
 */
export function updateReceivables(year, monthIndex, index = buildLedgerIndex(appData), { interactive = true } = {}) {
  const { late, future } = classifyReceivables(index.receivables(), { year, monthIndex, todayIso: getTodayLocalISOString() });
  lateReceivables = late;
  futureReceivables = future;
  drawCards(interactive);
}

function drawCards(interactive) {
  const container = ui.receivablesDashboardContainerEl;
  if (!container) return;
  const cards = [];
  if (lateReceivables.length > 0) {
    cards.push(
      card(
        'overdue',
        'fas fa-exclamation-triangle text-red-500 dark:text-red-400',
        'Vencido',
        receivablesTotal(lateReceivables),
        interactive,
      ),
    );
  }
  if (futureReceivables.length > 0) {
    cards.push(
      card(
        'future',
        'fas fa-hand-holding-usd text-sky-500 dark:text-sky-400',
        'A Receber (Futuro)',
        receivablesTotal(futureReceivables),
        interactive,
      ),
    );
  }
  container.replaceChildren(...cards);
}

function card(kind, iconClasses, title, { total, count }, interactive) {
  return h(
    'button',
    {
      type: 'button',
      className: `receivables-card-item ${kind} w-full text-left`,
      onClick: interactive ? openManager : null,
      'aria-label': `${title}: abrir as contas a receber`,
    },
    icon(`${iconClasses} text-2xl`),
    h(
      'div',
      { className: 'receivables-dashboard-summary' },
      h('p', { className: 'receivables-dashboard-header', text: title }),
      h('p', { className: 'summary-value break-words', text: formatCurrency(total) }),
      h('p', { className: 'summary-label', text: `em ${count} item(s)` }),
    ),
    icon('fas fa-chevron-right text-gray-400'),
  );
}

// ---------------------------------------------------------------------------------------------
// Window

/** Fills the receivables window from the last redraw's lists and shows it. */
export function openManager() {
  const list = ui.receivablesManagerList;
  if (!list) return;
  const rows = managerRows(lateReceivables, futureReceivables);
  if (rows.length === 0) list.replaceChildren(h('p', { className: 'no-entries-message', text: EMPTY_LIST_MESSAGE }));
  else list.replaceChildren(...rows.map(managerRow));
  if (ui.receivablesManagerModalEl) ui.receivablesManagerModalEl.style.display = 'flex';
}

function managerRow({ entry, late }) {
  const description = String(entry.description ?? '');
  const id = entry.id;
  return h(
    'div',
    { className: late ? 'receivable-item overdue-item' : 'receivable-item', dataset: { id: String(id) } },
    h(
      'div',
      { className: 'description-wrapper' },
      h('p', { className: 'description', title: description, text: description }),
      h('p', { className: 'date', text: `${late ? 'Venceu em:' : 'Vencimento:'} ${formatDateForDisplay(entry.date)}` }),
    ),
    h(
      'div',
      { className: 'amount-wrapper' },
      h('span', { className: 'amount', text: formatCurrency(entry.amount) }),
      h(
        'button',
        {
          type: 'button',
          className: 'btn btn-success btn-xs',
          onClick: () => callPageHandler('markAsReceivedHandler', id),
        },
        icon('fas fa-check-circle'),
        'Receber',
      ),
    ),
  );
}

// The browser tests open the window through this page-global record.
globalThis.receivables = { openManager };
