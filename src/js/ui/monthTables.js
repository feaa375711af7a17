// The income and expense tables of the viewed month: their rows (badges, origin icons, tag
// pills, actions), the filter fields and the row limit with its "Mostrar Mais" button.
//
// Row actions are buttons carrying data-action and data-id; one click listener per table
// reads them and calls the page action (core/pageActions.js), so no id ever becomes code.
//
// Rows are the expensive part of a redraw, and a redraw shows only the first five of each
// table. So a table is drawn with those rows only; the others are built the first time they
// are needed (show all, or a filter). The page looks and behaves the same either way.

import { INITIAL_VISIBLE_ROWS } from '../core/config.js';
import { formatCurrency, formatDateForDisplay, debounce } from './utils.js';
import { h, icon } from './dom.js';
import {
  entryStatus,
  isPayableGeneratedExpense,
  rowLimit,
  rowMatchesFilter,
  sortByDateNewestFirst,
  tagsOf,
} from './pageFigures.js';
import { isPendingExpense } from '../rules/entryStatus.js';
import { callPageHandler } from '../core/pageActions.js';

const FILTER_DELAY = 300;

export const TABLE_IDS = Object.freeze({ income: 'incomeTable', expense: 'expensesTable' });
export const FILTER_IDS = Object.freeze({ income: 'incomeFilter', expense: 'expenseFilter' });
const TYPE_WORD = { income: 'receita', expense: 'despesa' };

// ---------------------------------------------------------------------------------------------
// Drawing

// Table element -> the entries whose rows are not built yet (in table order) and their row builder.
const unbuiltRows = new WeakMap();

const unbuiltCount = (table) => unbuiltRows.get(table)?.entries.length ?? 0;

// Appends the rows not built yet, in table order, shown.
function buildRemainingRows(table) {
  const pending = unbuiltRows.get(table);
  if (!pending) return;
  unbuiltRows.delete(table);
  table.querySelector('tbody').append(...pending.entries.map(pending.build));
}

/**
 * The block of one month table: the table with its show-more container, or the empty message
 * with its add button. `view` = { monthName, year, debtsById, templatesById, daysUntil }.
 */
export function buildMonthTable(type, entries, view) {
  const tableId = TABLE_IDS[type];
  if (entries.length === 0) {
    return h(
      'div',
      { className: 'no-entries-message flex flex-col items-center gap-2' },
      icon('fas fa-folder-open text-2xl'),
      h('p', { text: `Nenhum lançamento de ${TYPE_WORD[type]}.` }),
      h(
        'button',
        {
          type: 'button',
          className: type === 'income' ? 'btn btn-success btn-sm' : 'btn btn-danger btn-sm',
          onClick: () => callPageHandler('openTransactionModalHandler', type, view.monthName, view.year),
        },
        icon('fas fa-plus'),
        `Adicionar ${TYPE_WORD[type]}`,
      ),
    );
  }

  const sorted = sortByDateNewestFirst(entries);
  const body = h(
    'tbody',
    {},
    sorted.slice(0, INITIAL_VISIBLE_ROWS).map((entry) => buildRow(entry, type, view)),
  );
  const table = h(
    'table',
    { id: tableId, className: 'table', dataset: { filterInput: FILTER_IDS[type] } },
    h(
      'thead',
      {},
      h(
        'tr',
        {},
        ['Descrição', 'Categoria', 'Data', 'Valor', 'Ações'].map((title) => h('th', { className: 'px-2', text: title })),
      ),
    ),
    body,
  );
  if (sorted.length > INITIAL_VISIBLE_ROWS) {
    unbuiltRows.set(table, { entries: sorted.slice(INITIAL_VISIBLE_ROWS), build: (entry) => buildRow(entry, type, view) });
  }
  table.addEventListener('click', (event) => runRowAction(event, type, view));
  return h(
    'div',
    {},
    h('div', { className: 'table-scroll' }, table),
    h('div', { id: `${tableId}ShowMoreContainer`, className: 'mt-3 text-center' }),
  );
}

function buildRow(entry, type, view) {
  const days = type === 'expense' && isPendingExpense(entry) ? view.daysUntil(entry.date) : 0;
  const status = entryStatus(entry, type, days);
  const row = h('tr', { className: status.rowClass ? `${type}-row ${status.rowClass}` : `${type}-row` });
  const tags = tagsOf(entry);
  // First cell: the description with its origin icon, then the badge and the tags.
  row.append(
    h(
      'td',
      { className: 'px-2' },
      h(
        'div',
        { className: 'break-words' },
        h('span', { className: 'font-medium', text: entry.description ?? '' }),
        originIcon(entry, type, view),
      ),
      h(
        'div',
        { className: 'mt-1 flex flex-wrap items-center gap-1' },
        h('span', { className: `status-badge ml-0 ${status.badgeKind}`, text: status.badgeText }),
        tags.map(tagPill),
      ),
    ),
    h('td', { className: 'text-xs px-2', text: entry.category ?? '' }),
    h('td', { className: 'text-xs whitespace-nowrap px-2', text: formatDateForDisplay(entry.date) }),
    h('td', {
      className:
        type === 'income'
          ? 'whitespace-nowrap px-2 font-semibold text-green-600 dark:text-green-400'
          : 'whitespace-nowrap px-2 font-semibold text-red-600 dark:text-red-400',
      text: formatCurrency(entry.amount),
    }),
    h('td', { className: 'whitespace-nowrap px-2' }, rowActions(entry, type)),
  );
  return row;
}

function tagPill(tag) {
  return h('span', {
    className:
      'tag-pill inline-block rounded-full border border-blue-300 bg-white px-2 text-xs text-blue-700 dark:border-blue-700 dark:bg-gray-800 dark:text-blue-300',
    dataset: { tag },
    text: `#${tag}`,
  });
}

// An installment shows a card icon and a recurring instance a repeat icon, each with a tooltip
// naming where it comes from.
function originIcon(entry, type, view) {
  if (type !== 'expense') return null;
  if (entry.isFromInstallment === true) {
    const debt = view.debtsById.get(entry.debtId);
    const title = `${debt ? debt.description : 'Compra Parcelada'} - Parcela ${entry.installmentNumber}/${debt ? debt.totalInstallments : '?'}`;
    return icon('fas fa-credit-card transaction-from-installment', { title });
  }
  if (entry.isRecurring === true) {
    const template = view.templatesById.get(entry.recurringExpenseId);
    return icon('fas fa-sync-alt transaction-from-recurring', {
      title: template ? `Conta Recorrente: ${template.description}` : 'Recorrente',
    });
  }
  return null;
}

function rowActions(entry, type) {
  const id = String(entry.id);
  if (type === 'expense' && isPayableGeneratedExpense(entry)) {
    return h(
      'button',
      { type: 'button', className: 'btn btn-success btn-xs', title: 'Confirmar Pagamento', dataset: { action: 'pay', id } },
      icon('fas fa-check'),
      'Pagar',
    );
  }
  return h(
    'div',
    { className: 'flex items-center' },
    actionButton('copy', id, 'Copiar', 'fas fa-copy'),
    actionButton('edit', id, 'Editar', 'fas fa-edit'),
    actionButton('delete', id, 'Excluir', 'fas fa-trash'),
  );
}

function actionButton(action, id, title, iconClasses) {
  return h(
    'button',
    { type: 'button', className: 'icon-button p-1.5', title, 'aria-label': title, dataset: { action, id } },
    icon(iconClasses),
  );
}

// The transaction operations take (type, month, year, id) in their own orders.
function runRowAction(event, type, view) {
  const button = event.target.closest?.('button[data-action]');
  if (!button) return;
  const { action, id } = button.dataset;
  const { monthName, year } = view;
  if (action === 'pay') callPageHandler('handleQuickPay', id);
  else if (action === 'copy') callPageHandler('handleCopyTransaction', type, year, monthName, id);
  else if (action === 'edit') callPageHandler('openTransactionModalHandler', type, monthName, year, id);
  else if (action === 'delete') callPageHandler('confirmDeleteTransactionHandler', type, monthName, year, id);
}

// ---------------------------------------------------------------------------------------------
// Filter and row limit. A row may be hidden by the filter, by the limit, or by both; each
// reason is kept apart so that lifting one leaves the other in place.

function setHiddenBy(row, reason, hidden) {
  if (hidden) row.dataset[reason] = 'true';
  else delete row.dataset[reason];
  row.hidden = row.dataset.filterHidden === 'true' || row.dataset.limitHidden === 'true';
}

const bodyRows = (table) => [...table.querySelectorAll('tbody > tr')];

function filterTextOf(table) {
  const input = /** @type {HTMLInputElement | null} */ (document.getElementById(table.dataset.filterInput ?? ''));
  return input?.value ?? '';
}

/** Hides the rows whose description cell, category or tags do not contain the filter text, then applies the row limit. */
export function filterTable(inputEl, tableId) {
  const table = document.getElementById(tableId);
  if (!table) return;
  const filterText = inputEl?.value ?? '';
  buildRemainingRows(table);
  for (const row of bodyRows(table)) {
    const texts = [
      row.cells[0]?.textContent ?? '',
      row.cells[1]?.textContent ?? '',
      ...[...row.querySelectorAll('.tag-pill')].map((pill) => pill.textContent),
    ];
    setHiddenBy(row, 'filterHidden', !rowMatchesFilter(texts, filterText));
  }
  setupTableInteractivity(tableId);
}

// The month whose tables the filters belong to: a redraw of that same month (a saved change,
// the CDI rate arriving) rebuilds the tables and their filter fields, and must keep what the
// user typed there and the cursor of a field being typed in; another month starts unfiltered.
let filteredMonth = null;

/** What the filter fields hold before the tables of `monthKey` are rebuilt ([] for another month). */
export function takeFilterState(monthKey) {
  const sameMonth = filteredMonth === monthKey;
  filteredMonth = monthKey;
  if (!sameMonth) return [];
  return Object.entries(FILTER_IDS).flatMap(([type, id]) => {
    const input = /** @type {HTMLInputElement | null} */ (document.getElementById(id));
    const focused = input !== null && document.activeElement === input;
    if (!input || (input.value === '' && !focused)) return [];
    return [{ type, value: input.value, focused, start: input.selectionStart, end: input.selectionEnd }];
  });
}

/** Puts takeFilterState's texts back into the rebuilt fields and filters their tables again. */
export function putBackFilterState(kept) {
  for (const { type, value, focused, start, end } of kept) {
    const input = /** @type {HTMLInputElement | null} */ (document.getElementById(FILTER_IDS[type]));
    if (!input) continue;
    input.value = value;
    if (value !== '') filterTable(input, TABLE_IDS[type]);
    if (focused) {
      input.focus();
      input.setSelectionRange(start, end);
    }
  }
}

// One delay per table, so that typing in one filter never cancels the other's pending run.
const filterDelays = new Map();

/** filterTable, run 300 ms after the last call for the same table. */
export function debouncedFilter(inputEl, tableId) {
  if (!filterDelays.has(tableId)) filterDelays.set(tableId, debounce(filterTable, FILTER_DELAY));
  filterDelays.get(tableId)(inputEl, tableId);
}

/** Shows the first rows that the filter lets through and offers the rest behind "Mostrar Mais (N)". */
export function setupTableInteractivity(tableId) {
  const table = document.getElementById(tableId);
  if (!table) return;
  const filterText = filterTextOf(table);
  // Rows not built yet count as rows the filter lets through (a filter builds them all first).
  const countShownByFilter = () =>
    bodyRows(table).filter((row) => row.dataset.filterHidden !== 'true').length + unbuiltCount(table);
  let { keepShown, hiddenByLimit } = rowLimit(countShownByFilter(), filterText, INITIAL_VISIBLE_ROWS);
  if (keepShown > bodyRows(table).length) {
    buildRemainingRows(table);
    ({ keepShown, hiddenByLimit } = rowLimit(countShownByFilter(), filterText, INITIAL_VISIBLE_ROWS));
  }
  const rows = bodyRows(table);
  for (const row of rows) setHiddenBy(row, 'limitHidden', false);
  const shownByFilter = rows.filter((row) => row.dataset.filterHidden !== 'true');
  for (const row of shownByFilter.slice(keepShown)) setHiddenBy(row, 'limitHidden', true);

  const container = document.getElementById(`${tableId}ShowMoreContainer`);
  if (!container) return;
  if (hiddenByLimit === 0) {
    container.replaceChildren();
    return;
  }
  container.replaceChildren(
    h('button', {
      type: 'button',
      className: 'btn btn-outline btn-sm',
      onClick: () => toggleShowAll(tableId),
      text: `Mostrar Mais (${hiddenByLimit})`,
    }),
  );
}

/** Shows every row the limit hides ("Mostrar Menos"), or applies the limit again. */
export function toggleShowAll(tableId) {
  const table = document.getElementById(tableId);
  if (!table) return;
  const limited = bodyRows(table).filter((row) => row.dataset.limitHidden === 'true');
  if (limited.length === 0 && unbuiltCount(table) === 0) {
    setupTableInteractivity(tableId);
    return;
  }
  for (const row of limited) setHiddenBy(row, 'limitHidden', false);
  buildRemainingRows(table);
  const button = document.getElementById(`${tableId}ShowMoreContainer`)?.querySelector('button');
  if (button) button.textContent = 'Mostrar Menos';
}
