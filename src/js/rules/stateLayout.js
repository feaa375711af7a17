// The layout of the stored application state: the default state of a first start, the
// repair of keys that older or hand-edited states may lack, and the check that a stored
// state can be read at all. Plain functions, no page and no database.

import { months } from '../core/config.js';
import { FIXED_BY_NATURE_CATEGORIES, untypedFixedByNature } from './fixedByNature.js';

// Version stamp of the layout this code writes (settings.dataVersion).
export const CURRENT_DATA_VERSION = 2;

export const DEFAULT_INCOME_CATEGORIES = Object.freeze([
  'Salário',
  'Vendas',
  'Serviços',
  'Investimentos',
  'Reembolsos',
  'Rendimentos',
  'Aluguéis',
  'Benefícios',
  'Doações',
]);

// "Compras Parceladas" is the installment system category and stays last.
export const DEFAULT_EXPENSE_CATEGORIES = Object.freeze([
  'Moradia',
  'Alimentação',
  'Transporte',
  'Saúde',
  'Pets',
  'Educação',
  'Lazer',
  'Supermercado',
  'Água',
  'Luz',
  'Gás',
  'Internet',
  'Celular',
  'Streaming',
  'Impostos',
  'Compras',
  'Viagens',
  'Cuidados Pessoais',
  'Outras Despesas',
  'Compras Parceladas',
]);

// The three lists every month record holds.
export const MONTH_LISTS = Object.freeze(['income', 'expenses', 'movements']);

// The years the app can show and store (year buckets, settings.currentYear).
const MIN_YEAR = 1900;
const MAX_YEAR = 9999;

/** Whether a year (number or its text) is one the app can show and store. */
export const isStorableYear = (year) => /^-?\d+$/.test(String(year)) && Number(year) >= MIN_YEAR && Number(year) <= MAX_YEAR;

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
      categoryTypes: Object.fromEntries(FIXED_BY_NATURE_CATEGORIES.map((name) => [name, 'fixed'])),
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
 * missing category lists get the defaults, the default categories fixed by nature that have no
 * type chosen get "fixed" (a ledger kept before they started so), and the two flags get their
 * defaults. Values that are present are never replaced. Call only on settings that passed
 * findUnreadablePart.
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
  if (isRecord(settings.categoryTypes)) {
    for (const name of untypedFixedByNature(settings.categories.expense, settings.categoryTypes))
      settings.categoryTypes[name] = 'fixed';
  }
  if (settings.hasSeenWelcome === undefined) settings.hasSeenWelcome = false;
  if (settings.isYearSummaryVisible === undefined) settings.isYearSummaryVisible = true;
  return settings;
}

/**
 * Keys of the year buckets: the year number in its plain text form ("2025").
 * @param {object} data
 * @returns {string[]}
 */
export function yearBucketKeys(data) {
  return Object.keys(data).filter((key) => /^-?\d+$/.test(key) && String(Number(key)) === key);
}

/**
 * The year a state opens on: settings.currentYear when it is a whole number (or its text),
 * else null so that the caller falls back to the calendar year.
 */
export function storedYear(settings) {
  const year =
    typeof settings?.currentYear === 'string' && /^\s*-?\d+\s*$/.test(settings.currentYear)
      ? Number(settings.currentYear)
      : settings?.currentYear;
  return Number.isInteger(year) && year >= MIN_YEAR && year <= MAX_YEAR ? year : null;
}

const isAmount = (value) => typeof value === 'number' && Number.isFinite(value);

// Settings lists whose items the page reads field by field: each must be a record. Lists that
// features add later need no line here to be kept; a line only adds the record check.
const SETTINGS_RECORD_LISTS = ['accounts', 'creditCards', 'debts', 'recurringExpenses', 'investmentParameters'];

/**
 * Says what part of a state this code cannot read, in Portuguese, or null when it can read all
 * of it. The boot asks it of the stored state and the import of a backup, so both accept the
 * same states. A missing piece is readable (it is filled); a piece of the wrong kind is not,
 * because replacing it would throw the user's data away: settings and their collections, the
 * year buckets (keyed by a year from 1900 to 9999), months and month lists, every entry and
 * transfer (a record with a numeric amount), every account, card, debt, template and
 * investment parameter (a record) and every category name (a text). It checks shapes only,
 * not the rules of each feature, and keys it does not know are left alone.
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
  for (const key of SETTINGS_RECORD_LISTS) {
    const index = Array.isArray(settings[key]) ? settings[key].findIndex((item) => !isRecord(item)) : -1;
    if (index !== -1) return `o item ${index + 1} de "settings.${key}" não é um registro`;
  }
  for (const type of ['income', 'expense']) {
    const list = settings.categories?.[type];
    if (isAbsent(list)) continue;
    if (!Array.isArray(list)) return `"settings.categories.${type}" não é uma lista`;
    if (!list.every((name) => typeof name === 'string')) return `uma categoria de "settings.categories.${type}" não é um texto`;
  }
  // The trash must be a list; an item it cannot read is dropped by its purge, not kept as a
  // reason to stop (it holds only what the user deleted).
  if (!isAbsent(data.trash) && !Array.isArray(data.trash)) return '"trash" não é uma lista';
  for (const yearKey of yearBucketKeys(data)) {
    const bucket = data[yearKey];
    if (isAbsent(bucket)) continue;
    if (Number(yearKey) < MIN_YEAR || Number(yearKey) > MAX_YEAR)
      return `o ano ${yearKey} está fora do intervalo de ${MIN_YEAR} a ${MAX_YEAR}`;
    if (!isRecord(bucket)) return `o ano ${yearKey} não é um registro`;
    for (const monthName of months) {
      const monthRecord = bucket[monthName];
      if (isAbsent(monthRecord)) continue;
      if (!isRecord(monthRecord)) return `${monthName} de ${yearKey} não é um registro`;
      for (const list of MONTH_LISTS) {
        const items = monthRecord[list];
        if (isAbsent(items)) continue;
        if (!Array.isArray(items)) return `a lista "${list}" de ${monthName} de ${yearKey} não é uma lista`;
        const index = items.findIndex((item) => !isRecord(item) || !isAmount(item.amount));
        if (index !== -1)
          return `o item ${index + 1} de "${list}" de ${monthName} de ${yearKey} não é um registro com valor numérico`;
      }
    }
  }
  return null;
}

// The deepest nesting of lists and records a state may have. The app's own data goes about
// eight levels down; anything far deeper cannot be the app's and may be too deep to store.
export const MAX_NESTING_DEPTH = 64;

/** Whether lists and records nest deeper than `limit` levels (walked without recursion). */
export function nestsDeeperThan(value, limit = MAX_NESTING_DEPTH) {
  /** @type {[any, number][]} */
  const pending = [[value, 1]];
  for (let next = pending.pop(); next; next = pending.pop()) {
    const [current, depth] = next;
    if (depth > limit) return true;
    for (const key in current) {
      const child = current[key];
      if (child !== null && typeof child === 'object') pending.push([child, depth + 1]);
    }
  }
  return false;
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
