// What deleting a debt changes in the state.

import { detachDebtEntries } from './debtSchedule.js';
import { debtTrashItem, putInTrash } from './trash.js';

/**
 * The delete rule, through `log`: the debt goes to the trash with what its deletion changes,
 * leaves the list, and its entries are detached (detachDebtEntries). False when not stored.
 */
export function deleteDebtFromData(data, debtId, log) {
  const debts = data.settings?.debts ?? [];
  const index = debts.findIndex((debt) => debt?.id === debtId);
  if (index < 0) return false;
  putInTrash(data, debtTrashItem(data, debtId), log);
  log.removeAt(debts, index);
  detachDebtEntries(data, debtId, log);
  return true;
}
