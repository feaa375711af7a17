// Money as the app reads and writes it, with no page needed: the currency mask of money
// fields, reading masked and plain number texts, the money limit, and the full and short
// Brazilian currency texts.

const NO_BREAK_SPACE = '\u00A0';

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
const COMPACT_MONEY_UNITS = Object.freeze([
  { size: 1e9, word: 'bi' },
  { size: 1e6, word: 'mi' },
  { size: 1e3, word: 'mil' },
]);

/**
 * Short money text for charts, with up to `decimals` decimals (trailing zeros dropped): below
 * 1000 the currency text without ",00"; from 1000 on in mil, mi or bi (1500 -> "R$ 1,5 mil",
 * -3_400_000 -> "-R$ 3,4 mi"). A figure that rounds up to 1000 of its unit is written in the
 * next one (999_999 -> "R$ 1 mi"). "R$ -" for anything that is not a finite number.
 */
export function formatCurrencyCompact(value, decimals = 1) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 'R$ -';
  const absolute = Math.abs(value);
  if (absolute < 1000) return formatCurrency(value).replace(/,00$/, '');
  let index = COMPACT_MONEY_UNITS.findIndex(({ size }) => absolute >= size);
  let number = Number((absolute / COMPACT_MONEY_UNITS[index].size).toFixed(decimals));
  if (number >= 1000 && index > 0) {
    index -= 1;
    number = Number((absolute / COMPACT_MONEY_UNITS[index].size).toFixed(decimals));
  }
  const digits = number.toFixed(decimals).replace(/\.?0+$/, '').replace('.', ',');
  return `${value < 0 ? '-' : ''}R$ ${digits} ${COMPACT_MONEY_UNITS[index].word}`;
}
