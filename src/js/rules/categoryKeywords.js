// The category the keyword table gives an expense's description.

import { KEYWORD_CATEGORY_MAP } from '../core/config.js';

/** The category of the first keyword of the table contained in the description that is offered. */
export function keywordCategoryFor(description, offeredCategories) {
  const text = String(description ?? '').toLowerCase();
  const offered = new Set(offeredCategories);
  // Object key order: "99" (an integer-like key) first, then the table's order.
  for (const [keyword, category] of Object.entries(KEYWORD_CATEGORY_MAP)) {
    if (text.includes(keyword) && offered.has(category)) return category;
  }
  return null;
}
