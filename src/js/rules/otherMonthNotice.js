// The message after an entry is saved into a month other than the one on screen, so that the
// user knows where it went: "Despesa lançada em dezembro de 2026". Null when it went into the
// month being viewed. Plain function: no page, no state.

/** `type` "income" or "expense"; `target` and `viewed` are { year, monthName }. */
export function otherMonthNotice(type, target, viewed) {
  if (Number(target.year) === Number(viewed.year) && target.monthName === viewed.monthName) return null;
  const word = type === 'income' ? 'Receita' : 'Despesa';
  return `${word} lançada em ${String(target.monthName).toLowerCase()} de ${Number(target.year)}`;
}
