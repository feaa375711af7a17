// The panel "Alertas de Cobrança (IA)": the receivables of the viewed month that fall due
// within a week or are already late, latest first, each with a message, an icon and a colour
// by its days left. Only the viewed month's record is read; the panel hides when there is
// nothing to show. This module writes nothing.

import { appData } from '../data/state.js';
import { monthRecordOf } from '../rules/ledger.js';
import { isReceivableIncome } from '../rules/entryStatus.js';
import { ui } from '../ui/uiElements.js';
import { formatCurrency } from '../core/money.js';
import { getDaysUntil } from '../core/dates.js';
import { h, icon } from '../ui/dom.js';
import { viewedMonthName, viewedYear } from '../ui/viewedPeriod.js';
import { isCalendarDate } from './receivables.js';

const ALERT_WINDOW_DAYS = 7;

// ---------------------------------------------------------------------------------------------
// Rules

/** Message, icon and colour (light and dark theme) of an alert by its days left. */
export function alertLook(days) {
  if (days < 0) {
    return {
      message: `Atrasado há ${-days} dia(s). Hora de cobrar!`,
      icon: 'fa-calendar-times',
      color: 'text-red-500 dark:text-red-400',
    };
  }
  if (days === 0)
    return { message: 'Vence HOJE. Não se esqueça de cobrar!', icon: 'fa-bell', color: 'text-amber-500 dark:text-amber-400' };
  if (days === 1)
    return { message: 'Vence AMANHÃ. Prepare a cobrança.', icon: 'fa-hourglass-half', color: 'text-sky-500 dark:text-sky-400' };
  return { message: `Vence em ${days} dias.`, icon: 'fa-clock', color: 'text-gray-500 dark:text-gray-400' };
}

/**
 * The alerts of a month's income entries: receivables with a readable date due in 7 days or
 * less (late ones whatever their age), sorted by days left; equal days keep the stored order.
 * `daysUntil` gives the days from today to a date (getDaysUntil on the page).
 */
export function collectionAlerts(incomeEntries, daysUntil) {
  const alerts = [];
  for (const entry of incomeEntries) {
    if (!entry || !isReceivableIncome(entry) || !isCalendarDate(entry.date)) continue;
    const days = daysUntil(entry.date);
    if (Number.isFinite(days) && days <= ALERT_WINDOW_DAYS) alerts.push({ entry, days });
  }
  return alerts.sort((a, b) => a.days - b.days);
}

// ---------------------------------------------------------------------------------------------
// Panel

/** Redraws the collection alerts of the viewed month, or hides the panel. */
export function updateIntelligentAlerts(data = appData) {
  const panel = ui.intelligentReceivablesAlertPanel;
  const list = ui.intelligentReceivablesAlertsContainer;
  if (!panel || !list) return;
  const income = monthRecordOf(data, viewedYear(), viewedMonthName())?.income;
  const alerts = collectionAlerts(Array.isArray(income) ? income : [], getDaysUntil);
  if (alerts.length === 0) {
    panel.classList.add('hidden');
    return;
  }
  panel.classList.remove('hidden');
  list.replaceChildren(...alerts.map(alertItem));
}

function alertItem({ entry, days }) {
  const look = alertLook(days);
  const description = String(entry.description ?? '');
  return h(
    'div',
    { className: 'reminder-item', dataset: { id: String(entry.id) } },
    // Icons differ in width; a fixed box keeps the texts of all alerts in line.
    h('span', { className: 'flex w-5 shrink-0 justify-center' }, icon(`fas ${look.icon} ${look.color}`)),
    h(
      'div',
      { className: 'reminder-details' },
      h('p', { className: 'truncate font-medium', title: description, text: description }),
      h('p', { className: `text-sm font-semibold ${look.color}`, text: look.message }),
    ),
    h('span', { className: 'reminder-amount', text: formatCurrency(entry.amount) }),
  );
}
