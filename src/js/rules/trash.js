// The trash ("Lixeira"): what a deletion takes away is kept here for 30 days, with what is
// needed to put it back exactly where it was. Plain functions over a state (`data`): every
// change goes through a change log (data/changeLog.js), so that a deletion and its trash item, or a
// restore and the removal of its item, are one saved change.
//
// The trash is the state's top-level list `trash`, outside the year buckets: the ledger walks,
// and so balances, charts, budgets, alerts, search and the CSV report, never see its items.
//
// An item is { id, kind, deletedAt (ISO time), ... } with, by kind:
// - entry:    list ('income' | 'expenses'), yearKey, monthName, index, entry
// - movement: yearKey, monthName, index, movement
// - debt:     index (in settings.debts), debt, removed (the installments its deletion took out
//             of the ledger: { yearKey, monthName, index, entry }), detached (the paid entries
//             it left as ordinary expenses: { yearKey, monthName, id, fields, amount })
// - card:     index (in settings.creditCards), card, debtIds (the debts it was unlinked from)

import { months } from '../core/config.js';
import { isWithinMoneyLimit, MONEY_LIMIT_MESSAGE } from '../core/money.js';
import { isRecord, isStorableYear, MONTH_LISTS } from './stateLayout.js';
import { forEachMonthRecord } from './ledger.js';
import { isRemovedWithDebt } from './debtSchedule.js';
import { toCents } from './cents.js';

// How long an item stays: an item older than this is purged; one exactly this old stays.
export const TRASH_KEEP_DAYS = 30;
const KEEP_MS = TRASH_KEEP_DAYS * 24 * 60 * 60 * 1000;

// The fields a debt's deletion takes off the paid entries it keeps.
const DEBT_LINK_FIELDS = ['debtId', 'isAmortization', 'isFromInstallment'];

export const TRASH_MESSAGES = Object.freeze({
  gone: 'Este item não está mais na lixeira.',
  unreadable: 'Este item da lixeira não pode ser lido e não pode ser restaurado.',
  yearOutside: (yearKey) => `O ano ${yearKey} está fora dos anos do aplicativo: o item não pode ser restaurado.`,
  entryExists: 'Já existe um lançamento com o mesmo código: restaurar contaria o valor duas vezes.',
  movementExists: 'Já existe uma transferência com o mesmo código: restaurar contaria o valor duas vezes.',
  debtExists: 'Já existe um parcelamento com o mesmo código: ele não foi restaurado.',
  installmentExists: 'Uma parcela deste parcelamento já está nas despesas: restaurar contaria o valor duas vezes.',
  cardExists: 'Já existe um cartão com o mesmo código: ele não foi restaurado.',
  keptEntryInTrash:
    'Uma parcela já paga deste parcelamento também está na lixeira: restaure-a primeiro, para que ela volte ao parcelamento.',
  keptEntryChanged:
    'Uma parcela já paga deste parcelamento teve o valor alterado depois da exclusão: restaurado, ele somaria outro valor. Volte a parcela ao valor que tinha para restaurá-lo.',
  accountGone:
    'A conta usada por este item foi excluída: escolha na linha dele a conta em que ele volta (ou cadastre uma conta).',
  sameAccounts: 'A transferência ficaria com a mesma conta de origem e de destino: escolha outra conta.',
  beyondLimit: `Não pode ser restaurado: ${MONEY_LIMIT_MESSAGE}`,
});

export const TRASH_KIND_LABELS = Object.freeze({
  entry: { income: 'Receita', expenses: 'Despesa' },
  movement: 'Transferência',
  debt: 'Parcelamento',
  card: 'Cartão de crédito',
});

// ---------------------------------------------------------------------------------------------
// Reading the trash

const isIndex = (value) => Number.isInteger(value) && value >= 0;
const isText = (value) => typeof value === 'string' && value !== '';
const isAmount = (value) => typeof value === 'number' && Number.isFinite(value);
const isLedgerPlace = (item) => isText(item?.yearKey) && months.includes(item?.monthName) && isIndex(item?.index);
const isLedgerItem = (record) => isRecord(record) && isAmount(record.amount);

/** Whether an item of the trash can be listed and restored; any other item is purged. */
export function isReadableTrashItem(item) {
  if (!isRecord(item) || !isText(item.id) || Number.isNaN(Date.parse(item.deletedAt))) return false;
  switch (item.kind) {
    case 'entry':
      return MONTH_LISTS.includes(item.list) && item.list !== 'movements' && isLedgerPlace(item) && isLedgerItem(item.entry);
    case 'movement':
      return isLedgerPlace(item) && isLedgerItem(item.movement);
    case 'debt':
      return (
        isIndex(item.index) &&
        isRecord(item.debt) &&
        isText(item.debt.id) &&
        Array.isArray(item.removed) &&
        item.removed.every((part) => isLedgerPlace(part) && isLedgerItem(part.entry)) &&
        Array.isArray(item.detached) &&
        item.detached.every((part) => isText(part?.id) && isRecord(part.fields))
      );
    case 'card':
      return (
        isIndex(item.index) &&
        isRecord(item.card) &&
        isText(item.card.id) &&
        Array.isArray(item.debtIds) &&
        item.debtIds.every(isText)
      );
    default:
      return false;
  }
}

/** The readable items of a state's trash, most recently deleted first. */
export function trashItems(data) {
  const list = Array.isArray(data?.trash) ? data.trash.filter(isReadableTrashItem) : [];
  return list.sort((a, b) => Date.parse(b.deletedAt) - Date.parse(a.deletedAt));
}

/** What the trash window shows of an item: { kind, description, amount (a number or null) }. */
export function describeTrashItem(item) {
  switch (item.kind) {
    case 'entry':
      return { kind: TRASH_KIND_LABELS.entry[item.list], description: item.entry.description ?? '', amount: item.entry.amount };
    case 'movement':
      return { kind: TRASH_KIND_LABELS.movement, description: item.movement.description ?? '', amount: item.movement.amount };
    case 'debt':
      return {
        kind: TRASH_KIND_LABELS.debt,
        description: item.debt.description ?? '',
        amount: isAmount(item.debt.totalAmount) ? item.debt.totalAmount : null,
      };
    default:
      return {
        kind: TRASH_KIND_LABELS.card,
        description: item.card.name ?? '',
        amount: isAmount(item.card.limit) ? item.card.limit : null,
      };
  }
}

// ---------------------------------------------------------------------------------------------
// Putting into the trash (called by each deletion, before it changes anything)

let lastIdTime = 0;
let idSequence = 0;

// Ids unique within this page even for two deletions in the same millisecond.
function newTrashId(now) {
  const time = now.getTime();
  idSequence = time === lastIdTime ? idSequence + 1 : 0;
  lastIdTime = time;
  return `trash-${time}-${idSequence}`;
}

const itemBase = (kind, now) => ({ id: newTrashId(now), kind, deletedAt: now.toISOString() });

/** The item of an income or expense entry at `index` of its month's list ('income' | 'expenses'). */
function entryTrashItem({ list, yearKey, monthName, index, entry }, now = new Date()) {
  return { ...itemBase('entry', now), list, yearKey, monthName, index, entry };
}

/** The item of a transfer at `index` of its month's movements. */
function movementTrashItem({ yearKey, monthName, index, movement }, now = new Date()) {
  return { ...itemBase('movement', now), yearKey, monthName, index, movement };
}

/**
 * The item of a debt about to be deleted by the debt deletion rule (detachDebtEntries): the
 * debt and its place, the entries the rule removes (with their places, in ledger order) and
 * the link fields it takes off the entries it keeps. Null when the debt is not stored.
 */
export function debtTrashItem(data, debtId, now = new Date()) {
  const debts = data.settings?.debts ?? [];
  const index = debts.findIndex((debt) => debt?.id === debtId);
  if (index < 0) return null;
  const removed = [];
  const detached = [];
  forEachMonthRecord(data, (monthRecord, yearKey, monthName) => {
    const expenses = Array.isArray(monthRecord.expenses) ? monthRecord.expenses : [];
    expenses.forEach((entry, entryIndex) => {
      if (entry?.debtId !== debtId) return;
      if (isRemovedWithDebt(entry)) {
        removed.push({ yearKey, monthName, index: entryIndex, entry });
        return;
      }
      const fields = Object.fromEntries(
        DEBT_LINK_FIELDS.filter((key) => Object.hasOwn(entry, key)).map((key) => [key, entry[key]]),
      );
      detached.push({ yearKey, monthName, id: entry.id, fields, amount: entry.amount });
    });
  });
  return { ...itemBase('debt', now), index, debt: debts[index], removed, detached };
}

/** The item of a card about to be deleted: the card, its place and the debts linked to it. */
export function cardTrashItem(data, cardId, now = new Date()) {
  const cards = data.settings?.creditCards ?? [];
  const index = cards.findIndex((card) => card?.id === cardId);
  if (index < 0) return null;
  const debtIds = (data.settings?.debts ?? []).filter((debt) => debt?.creditCardId === cardId).map((debt) => debt.id);
  return { ...itemBase('card', now), index, card: cards[index], debtIds };
}

/**
 * Deletes the income or expense entry `id` of a month's list ('income' | 'expenses') into the
 * trash, through `log`. Gives the entry, or null when it is not in that list.
 */
export function moveEntryToTrash(data, { list, yearKey, monthName, id }, log, now = new Date()) {
  const entries = data[yearKey]?.[monthName]?.[list];
  const index = Array.isArray(entries) ? entries.findIndex((entry) => entry?.id === id) : -1;
  if (index < 0) return null;
  const entry = entries[index];
  putInTrash(data, entryTrashItem({ list, yearKey, monthName, index, entry }, now), log);
  log.removeAt(entries, index);
  return entry;
}

/** Deletes the transfer `id` of a month into the trash, through `log`; null when it is not there. */
export function moveMovementToTrash(data, { yearKey, monthName, id }, log, now = new Date()) {
  const movements = data[yearKey]?.[monthName]?.movements;
  const index = Array.isArray(movements) ? movements.findIndex((movement) => movement?.id === id) : -1;
  if (index < 0) return null;
  const movement = movements[index];
  putInTrash(data, movementTrashItem({ yearKey, monthName, index, movement }, now), log);
  log.removeAt(movements, index);
  return movement;
}

/** Adds an item to the trash through `log`, creating the trash when the state has none. */
export function putInTrash(data, item, log) {
  if (!item) return;
  if (!Array.isArray(data.trash)) log.set(data, 'trash', []);
  log.push(data.trash, item);
}

// ---------------------------------------------------------------------------------------------
// Restoring

const hasId = (list, id) => Array.isArray(list) && list.some((item) => item?.id === id);

function ledgerHasId(data, listKey, id) {
  let found = false;
  forEachMonthRecord(data, (monthRecord) => {
    if (!found && hasId(monthRecord[listKey], id)) found = true;
  });
  return found;
}

const accountExists = (data, accountId) => hasId(data.settings?.accounts, accountId);

// Whether every account an item names (ids that are set) still exists.
const accountsExist = (data, accountIds) =>
  accountIds.every((id) => id === undefined || id === null || id === '' || accountExists(data, id));

// The list of a month, creating the year, the month and its lists through `log` when missing.
function monthListOf(data, yearKey, monthName, listKey, log) {
  if (!isRecord(data[yearKey])) log.set(data, yearKey, {});
  const bucket = data[yearKey];
  if (!isRecord(bucket[monthName])) log.set(bucket, monthName, {});
  const monthRecord = bucket[monthName];
  for (const key of MONTH_LISTS) {
    if (!Array.isArray(monthRecord[key])) log.set(monthRecord, key, []);
  }
  return monthRecord[listKey];
}

// Puts a record back at its index (or at the end of a list that has become shorter).
function insertBack(list, index, record, log) {
  log.insertAt(list, Math.min(index, list.length), record);
}

function refuseEntry(data, item) {
  const { entry } = item;
  if (!isStorableYear(item.yearKey)) return TRASH_MESSAGES.yearOutside(item.yearKey);
  if (ledgerHasId(data, item.list, entry.id)) return TRASH_MESSAGES.entryExists;
  if (!accountsExist(data, [entry.accountId])) return TRASH_MESSAGES.accountGone;
  if (!isWithinMoneyLimit(entry.amount)) return TRASH_MESSAGES.beyondLimit;
  return null;
}

function refuseMovement(data, item) {
  const { movement } = item;
  if (!isStorableYear(item.yearKey)) return TRASH_MESSAGES.yearOutside(item.yearKey);
  if (ledgerHasId(data, 'movements', movement.id)) return TRASH_MESSAGES.movementExists;
  if (!accountsExist(data, [movement.sourceAccountId, movement.destinationAccountId])) return TRASH_MESSAGES.accountGone;
  if (!isWithinMoneyLimit(movement.amount)) return TRASH_MESSAGES.beyondLimit;
  return null;
}

function refuseDebt(data, item) {
  if (hasId(data.settings?.debts, item.debt.id)) return TRASH_MESSAGES.debtExists;
  const outside = item.removed.find((part) => !isStorableYear(part.yearKey));
  if (outside) return TRASH_MESSAGES.yearOutside(outside.yearKey);
  if (item.removed.some((part) => ledgerHasId(data, 'expenses', part.entry.id))) return TRASH_MESSAGES.installmentExists;
  if (!accountsExist(data, [item.debt.accountId, ...item.removed.map((part) => part.entry.accountId)]))
    return TRASH_MESSAGES.accountGone;
  // The paid entries the deletion left behind, as they are now.
  const kept = item.detached.map((part) => ({ part, entry: findKeptEntry(data, part) }));
  // One whose amount was changed since: tied to the debt again, it would make the debt's
  // installments add up to another total. (Items from before the amount was kept are not checked.)
  const changed = kept.some(
    ({ part, entry }) =>
      entry &&
      part.amount !== undefined &&
      entry.debtId === undefined &&
      toCents(Number(entry.amount)) !== toCents(Number(part.amount)),
  );
  if (changed) return TRASH_MESSAGES.keptEntryChanged;
  // One deleted since and still in the trash: it comes back first, so that the debt finds it
  // and ties it again.
  const inTrash = kept.some(
    ({ part, entry }) => !entry && (data.trash ?? []).some((other) => other?.kind === 'entry' && other.entry?.id === part.id),
  );
  if (inTrash) return TRASH_MESSAGES.keptEntryInTrash;
  return null;
}

function refuseCard(data, item) {
  return hasId(data.settings?.creditCards, item.card.id) ? TRASH_MESSAGES.cardExists : null;
}

const REFUSALS = { entry: refuseEntry, movement: refuseMovement, debt: refuseDebt, card: refuseCard };

/** Why an item cannot be restored into `data` now (a Portuguese message), or null. */
export function restoreRefusal(data, item) {
  if (!isReadableTrashItem(item)) return TRASH_MESSAGES.unreadable;
  return REFUSALS[item.kind](data, item);
}

// An entry kept by the debt's deletion, found in the month it was in or anywhere in the ledger.
function findKeptEntry(data, { yearKey, monthName, id }) {
  const inPlace = data[yearKey]?.[monthName]?.expenses;
  const entry = Array.isArray(inPlace) ? inPlace.find((candidate) => candidate?.id === id) : undefined;
  if (entry) return entry;
  /** @type {import('../core/stateTypes.js').Entry | null} */
  let found = null;
  forEachMonthRecord(data, (monthRecord) => {
    found ??= (monthRecord.expenses ?? []).find((candidate) => candidate?.id === id) ?? null;
  });
  return found;
}

const PUT_BACK = {
  entry(data, item, log) {
    insertBack(monthListOf(data, item.yearKey, item.monthName, item.list, log), item.index, item.entry, log);
  },
  movement(data, item, log) {
    insertBack(monthListOf(data, item.yearKey, item.monthName, 'movements', log), item.index, item.movement, log);
  },
  debt(data, item, log) {
    const debt = { ...item.debt };
    // A card deleted since the debt was: the debt comes back without it, as the card's
    // deletion leaves the debts it finds; should the card be restored later, it takes the
    // debt back with the others it was unlinked from.
    if (debt.creditCardId && !hasId(data.settings.creditCards, debt.creditCardId)) {
      const cardItem = (data.trash ?? []).find((other) => other?.kind === 'card' && other.card?.id === debt.creditCardId);
      if (cardItem && Array.isArray(cardItem.debtIds) && !cardItem.debtIds.includes(debt.id)) {
        log.set(cardItem, 'debtIds', [...cardItem.debtIds, debt.id]);
      }
      debt.creditCardId = null;
    }
    const debts = data.settings.debts ?? [];
    if (!Array.isArray(data.settings.debts)) log.set(data.settings, 'debts', debts);
    insertBack(debts, item.index, debt, log);
    // Taken out from the end of each list back to its start, so put back from the start.
    for (const part of item.removed) {
      insertBack(monthListOf(data, part.yearKey, part.monthName, 'expenses', log), part.index, part.entry, log);
    }
    // Paid entries still present are tied to the debt again; one deleted since stays gone.
    for (const part of item.detached) {
      const entry = findKeptEntry(data, part);
      if (!entry || entry.debtId !== undefined) continue;
      for (const key of DEBT_LINK_FIELDS) {
        if (Object.hasOwn(part.fields, key)) log.set(entry, key, part.fields[key]);
        else log.remove(entry, key);
      }
    }
  },
  card(data, item, log) {
    const cards = data.settings.creditCards ?? [];
    if (!Array.isArray(data.settings.creditCards)) log.set(data.settings, 'creditCards', cards);
    insertBack(cards, item.index, item.card, log);
    // Only debts that are still without a card get it back; one of them in the trash gets it
    // back when it is restored.
    for (const debt of data.settings.debts ?? []) {
      if (debt && item.debtIds.includes(debt.id) && (debt.creditCardId === null || debt.creditCardId === undefined)) {
        log.set(debt, 'creditCardId', item.card.id);
      }
    }
    for (const other of data.trash ?? []) {
      const debt = other?.kind === 'debt' ? other.debt : null;
      if (debt && item.debtIds.includes(debt.id) && (debt.creditCardId === null || debt.creditCardId === undefined)) {
        log.set(other, 'debt', { ...debt, creditCardId: item.card.id });
      }
    }
  },
};

// ---------------------------------------------------------------------------------------------
// Accounts deleted since the item was

const isSet = (id) => id !== undefined && id !== null && id !== '';

// The account ids an item names: { holder, key } for each place one is kept.
function accountPlaces(item) {
  switch (item.kind) {
    case 'entry':
      return [{ holder: 'entry', key: 'accountId' }];
    case 'movement':
      return [
        { holder: 'movement', key: 'sourceAccountId' },
        { holder: 'movement', key: 'destinationAccountId' },
      ];
    case 'debt':
      return [
        { holder: 'debt', key: 'accountId' },
        ...item.removed.map((part, index) => ({ holder: 'removed', index, key: 'accountId' })),
      ];
    default:
      return [];
  }
}

const recordAt = (item, place) => (place.holder === 'removed' ? item.removed[place.index].entry : item[place.holder]);

/**
 * The accounts an item of the trash names that are no longer in the state, each once, in the
 * order the item names them: { id, role } with role 'source' or 'destination' for the sides of
 * a transfer, 'account' otherwise. A restore needs another account for each (see
 * restoreFromTrash). Empty for an unreadable item.
 */
export function goneAccountsOf(data, item) {
  if (!isReadableTrashItem(item)) return [];
  const gone = [];
  for (const place of accountPlaces(item)) {
    const id = recordAt(item, place)?.[place.key];
    if (!isSet(id) || accountExists(data, id) || gone.some((account) => account.id === id)) continue;
    const role = place.key === 'sourceAccountId' ? 'source' : place.key === 'destinationAccountId' ? 'destination' : 'account';
    gone.push({ id, role });
  }
  return gone;
}

// The item with the accounts of `replacements` ({ goneId: accountId }) where it names the gone
// ones (an account still there is never replaced), as a copy; the item itself is left as it is.
function withAccountsReplaced(data, item, replacements) {
  const map = new Map(Object.entries(replacements ?? {}).filter(([goneId, id]) => isSet(id) && !accountExists(data, goneId)));
  if (map.size === 0 || !isReadableTrashItem(item)) return item;
  const copy = { ...item };
  if (item.kind === 'debt') copy.removed = item.removed.map((part) => ({ ...part, entry: { ...part.entry } }));
  if (item.kind !== 'card') copy[item.kind] = { ...item[item.kind] };
  for (const place of accountPlaces(item)) {
    const record = recordAt(copy, place);
    if (map.has(record[place.key])) record[place.key] = map.get(record[place.key]);
  }
  return copy;
}

/**
 * Puts the trash item `trashId` back where it was and takes it out of the trash, through
 * `log`. `replacements` ({ goneId: accountId }) names the account each account deleted since
 * (goneAccountsOf) is to be replaced by. Gives { item } when restored, or { refusal } (a
 * Portuguese message) when it cannot be restored so; a refusal changes nothing.
 */
export function restoreFromTrash(data, trashId, log, replacements = {}) {
  const trash = Array.isArray(data.trash) ? data.trash : [];
  const position = trash.findIndex((item) => item?.id === trashId);
  if (position < 0) return { refusal: TRASH_MESSAGES.gone };
  const item = withAccountsReplaced(data, trash[position], replacements);
  const refusal = restoreRefusal(data, item);
  if (refusal) return { refusal };
  if (
    item !== trash[position] &&
    item.kind === 'movement' &&
    item.movement.sourceAccountId === item.movement.destinationAccountId
  ) {
    return { refusal: TRASH_MESSAGES.sameAccounts };
  }
  PUT_BACK[item.kind](data, item, log);
  log.removeAt(trash, position);
  return { item };
}

// ---------------------------------------------------------------------------------------------
// Purging and emptying

/** Whether an item must leave the trash at `now`: unreadable, or deleted over 30 days before. */
export function isExpiredTrashItem(item, now = new Date()) {
  if (!isReadableTrashItem(item)) return true;
  return now.getTime() - Date.parse(item.deletedAt) > KEEP_MS;
}

/** Removes the expired items through `log`. Gives how many were removed. */
export function purgeTrash(data, log, now = new Date()) {
  if (!Array.isArray(data.trash)) return 0;
  let removed = 0;
  for (let index = data.trash.length - 1; index >= 0; index -= 1) {
    if (isExpiredTrashItem(data.trash[index], now)) {
      log.removeAt(data.trash, index);
      removed += 1;
    }
  }
  return removed;
}

/** Removes every item through `log`. Gives how many there were. */
export function emptyTrash(data, log) {
  const count = Array.isArray(data.trash) ? data.trash.length : 0;
  if (count > 0) log.set(data, 'trash', []);
  return count;
}
