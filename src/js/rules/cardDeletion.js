// What deleting a card changes in the state.

import { cardTrashItem, putInTrash } from './trash.js';

/**
 * The delete rule: the card goes to the trash, leaves the list and every debt that pointed
 * to it loses the link (null). The installments keep the card's id: they are not touched.
 * False when the card is not stored.
 */
export function deleteCardFromData(data, cardId, log) {
  const cards = data.settings?.creditCards ?? [];
  const index = cards.findIndex((card) => card?.id === cardId);
  if (index < 0) return false;
  putInTrash(data, cardTrashItem(data, cardId), log);
  for (const debt of data.settings?.debts ?? []) {
    if (debt && debt.creditCardId === cardId) log.set(debt, 'creditCardId', null);
  }
  log.removeAt(cards, index);
  return true;
}
