// Money as the app reads and writes it, with no page needed: the one reader of every money
// field (amounts typed the Brazilian way, as in a spreadsheet in Portuguese), the check that
// says how to type a text it cannot read, reading plain number texts, the money limit, and
// the full and short Brazilian currency texts.

const NO_BREAK_SPACE = '\u00A0';

// ---------------------------------------------------------------------------------------------
// Amounts typed into money fields

// What a money field takes, Brazilian style: "150" is 150,00; "89,9" is 89,90; "1.234,56" and
// "1234,56" are 1.234,56; "0,5" and ",5" are 0,50; "5," is 5,00; a pasted "R$ 1.234,56" (the
// app's own currency text, with or without its no-break space) is 1.234,56. The comma is the
// decimal mark, with at most two digits after it; a dot only groups thousands, so it must be
// followed by exactly three digits, with one to three digits (not starting with 0) before the
// first one: "1.234" is 1.234,00 and "1.234.567" is 1.234.567,00, while "12.5", "1234.56" and
// "0.500" are refused rather than guessed (they read as decimals elsewhere in the world). A
// leading minus (before or after "R$") is read; whether a field takes it is the field's
// business (moneyTextProblem). Anything else (letters, spaces inside the number, two commas, a
// dot after the comma) is refused. Nothing is ever dropped or read as another amount.
const MONEY_TEXT = /^([+-]?)\s*(?:R\$\s*)?([+-]?)\s*(.*)$/is;

/**
 * The amount of a typed money text: { empty } for a blank text; { amount } (a number of reais,
 * signed) when it reads, with problem "limit" too when it is beyond MAX_MONEY_AMOUNT; else
 * { problem } naming what is wrong: "characters", "commas", "decimals" or "dots".
 */
export function readMoneyText(text) {
  const trimmed = String(text ?? '').trim();
  if (trimmed === '') return { empty: true, amount: null, problem: null };
  // Every part of MONEY_TEXT is optional: it matches any text.
  const [, firstSign, secondSign, body] = /** @type {RegExpExecArray} */ (MONEY_TEXT.exec(trimmed));
  const refused = (problem) => ({ empty: false, amount: null, problem });
  if ((firstSign && secondSign) || !/^[\d.,]+$/.test(body) || !/\d/.test(body)) return refused('characters');
  const parts = body.split(',');
  if (parts.length > 2) return refused('commas');
  const [whole, fraction = ''] = parts;
  if (fraction.includes('.')) return refused('dots');
  if (fraction.length > 2) return refused('decimals');
  if (whole.includes('.') && !/^[1-9]\d{0,2}(?:\.\d{3})+$/.test(whole)) return refused('dots');
  const sign = firstSign || secondSign;
  const magnitude = Number(`${whole.replace(/\./g, '') || '0'}.${fraction || '0'}`);
  const amount = sign === '-' && magnitude !== 0 ? -magnitude : magnitude;
  const beyond = !(Math.abs(amount) <= MAX_MONEY_AMOUNT);
  return { empty: false, amount, problem: beyond ? 'limit' : null };
}

// How each refused text is to be typed instead; every message names the field when it can.
const MONEY_TEXT_ADVICE = {
  characters: 'use só algarismos, o ponto dos milhares e a vírgula dos centavos (ex.: 150 ou 1.234,56).',
  commas: 'use uma vírgula só, antes dos centavos (ex.: 1.234,56).',
  decimals: 'use no máximo dois algarismos depois da vírgula (ex.: 89,90).',
  dots: 'o ponto só separa os milhares, de três em três algarismos; os centavos vêm depois da vírgula (ex.: 12,50 ou 1.234,56).',
  sign: 'digite o valor sem o sinal de menos (ex.: 150,00).',
};

/**
 * The message of a money field's text, or "" when the field may hold it (blank, or an amount
 * within the limit, negative only where `signed`). `fieldName` is the field's label.
 */
export function moneyTextProblem(text, { fieldName = '', signed = false } = {}) {
  const { amount, problem } = readMoneyText(text);
  if (problem === 'limit') return MONEY_LIMIT_MESSAGE;
  const kind = problem ?? (!signed && amount !== null && amount < 0 ? 'sign' : null);
  if (!kind) return '';
  const name = String(fieldName ?? '').trim();
  return `${name ? `Valor inválido em "${name}"` : 'Valor inválido'}: ${MONEY_TEXT_ADVICE[kind]}`;
}

/**
 * The number of reais in a money field's text (readMoneyText): a blank text is 0, a text that
 * is no amount is NaN (never another number), an amount beyond the limit is given as it is,
 * for the callers' limit check. Reads the fields' texts and formatFloatForMaskedInput's.
 */
export function maskedValueToFloat(text) {
  const { empty, amount, problem } = readMoneyText(text);
  if (empty) return 0;
  return amount !== null && (problem === null || problem === 'limit') ? amount : Number.NaN;
}

// A number typed in a field that holds no money, such as a rate or a percentage, the Brazilian
// way or the other: "2,5", "2.5", "-0,75", "1.234,56", "1,234.56". With both separators the
// last one is the decimal one; with one kind only, a single separator is decimal and repeated
// ones group thousands ("1.234.567"). Anything else (letters, two signs, "1,2,3,4" groups that
// are not of three, empty text) is NaN, never another number.
export function parseDecimalText(text) {
  const trimmed = String(text ?? '')
    .trim()
    .replace(/\s+/g, '');
  const match = /^([+-]?)([\d.,]+)$/.exec(trimmed);
  if (!match) return Number.NaN;
  const [, sign, body] = match;
  const lastComma = body.lastIndexOf(',');
  const lastPoint = body.lastIndexOf('.');
  /** @type {',' | '.' | null} */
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
  const bareFraction = groups[0] === '' && !grouped && fraction !== null; // ",5"
  if (
    !(bareFraction || /^\d+$/.test(groups[0])) ||
    (grouped && groups[0].length > 3) ||
    groups.slice(1).some((group) => !/^\d{3}$/.test(group))
  ) {
    return Number.NaN;
  }
  const number = Number(`${sign}${groups.join('') || '0'}${fraction === null ? '' : `.${fraction}`}`);
  return Number.isFinite(number) ? number : Number.NaN;
}

// The message of a plain number field whose text parseDecimalText cannot read.
export const DECIMAL_FORMAT_MESSAGE = 'Número inválido. Use apenas algarismos e a vírgula para os decimais (ex.: 2,5).';

// The largest amount the app takes, typed, pasted or restored: R$ 999.999.999.999,99. Beyond it
// sums in floating point lose cents and report texts lose digits. Every money field
// (moneyTextProblem), every form that reads money (maskedValueToFloat) and the backup check
// refuse larger amounts with MONEY_LIMIT_MESSAGE.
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
  const digits = number
    .toFixed(decimals)
    .replace(/\.?0+$/, '')
    .replace('.', ',');
  return `${value < 0 ? '-' : ''}R$ ${digits} ${COMPACT_MONEY_UNITS[index].word}`;
}
