// The panel "Alertas de Cobrança (IA)": the receivables of the viewed month that fall due
// within a week or are already late, latest first, each with a message, an icon and a colour
// by its days left. Only the viewed month's record is read; the panel hides when there is
// nothing to show. This module writes nothing.

import { appData } from '../data/state.js';
import { monthRecordOf } from '../rules/ledger.js';
import { ui } from '../ui/uiElements.js';
import { formatCurrency } from '../core/money.js';
import { getDaysUntil } from '../core/dates.js';
import { h, icon } from '../ui/dom.js';
import { viewedMonthName, viewedYear } from '../ui/viewedPeriod.js';
import { alertLook, collectionAlerts } from '../rules/collectionAlerts.js';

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
