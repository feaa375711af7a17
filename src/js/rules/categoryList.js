// The lists of categories: a list with one more name, in code-point order, and a category's
// kind (fixed or variable).

/** Plain code-point order: capitals before small letters, "Água" after every unaccented initial. */
function compareCodePoints(a, b) {
  if (a === b) return 0;
  return a < b ? -1 : 1;
}

/**
 * The list with `name` added and sorted, or null when the list already holds exactly that name.
 * The given list is not changed.
 */
export function listWithCategory(list, name) {
  if (list.includes(name)) return null;
  return [...list, name].sort(compareCodePoints);
}

/** "fixed" or "variable"; a name without a stored type counts as variable. */
export function categoryTypeOf(categoryTypes, name) {
  return categoryTypes?.[name] === 'fixed' ? 'fixed' : 'variable';
}
