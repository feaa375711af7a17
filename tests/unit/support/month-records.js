// The month records of a stored state, for building the states tests start from. The month
// names are written out here, apart from the app's own list, so that a test of that list
// still compares it with something.
export const MONTHS = Object.freeze([
  'Janeiro',
  'Fevereiro',
  'Março',
  'Abril',
  'Maio',
  'Junho',
  'Julho',
  'Agosto',
  'Setembro',
  'Outubro',
  'Novembro',
  'Dezembro',
]);

/** A month record with nothing in it. */
export const emptyMonth = () => ({ income: [], expenses: [], movements: [] });

/**
 * A year bucket with all twelve months. `filled` maps month names to what those months hold;
 * the lists a month is not given stay empty.
 */
export const fullYear = (filled = {}) => Object.fromEntries(MONTHS.map((name) => [name, { ...emptyMonth(), ...filled[name] }]));
