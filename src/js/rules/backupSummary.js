// What an automatic backup says about itself, kept beside it by the host and shown in the list
// of backups without opening the file: when it was made, how many entries it holds and each
// account's balance then.

import { forEachMonthRecord } from './ledger.js';
import { changedBalance, forEachBalanceChange } from './accountBalance.js';

const listLength = (list) => (Array.isArray(list) ? list.length : 0);

/**
 * The summary of the state `data` at `now`: `time` (ISO, UTC), `entries` (income and
 * expenses), `movements` (transfers) and `accounts` ({ name, balance } in the order of the
 * settings). The balances are those of accountBalance, for every account in one pass.
 * @param {import('../core/stateTypes.js').AppData} data
 * @param {Date} now
 * @returns {{ time: string, entries: number, movements: number, accounts: { name: string, balance: number }[] }}
 */
export function backupSummary(data, now) {
  const accounts = Array.isArray(data?.settings?.accounts) ? data.settings.accounts : [];
  // The first account of each id is the one a balance belongs to, as in accountBalance.
  const balances = new Map();
  for (const account of accounts) {
    if (!balances.has(account.id)) balances.set(account.id, account.balance);
  }
  let entries = 0;
  let movements = 0;
  forEachMonthRecord(data, (monthRecord) => {
    entries += listLength(monthRecord.income) + listLength(monthRecord.expenses);
    movements += listLength(monthRecord.movements);
    forEachBalanceChange(monthRecord, (accountId, amount, sign) => {
      if (balances.has(accountId)) balances.set(accountId, changedBalance(balances.get(accountId), amount, sign));
    });
  });
  return {
    time: now.toISOString(),
    entries,
    movements,
    accounts: accounts.map((account) => ({ name: String(account.name ?? ''), balance: balances.get(account.id) })),
  };
}
