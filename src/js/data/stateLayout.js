// The layout of the stored application state: the default state of a first start, the
// repair of keys that older or hand-edited states may lack, and the check that a stored
// state can be read at all. Plain functions, no page and no database.

import { months } from '../core/config.js';

// Version stamp of the layout this code writes (settings.dataVersion).
export const CURRENT_DATA_VERSION = 2;

export const DEFAULT_INCOME_CATEGORIES = Object.freeze([
  'Salário', 'Vendas', 'Serviços', 'Investimentos', 'Reembolsos', 'Rendimentos', 'Aluguéis',
  'Benefícios', 'Doações',
]);

// "Compras Parceladas" is the installment system category and stays last.
export const DEFAULT_EXPENSE_CATEGORIES = Object.freeze([
  'Moradia', 'Alimentação', 'Transporte', 'Saúde', 'Pets', 'Educação', 'Lazer', 'Supermercado',
  'Água', 'Luz', 'Gás', 'Internet', 'Celular', 'Streaming', 'Impostos', 'Compras', 'Viagens',
  'Cuidados Pessoais', 'Outras Despesas', 'Compras Parceladas',
]);

const MONTH_LISTS = ['income', 'expenses', 'movements'];

// Settings keys holding collections. Absent (or null) means "none yet", so filling them
// loses nothing; present with another type means the state is not what this code can read.
const SETTINGS_LISTS = ['accounts', 'creditCards', 'investmentParameters', 'debts', 'recurringExpenses'];
const SETTINGS_MAPS = ['budgets', 'categoryTypes'];

export function isRecord(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const isAbsent = (value) => value === undefined || value === null;

/** The state of a first start: every settings key at its default and no year buckets. */
export function buildDefaultState(now = new Date()) {
  const time = now.getTime();
  return {
    settings: {
      currentYear: now.getFullYear(),
      theme: 'light',
      dataVersion: CURRENT_DATA_VERSION,
      categories: { income: [...DEFAULT_INCOME_CATEGORIES], expense: [...DEFAULT_EXPENSE_CATEGORIES] },
      categoryTypes: {},
      debts: [],
      recurringExpenses: [],
      budgets: {},
      accounts: [
        { id: `acc-${time}-1`, name: 'Carteira (Dinheiro)', type: 'cash', balance: 0 },
        { id: `acc-${time}-2`, name: 'Conta Corrente Principal', type: 'checking', balance: 0 },
      ],
      balancesVisible: true,
      isYearSummaryVisible: true,
      creditCards: [],
      investmentParameters: [],
      cachedRates: { cdi: { value: 0, lastUpdated: null } },
      hasSeenWelcome: false,
    },
  };
}

/**
 * Fills, in place, the settings keys a stored state may lack: the collections become empty,
 * missing category lists get the defaults, and the two flags get their defaults. Values that
 * are present are never replaced. Call only on settings that passed findUnreadablePart.
 */
export function fillMissingSettings(settings) {
  for (const key of SETTINGS_LISTS) {
    if (isAbsent(settings[key])) settings[key] = [];
  }
  for (const key of SETTINGS_MAPS) {
    if (isAbsent(settings[key])) settings[key] = {};
  }
  if (isAbsent(settings.categories)) settings.categories = {};
  if (isAbsent(settings.categories.income)) settings.categories.income = [...DEFAULT_INCOME_CATEGORIES];
  if (isAbsent(settings.categories.expense)) settings.categories.expense = [...DEFAULT_EXPENSE_CATEGORIES];
  if (settings.hasSeenWelcome === undefined) settings.hasSeenWelcome = false;
  if (settings.isYearSummaryVisible === undefined) settings.isYearSummaryVisible = true;
  return settings;
}

/** Keys of the year buckets: the year number in its plain text form ("2025"). */
export function yearBucketKeys(data) {
  return Object.keys(data).filter((key) => /^-?\d+$/.test(key) && String(Number(key)) === key);
}

/**
 * The year a state opens on: settings.currentYear when it is a whole number (or its text),
 * else null so that the caller falls back to the calendar year.
 */
export function storedYear(settings) {
  const year = typeof settings?.currentYear === 'string' && /^\s*-?\d+\s*$/.test(settings.currentYear)
    ? Number(settings.currentYear)
    : settings?.currentYear;
  return Number.isInteger(year) ? year : null;
}

/**
 * Says what part of a stored state this code cannot read, in Portuguese, or null when it can
 * read all of it. A missing piece is readable (it is filled); a piece of the wrong kind is
 * not, because replacing it would throw the user's data away.
 */
export function findUnreadablePart(data) {
  if (!isRecord(data)) return 'o estado salvo não é um registro';
  const { settings } = data;
  if (isAbsent(settings)) return 'o estado salvo não tem "settings"';
  if (!isRecord(settings)) return '"settings" não é um registro';
  for (const key of SETTINGS_LISTS) {
    if (!isAbsent(settings[key]) && !Array.isArray(settings[key])) return `"settings.${key}" não é uma lista`;
  }
  for (const key of [...SETTINGS_MAPS, 'categories']) {
    if (!isAbsent(settings[key]) && !isRecord(settings[key])) return `"settings.${key}" não é um registro`;
  }
  for (const type of ['income', 'expense']) {
    const list = settings.categories?.[type];
    if (!isAbsent(list) && !Array.isArray(list)) return `"settings.categories.${type}" não é uma lista`;
  }
  for (const yearKey of yearBucketKeys(data)) {
    const bucket = data[yearKey];
    if (isAbsent(bucket)) continue;
    if (!isRecord(bucket)) return `o ano ${yearKey} não é um registro`;
    for (const monthName of months) {
      const monthRecord = bucket[monthName];
      if (isAbsent(monthRecord)) continue;
      if (!isRecord(monthRecord)) return `${monthName} de ${yearKey} não é um registro`;
      for (const list of MONTH_LISTS) {
        if (!isAbsent(monthRecord[list]) && !Array.isArray(monthRecord[list])) {
          return `a lista "${list}" de ${monthName} de ${yearKey} não é uma lista`;
        }
      }
    }
  }
  return null;
}

/** Every expense entry of every month of every year bucket, in calendar order. */
export function collectAllExpenses(data) {
  const expenses = [];
  for (const yearKey of yearBucketKeys(data).sort((a, b) => Number(a) - Number(b))) {
    for (const monthName of months) {
      const list = data[yearKey]?.[monthName]?.expenses;
      if (Array.isArray(list)) expenses.push(...list);
    }
  }
  return expenses;
}
