// The two loan formulas: the fixed installment of a loan under the Price (French
// amortisation) system, and the present value of an amount due some months ahead. Both are
// pure, work in floating point and round nothing; callers keep the value as computed and
// show it through the currency formatter.

/**
 * Price installment of `principal` reais at `monthlyRate` percent a month over
 * `numInstallments` months. Without a positive rate (or count) the principal is simply split
 * evenly; a count of 0 gives the principal itself.
 */
export function calculatePriceInstallment(principal, monthlyRate, numInstallments) {
  if (!(monthlyRate > 0) || !(numInstallments > 0)) {
    return numInstallments === 0 ? principal : principal / numInstallments;
  }
  const i = monthlyRate / 100;
  const f = (1 + i) ** numInstallments;
  return (principal * i * f) / (f - 1);
}

/**
 * Present value of `futureValue` due `monthsAway` months from now, discounted at
 * `monthlyDiscountRate` percent a month. Nothing to discount without a positive rate and a
 * positive number of months.
 */
export function calculatePresentValue(futureValue, monthlyDiscountRate, monthsAway) {
  if (!(monthlyDiscountRate > 0) || !(monthsAway > 0)) return futureValue;
  return futureValue / (1 + monthlyDiscountRate / 100) ** monthsAway;
}
