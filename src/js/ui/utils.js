// Small services used by every screen of the main page: the status bar, windows and the
// confirmation window, accordions, the currency mask, money and date formatting, identifiers
// and debouncing. The text computations are plain functions that need no page.

import * as ui from './uiElements.js';
import { setCurrentConfirmAction } from '../data/state.js';

const MODAL_CLOSE_CALLBACK_DELAY = 150;
const MS_PER_DAY = 86_400_000;
const NO_BREAK_SPACE = '\u00A0';

// ---------------------------------------------------------------------------------------------
// Status bar

let statusHideTimer = null;

// Shows one message at a time: a new message replaces the current one at once and gets its
// own full duration.
export function showStatus(message, duration = 3000, isError = false) {
  const bar = ui.statusBar;
  if (!bar) return;
  clearTimeout(statusHideTimer);
  bar.textContent = message;
  bar.classList.remove('status-error', 'status-success');
  bar.classList.add(isError ? 'status-error' : 'status-success');
  bar.classList.add('visible');
  statusHideTimer = setTimeout(() => {
    bar.classList.remove('visible');
    statusHideTimer = null;
  }, duration);
}

// ---------------------------------------------------------------------------------------------
// Windows

export function closeModal(modalEl, callback) {
  if (modalEl) modalEl.style.display = 'none';
  if (typeof callback === 'function') setTimeout(callback, MODAL_CLOSE_CALLBACK_DELAY);
}

// `message` is markup (callers use emphasis and line breaks); any text taken from the user's
// data must be passed through escapeHtml first. A DOM node is also accepted and inserted as is.
// `onConfirm` may be none: with a label such as "Entendido" the window is a plain notice.
// The confirm button looks destructive (red) unless `destructive` is false, for a question
// that records something rather than removing it.
export function openConfirmationModal(title, message, onConfirm, confirmLabel, { destructive = true } = {}) {
  const modal = ui.confirmationModalEl;
  if (ui.confirmationTitle) ui.confirmationTitle.textContent = title;
  if (ui.confirmationMessage) {
    if (globalThis.Node && message instanceof globalThis.Node) ui.confirmationMessage.replaceChildren(message);
    else ui.confirmationMessage.innerHTML = message ?? '';
  }
  if (ui.confirmActionButton) {
    ui.confirmActionButton.textContent = confirmLabel || 'Confirmar';
    ui.confirmActionButton.classList.toggle('btn-danger', destructive);
    ui.confirmActionButton.classList.toggle('btn-primary', !destructive);
  }
  setCurrentConfirmAction(typeof onConfirm === 'function' ? onConfirm : null);
  if (modal) modal.style.display = 'flex';
}

const HTML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// Makes a text safe to place inside markup.
export function escapeHtml(text) {
  return String(text ?? '').replace(/[&<>"']/g, (char) => HTML_ESCAPES[char]);
}

// Each click on the trigger opens or closes the content and turns the chevron. Wires nothing
// when any of the three elements is missing.
export function setupAccordion(triggerId, contentId, chevronSelector) {
  const trigger = document.getElementById(triggerId);
  const content = document.getElementById(contentId);
  const chevron = trigger?.querySelector(chevronSelector);
  if (!trigger || !content || !chevron) return;
  trigger.addEventListener('click', () => {
    const expanded = trigger.getAttribute('aria-expanded') === 'true';
    trigger.setAttribute('aria-expanded', expanded ? 'false' : 'true');
    content.classList.toggle('expanded');
    chevron.classList.toggle('rotated');
  });
}

// ---------------------------------------------------------------------------------------------
// Currency mask and money text

// The text of a money field after the mask: only digits are kept and the last two become the
// cents, so typing 1, 2, 3, 4, 5, 6 shows 0,1 - 0,12 - 1,23 - 12,34 - 123,45 - 1.234,56.
export function maskCurrencyText(text) {
  const digits = String(text ?? '').replace(/\D/g, '');
  if (digits === '') return '';
  let masked = digits.length === 1 ? `,${digits}` : `${digits.slice(0, -2)},${digits.slice(-2)}`;
  // A "." after each digit followed by a multiple of three digits up to the comma.
  masked = masked.replace(/(\d)(?=(?:\d{3})+(?!\d))/g, '$1.');
  if (masked.length > 3 && masked.startsWith('0')) masked = masked.slice(1);
  if (masked.startsWith(',')) masked = `0${masked}`;
  return masked;
}

// The same for a field where a minus sign must stay visible so that it can be refused (a
// budget): "-123" shows -1,23 instead of silently becoming 1,23.
export function maskSignedCurrencyText(text) {
  const raw = String(text ?? '');
  return /^\s*-/.test(raw) ? `-${maskCurrencyText(raw)}` : maskCurrencyText(raw);
}

// Input handler of every money field.
export function applySimpleCurrencyMask(event) {
  const field = event?.target;
  if (!field || typeof field.value !== 'string') return;
  field.value = maskCurrencyText(field.value);
}

// 1.234,56 -> 1234.56; an empty text is 0; a text that does not start with a number is NaN.
export function maskedValueToFloat(maskedValue) {
  const text = String(maskedValue ?? '');
  if (text === '') return 0;
  const number = Number.parseFloat(text.replace(/\./g, '').replace(',', '.'));
  // parseFloat also reads "Infinity", which is no amount.
  return Number.isFinite(number) ? number : Number.NaN;
}

// A number typed in a plain (not masked) field, such as a rate or a percentage, the Brazilian
// way or the other: "2,5", "2.5", "-0,75", "1.234,56", "1,234.56". With both separators the
// last one is the decimal one; with one kind only, a single separator is decimal and repeated
// ones group thousands ("1.234.567"). Anything else (letters, two signs, "1,2,3,4" groups that
// are not of three, empty text) is NaN, never another number.
export function parseDecimalText(text) {
  const trimmed = String(text ?? '').trim().replace(/\s+/g, '');
  const match = /^([+-]?)([\d.,]+)$/.exec(trimmed);
  if (!match) return Number.NaN;
  const [, sign, body] = match;
  const lastComma = body.lastIndexOf(',');
  const lastPoint = body.lastIndexOf('.');
  let decimalMark = null;
  if (lastComma >= 0 && lastPoint >= 0) decimalMark = lastComma > lastPoint ? ',' : '.';
  else if (lastComma >= 0 || lastPoint >= 0) {
    const mark = lastComma >= 0 ? ',' : '.';
    decimalMark = body.split(mark).length === 2 ? mark : null;
  }
  const groupMark = decimalMark === ',' ? '.' : ',';
  const [whole, fraction = null, ...rest] = decimalMark ? body.split(decimalMark) : [body];
  if (rest.length > 0 || fraction === '' || (fraction !== null && !/^\d+$/.test(fraction))) return Number.NaN;
  const groups = whole.split(decimalMark ? groupMark : /[.,]/);
  const grouped = groups.length > 1;
  const bareFraction = groups[0] === '' && !grouped && fraction !== null;  // ",5"
  if (!(bareFraction || /^\d+$/.test(groups[0])) || (grouped && groups[0].length > 3) || groups.slice(1).some((group) => !/^\d{3}$/.test(group))) {
    return Number.NaN;
  }
  const number = Number(`${sign}${groups.join('') || '0'}${fraction === null ? '' : `.${fraction}`}`);
  return Number.isFinite(number) ? number : Number.NaN;
}

// The message of a plain number field whose text parseDecimalText cannot read.
export const DECIMAL_FORMAT_MESSAGE = 'Número inválido. Use apenas algarismos e a vírgula para os decimais (ex.: 2,5).';

// The largest amount the app takes, typed, pasted or restored: R$ 999.999.999.999,99. Beyond it
// sums in floating point lose cents and report texts lose digits. Every form that reads money
// (maskedValueToFloat) and the backup check refuse larger amounts with MONEY_LIMIT_MESSAGE.
export const MAX_MONEY_AMOUNT = 999_999_999_999.99;
export const MONEY_LIMIT_MESSAGE = 'Valor acima do limite permitido (R$ 999.999.999.999,99).';

// True for a finite number within the limit, whatever its sign.
export function isWithinMoneyLimit(value) {
  return typeof value === 'number' && Number.isFinite(value) && Math.abs(value) <= MAX_MONEY_AMOUNT;
}

// MONEY_LIMIT_MESSAGE when any of the amounts read from a form is beyond the limit, else null.
// Amounts that are not numbers are left to the caller's own check.
export function moneyLimitRefusal(...amounts) {
  const beyond = amounts.some((amount) => typeof amount === 'number' && !Number.isNaN(amount) && !isWithinMoneyLimit(amount));
  return beyond ? MONEY_LIMIT_MESSAGE : null;
}

// Rounds |value| to cents (half away from zero, on the number's shortest decimal form, as the
// engines' own currency formatting does) and writes it with "." grouping and "," decimals.
const PLAIN_TWO_DECIMALS = new Intl.NumberFormat('en-US', {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
  useGrouping: false,
});

function splitMoney(value) {
  const plain = PLAIN_TWO_DECIMALS.format(Math.abs(value));
  const [integerPart, cents] = plain.split('.');
  const grouped = integerPart.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  // An amount that rounds to zero gets no minus sign (e.g. -0.001 or float residue like -1e-13).
  const negative = value < 0 && /[1-9]/.test(plain);
  return { sign: negative ? '-' : '', amount: `${grouped},${cents}` };
}

// 1500.5 -> 1.500,50; -1234.5 -> -1.234,50; "" for anything that is not a finite number.
export function formatFloatForMaskedInput(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '';
  const { sign, amount } = splitMoney(value);
  return `${sign}${amount}`;
}

// Brazilian currency text: R$, a no-break space, the amount with two decimals; a negative
// amount has its minus before the symbol (-R$ 1.234,56). Built by hand so that every engine
// gives the same text.
export function formatCurrency(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return `R$${NO_BREAK_SPACE}0,00`;
  const { sign, amount } = splitMoney(value);
  return `${sign}R$${NO_BREAK_SPACE}${amount}`;
}

// The short units of amounts, largest first: "R$ 1,2 mil", "R$ 3,4 mi", "R$ 1,1 bi".
export const COMPACT_MONEY_UNITS = Object.freeze([
  { size: 1e9, word: 'bi' },
  { size: 1e6, word: 'mi' },
  { size: 1e3, word: 'mil' },
]);

/**
 * The short Brazilian text of an amount of at least 1000 in absolute value, with up to
 * `decimals` decimals (trailing zeros dropped): 1234 -> "R$ 1,2 mil", -3_400_000 ->
 * "-R$ 3,4 mi". A figure that rounds up to 1000 of its unit is written in the next one
 * (999_999 -> "R$ 1 mi"). null below 1000, where the full text applies.
 */
export function compactMoneyText(value, decimals = 1) {
  const absolute = Math.abs(value);
  if (!(absolute >= 1000)) return null;
  let index = COMPACT_MONEY_UNITS.findIndex(({ size }) => absolute >= size);
  let number = Number((absolute / COMPACT_MONEY_UNITS[index].size).toFixed(decimals));
  if (number >= 1000 && index > 0) {
    index -= 1;
    number = Number((absolute / COMPACT_MONEY_UNITS[index].size).toFixed(decimals));
  }
  const digits = number.toFixed(decimals).replace(/\.?0+$/, '').replace('.', ',');
  return `${value < 0 ? '-' : ''}R$ ${digits} ${COMPACT_MONEY_UNITS[index].word}`;
}

// Short money text for charts: below 1000 the currency text without ",00"; from 1000 on the
// value in mil, mi or bi with at most one decimal (1500 -> R$ 1,5 mil; 999999 -> R$ 1 mi).
export function formatCurrencyCompact(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 'R$ -';
  return compactMoneyText(value, 1) ?? formatCurrency(value).replace(/,00$/, '');
}

// ---------------------------------------------------------------------------------------------
// Dates ("YYYY-MM-DD" texts are calendar dates without time zone)

function pad2(number) {
  return String(number).padStart(2, '0');
}

// Today's date on the local clock.
export function getTodayLocalISOString() {
  const now = new Date();
  return `${now.getFullYear()}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}

// Milliseconds from `now` to the start of the next day on the local clock.
export function msUntilNextLocalDay(now) {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  return next.getTime() - now.getTime();
}

// The UTC calendar date of a date-time: meant for dates built at UTC midnight or noon from a
// calendar date. "" for anything that is not a valid Date.
export function formatDateForInput(date) {
  if (!(date instanceof Date) || Number.isNaN(date.getTime())) return '';
  return `${date.getUTCFullYear()}-${pad2(date.getUTCMonth() + 1)}-${pad2(date.getUTCDate())}`;
}

// "YYYY-MM-DD" -> "DD/MM/YYYY"; "N/A" when there is no date. A text that is not three
// hyphen-separated parts is shown as it is.
export function formatDateForDisplay(dateString) {
  if (!dateString) return 'N/A';
  const parts = String(dateString).split('-');
  if (parts.length !== 3) return String(dateString);
  const [year, month, day] = parts;
  return `${day}/${month}/${year}`;
}

// The date of `day` in the given month ("YYYY-MM-DD", monthIndex 0-11), or of the month's last
// day when the month is shorter: a bill due on the 31st falls on 30 April and 28/29 February.
export function dateInMonthClamped(year, monthIndex, day) {
  const lastDay = new Date(Date.UTC(year, monthIndex + 1, 0)).getUTCDate();
  return `${year}-${pad2(monthIndex + 1)}-${pad2(Math.min(day, lastDay))}`;
}

// Whole days from today's local date to the given date (tomorrow 1, yesterday -1), counted
// between the two calendar days so that the hour of the day does not matter.
export function getDaysUntil(dateString) {
  if (!dateString) return 0;
  const now = new Date();
  const today = Date.UTC(now.getFullYear(), now.getMonth(), now.getDate());
  const [year, month, day] = String(dateString).split('-').map(Number);
  const target = Date.UTC(year, month - 1, day);
  return Math.round((target - today) / MS_PER_DAY);
}

// ---------------------------------------------------------------------------------------------
// Identifiers and debouncing

// "id-", the time in ms, "-", up to nine base-36 characters of a random number.
export function generateId() {
  return `id-${Date.now()}-${Math.random().toString(36).slice(2, 11)}`;
}

// Only the last call of a burst runs, `delay` ms after it, with that call's arguments and receiver.
export function debounce(func, delay) {
  let timer = null;
  return function debounced(...args) {
    clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      func.apply(this, args);
    }, delay);
  };
}
