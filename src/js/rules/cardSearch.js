// The search of the card list.

import { plainText } from './plainText.js';

/** Whether a card matches the search text by name, bank or final digits (an empty search matches all). */
export function cardMatchesSearch(card, query) {
  const wanted = plainText(query);
  if (wanted === '') return true;
  return [card.name, card.bank, card.lastFour].some((field) => plainText(field).includes(wanted));
}
