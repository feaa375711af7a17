// Boletos and Pix codes made from the published layouts, with check digits computed by this
// file's own arithmetic (not the app's), for the tests that read them back.

// Module 10: double every other digit starting from the rightmost, add the digits of the results.
function mod10(digits) {
  const total = digits
    .split('')
    .reverse()
    .reduce((sum, digit, index) => {
      const value = index % 2 === 0 ? Number(digit) * 2 : Number(digit);
      return sum + Math.floor(value / 10) + (value % 10);
    }, 0);
  return String((10 - (total % 10)) % 10);
}

// Module 11: weights 2..9 repeating from the right, 11 minus the remainder; where that is 10 or
// 11 the bank slip uses 1 and the utility slip 0.
function mod11(digits, digitWhenHigh) {
  const weights = [2, 3, 4, 5, 6, 7, 8, 9];
  const total = digits
    .split('')
    .reverse()
    .reduce((sum, digit, index) => sum + Number(digit) * weights[index % 8], 0);
  const result = 11 - (total % 11);
  return String(result >= 10 ? digitWhenHigh : result);
}
const bankMod11 = (digits) => mod11(digits, 1);
const utilityMod11 = (digits) => mod11(digits, 0);

const daysBetween = (from, to) => Math.round((Date.parse(to) - Date.parse(from)) / 86_400_000);
// The factor of a due date: days since 07/10/1997, started again at 1000 on 22/02/2025.
export const factorOf = (date) =>
  date >= '2025-02-22' ? 1000 + daysBetween('2025-02-22', date) : daysBetween('1997-10-07', date);
const pad = (number, width) => String(number).padStart(width, '0');

export function bankSlip({ bank = '341', factor, amountCents, free = '1234567890123456789012345' }) {
  const withoutDigit = `${bank}9${pad(factor, 4)}${pad(amountCents, 10)}${free}`;
  const barCode = withoutDigit.slice(0, 4) + bankMod11(withoutDigit) + withoutDigit.slice(4);
  const field = (digits) => digits + mod10(digits);
  const line =
    field(barCode.slice(0, 4) + free.slice(0, 5)) +
    field(free.slice(5, 15)) +
    field(free.slice(15, 25)) +
    barCode[4] +
    barCode.slice(5, 19);
  // As banks print it: 00000.00000 00000.000000 00000.000000 0 00000000000000
  const printed = `${line.slice(0, 5)}.${line.slice(5, 10)} ${line.slice(10, 15)}.${line.slice(15, 21)} ${line.slice(21, 26)}.${line.slice(26, 32)} ${line[32]} ${line.slice(33)}`;
  return { barCode, line, printed };
}

export function utilitySlip({ segment = '3', kind = '6', valueCents = 0, company = '0048', free }) {
  const check = kind === '6' || kind === '7' ? mod10 : utilityMod11;
  const withoutDigit = `8${segment}${kind}${pad(valueCents, 11)}${company}${free}`;
  const barCode = withoutDigit.slice(0, 3) + check(withoutDigit) + withoutDigit.slice(3);
  const blocks = [0, 1, 2, 3].map((index) => barCode.slice(index * 11, index * 11 + 11));
  const line = blocks.map((block) => block + check(block)).join('');
  return { barCode, line, printed: blocks.map((block) => `${block}-${check(block)}`).join(' ') };
}

// Pix: EMV fields (id, two-digit length, value) closed by the CRC-16/CCITT-FALSE field 63,
// computed here with a lookup table.
const CRC_TABLE = Array.from({ length: 256 }, (_, byte) => {
  let crc = byte << 8;
  for (let bit = 0; bit < 8; bit += 1) crc = (crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1) & 0xffff;
  return crc;
});
function crcOf(text) {
  let crc = 0xffff;
  for (const byte of Buffer.from(text, 'utf8')) crc = ((crc << 8) ^ CRC_TABLE[((crc >> 8) ^ byte) & 0xff]) & 0xffff;
  return crc.toString(16).toUpperCase().padStart(4, '0');
}
const emv = (id, value) => `${id}${pad(value.length, 2)}${value}`;
export function pix({
  key = 'fulano@example.com',
  name = 'Padaria Pão Quente',
  city = 'SAO PAULO',
  amount = null,
  gui = 'br.gov.bcb.pix',
} = {}) {
  const body =
    emv('00', '01') +
    emv('26', emv('00', gui) + emv('01', key)) +
    emv('52', '0000') +
    emv('53', '986') +
    (amount === null ? '' : emv('54', amount)) +
    emv('58', 'BR') +
    emv('59', name) +
    emv('60', city) +
    emv('62', emv('05', '***')) +
    '6304';
  return body + crcOf(body);
}
