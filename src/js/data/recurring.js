// Recurring expenses: templates in settings.recurringExpenses turned into one pending expense
// (an instance) per month of their validity, the template window, and the rebuilding of the
// pending instances after every change of a template. Paid instances are never touched: they
// keep the values they were paid with.

import { months } from '../core/config.js';
import { appData } from './state.js';
import { forEachMonthRecord } from '../rules/ledger.js';
import { isPendingExpense, PENDING } from '../rules/entryStatus.js';
import { applyLoggedAndSave } from './savedChange.js';
import { deletionNaming } from '../rules/changeLabels.js';
import { ui } from '../ui/uiElements.js';
import { formatFloatForMaskedInput } from '../core/money.js';
import { getTodayLocalISOString, pad2 } from '../core/dates.js';
import { showStatus, closeModal, openConfirmationModal, generateId, setValue } from '../ui/utils.js';
import { h } from '../ui/dom.js';
import { suggestCategoryWhileTyping } from './categories.js';
import { recurringDueDateInMonth } from '../rules/recurringDueDate.js';
import { readRecurringTemplate, RECURRING_TEMPLATE_MESSAGES } from '../rules/recurringTemplate.js';

export const MESSAGES = {
  ...RECURRING_TEMPLATE_MESSAGES,
  notFound: 'Erro: Conta recorrente não encontrada.',
  updated: 'Conta recorrente atualizada!',
  added: 'Conta recorrente adicionada!',
  deleted: 'Conta recorrente e suas despesas foram removidas.',
};

// ---------------------------------------------------------------------------------------------
// Generation (no page needed)

/** A new pending instance of the template, due on `date`. */
function buildRecurringInstance(template, date) {
  return {
    id: generateId(),
    recurringExpenseId: template.id,
    isRecurring: true,
    isFromInstallment: false,
    description: template.description,
    amount: template.amount,
    date,
    category: template.category,
    paymentStatus: PENDING,
  };
}

// The month ("YYYY-MM") of a "YYYY-MM-DD" date.
const monthKeyOf = (dateText) => String(dateText ?? '').slice(0, 7);
const monthKey = (year, monthIndex) => `${year}-${pad2(monthIndex + 1)}`;

/**
 * Instances lying outside the month they belong to (paid with a date in another month), as a
 * map from their own month ("YYYY-MM") to the set of their template ids. One walk of the ledger.
 * @returns {Map<string, Set<string>>}
 */
function findDisplacedInstances(data) {
  const displaced = new Map();
  forEachMonthRecord(data, (monthRecord, yearKey, monthName) => {
    const here = monthKey(Number(yearKey), months.indexOf(monthName));
    for (const entry of monthRecord.expenses ?? []) {
      if (entry?.recurringExpenseId === undefined || !entry.recurringDueDate) continue;
      const own = monthKeyOf(entry.recurringDueDate);
      if (own === here) continue;
      if (!displaced.has(own)) displaced.set(own, new Set());
      displaced.get(own).add(entry.recurringExpenseId);
    }
  });
  return displaced;
}

/**
 * Adds the month's missing recurring instances; a month that already has an instance of a
 * template (of any status, lying in the month or paid from another one) gets no second one.
 * The month record must exist. Does not save. `displaced` (from findDisplacedInstances) may be
 * passed when many months are prepared in a row, so that the ledger is walked once for all.
 * Inside a change the instances are added through its `log`; without one they are added as a
 * month is prepared (at the boot, or a month first opened), which the next save stores.
 * @param {Map<string, Set<string>> | null} [displaced]
 * @param {import('./changeLog.js').ChangeLog | null} [log]
 */
export function generateRecurringExpensesForMonth(year, monthName, displaced = null, log = null) {
  const templates = appData.settings?.recurringExpenses;
  if (!Array.isArray(templates) || templates.length === 0) return;
  const monthIndex = months.indexOf(monthName);
  const expenses = appData[String(year)]?.[monthName]?.expenses;
  if (monthIndex === -1 || !Array.isArray(expenses)) return;
  const yearNumber = Number(year);
  const here = monthKey(yearNumber, monthIndex);
  // Templates that already have an instance belonging to this month, whatever its status: the
  // month's own entries (one pass over the month; an instance paid into this month from
  // another one does not count) and those paid away into other months.
  const present = new Set((displaced ?? findDisplacedInstances(appData)).get(here));
  for (const entry of expenses) {
    if (entry?.recurringExpenseId !== undefined && (!entry.recurringDueDate || monthKeyOf(entry.recurringDueDate) === here)) {
      present.add(entry.recurringExpenseId);
    }
  }

  for (const template of templates) {
    if (!template?.startDate || present.has(template.id)) continue;
    const dueDate = recurringDueDateInMonth(template, yearNumber, monthIndex);
    if (dueDate === null) continue;
    const instance = buildRecurringInstance(template, dueDate);
    if (log) log.push(expenses, instance);
    else expenses.push(instance);
    present.add(template.id);
  }
}

/**
 * generateRecurringExpensesForMonth for many months in a row, sharing one walk of the ledger
 * (through `log` when given).
 * @param {import('./changeLog.js').ChangeLog | null} [log]
 */
export function recurringGeneratorForBatch(log = null) {
  /** @type {Map<string, Set<string>> | null} */
  let displaced = null;
  return (year, monthName) => {
    if (!(appData.settings?.recurringExpenses?.length > 0)) return;
    displaced ??= findDisplacedInstances(appData);
    generateRecurringExpensesForMonth(year, monthName, displaced, log);
  };
}

/**
 * Brings the instances in line with the templates, through `log`: every pending instance is
 * removed and each stored month generated again. Paid or reconciled instances stay with their
 * template link.
 */
export function updateRecurringInstances(log) {
  forEachMonthRecord(appData, (monthRecord) => {
    const expenses = monthRecord.expenses;
    if (!Array.isArray(expenses)) return;
    // From the end, so that the indexes still to visit do not move.
    for (let index = expenses.length - 1; index >= 0; index -= 1) {
      const entry = expenses[index];
      if (entry.isRecurring === true && isPendingExpense(entry)) log.removeAt(expenses, index);
    }
  });
  const generate = recurringGeneratorForBatch(log);
  forEachMonthRecord(appData, (monthRecord, yearKey, monthName) => {
    generate(Number(yearKey), monthName);
  });
}

// ---------------------------------------------------------------------------------------------
// The template window

const templates = () => appData.settings.recurringExpenses ?? [];

// The template list, made through `log` when missing.
function templateListIn(log) {
  if (appData.settings.recurringExpenses === undefined || appData.settings.recurringExpenses === null) {
    log.set(appData.settings, 'recurringExpenses', []);
  }
  return appData.settings.recurringExpenses;
}
const findTemplate = (id) => templates().find((template) => template.id === id) ?? null;

/** Opens the window for the template with this id, or empty for a new one. */
export function openRecurringExpenseModal(id) {
  ui.recurringExpenseForm?.reset();
  const template = id ? findTemplate(id) : null;
  if (ui.recurringExpenseId) ui.recurringExpenseId.value = template ? template.id : '';
  if (ui.recurringExpenseModalTitle) {
    ui.recurringExpenseModalTitle.textContent = template ? 'Editar Conta Recorrente' : 'Nova Conta Recorrente';
  }
  const select = ui.recurringExpenseCategory;
  if (select) {
    const names = appData.settings.categories?.expense ?? [];
    select.replaceChildren(...names.map((name) => h('option', { value: name, text: name })));
  }
  if (template) {
    setValue(ui.recurringExpenseDescription, template.description);
    setValue(ui.recurringExpenseAmount, formatFloatForMaskedInput(template.amount));
    setValue(ui.recurringExpenseDueDay, String(template.dueDay ?? ''));
    setValue(ui.recurringExpenseCategory, template.category);
    setValue(ui.recurringExpenseStartDate, template.startDate);
    setValue(ui.recurringExpenseEndDate, template.endDate ?? '');
  } else {
    setValue(ui.recurringExpenseStartDate, getTodayLocalISOString());
  }
  // A bill's description gets the category an expense with that description would get.
  suggestCategoryWhileTyping(ui.recurringExpenseDescription, ui.recurringExpenseCategory, () => 'expense');
  if (ui.recurringExpenseModalEl) ui.recurringExpenseModalEl.style.display = 'flex';
  ui.recurringExpenseDescription?.focus();
}

/** Validates and stores the template of the form, then rebuilds the pending instances. */
export async function handleSaveRecurringExpense(event) {
  event?.preventDefault();
  const editingId = ui.recurringExpenseId?.value ?? '';
  const { template, error } = readRecurringTemplate({
    description: ui.recurringExpenseDescription?.value,
    amount: ui.recurringExpenseAmount?.value,
    dueDay: ui.recurringExpenseDueDay?.value,
    category: ui.recurringExpenseCategory?.value,
    startDate: ui.recurringExpenseStartDate?.value,
    endDate: ui.recurringExpenseEndDate?.value,
  });
  if (error) {
    showStatus(error, 3000, true);
    return;
  }

  // The template is looked for in the change's turn. One deleted while its window was open is
  // not brought back nor reported as saved.
  const stored = await applyLoggedAndSave((log) => {
    if (editingId === '') {
      log.push(templateListIn(log), { id: generateId(), ...template });
    } else {
      const index = templates().findIndex((candidate) => candidate.id === editingId);
      if (index === -1) return false;
      log.set(templates(), index, { id: editingId, ...template });
    }
    updateRecurringInstances(log);
    return true;
  });
  if (!stored) {
    showStatus(MESSAGES.notFound, 3000, true);
    return;
  }
  closeModal(ui.recurringExpenseModalEl);
  showStatus(editingId !== '' ? MESSAGES.updated : MESSAGES.added, 2500);
}

export function handleEditRecurringExpense(id) {
  openRecurringExpenseModal(id);
}

/** Asks, then removes the template and its pending instances; paid ones stay. */
export function handleDeleteRecurringExpense(id) {
  const template = findTemplate(id);
  if (!template) return;
  // The description goes in as text: it is the user's own.
  const message = h(
    'span',
    {},
    `Tem certeza que deseja excluir "${template.description}"? Isso removerá TODAS as despesas futuras ligadas a ela.`,
  );
  openConfirmationModal('Excluir Conta Recorrente', message, () => deleteRecurringExpense(id));
}

/** Removes the template and rebuilds the instances, then saves and redraws. */
async function deleteRecurringExpense(id) {
  const description = findTemplate(id)?.description;
  const deleted = await applyLoggedAndSave(
    (log) => {
      const index = templates().findIndex((template) => template.id === id);
      if (index === -1) return false;
      log.removeAt(templates(), index);
      updateRecurringInstances(log);
      return true;
    },
    deletionNaming('a', 'conta recorrente', description),
  );
  if (!deleted) return;
  showStatus(MESSAGES.deleted, 2500);
}
