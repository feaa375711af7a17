// The page's own date fields: text fields that show and take day/month/year (DD/MM/AAAA)
// whatever the language of the system or of the web engine, whose native date control
// follows the process's locale (12/14/2026 under an English system).
//
// A date field keeps the contract of a native date input for the code that fills and reads
// it: `field.value` reads "YYYY-MM-DD" (or "" while the text is empty or no date) and takes
// "YYYY-MM-DD", shown as DD/MM/AAAA. A text that is no real date (31/02/2025, 5/13/2026,
// 05/12/26) makes the field invalid with a message naming it, so its form is refused before
// any handler reads it, and it is never read as another date.
//
// The text computations are plain functions; installDateField wires one input element.

import { daysInMonth, pad2 } from '../core/dates.js';

const DATE_PLACEHOLDER = 'DD/MM/AAAA';
const DATE_EXAMPLE = '05/12/2026';

// Years a date field takes: four digits, and a sane span, so that a typo such as 0205 or
// 20266 is refused instead of being stored.
const MIN_DATE_YEAR = 1900;
const MAX_DATE_YEAR = 2199;

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const DISPLAY_DATE = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/;

function isoOf(year, month, day) {
  if (!(year >= MIN_DATE_YEAR && year <= MAX_DATE_YEAR && month >= 1 && month <= 12 && day >= 1)) return null;
  if (day > daysInMonth(year, month - 1)) return null;
  return `${year}-${pad2(month)}-${pad2(day)}`;
}

/** "YYYY-MM-DD" of a real calendar date, or null (2025-02-31 is none). */
function normalizeIsoDate(text) {
  const match = ISO_DATE.exec(String(text ?? '').trim());
  return match ? isoOf(Number(match[1]), Number(match[2]), Number(match[3])) : null;
}

/**
 * The date a user typed, as "YYYY-MM-DD": day/month/year with one or two digits for the day
 * and the month and four for the year ("5/12/2026", "05/12/2026"); a "YYYY-MM-DD" text (a
 * pasted stored date) is taken too. null for anything else, and for dates that do not exist.
 */
export function isoFromDisplayDate(text) {
  const trimmed = String(text ?? '').trim();
  const match = DISPLAY_DATE.exec(trimmed);
  if (match) return isoOf(Number(match[3]), Number(match[2]), Number(match[1]));
  return normalizeIsoDate(trimmed);
}

/** DD/MM/AAAA of a "YYYY-MM-DD" date; "" when it is none. */
export function displayDateFromIso(isoDate) {
  const iso = normalizeIsoDate(isoDate);
  if (!iso) return '';
  const [year, month, day] = iso.split('-');
  return `${day}/${month}/${year}`;
}

/**
 * The text of a date field while it is typed. Only digits and "/" are kept (10 characters at
 * most); a text of digits alone gets its slashes as it grows ("05122026" -> "05/12/2026"), a
 * text with slashes typed by the user is left as typed ("5/12/2026"). A whole "YYYY-MM-DD"
 * (pasted) is left as it is, to be shown as DD/MM/AAAA when the field is left.
 */
export function maskDateText(text) {
  const raw = String(text ?? '');
  if (ISO_DATE.test(raw.trim())) return raw.trim();
  const kept = raw.replace(/[^\d/]/g, '');
  if (kept.includes('/')) return kept.slice(0, 10);
  const digits = kept.slice(0, 8);
  if (digits.length <= 2) return digits;
  if (digits.length <= 4) return `${digits.slice(0, 2)}/${digits.slice(2)}`;
  return `${digits.slice(0, 2)}/${digits.slice(2, 4)}/${digits.slice(4)}`;
}

/** The message of a date field whose text is no date. */
function dateRefusalMessage(fieldName) {
  const name = String(fieldName ?? '').trim();
  const subject = name ? `Data inválida em "${name}"` : 'Data inválida';
  return `${subject}: use dia/mês/ano (DD/MM/AAAA), ex.: ${DATE_EXAMPLE}.`;
}

/** The check of a date field's text: '' when it is empty or a real date, else the message. */
export function dateFieldProblem(text, fieldName) {
  const trimmed = String(text ?? '').trim();
  if (trimmed === '' || isoFromDisplayDate(trimmed)) return '';
  return dateRefusalMessage(fieldName);
}

// ---------------------------------------------------------------------------------------------
// The input element

// The name a message gives the field: its label's own text, without the notes the page shows
// beside it (e.g. the original due date next to the transaction's date). Money fields name
// themselves the same way.
export function fieldName(input) {
  const label = input.labels?.[0];
  if (!label) return input.getAttribute('aria-label') ?? '';
  const own = label.querySelector('[data-field-name]');
  return (own ?? label).textContent.replace(/\s+/g, ' ').trim();
}

// An input's own value accessors, beneath the ones the field puts on the element: every input has them.
const nativeValue = (input) =>
  /** @type {{ get: () => string, set: (value: string) => void }} */ (
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value') ??
      Object.getOwnPropertyDescriptor(globalThis.HTMLInputElement.prototype, 'value')
  );

/**
 * Makes a text input a date field (once): placeholder, mask, the "YYYY-MM-DD" value contract
 * and the check of its text. Returns the input.
 */
export function installDateField(input) {
  if (!input || input.dataset.dateFieldReady === 'true') return input;
  const native = nativeValue(input);
  const text = () => native.get.call(input);
  const setText = (value) => native.set.call(input, value);
  const check = () => input.setCustomValidity(dateFieldProblem(text(), fieldName(input)));

  input.type = 'text';
  input.inputMode = 'numeric';
  input.autocomplete = 'off';
  input.maxLength = 10;
  input.placeholder = DATE_PLACEHOLDER;
  input.dataset.dateFieldReady = 'true';

  Object.defineProperty(input, 'value', {
    configurable: true,
    enumerable: true,
    get() {
      return isoFromDisplayDate(text()) ?? '';
    },
    set(value) {
      const given = String(value ?? '');
      const iso = normalizeIsoDate(given);
      setText(iso ? displayDateFromIso(iso) : given);
      check();
    },
  });

  input.addEventListener('input', () => {
    const masked = maskDateText(text());
    if (masked !== text()) setText(masked);
    check();
  });
  // Left with a date typed another accepted way (5/1/2026, a pasted 2026-01-05): shown as DD/MM/AAAA.
  input.addEventListener('change', () => {
    const iso = isoFromDisplayDate(text());
    if (iso && displayDateFromIso(iso) !== text()) setText(displayDateFromIso(iso));
    check();
  });
  // A reset puts the default text back after its event: check that text then.
  input.form?.addEventListener('reset', () => setTimeout(check, 0));
  check();
  return input;
}

/** Makes every `input[data-date-field]` under `root` a date field. */
export function installDateFields(root = document) {
  for (const input of root.querySelectorAll('input[data-date-field]')) installDateField(input);
}
