// Reading the payment codes Brazilians pay bills with, offline: a boleto's "linha digitável"
// or bar code, and a Pix "copia e cola" code (BR Code). Each is checked (digit count, check
// digits, CRC) before anything is taken from it. Plain functions, no page.
//
// Bank slips (boleto bancário): a 44-digit bar code
//   bank(3) currency(1) check digit(1) due-date factor(4) amount in cents(10) free field(25)
// typed as 47 digits in five fields: bank+currency+free[0..5) with a module-10 digit,
// free[5..15) with one, free[15..25) with one, the bar code's check digit, factor+amount.
// Utility and tax slips (arrecadação): a 44-digit bar code starting with 8
//   "8" segment(1) value kind(1) check digit(1) value(11) company(4, or 8 for segment 6) free field
// typed as 48 digits in four blocks of 11 digits, each with its own check digit. The value
// kind says which module every check digit uses (6 and 7: module 10; 8 and 9: module 11) and
// whether the value is money (6 and 8) or a reference quantity (7 and 9).

export const PAYMENT_CODE_MESSAGES = Object.freeze({
  empty: 'Cole a linha digitável do boleto ou o código Pix (copia e cola).',
  digitCount: (count) =>
    `O código tem ${count} dígitos: a linha digitável de um boleto tem 47 (bancário) ou 48 (contas e tributos) dígitos, e o código de barras tem 44.`,
  fieldDigit: (field) => `O dígito verificador do campo ${field} da linha digitável não confere. Confira o código.`,
  blockDigit: (block) => `O dígito verificador do bloco ${block} da linha digitável não confere. Confira o código.`,
  generalDigit: 'O dígito verificador geral do código de barras não confere. Confira o código.',
  utilityPrefix: 'Uma linha digitável de 48 dígitos (contas e tributos) começa com 8. Confira o código.',
  valueKind: 'Código de contas e tributos inválido: o terceiro dígito deve ser 6, 7, 8 ou 9.',
  pixStructure: 'Código Pix inválido: os campos do código estão corrompidos ou incompletos.',
  pixCrc: 'Código Pix inválido: o CRC (campo 63) não confere; o código foi alterado ou está incompleto.',
  pixKey: 'Código Pix inválido: ele não traz uma chave Pix.',
  pixAmount: 'Código Pix inválido: o valor (campo 54) não é um número.',
});

// ---------------------------------------------------------------------------------------------
// Check digits

const digitsOf = (text) => [...text].map(Number);

/** Module 10: weights 2, 1, 2... from the right, the digits of each product summed. */
function module10(digits) {
  let sum = 0;
  digitsOf(digits)
    .reverse()
    .forEach((digit, index) => {
      const product = digit * (index % 2 === 0 ? 2 : 1);
      sum += product > 9 ? product - 9 : product;
    });
  return (10 - (sum % 10)) % 10;
}

// Module 11 with weights 2 to 9 from the right, then back to 2: the remainder of the sum.
function module11Remainder(digits) {
  let sum = 0;
  digitsOf(digits)
    .reverse()
    .forEach((digit, index) => {
      sum += digit * (2 + (index % 8));
    });
  return sum % 11;
}

/** The bank slip bar code's check digit: 11 minus the remainder, and 1 where that is 0, 10 or 11. */
function bankSlipModule11(digits) {
  const digit = 11 - module11Remainder(digits);
  return digit === 0 || digit > 9 ? 1 : digit;
}

/** The utility slip's module 11: 11 minus the remainder, and 0 where that is 10 or 11. */
function utilitySlipModule11(digits) {
  const digit = 11 - module11Remainder(digits);
  return digit > 9 ? 0 : digit;
}

// ---------------------------------------------------------------------------------------------
// Dates

const DAY = 86_400_000;
// The due-date factor counts days from 07/10/1997; at 9999 (21/02/2025) it started again at
// 1000 on 22/02/2025. A factor therefore names two dates; the one nearer to today is meant.
const FIRST_CYCLE_BASE = Date.UTC(1997, 9, 7);
const SECOND_CYCLE_START = Date.UTC(2025, 1, 22);

const isoOf = (time) => new Date(time).toISOString().slice(0, 10);
const todayUtc = (today) => Date.UTC(today.getFullYear(), today.getMonth(), today.getDate());

function dueDateOfFactor(factor, today = new Date()) {
  if (factor === 0) return null;
  const first = FIRST_CYCLE_BASE + factor * DAY;
  if (factor < 1000) return isoOf(first);
  const second = SECOND_CYCLE_START + (factor - 1000) * DAY;
  const now = todayUtc(today);
  return isoOf(Math.abs(second - now) < Math.abs(first - now) ? second : first);
}

// An AAAAMMDD date that is a real day within five years of today, or null.
function plausibleDate(text, today) {
  const match = /^(\d{4})(\d{2})(\d{2})$/.exec(text);
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  const time = Date.UTC(year, month - 1, day);
  const date = new Date(time);
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return null;
  return Math.abs(time - todayUtc(today)) <= 5 * 366 * DAY ? isoOf(time) : null;
}

// ---------------------------------------------------------------------------------------------
// Boletos

const cents = (digits) => {
  const value = Number(digits) / 100;
  return value > 0 ? value : null; // zero: the payer types the amount
};

function readBankSlipBarCode(barCode, today) {
  if (bankSlipModule11(barCode.slice(0, 4) + barCode.slice(5)) !== Number(barCode[4])) {
    return { ok: false, message: PAYMENT_CODE_MESSAGES.generalDigit };
  }
  return {
    ok: true,
    kind: 'boleto',
    barCode,
    dueDate: dueDateOfFactor(Number(barCode.slice(5, 9)), today),
    amount: cents(barCode.slice(9, 19)),
    payee: null,
  };
}

function readBankSlipLine(line, today) {
  const fields = [line.slice(0, 10), line.slice(10, 21), line.slice(21, 32)];
  const wrong = fields.findIndex((field) => module10(field.slice(0, -1)) !== Number(field.at(-1)));
  if (wrong >= 0) return { ok: false, message: PAYMENT_CODE_MESSAGES.fieldDigit(wrong + 1) };
  const barCode = line.slice(0, 4) + line[32] + line.slice(33) + line.slice(4, 9) + line.slice(10, 20) + line.slice(21, 31);
  return readBankSlipBarCode(barCode, today);
}

function utilityModule(valueKind) {
  if (valueKind === '6' || valueKind === '7') return module10;
  if (valueKind === '8' || valueKind === '9') return utilitySlipModule11;
  return null;
}

function readUtilitySlipBarCode(barCode, today) {
  const checkDigit = utilityModule(barCode[2]);
  if (!checkDigit) return { ok: false, message: PAYMENT_CODE_MESSAGES.valueKind };
  if (checkDigit(barCode.slice(0, 3) + barCode.slice(4)) !== Number(barCode[3])) {
    return { ok: false, message: PAYMENT_CODE_MESSAGES.generalDigit };
  }
  const isMoney = barCode[2] === '6' || barCode[2] === '8';
  // Many billers start the free field with the due date; a slip without one has other digits there.
  const freeFieldStart = barCode[1] === '6' ? 23 : 19;
  return {
    ok: true,
    kind: 'arrecadacao',
    barCode,
    dueDate: plausibleDate(barCode.slice(freeFieldStart, freeFieldStart + 8), today),
    amount: isMoney ? cents(barCode.slice(4, 15)) : null,
    payee: null,
  };
}

function readUtilitySlipLine(line, today) {
  const checkDigit = utilityModule(line[2]);
  if (!checkDigit) return { ok: false, message: PAYMENT_CODE_MESSAGES.valueKind };
  const blocks = [0, 1, 2, 3].map((index) => line.slice(index * 12, index * 12 + 12));
  const wrong = blocks.findIndex((block) => checkDigit(block.slice(0, 11)) !== Number(block[11]));
  if (wrong >= 0) return { ok: false, message: PAYMENT_CODE_MESSAGES.blockDigit(wrong + 1) };
  return readUtilitySlipBarCode(blocks.map((block) => block.slice(0, 11)).join(''), today);
}

function readSlip(digits, today) {
  if (digits.length === 47) return readBankSlipLine(digits, today);
  if (digits.length === 48) {
    return digits[0] === '8' ? readUtilitySlipLine(digits, today) : { ok: false, message: PAYMENT_CODE_MESSAGES.utilityPrefix };
  }
  if (digits.length === 44) return digits[0] === '8' ? readUtilitySlipBarCode(digits, today) : readBankSlipBarCode(digits, today);
  return { ok: false, message: PAYMENT_CODE_MESSAGES.digitCount(digits.length) };
}

// What a utility or tax slip pays, from its segment (the bar code's second digit): the default
// expense categories that fit, in order of preference. Segments 6 (other billers, by CNPJ) and
// 9 (billers' own use) say nothing of the kind of bill.
export const UTILITY_SEGMENT_CATEGORIES = Object.freeze({
  1: Object.freeze(['Impostos']), // city halls: IPTU, ISS, municipal fees
  2: Object.freeze(['Água']), // sanitation
  3: Object.freeze(['Luz', 'Gás']), // electricity and gas
  4: Object.freeze(['Internet', 'Celular']), // telecommunications
  5: Object.freeze(['Impostos']), // government bodies
  7: Object.freeze(['Transporte']), // traffic fines
});

/**
 * The category a utility or tax slip's segment suggests among the offered ones (the first of
 * the segment's categories that is offered), or null: another kind of code, a segment that
 * says nothing, or no fitting category offered.
 */
export function utilitySlipCategory(code, offeredCategories) {
  if (code?.kind !== 'arrecadacao' || typeof code.barCode !== 'string') return null;
  const fitting = UTILITY_SEGMENT_CATEGORIES[code.barCode[1]] ?? [];
  return fitting.find((category) => offeredCategories.includes(category)) ?? null;
}

// ---------------------------------------------------------------------------------------------
// Pix (BR Code: EMV fields as two-digit id, two-digit length, value)

/** CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF) of the text's UTF-8 bytes, as 4 hex digits. */
function crc16(text) {
  let crc = 0xffff;
  for (const byte of new TextEncoder().encode(text)) {
    crc ^= byte << 8;
    for (let bit = 0; bit < 8; bit += 1) crc = crc & 0x8000 ? ((crc << 1) ^ 0x1021) & 0xffff : (crc << 1) & 0xffff;
  }
  return crc.toString(16).toUpperCase().padStart(4, '0');
}

// The fields of an EMV text as [id, value, end offset], or null when they do not fit.
function emvFields(text) {
  const fields = [];
  let offset = 0;
  while (offset < text.length) {
    const header = /^(\d{2})(\d{2})/.exec(text.slice(offset, offset + 4));
    if (!header) return null;
    const length = Number(header[2]);
    const end = offset + 4 + length;
    if (end > text.length) return null;
    fields.push([header[1], text.slice(offset + 4, end), end]);
    offset = end;
  }
  return fields;
}

function readPix(text) {
  const fields = emvFields(text);
  const last = fields?.at(-1);
  if (!fields || fields[0][0] !== '00' || fields[0][1] !== '01' || last[0] !== '63' || last[1].length !== 4) {
    return { ok: false, message: PAYMENT_CODE_MESSAGES.pixStructure };
  }
  if (crc16(text.slice(0, -4)) !== last[1].toUpperCase()) return { ok: false, message: PAYMENT_CODE_MESSAGES.pixCrc };
  const value = (id) => fields.find(([fieldId]) => fieldId === id)?.[1] ?? null;
  const hasPixKey = fields.some(
    ([id, content]) =>
      Number(id) >= 26 &&
      Number(id) <= 51 &&
      emvFields(content)?.some(([subId, subValue]) => subId === '00' && subValue.toLowerCase() === 'br.gov.bcb.pix'),
  );
  if (!hasPixKey) return { ok: false, message: PAYMENT_CODE_MESSAGES.pixKey };
  const amountText = value('54');
  if (amountText !== null && !/^\d{1,10}(\.\d{1,2})?$/.test(amountText))
    return { ok: false, message: PAYMENT_CODE_MESSAGES.pixAmount };
  const amount = amountText === null ? null : Number(amountText);
  return {
    ok: true,
    kind: 'pix',
    dueDate: null,
    amount: amount !== null && amount > 0 ? amount : null,
    payee: value('59')?.trim() || null,
    city: value('60')?.trim() || null,
  };
}

// ---------------------------------------------------------------------------------------------

const SLIP_SEPARATORS = /[\s.-]/g;

/** Whether a pasted text looks like a payment code at all (so that a description field may offer to read it). */
export function looksLikePaymentCode(text) {
  const trimmed = String(text ?? '').trim();
  if (trimmed.startsWith('000201')) return true;
  const digits = trimmed.replace(SLIP_SEPARATORS, '');
  return /^\d{40,50}$/.test(digits);
}

/**
 * Reads a boleto (47 or 48 digits, or its 44-digit bar code, with or without dots and spaces)
 * or a Pix code. Gives { ok: true, kind: 'boleto' | 'arrecadacao' | 'pix', amount (reais, or
 * null when the payer types it), dueDate ('AAAA-MM-DD' or null), payee (or null) } or
 * { ok: false, message } naming what is wrong.
 */
export function readPaymentCode(text, today = new Date()) {
  const trimmed = String(text ?? '').trim();
  if (trimmed === '') return { ok: false, message: PAYMENT_CODE_MESSAGES.empty };
  if (trimmed.startsWith('000201')) return readPix(trimmed);
  const digits = trimmed.replace(SLIP_SEPARATORS, '');
  if (!/^\d+$/.test(digits)) return { ok: false, message: PAYMENT_CODE_MESSAGES.digitCount(digits.replace(/\D/g, '').length) };
  return readSlip(digits, today);
}
