// The investment lab's computations, apart from the page: the banner for the CDI rate state,
// which investment types need the CDI, the annual rate of an investment, the days of a
// projection, the projection itself with Brazil's regressive income tax, and the savings hint.

import { formatDateForInput, pad2 } from '../core/dates.js';
import { DECIMAL_FORMAT_MESSAGE, parseDecimalText } from '../core/money.js';

const CDI_DEPENDENT_TYPES = new Set(['cdi', 'poupanca']);
const MS_PER_DAY = 86_400_000;
const DAYS_PER_YEAR = 365;
// The savings account earns 70 % of the CDI.
const SAVINGS_SHARE_OF_CDI = 0.7;

const CACHED_BANNER_END = ' (cache). Conecte-se para dados mais recentes.';
const UNAVAILABLE_BANNER_TEXT = 'Falha na conexão. A projeção de rendimentos que dependem da Taxa DI está desabilitada.';

/** DD/MM/YYYY of an ISO date-time on the local calendar; "" when it is no date. */
export function displayDateOfTimestamp(timestamp) {
  const date = new Date(timestamp ?? '');
  if (Number.isNaN(date.getTime())) return '';
  return `${pad2(date.getDate())}/${pad2(date.getMonth() + 1)}/${date.getFullYear()}`;
}

/** The lab's banner for a rate state: { kind: 'cached' | 'unavailable', text }, or null for none. */
export function rateBanner(rateState) {
  if (rateState?.source === 'cached') {
    return { kind: 'cached', text: `Usando taxa DI de ${displayDateOfTimestamp(rateState.timestamp)}${CACHED_BANNER_END}` };
  }
  if (rateState?.source === 'unavailable') return { kind: 'unavailable', text: UNAVAILABLE_BANNER_TEXT };
  return null;
}

/** Projections of CDI-dependent types are refused while the rate is unavailable. */
export function isProjectionBlocked(rateState, type) {
  return rateState?.source === 'unavailable' && CDI_DEPENDENT_TYPES.has(type);
}

/**
 * A CDI-dependent projection waits while the rate service has not answered yet and there is
 * no rate to use: it would otherwise project with a CDI of 0.
 */
export function isWaitingForRate(rateState, type) {
  if (!CDI_DEPENDENT_TYPES.has(type) || rateState?.source === 'unavailable') return false;
  const value = rateState?.value;
  return !(typeof value === 'number' && Number.isFinite(value) && value !== 0);
}

// The contracted rate of the parameters window, in percent: for a post-fixed investment the
// share of the CDI (100 = 100 % of the CDI), for a fixed-rate one the rate a year. Beyond these
// bounds a figure is a typing mistake (1.000 % a year) or a loss of everything.
export const MIN_INVESTMENT_RATE_EXCLUSIVE = -100;
export const MAX_INVESTMENT_RATE = 1000;
export const RATE_RANGE_MESSAGE =
  'Taxa fora do intervalo aceito: informe um valor acima de -100% e até 1.000% (ex.: 100 para 100% do CDI, 10,5 para prefixado).';
export const RATE_MISSING_MESSAGE = 'Informe a taxa contratada (ex.: 100 para 100% do CDI, 10,5 para prefixado).';

// Projections reach at most this far; beyond it the figures stop meaning anything (and the
// compounding leaves the range of numbers).
const MAX_PROJECTION_YEARS = 100;

/** True when `toIso` lies more than MAX_PROJECTION_YEARS calendar years after `fromIso`. */
export function isBeyondProjectionLimit(fromIso, toIso) {
  const [year, month, day] = String(fromIso).split('-').map(Number);
  const limit = new Date(Date.UTC(year + MAX_PROJECTION_YEARS, month - 1, day, 12));
  return daysBetween(fromIso, toIso) > Math.round((limit.getTime() - utcNoon(fromIso)) / MS_PER_DAY);
}

/** "10,5" for 10.5: a stored rate as the parameters window shows it. */
export function rateFieldText(rate) {
  if (typeof rate !== 'number' || !Number.isFinite(rate) || rate === 0) return '';
  return String(rate).replace('.', ',');
}

/** "17,5": a percentage with one decimal, written the Brazilian way. */
export function percentText(fraction) {
  return (fraction * 100).toFixed(1).replace('.', ',');
}

/**
 * Annual rate as a fraction (0.149 for 14.9 % a year) of an investment `type` with its
 * contracted `rate` in percent, given the CDI in percent (null or 0 counts as 0). null for an
 * unknown type.
 */
export function annualRateFor(type, rate, cdiPercent) {
  const cdi = typeof cdiPercent === 'number' && Number.isFinite(cdiPercent) ? cdiPercent : 0;
  const contracted = typeof rate === 'number' && Number.isFinite(rate) ? rate : 0;
  if (type === 'cdi') return (cdi / 100) * (contracted / 100);
  if (type === 'prefixado') return contracted / 100;
  if (type === 'poupanca') return (cdi * SAVINGS_SHARE_OF_CDI) / 100;
  return null;
}

/** Regressive income tax rate by term; the savings account is exempt. */
export function incomeTaxRate(type, days) {
  if (type === 'poupanca') return 0;
  if (days <= 180) return 0.225;
  if (days <= 360) return 0.2;
  if (days <= 720) return 0.175;
  return 0.15;
}

function utcNoon(isoDate) {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(isoDate ?? ''));
  if (!match) return Number.NaN;
  return Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3]), 12);
}

/** Calendar days from one "YYYY-MM-DD" to another (NaN when either is no date). */
export function daysBetween(fromIso, toIso) {
  return Math.round((utcNoon(toIso) - utcNoon(fromIso)) / MS_PER_DAY);
}

/** The same day a year after a "YYYY-MM-DD" (29 February goes to 1 March). */
export function sameDayNextYear(isoDate) {
  const [year, month, day] = String(isoDate).split('-').map(Number);
  return formatDateForInput(new Date(Date.UTC(year + 1, month - 1, day)));
}

/**
 * The projection of `startValue` over `days` calendar days at `annualRate` (a fraction),
 * compounded daily on a 365-day year, with the income tax of `type` on the gross yield.
 * A loss pays no tax.
 */
export function projectInvestment({ startValue, days, annualRate, type }) {
  const dailyRate = (1 + annualRate) ** (1 / DAYS_PER_YEAR) - 1;
  const projectedValue = startValue * (1 + dailyRate) ** days;
  const grossYield = projectedValue - startValue;
  const taxRate = incomeTaxRate(type, days);
  const tax = grossYield > 0 ? grossYield * taxRate : 0;
  return { projectedValue, grossYield, taxRate, tax, netValue: projectedValue - tax };
}

const HINT_THRESHOLD = 10;
const HINT_MAX_SUGGESTION = 200;

/** The savings hint: null below the threshold, else the average and the suggested monthly amount. */
export function savingsHint(averageMonthlySavings) {
  if (!(averageMonthlySavings > HINT_THRESHOLD)) return null;
  return { average: averageMonthlySavings, suggestion: Math.min(HINT_MAX_SUGGESTION, averageMonthlySavings) };
}

/**
 * The record the window saves ({ record }), or { refusal } with the message. The rate is read
 * with a decimal comma or a point; the types that use it need one within the sane range. The
 * savings account does not use it (its field is hidden): a readable rate is kept, else 0.
 */
export function buildInvestmentParameters(accountId, type, rateText) {
  const text = String(rateText ?? '').trim();
  const rate = parseDecimalText(text);
  if (type === 'poupanca') return { record: { accountId, type, rate: Number.isFinite(rate) ? rate : 0 } };
  if (text === '') return { refusal: RATE_MISSING_MESSAGE };
  if (Number.isNaN(rate)) return { refusal: DECIMAL_FORMAT_MESSAGE };
  if (!(rate > MIN_INVESTMENT_RATE_EXCLUSIVE && rate <= MAX_INVESTMENT_RATE)) return { refusal: RATE_RANGE_MESSAGE };
  return { record: { accountId, type, rate } };
}
