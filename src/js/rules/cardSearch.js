// The search of the card list.

// Lower case without accents, so that "credito" finds "Crédito".
function searchable(text) {
  return String(text ?? '')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase();
}

/** Whether a card matches the search text by name, bank or final digits (an empty search matches all). */
export function cardMatchesSearch(card, query) {
  const wanted = searchable(query).trim();
  if (wanted === '') return true;
  return [card.name, card.bank, card.lastFour].some((field) => searchable(field).includes(wanted));
}
