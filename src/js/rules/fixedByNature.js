// The default expense categories that are fixed by nature: bills of about the same amount that
// come every month (housing, utilities, phone and internet, subscriptions, school). A new
// ledger starts with them typed "Fixa", and a ledger kept before they were gets them typed so
// where the user never chose a type. A category's type is the user's choice once it has an
// entry in settings.categoryTypes (set by the category window, or "variable" when the user
// added the category), so a present entry is never replaced.
// Plain functions: no page, no state.

export const FIXED_BY_NATURE_CATEGORIES = Object.freeze([
  'Moradia',
  'Educação',
  'Água',
  'Luz',
  'Gás',
  'Internet',
  'Celular',
  'Streaming',
]);

/**
 * The categories of the expense list `expenseCategories` that are fixed by nature and have no
 * type chosen in `categoryTypes`: those to type "fixed".
 */
export function untypedFixedByNature(expenseCategories, categoryTypes) {
  const listed = new Set(Array.isArray(expenseCategories) ? expenseCategories : []);
  const types = categoryTypes ?? {};
  return FIXED_BY_NATURE_CATEGORIES.filter((name) => listed.has(name) && !Object.hasOwn(types, name));
}
