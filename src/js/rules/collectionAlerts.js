// The collection alerts of a month's receivables: which fall due within a week or are late, and
// the message, icon and colour of each.

import { isReceivableIncome } from './entryStatus.js';
import { isCalendarDate } from './receivableGroups.js';

const ALERT_WINDOW_DAYS = 7;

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
