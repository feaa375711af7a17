// Draws the dynamic parts of the main page from appData and the viewed month and year: the
// year summary, the account balances, the month picker and the viewed month (transfers, the two
// tables, the summary, the reminders, the debt and recurring lists). Every change of the data
// ends in a full redraw, renderUI().
//
// A redraw walks the whole ledger once (buildLedgerIndex) and reads every account balance and
// every debt's installments from that walk; only the viewed month's entries become rows (and
// only the first five of each table until more are asked for, see monthTables.js). The debt
// and recurring lists sit in folded cards: a redraw draws a folded list when its card is
// opened or when the page is next idle, whichever comes first, so that its cost stays out of
// the frame that follows a change. Texts from the data always go into the page as text (see
// dom.js).
//
// The renderer subscribes to the state: a saved change (savedChange.js) and the rate state
// notify it. Paths that change only what is viewed (the month, the year) call renderUI().

import { accountIconClasses, months } from '../core/config.js';
import { appData, setCurrentMonth, subscribe } from '../data/state.js';
import { buildLedgerIndex } from '../rules/ledgerIndex.js';
import { figuresFromTotals, pendingBucketFromTotals } from '../rules/ledgerTotals.js';
import { monthRecordOf } from '../rules/ledger.js';
import { areBalancesVisible } from '../data/accountFigures.js';
import { toggleBalanceVisibility } from '../data/accounts.js';
import { summarizeDebt } from '../rules/debtFigures.js';
import { renderChartsSection, renderNetWorthEvolutionChart } from '../features/charts.js';
import { renderBudgetProgress } from '../data/budget.js';
import { updateReceivables } from '../features/receivables.js';
import { updateIntelligentAlerts } from '../features/alerts.js';
import { renderInvestmentLab } from '../data/investments.js';
import { applyLoggedAndSave } from '../data/savedChange.js';
import { ui } from './uiElements.js';
import {
  formatCurrency,
  formatDateForDisplay,
  getDaysUntil,
  getTodayLocalISOString,
  msUntilNextLocalDay,
  setupAccordion,
} from './utils.js';
import { h, icon } from './dom.js';

/** @typedef {import('../rules/ledgerIndex.js').LedgerFigures} LedgerFigures */
/** @typedef {import('../rules/ledgerIndex.js').LedgerIndex} LedgerIndex */
import { viewedMonthName, viewedYear } from './viewedPeriod.js';
import {
  collectReminders,
  debtsListedInMonth,
  isBeforeCurrentMonth,
  monthPendingInfo,
  pendingLabel,
  recurringListedInMonth,
  recurringStatusKind,
  reminderKind,
  sortByDateNewestFirst,
  summarizeMonth,
  yearSummaryFigures,
} from './pageFigures.js';
import {
  FILTER_IDS,
  TABLE_IDS,
  buildMonthTable,
  debouncedFilter,
  filterTable,
  setupTableInteractivity,
  takeFilterState,
  putBackFilterState,
  toggleShowAll,
} from './monthTables.js';
import { callPageHandler } from '../core/pageActions.js';

export { debouncedFilter, filterTable, setupTableInteractivity, toggleShowAll };
export { renderAccountsList } from './accountsList.js';

// The picker folds up a moment after a month is picked, so that the choice is seen.
const PICKER_COLLAPSE_DELAY = 100;
const HIDDEN_AMOUNT = 'R$ ••••••';
const REMINDERS_SHOWN_FOLDED = 3;

// ---------------------------------------------------------------------------------------------
// Steps of the redraw drawn by the features' modules (charts, investment lab, budgets,
// receivables, collection alerts): a step that fails is reported without stopping the rest of
// the redraw.

function drawFeature(name, draw) {
  try {
    draw();
  } catch (error) {
    console.error(`Erro ao desenhar (${name}):`, error);
  }
}

// ---------------------------------------------------------------------------------------------
// Entry points

const wiredYearSummaryButtons = new WeakSet();

/** Redraws the page on every state notification, wires the year summary's eye and draws once now. */
export function initializeRenderer() {
  subscribe(renderUI);
  const eyeButton = document.getElementById('toggleYearSummaryButton');
  if (eyeButton && !wiredYearSummaryButtons.has(eyeButton)) {
    wiredYearSummaryButtons.add(eyeButton);
    eyeButton.addEventListener('click', toggleYearSummaryVisibility);
  }
  renderUI();
  watchDayChange();
}

// ---------------------------------------------------------------------------------------------
// A new day

// The day the page was last drawn for: "Vence HOJE", days to a due date, the current month's
// mark and the reminders are relative to it.
/** @type {string | null} */
let drawnDay = null;
// A number in the page; under node (the unit tests) an object that can be unreferenced.
/** @type {any} */
let dayTimer;

// A page left open past midnight is drawn again for the new day: at the next local midnight
// (a second after it), and when the window comes back (a timer may have slept with the machine).
function watchDayChange() {
  const redrawWhenDayChanged = () => {
    if (drawnDay !== null && getTodayLocalISOString() !== drawnDay) renderUI();
  };
  const schedule = () => {
    clearTimeout(dayTimer);
    dayTimer = setTimeout(
      () => {
        redrawWhenDayChanged();
        schedule();
      },
      msUntilNextLocalDay(new Date()) + 1000,
    );
    // Under node (the unit tests) the timer must not keep the process alive.
    dayTimer?.unref?.();
  };
  schedule();
  globalThis.addEventListener?.('focus', redrawWhenDayChanged);
  globalThis.document?.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') redrawWhenDayChanged();
  });
}

// The state being drawn: appData, except while the first picture is drawn from the parts of
// the state read ahead of the rest (see renderFirstPicture).
/** @type {import('../core/stateTypes.js').AppData | null} */
let drawnState = null;
const shownData = () => drawnState ?? appData;

/**
 * The page's first picture, drawn while the rest of the ledger is still being read, from
 * `state` (the head's keys and the viewed month and the one after it; see readFirstPicture)
 * and the month `totals` the head keeps: the year summary with its net-worth line and the
 * account balances from the totals, the month picker's pending counts from them too, and the
 * viewed month (tables, transfers, summary, reminders, collection alerts) from its record, the
 * receivables cards from the totals too. The parts that need every entry (budgets, charts,
 * investment lab, the debt and recurring lists) are left to the full redraw, and nothing drawn here acts on a click: the
 * page's controls are wired once the whole state is read.
 */
export function renderFirstPicture(state, totals) {
  drawnState = state;
  try {
    const year = viewedYear();
    const monthName = viewedMonthName();
    const figures = figuresFromTotals(state.settings, totals);
    renderYearDisplay(year);
    renderYearSummary(year, figures);
    renderAccountBalances(figures, { interactive: false });
    renderMonthPicker(year, monthName, pendingBucketFromTotals(totals, String(year), state[String(year)]), {
      interactive: false,
    });
    renderMonthContent(year, monthName, figures, { whole: false });
    drawFeature('updateReceivables', () => updateReceivables(year, months.indexOf(monthName), figures, { interactive: false }));
    drawFeature('updateIntelligentAlerts', () => updateIntelligentAlerts(state));
  } finally {
    drawnState = null;
  }
}

/** Full redraw of the page. */
export function renderUI() {
  drawnDay = getTodayLocalISOString();
  const year = viewedYear();
  const monthName = viewedMonthName();
  const monthIndex = months.indexOf(monthName);
  const index = buildLedgerIndex(appData);

  renderYearDisplay(year);
  renderYearSummary(year, index);
  drawFeature('renderInvestmentLab', renderInvestmentLab);
  renderAccountBalances(index);
  renderMonthPicker(year, monthName);
  renderMonthContent(year, monthName, index);
  drawFeature('updateReceivables', () => updateReceivables(year, monthIndex, index));
  drawFeature('updateIntelligentAlerts', () => updateIntelligentAlerts());
}

// Written only when it changes: most redraws keep the year, and the header is not laid out again.
function renderYearDisplay(year) {
  const text = String(year);
  if (ui.currentYearDisplay && ui.currentYearDisplay.textContent !== text) ui.currentYearDisplay.textContent = text;
}

const settings = () => shownData().settings ?? {};

function byId(records) {
  const map = new Map();
  for (const record of records ?? []) {
    if (!map.has(record.id)) map.set(record.id, record);
  }
  return map;
}

/**
 * Writes an amount, or the hidden amount in grey. `colorClass` is the amount's colour when shown.
 * @param {HTMLElement | null} element
 * @param {number} value
 * @param {boolean} visible
 * @param {string | null} [colorClass]
 */
function showAmount(element, value, visible, colorClass = null) {
  if (!element) return;
  // The page's first picture shows placeholders until the data is drawn.
  element.classList.remove('figure-pending');
  element.removeAttribute('aria-busy');
  element.classList.remove('text-gray-400', 'text-green-600', 'dark:text-green-400', 'text-red-600', 'dark:text-red-400');
  if (!visible) {
    element.textContent = HIDDEN_AMOUNT;
    element.classList.add('text-gray-400');
    return;
  }
  element.textContent = formatCurrency(value);
  if (colorClass) element.classList.add(...colorClass.split(' '));
}

const balanceColor = (value) => (value >= 0 ? 'text-green-600 dark:text-green-400' : 'text-red-600 dark:text-red-400');

// ---------------------------------------------------------------------------------------------
// Year summary

/** @param {LedgerFigures} [index] */
function renderYearSummary(year, index = buildLedgerIndex(appData)) {
  if (!ui.kpiNetWorth) return;
  if (ui.globalDashboardYear) ui.globalDashboardYear.textContent = String(year);
  const { assets, liabilities, netWorth } = yearSummaryFigures(
    settings().accounts ?? [],
    index.accountBalance,
    index.totalLiabilities(),
  );
  const visible = settings().isYearSummaryVisible !== false;
  showAmount(ui.kpiTotalAssets, assets, visible);
  showAmount(ui.kpiTotalLiabilities, liabilities, visible);
  showAmount(ui.kpiNetWorth, netWorth, visible);
  const eyeIcon = document.getElementById('yearSummaryEyeIcon');
  if (eyeIcon) eyeIcon.className = visible ? 'fas fa-eye' : 'fas fa-eye-slash';
  drawFeature('renderNetWorthEvolutionChart', () => renderNetWorthEvolutionChart(year, index, settings()));
}

// The eye of the year summary: flips the setting, saves, and redraws the summary only.
async function toggleYearSummaryVisibility() {
  if (!appData.settings) return;
  try {
    await applyLoggedAndSave(
      (log) => log.set(appData.settings, 'isYearSummaryVisible', appData.settings.isYearSummaryVisible === false),
      { redraw: false, undoable: false },
    ); // a display preference, not part of the ledger's history
  } catch (error) {
    console.error('A visibilidade do resumo do ano não foi salva:', error);
    return;
  }
  renderYearSummary(viewedYear());
}

// ---------------------------------------------------------------------------------------------
// Account balances

/** @param {LedgerFigures} [index] */
function renderAccountBalances(index = buildLedgerIndex(appData), { interactive = true } = {}) {
  const container = ui.accountsDashboard;
  if (!container) return;
  const accounts = settings().accounts ?? [];
  if (accounts.length === 0) {
    container.replaceChildren();
    return;
  }
  const visible = areBalancesVisible(settings());
  container.replaceChildren(
    h(
      'div',
      { className: 'mb-3 flex items-center justify-between gap-2' },
      h('h2', { className: 'card-title mb-0' }, icon('fas fa-wallet'), 'Saldos das Contas'),
      h(
        'button',
        {
          type: 'button',
          id: 'toggleBalancesButton',
          className: 'icon-button',
          title: 'Ocultar/Mostrar Saldos',
          'aria-label': 'Ocultar/Mostrar Saldos',
          onClick: interactive ? onToggleBalances : null,
        },
        icon(visible ? 'fas fa-eye' : 'fas fa-eye-slash'),
      ),
    ),
    h(
      'div',
      { className: 'account-cards-container' },
      accounts.map((account) => accountCard(account, index.accountBalance(account.id), visible)),
    ),
  );
}

function accountCard(account, balance, visible) {
  const amount = h('p', { className: 'figure mt-2' });
  showAmount(amount, balance, visible, balanceColor(balance));
  return h(
    'div',
    { className: 'summary-card figure-box text-left' },
    h(
      'div',
      { className: 'flex items-center gap-2 text-sm font-medium text-gray-600 dark:text-gray-300' },
      icon(`${accountIconClasses(account.type)} text-blue-500`),
      h('span', { className: 'truncate', text: account.name ?? '' }),
    ),
    amount,
  );
}

async function onToggleBalances() {
  try {
    await toggleBalanceVisibility();
  } catch (error) {
    console.error('A visibilidade dos saldos não foi salva:', error);
    return;
  }
  renderAccountBalances();
}

// ---------------------------------------------------------------------------------------------
// Month picker

/**
 * What each month card shows: its name and index, whether it is the current calendar month
 * (only when the viewed year is the calendar year), whether it is the viewed month, and its
 * pending expenses (count, overdue, due within a week) from the year's bucket.
 * @param {import('../core/stateTypes.js').YearRecord | null} [yearBucket]
 */
export function monthPickerCards(year, viewedMonth, today = new Date(), yearBucket = null, daysUntil = getDaysUntil) {
  const isCalendarYear = year === today.getFullYear();
  return months.map((name, index) => ({
    name,
    index,
    isCurrentCalendarMonth: isCalendarYear && index === today.getMonth(),
    isSelected: name === viewedMonth,
    ...monthPendingInfo(yearBucket?.[name], daysUntil),
  }));
}

function renderMonthPicker(year, viewedMonth, yearBucket = appData[String(year)], { interactive = true } = {}) {
  if (ui.triggerTitle) ui.triggerTitle.textContent = `${viewedMonth} de ${year}`;
  if (!ui.monthsGrid) return;
  const cards = monthPickerCards(year, viewedMonth, new Date(), yearBucket);
  ui.monthsGrid.replaceChildren(...cards.map((card) => createMonthCard(card, interactive)));
}

function createMonthCard(card, interactive) {
  const button = h('button', { type: 'button', className: 'month-card', dataset: { monthIndex: String(card.index) } });
  if (card.isCurrentCalendarMonth) button.classList.add('current-calendar-month');
  if (card.isSelected) {
    button.classList.add('selected');
    button.setAttribute('aria-current', 'true');
  }
  if (card.overdue) button.append(h('span', { className: 'alert-dot overdue', title: 'Contas vencidas' }));
  else if (card.dueSoon) button.append(h('span', { className: 'alert-dot due-soon', title: 'Contas a vencer' }));
  button.append(
    h('div', { className: 'month-name', text: card.name }),
    h(
      'div',
      { className: 'month-info' },
      card.pendingCount > 0
        ? pendingLabel(card.pendingCount)
        : icon('fas fa-check-circle text-green-500', { title: 'Sem pendências' }),
    ),
  );
  if (card.isCurrentCalendarMonth) button.append(h('span', { className: 'current-month-label mt-1', text: 'Atual' }));
  if (interactive) button.addEventListener('click', () => selectMonth(card.name));
  return button;
}

function selectMonth(monthName) {
  setCurrentMonth(monthName);
  renderUI();
  setTimeout(() => {
    ui.accordionContent?.classList.remove('expanded');
    ui.accordionChevron?.classList.remove('rotated');
    // The trigger is not in the registry; keep its state in step with the folded picker.
    document.getElementById('accordionTrigger')?.setAttribute('aria-expanded', 'false');
  }, PICKER_COLLAPSE_DELAY);
}

// ---------------------------------------------------------------------------------------------
// The viewed month

/**
 * @param {LedgerIndex | LedgerFigures} index The ledger index; the first picture, which is not
 * `whole`, has only the figures of the month totals.
 */
function renderMonthContent(year, monthName, index, { whole = true } = {}) {
  const container = ui.monthContentContainer;
  const monthIndex = months.indexOf(monthName);
  const record = monthRecordOf(shownData(), year, monthName) ?? {};
  const movements = record.movements ?? [];

  const keptFilters = takeFilterState(`${year}/${monthName}`);
  if (container) {
    const view = {
      monthName,
      year,
      debtsById: byId(settings().debts),
      templatesById: byId(settings().recurringExpenses),
      daysUntil: getDaysUntil,
    };
    container.replaceChildren(
      h('h2', { className: 'mb-4 text-2xl font-bold text-gray-800 dark:text-gray-100', text: `${monthName} de ${year}` }),
      buildMovementsSection(),
      h('div', { id: 'budgetProgressContainer', className: 'mb-6 empty:hidden' }),
      h(
        'div',
        { className: 'grid grid-cols-1 gap-6' },
        tableColumn('income', record.income ?? [], view),
        tableColumn('expense', record.expenses ?? [], view),
      ),
    );
  }

  if (whole) drawFeature('renderBudgetProgress', renderBudgetProgress);
  setupTableInteractivity(TABLE_IDS.income);
  setupTableInteractivity(TABLE_IDS.expense);
  putBackFilterState(keptFilters);
  renderMonthSummary(record);
  renderReminders(year, monthIndex);
  if (whole) {
    drawFeature('renderChartsSection', renderChartsSection);
    if ('installmentsForDebt' in index) drawWhenSeen(ui.debtListContainer, () => renderDebtList(year, monthIndex, index));
    drawWhenSeen(ui.recurringExpenseListContainer, () => renderRecurringList(year, monthIndex));
    if (waitingDraws.size > 0) scheduleIdleDraws();
  }
  renderMovementsTable(movements);
}

function tableColumn(type, entries, view) {
  const isIncome = type === 'income';
  const filter = h('input', {
    type: 'text',
    id: FILTER_IDS[type],
    className: 'form-input mb-3',
    placeholder: 'Filtrar...',
    'aria-label': isIncome ? 'Filtrar receitas' : 'Filtrar despesas',
    autocomplete: 'off',
  });
  filter.addEventListener('keyup', () => debouncedFilter(filter, TABLE_IDS[type]));
  return h(
    'section',
    { className: 'card min-w-0' },
    h(
      'div',
      { className: 'mb-3 flex items-center justify-between gap-2' },
      isIncome
        ? h(
            'h3',
            { className: 'card-title mb-0 text-green-600 dark:text-green-400' },
            icon('fas fa-arrow-circle-up text-green-500'),
            'Receitas',
          )
        : h(
            'h3',
            { className: 'card-title mb-0 text-red-600 dark:text-red-400' },
            icon('fas fa-arrow-circle-down text-red-500'),
            'Despesas',
          ),
      h(
        'button',
        {
          type: 'button',
          className: isIncome ? 'btn btn-success btn-sm' : 'btn btn-danger btn-sm',
          title: isIncome ? 'Nova receita' : 'Nova despesa',
          onClick: () => callPageHandler('openTransactionModalHandler', type, view.monthName, view.year),
        },
        icon('fas fa-plus'),
        'Nova',
      ),
    ),
    filter,
    buildMonthTable(type, entries, view),
  );
}

// ---------------------------------------------------------------------------------------------
// Transfers

function buildMovementsSection() {
  return h(
    'section',
    { id: 'movementsDisplaySection', className: 'card mb-6 hidden' },
    h(
      'button',
      {
        type: 'button',
        id: 'movements-accordion-trigger',
        className: 'collapsible-trigger',
        'aria-expanded': 'false',
        'aria-controls': 'movementsListContainer',
      },
      h('span', { className: 'card-title mb-0' }, icon('fas fa-exchange-alt'), 'Transferências do Mês'),
      icon('fas fa-chevron-down accordion-chevron'),
    ),
    h('div', { id: 'movementsListContainer', className: 'collapsible-content' }),
  );
}

function renderMovementsTable(movements) {
  const section = document.getElementById('movementsDisplaySection');
  const list = document.getElementById('movementsListContainer');
  if (!section || !list || movements.length === 0) return;
  const accountsById = byId(settings().accounts);
  const table = h(
    'table',
    { className: 'table' },
    h(
      'thead',
      {},
      h(
        'tr',
        {},
        ['Data', 'Descrição', 'Saiu De', 'Entrou Em', 'Valor', 'Ações'].map((title) => h('th', { text: title })),
      ),
    ),
    h(
      'tbody',
      {},
      sortByDateNewestFirst(movements).map((movement) => movementRow(movement, accountsById)),
    ),
  );
  table.addEventListener('click', (event) => {
    const button = event.target.closest?.('button[data-action]');
    if (!button) return;
    if (button.dataset.action === 'edit') callPageHandler('openMovementModalForEdit', button.dataset.id);
    else if (button.dataset.action === 'delete') callPageHandler('confirmDeleteMovementHandler', button.dataset.id);
  });
  list.replaceChildren(h('div', { className: 'table-scroll' }, table));
  section.classList.remove('hidden');
  setupAccordion('movements-accordion-trigger', 'movementsListContainer', '.accordion-chevron');
}

function movementRow(movement, accountsById) {
  const description = typeof movement.description === 'string' ? movement.description.trim() : '';
  const accountCell = (accountId, colorClass) => {
    const account = accountsById.get(accountId);
    return account
      ? h('td', { className: colorClass, text: account.name ?? '' })
      : h('td', { className: `${colorClass} italic`, text: 'Conta Excluída' });
  };
  const id = String(movement.id);
  return h(
    'tr',
    { className: 'movement-row' },
    h('td', { className: 'text-xs', text: formatDateForDisplay(movement.date) }),
    description
      ? h('td', { text: description })
      : h('td', { className: 'italic text-gray-500 dark:text-gray-400', text: 'Sem descrição' }),
    accountCell(movement.sourceAccountId, 'text-red-600 dark:text-red-400'),
    accountCell(movement.destinationAccountId, 'text-green-600 dark:text-green-400'),
    h('td', { className: 'font-semibold', text: formatCurrency(movement.amount) }),
    h(
      'td',
      {},
      h(
        'div',
        { className: 'flex items-center gap-1' },
        h(
          'button',
          { type: 'button', className: 'icon-button', title: 'Editar', 'aria-label': 'Editar', dataset: { action: 'edit', id } },
          icon('fas fa-edit'),
        ),
        h(
          'button',
          {
            type: 'button',
            className: 'icon-button',
            title: 'Excluir',
            'aria-label': 'Excluir',
            dataset: { action: 'delete', id },
          },
          icon('fas fa-trash'),
        ),
      ),
    ),
  );
}

// ---------------------------------------------------------------------------------------------
// Month summary

function renderMonthSummary(record) {
  if (!ui.monthSummary) return;
  const summary = summarizeMonth(record);
  // Each realised figure names beside it what is still pending, so the month's balance is never
  // read as if every bill were paid and every income received.
  ui.monthSummary.replaceChildren(
    summaryCard(
      'Total Recebido',
      summary.received,
      'text-green-600 dark:text-green-400',
      `A receber: ${formatCurrency(summary.toReceive)}`,
    ),
    summaryCard(
      'Gastos Pagos',
      summary.paidExpenses,
      'text-red-600 dark:text-red-400',
      `A pagar: ${formatCurrency(summary.expensesToPay)}`,
    ),
    summaryCard(
      'Dívidas Pagas',
      summary.paidDebts,
      'text-amber-500 dark:text-amber-400',
      `A pagar: ${formatCurrency(summary.debtsToPay)}`,
    ),
    summaryCard(
      'Saldo do Mês',
      summary.balance,
      summary.balance >= 0 ? 'text-blue-600 dark:text-blue-400' : 'text-red-600 dark:text-red-400',
      `Previsto, com os pendentes: ${formatCurrency(summary.projectedBalance)}`,
    ),
  );
}

function summaryCard(label, value, colorClass, pendingNote) {
  return h(
    'div',
    { className: 'summary-card figure-box' },
    h('p', { className: 'text-sm font-medium text-gray-500 dark:text-gray-400', text: label }),
    h('p', { className: `figure mt-1 font-bold ${colorClass}`, text: formatCurrency(value) }),
    h('div', { className: 'summary-pending mt-1 text-xs text-gray-500 dark:text-gray-400', text: pendingNote }),
  );
}

// ---------------------------------------------------------------------------------------------
// Reminders of pending bills (this month and the next, due within 15 days)

function renderReminders(year, monthIndex) {
  const panel = ui.fixedExpensesAlertPanel;
  const list = ui.fixedExpensesAlertsContainer;
  if (!panel || !list) return;
  const today = new Date();
  if (isBeforeCurrentMonth(year, monthIndex, today)) {
    panel.classList.add('hidden');
    return;
  }
  if (ui.alertPanelMonthYear) ui.alertPanelMonthYear.textContent = `${months[monthIndex]} de ${year}`;
  const reminders = collectReminders(shownData(), year, monthIndex, today, getDaysUntil);
  if (reminders.length === 0) {
    panel.classList.add('hidden');
    return;
  }
  panel.classList.remove('hidden');
  const expanded = list.classList.contains('expanded');
  const shown = expanded ? reminders : reminders.slice(0, REMINDERS_SHOWN_FOLDED);
  const beyond = reminders.length - REMINDERS_SHOWN_FOLDED;
  list.replaceChildren(...shown.map(reminderItem));
  if (beyond > 0) {
    list.append(
      h('button', {
        type: 'button',
        id: 'toggle-reminders-btn',
        className: 'toggle-reminders-button',
        text: expanded ? 'Mostrar menos...' : `+ Ver mais ${beyond} lembretes...`,
        onClick: () => {
          list.classList.toggle('expanded');
          renderReminders(year, monthIndex);
        },
      }),
    );
  }
}

function reminderItem({ expense, days }) {
  const kind = reminderKind(days);
  const due = {
    today: {
      icon: 'fas fa-bell text-amber-500',
      className: 'text-xs font-semibold text-amber-600 dark:text-amber-400',
      text: 'Vence HOJE',
    },
    soon: {
      icon: 'fas fa-hourglass-half text-blue-500',
      className: 'text-xs text-blue-600 dark:text-blue-400',
      text: `Vence em ${days} dia(s)`,
    },
    later: {
      icon: 'fas fa-clock text-gray-400',
      className: 'text-xs text-gray-500 dark:text-gray-400',
      text: `Vence em ${days} dia(s)`,
    },
  }[kind];
  return h(
    'div',
    { className: 'reminder-item' },
    icon(due.icon),
    h(
      'div',
      { className: 'reminder-details' },
      h('p', { className: 'truncate font-medium', text: expense.description ?? '' }),
      h('p', { className: due.className, text: due.text }),
    ),
    h('span', { className: 'reminder-amount', text: formatCurrency(expense.amount) }),
  );
}

// ---------------------------------------------------------------------------------------------
// Lists in folded cards: drawn at once while their card is open; otherwise the latest redraw's
// drawing waits for the card to open (the accordion adds "expanded" to the list) or for the
// page to be idle.

const waitingDraws = new Map(); // list container -> its latest drawing
const watchedContainers = new WeakSet();

function drawWhenSeen(container, draw) {
  if (!container) return;
  if (container.classList.contains('expanded')) {
    waitingDraws.delete(container);
    draw();
    return;
  }
  waitingDraws.set(container, draw);
  watchOpening(container);
}

function runWaitingDraw(container) {
  const draw = waitingDraws.get(container);
  if (!draw) return;
  waitingDraws.delete(container);
  draw();
}

function watchOpening(container) {
  if (watchedContainers.has(container)) return;
  watchedContainers.add(container);
  new MutationObserver(() => {
    if (container.classList.contains('expanded')) runWaitingDraw(container);
  }).observe(container, { attributes: true, attributeFilter: ['class'] });
}

// Each redraw asks for one idle turn; a turn finds nothing to do when an earlier one or an
// opening has drawn the lists already.
function scheduleIdleDraws() {
  const runAll = () => {
    for (const container of [...waitingDraws.keys()]) runWaitingDraw(container);
  };
  if (typeof globalThis.requestIdleCallback === 'function') globalThis.requestIdleCallback(runAll, { timeout: 1000 });
  else setTimeout(runAll, 0);
}

// ---------------------------------------------------------------------------------------------
// Debt list

/** @param {LedgerIndex} index */
function renderDebtList(year, monthIndex, index) {
  const container = ui.debtListContainer;
  if (!container) return;
  const debts = debtsListedInMonth(settings().debts ?? [], year, monthIndex);
  if (debts.length === 0) {
    container.replaceChildren(h('p', { className: 'no-entries-message', text: 'Nenhum parcelamento cadastrado.' }));
    return;
  }
  const cardsById = byId(settings().creditCards);
  container.replaceChildren(
    ...debts.map((debt) => debtItem(debt, summarizeDebt(debt, index.installmentsForDebt(debt.id)), cardsById)),
  );
}

function detail(label, value) {
  return h('p', {}, h('span', { className: 'font-medium', text: label }), ` ${value}`);
}

function debtItem(debt, figures, cardsById) {
  const card = debt.creditCardId ? cardsById.get(debt.creditCardId) : null;
  const paymentMeans = debt.creditCardId
    ? h('p', { className: 'item-details' }, icon('fas fa-credit-card mr-1'), card ? String(card.name ?? '') : 'Cartão')
    : h('p', { className: 'item-details' }, icon('fas fa-barcode mr-1'), 'Boleto / Outro');
  const bar = h('div', { className: 'debt-progress-bar', text: `${Math.round(figures.progressPercent)}%` });
  bar.style.width = `${figures.progressPercent.toFixed(2)}%`;
  const id = debt.id;
  return h(
    'div',
    { className: 'debt-item' },
    h(
      'div',
      { className: 'min-w-0 flex-1' },
      h('p', { className: 'item-description', text: debt.description ?? '' }),
      paymentMeans,
      h(
        'div',
        { className: 'item-details mt-1 grid grid-cols-1 gap-x-4 sm:grid-cols-2' },
        detail('Valor Total:', formatCurrency(debt.totalAmount)),
        detail('Parcela:', formatCurrency(debt.installmentAmount)),
        detail('Pagas:', `${figures.paid}/${debt.totalInstallments}`),
        detail('Próximo Venc.:', figures.nextDueDate ? formatDateForDisplay(figures.nextDueDate) : 'Quitada!'),
        detail('Data Quitação:', figures.settlementDate ? formatDateForDisplay(figures.settlementDate) : 'N/A'),
      ),
      h('div', { className: 'debt-progress-bar-container' }, bar),
      h(
        'p',
        { className: 'item-details' },
        h('span', { className: 'font-medium', text: 'Saldo Devedor:' }),
        ' ',
        h('span', { className: 'font-semibold text-red-600 dark:text-red-400', text: formatCurrency(figures.remainingAmount) }),
      ),
    ),
    h(
      'div',
      { className: 'item-actions' },
      // Only while something is owed: a debt amortized to zero is settled.
      figures.remaining > 0 &&
        figures.remainingAmount > 0 &&
        h(
          'button',
          {
            type: 'button',
            className: 'btn btn-warning btn-xs',
            onClick: () => callPageHandler('openAmortizationModal', id),
          },
          icon('fas fa-hand-holding-usd'),
          'Amortizar',
        ),
      h(
        'button',
        {
          type: 'button',
          className: 'btn btn-primary btn-xs',
          title: 'Gerenciar',
          onClick: () => callPageHandler('openInstallmentManager', id),
        },
        icon('fas fa-list'),
        'Detalhes',
      ),
      h(
        'button',
        {
          type: 'button',
          className: 'icon-button',
          title: 'Editar',
          'aria-label': 'Editar',
          onClick: () => callPageHandler('handleEditDebt', id),
        },
        icon('fas fa-edit'),
      ),
      h(
        'button',
        {
          type: 'button',
          className: 'icon-button',
          title: 'Excluir',
          'aria-label': 'Excluir',
          onClick: () => callPageHandler('handleDeleteDebt', id),
        },
        icon('fas fa-trash'),
      ),
    ),
  );
}

// ---------------------------------------------------------------------------------------------
// Recurring bills list

function renderRecurringList(year, monthIndex) {
  const container = ui.recurringExpenseListContainer;
  if (!container) return;
  const templates = recurringListedInMonth(settings().recurringExpenses ?? [], year, monthIndex);
  if (templates.length === 0) {
    container.replaceChildren(h('p', { className: 'no-entries-message', text: 'Nenhuma conta recorrente cadastrada.' }));
    return;
  }
  const todayIso = getTodayLocalISOString();
  container.replaceChildren(...templates.map((template) => recurringItem(template, todayIso)));
}

function recurringStatus(template, todayIso) {
  const kind = recurringStatusKind(template, todayIso);
  if (kind === 'active') return h('span', { className: 'font-semibold text-green-600 dark:text-green-400', text: 'Ativa' });
  const endDate = formatDateForDisplay(template.endDate);
  return kind === 'ended'
    ? h('span', { className: 'text-gray-500 dark:text-gray-400', text: `Finalizada em ${endDate}` })
    : h('span', { className: 'font-semibold text-amber-600 dark:text-amber-400', text: `Termina em ${endDate}` });
}

function recurringItem(template, todayIso) {
  const id = template.id;
  return h(
    'div',
    { className: 'recurring-expense-item' },
    h(
      'div',
      { className: 'min-w-0 flex-1' },
      h('p', { className: 'item-description', text: template.description ?? '' }),
      h(
        'div',
        { className: 'item-details mt-1 grid grid-cols-1 gap-x-4 sm:grid-cols-2' },
        detail('Valor:', formatCurrency(template.amount)),
        detail('Vence todo dia:', String(template.dueDay ?? '')),
        detail('Início:', formatDateForDisplay(template.startDate)),
        h('p', {}, h('span', { className: 'font-medium', text: 'Status:' }), ' ', recurringStatus(template, todayIso)),
      ),
    ),
    h(
      'div',
      { className: 'item-actions' },
      h(
        'button',
        {
          type: 'button',
          className: 'icon-button',
          title: 'Editar',
          'aria-label': 'Editar',
          onClick: () => callPageHandler('handleEditRecurringExpense', id),
        },
        icon('fas fa-edit'),
      ),
      h(
        'button',
        {
          type: 'button',
          className: 'icon-button',
          title: 'Excluir',
          'aria-label': 'Excluir',
          onClick: () => callPageHandler('handleDeleteRecurringExpense', id),
        },
        icon('fas fa-trash'),
      ),
    ),
  );
}
