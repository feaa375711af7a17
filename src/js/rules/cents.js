// Whole cents of amounts in reais. Money is kept as floating-point reais; wherever an amount
// is compared, stored or split to the cent, this rule says which cent it is.

/**
 * Whole cents of an amount in reais, a half cent rounding up: the float residue of value × 100
 * does not tip the rounding, and every cent is kept up to the largest amount the app takes (15
 * significant digits).
 * @param {number} value
 * @returns {number}
 */
export function toCents(value) {
  return Math.round(Number((value * 100).toPrecision(15)));
}

/**
 * An amount in reais rounded to the cent by the same rule.
 * @param {number} value
 * @returns {number}
 */
export const roundToCents = (value) => toCents(value) / 100;

/**
 * `count` amounts in cents that add up exactly to `total` rounded to cents: every one but the
 * last is `share` (the even share by default) rounded to cents, the last takes what is left.
 * The share is rounded down instead when rounding it up would leave the last one below zero.
 * @param {number} total
 * @param {number} count
 * @param {number} [share]
 * @returns {number[]}
 */
export function splitInCents(total, count, share = total / count) {
  if (!(count > 0)) return [];
  const totalCents = toCents(total);
  let shareCents = toCents(share);
  if (shareCents * (count - 1) > totalCents) shareCents = Math.floor(totalCents / count);
  const amounts = Array.from({ length: count - 1 }, () => shareCents / 100);
  amounts.push((totalCents - shareCents * (count - 1)) / 100);
  return amounts;
}
