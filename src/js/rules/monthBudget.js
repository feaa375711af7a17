// A month's budgets by category: the key they are kept under, the categories offered, the map
// after a save and why the window's fields cannot be saved, and the progress bars of the
// month's spending.

import { INSTALLMENT_SYSTEM_CATEGORY } from '../core/config.js';
import { isRecord } from './stateLayout.js';
import { maskedValueToFloat, moneyLimitRefusal, moneyTextProblem } from '../core/money.js';

/** The refusal of a negative budget, naming its category. */
export function negativeBudgetMessage(category) {
  return `O orçamento de "${category}" não pode ser negativo. Deixe em branco ou com '0' para não orçar.`;
}

/** "2025-Março": the key of a month's budgets. */
export function budgetMonthKey(year, monthName) {
  return `${year}-${monthName}`;
}

/** A stored amount counts only as a number above 0. */
export function isBudgetAmount(value) {
  return typeof value === 'number' && Number.isFinite(value) && value > 0;
}

/** The month's map of category to amount, or null when there is none (or it is no map). */
export function monthBudgetOf(budgets, monthKey) {
  if (!isRecord(budgets) || !Object.hasOwn(budgets, monthKey)) return null;
  const monthBudget = budgets[monthKey];
  return isRecord(monthBudget) ? monthBudget : null;
}

/** The expense categories the window offers: stored order, without the installment category. */
export function budgetCategoriesOffered(expenseCategories) {
  if (!Array.isArray(expenseCategories)) return [];
  return expenseCategories.filter((name) => typeof name === 'string' && name !== INSTALLMENT_SYSTEM_CATEGORY);
}

/**
 * The month's map after a save: `fields` are [category, typed text] pairs of the window, read
 * by the money fields' reader (budgetFieldsRefusal has refused the texts that are no amount).
 * An amount above 0 is set, an empty field or 0 removes the category. Categories the window
 * did not show keep their entries; kept entries keep their place and new ones come last. The
 * stored map is not changed (a new one is returned).
 */
export function monthBudgetAfterSave(previous, fields) {
  const next = isRecord(previous) ? { ...previous } : {};
  for (const [category, text] of fields) {
    const amount = maskedValueToFloat(text);
    if (amount > 0) next[category] = amount;
    else delete next[category];
  }
  return next;
}

/**
 * The categories of the month's map that the window does not offer (deleted since, or the
 * installment system category of an older version), in the map's order: the window shows
 * them apart so that their budgets, whose bars are on the page, can be seen and removed.
 */
export function budgetCategoriesNotOffered(monthBudget, expenseCategories) {
  if (!isRecord(monthBudget)) return [];
  const offered = new Set(budgetCategoriesOffered(expenseCategories));
  return Object.keys(monthBudget).filter((category) => !offered.has(category));
}

/**
 * Why the window's fields cannot be saved, or null: a negative amount (naming its category),
 * a text that is no amount (naming its category and how to type it, as the field itself says)
 * or an amount beyond the app's ceiling. Empty and zero texts remove a budget.
 */
export function budgetFieldsRefusal(fields) {
  for (const [category, text] of fields) {
    const amount = maskedValueToFloat(text);
    if (amount < 0 || /^\s*-/.test(String(text ?? ''))) return negativeBudgetMessage(category);
    if (Number.isNaN(amount)) return moneyTextProblem(text, { fieldName: category, signed: true });
    const beyond = moneyLimitRefusal(amount);
    if (beyond) return beyond;
  }
  return null;
}

/**
 * One bar per budgeted category, in the map's order: spent = every expense of the month in that
 * category, whatever its status; percent = spent / budget x 100; over = spent above the budget
 * (spending exactly the budget is not over). Categories whose amount is unreadable are left out.
 */
export function budgetProgressRows(monthBudget, expenses) {
  if (!isRecord(monthBudget)) return [];
  const spentByCategory = new Map();
  for (const expense of expenses ?? []) {
    if (!expense || typeof expense.amount !== 'number' || !Number.isFinite(expense.amount)) continue;
    spentByCategory.set(expense.category, (spentByCategory.get(expense.category) ?? 0) + expense.amount);
  }
  const rows = [];
  for (const [category, budget] of Object.entries(monthBudget)) {
    if (!isBudgetAmount(budget)) continue;
    const spent = spentByCategory.get(category) ?? 0;
    const percent = (spent / budget) * 100;
    rows.push({
      category,
      budget,
      spent,
      percent,
      over: spent > budget,
      fillPercent: Math.min(Math.max(percent, 0), 100),
      label: `${Math.round(percent)}%`,
    });
  }
  return rows;
}
