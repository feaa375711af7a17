// The rules the ledger keeps after every change, whatever came before, written once as plain
// functions over a state (appData) and, for the last ones, the state before the change and
// the stored state. Each gives the list of its violations, in words: empty when the rule holds.
//
// The figures the page shows (balances, remaining debts, used card limits) are recounted here
// in whole cents from the entries as the screen shows them, each rounded to the cent, and
// compared with the page's own figure rounded the same way: a balance is right when it is the
// screen's own sum, not merely close to it.
//
// They are the oracle of the generated tests (tests/unit/ledger-invariants.test.js) and of
// the longer run in bench/, so they live with the tests: the application never calls them.

import { isDeepStrictEqual } from 'node:util';
import { months } from '../../../src/js/core/config.js';
import { forEachMonthRecord } from '../../../src/js/rules/ledger.js';
import { calculateAccountBalance } from '../../../src/js/data/accountFigures.js';
import { buildLedgerIndex } from '../../../src/js/rules/ledgerIndex.js';
import { calculateTotalLiabilities, getAllInstallmentsForDebt } from '../../../src/js/data/debts.js';
import { summarizeDebt } from '../../../src/js/rules/debtFigures.js';
import { usedCardLimit } from '../../../src/js/rules/cardLimit.js';
import { calculatePriceInstallment } from '../../../src/js/rules/loanFormulas.js';

const PENDING = 'Pendente';
const isPaid = (expense) => expense.paymentStatus === 'Pago' || expense.paymentStatus === 'Conciliado';
const isReceived = (income) => income.status === 'Recebido';

/**
 * An amount in whole cents, as the screen shows it: the decimal value rounded half up, so that
 * 2098,275 (2077,50 at 1 %, which is 2098,27499… in binary) is 2098,28.
 */
export const cents = (amount) => Math.round(Number((Number(amount) * 100).toPrecision(15)));
const reais = (value) => (value / 100).toFixed(2);

function entriesOf(data) {
  const income = [];
  const expenses = [];
  const movements = [];
  forEachMonthRecord(data, (monthRecord, yearKey, monthName) => {
    for (const entry of monthRecord.income ?? []) income.push({ entry, yearKey, monthName });
    for (const entry of monthRecord.expenses ?? []) expenses.push({ entry, yearKey, monthName });
    for (const entry of monthRecord.movements ?? []) movements.push({ entry, yearKey, monthName });
  });
  return { income, expenses, movements };
}

const debtsOf = (data) => data.settings?.debts ?? [];
const installmentsOf = (data, debtId) =>
  entriesOf(data)
    .expenses.map(({ entry }) => entry)
    .filter((entry) => entry.debtId === debtId && entry.isFromInstallment === true);

// -------------------------------------------------------------------------------------------
// Rules over one state

/** No id appears twice: among entries (income and expenses), transfers, accounts, cards or debts. */
export function everyIdAppearsOnce(data) {
  const problems = [];
  const { income, expenses, movements } = entriesOf(data);
  const groups = {
    lançamento: [...income, ...expenses].map(({ entry }) => entry.id),
    transferência: movements.map(({ entry }) => entry.id),
    conta: (data.settings?.accounts ?? []).map((account) => account.id),
    cartão: (data.settings?.creditCards ?? []).map((card) => card.id),
    dívida: debtsOf(data).map((debt) => debt.id),
  };
  for (const [kind, ids] of Object.entries(groups)) {
    const seen = new Set();
    for (const id of ids) {
      if (seen.has(id)) problems.push(`${kind} ${id} aparece duas vezes`);
      seen.add(id);
    }
  }
  return problems;
}

/** Every entry and transfer lies in the month record of its own date. */
export function everyEntryInTheMonthOfItsDate(data) {
  const problems = [];
  const { income, expenses, movements } = entriesOf(data);
  for (const { entry, yearKey, monthName } of [...income, ...expenses, ...movements]) {
    const match = /^(\d{4})-(\d{2})-\d{2}$/.exec(String(entry.date));
    const placed = match && String(Number(match[1])) === yearKey && months[Number(match[2]) - 1] === monthName;
    if (!placed) problems.push(`${entry.id} (${entry.date}) está em ${monthName} de ${yearKey}`);
  }
  return problems;
}

/**
 * Every account's balance, as the page gives it (calculateAccountBalance, and the ledger
 * index of the redraw), is its opening balance plus received income, minus paid expenses,
 * minus transfers out, plus transfers in, each as shown, to the cent. Needs `data` to be the
 * page's appData.
 */
export function accountBalancesAreTheSumOfTheirEntries(data) {
  const problems = [];
  const { income, expenses, movements } = entriesOf(data);
  const index = buildLedgerIndex(data);
  for (const account of data.settings?.accounts ?? []) {
    let expected = cents(account.balance);
    for (const { entry } of income) if (entry.accountId === account.id && isReceived(entry)) expected += cents(entry.amount);
    for (const { entry } of expenses) if (entry.accountId === account.id && isPaid(entry)) expected -= cents(entry.amount);
    for (const { entry } of movements) {
      if (entry.sourceAccountId === account.id) expected -= cents(entry.amount);
      if (entry.destinationAccountId === account.id) expected += cents(entry.amount);
    }
    for (const [source, shown] of [
      ['saldo', calculateAccountBalance(account.id)],
      ['saldo do painel', index.accountBalance(account.id)],
    ]) {
      if (cents(shown) !== expected)
        problems.push(`${source} de ${account.name}: ${reais(cents(shown))}, soma dos lançamentos ${reais(expected)}`);
    }
  }
  return problems;
}

/**
 * A debt's remaining balance, wherever the page shows it (the debt list, the total of
 * liabilities), is the sum of its pending installments as shown, to the cent.
 */
export function debtRemainingBalanceIsItsPendingInstallments(data) {
  const problems = [];
  let expectedTotal = 0;
  for (const debt of debtsOf(data)) {
    const pending = installmentsOf(data, debt.id).filter((entry) => entry.paymentStatus === PENDING);
    const expected = pending.reduce((sum, entry) => sum + cents(entry.amount), 0);
    expectedTotal += expected;
    const shown = cents(summarizeDebt(debt, getAllInstallmentsForDebt(debt.id)).remainingAmount);
    if (shown !== expected)
      problems.push(`saldo devedor de ${debt.description}: ${reais(shown)}, parcelas pendentes somam ${reais(expected)}`);
  }
  for (const [source, shown] of [
    ['passivos', calculateTotalLiabilities()],
    ['passivos do painel', buildLedgerIndex(data).totalLiabilities()],
  ]) {
    if (cents(shown) !== expectedTotal)
      problems.push(`${source}: ${reais(cents(shown))}, parcelas pendentes somam ${reais(expectedTotal)}`);
  }
  return problems;
}

/**
 * A debt's installments are numbered 1 to its count, once each, and with its amortizations
 * they add up to what it costs, to the cent: its total, or with compound interest its Price
 * total (the count times the Price installment).
 */
export function debtInstallmentsAddUpToItsTotal(data) {
  const problems = [];
  const { expenses } = entriesOf(data);
  for (const debt of debtsOf(data)) {
    const installments = installmentsOf(data, debt.id);
    const numbers = installments.map((entry) => entry.installmentNumber).sort((a, b) => a - b);
    const expectedNumbers = Array.from({ length: debt.totalInstallments }, (_, i) => i + 1);
    if (!isDeepStrictEqual(numbers, expectedNumbers))
      problems.push(`parcelas de ${debt.description}: ${numbers.join(',')} de ${debt.totalInstallments}`);
    const priced = debt.interestType === 'compound' && debt.interestRate > 0;
    const costs = cents(
      priced
        ? calculatePriceInstallment(debt.totalAmount, debt.interestRate, debt.totalInstallments) * debt.totalInstallments
        : debt.totalAmount,
    );
    const amortized = expenses
      .filter(({ entry }) => entry.debtId === debt.id && entry.isAmortization === true)
      .reduce((sum, { entry }) => sum + cents(entry.amount), 0);
    const sum = installments.reduce((total, entry) => total + cents(entry.amount), 0) + amortized;
    if (sum !== costs)
      problems.push(`parcelas e amortizações de ${debt.description} somam ${reais(sum)}, a dívida custa ${reais(costs)}`);
  }
  return problems;
}

/** A card's used limit is the sum of the pending installments of the debts charged to it, to the cent. */
export function cardUsedLimitIsItsPendingInstallments(data) {
  const problems = [];
  for (const card of data.settings?.creditCards ?? []) {
    let expected = 0;
    for (const debt of debtsOf(data).filter((candidate) => candidate.creditCardId === card.id)) {
      for (const entry of installmentsOf(data, debt.id)) if (entry.paymentStatus === PENDING) expected += cents(entry.amount);
    }
    const shown = cents(usedCardLimit(data, card.id));
    if (shown !== expected)
      problems.push(`limite usado de ${card.name}: ${reais(shown)}, parcelas pendentes somam ${reais(expected)}`);
  }
  return problems;
}

// -------------------------------------------------------------------------------------------
// Rules over a change: the state before it and after it

/**
 * Money paid towards a debt stays as it was: an installment that was paid, and an
 * amortization entry, keep their amount, their paid status and their account after a change,
 * unless that change was the user paying, un-paying or deleting that very entry (`actedOn`,
 * a set of ids), or deleting the amortization or early payment that had settled that
 * installment, or deleting the debt of an installment such an entry had settled. An entry
 * whose account was deleted loses that link (the account's deletion rule) and nothing else.
 */
export function paidDebtHistoryIsKept(before, after, actedOn = new Set()) {
  const problems = [];
  const afterById = new Map(entriesOf(after).expenses.map(({ entry }) => [entry.id, entry]));
  const debtsAfter = new Set((after.settings?.debts ?? []).map((debt) => debt?.id));
  const removedExpenses = new Set(
    entriesOf(before)
      .expenses.filter(({ entry }) => !afterById.has(entry.id))
      .map(({ entry }) => entry.id),
  );
  for (const { entry: was } of entriesOf(before).expenses) {
    const history = (was.isFromInstallment === true || was.isAmortization === true) && isPaid(was);
    if (!history || actedOn.has(was.id)) continue;
    if (removedExpenses.has(was.settledByAmortization) || removedExpenses.has(was.settledByAnticipation)) continue;
    const now = afterById.get(was.id);
    // An installment settled by an amortization or an early payment carried no money of its
    // own (that entry did): it goes with its debt.
    const settled = was.settledByAmortization !== undefined || was.settledByAnticipation !== undefined;
    if (!now && settled && !debtsAfter.has(was.debtId)) continue;
    // Deleting an account unlinks its entries; they keep their amounts and statuses.
    const accountGone =
      was.accountId != null && !(after.settings?.accounts ?? []).some((account) => account.id === was.accountId);
    if (!now) {
      problems.push(`${was.description} (pago, ${reais(cents(was.amount))}) sumiu`);
    } else if (
      cents(now.amount) !== cents(was.amount) ||
      now.paymentStatus !== was.paymentStatus ||
      ((now.accountId ?? null) !== (was.accountId ?? null) && !(accountGone && now.accountId == null))
    ) {
      problems.push(
        `${was.description} era ${was.paymentStatus} ${reais(cents(was.amount))} em ${was.accountId}, agora ${now.paymentStatus} ${reais(cents(now.amount))} em ${now.accountId}`,
      );
    }
  }
  return problems;
}

// A month record that holds nothing (its lists empty), as preparing a month makes it: the
// boot prepares every month of the stored years the same way, so one more or less is the same
// ledger.
const isEmptyMonth = (value) =>
  value !== null && typeof value === 'object' && Object.values(value).every((list) => Array.isArray(list) && list.length === 0);
const isYearKey = (key) => /^\d+$/.test(key);

function withoutEmptyMonths(state) {
  const copy = {};
  for (const [key, value] of Object.entries(state ?? {})) {
    if (!isYearKey(key) || value === null || typeof value !== 'object') {
      copy[key] = value;
      continue;
    }
    const bucket = Object.fromEntries(Object.entries(value).filter(([, month]) => !isEmptyMonth(month)));
    if (Object.keys(bucket).length > 0) copy[key] = bucket;
  }
  return copy;
}

// Where two states first differ, as a path, or null when they are the same.
function firstDifference(a, b, path = '') {
  if (isDeepStrictEqual(a, b)) return null;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object' || Array.isArray(a) !== Array.isArray(b)) {
    return `${path || '(raiz)'}: ${JSON.stringify(a)?.slice(0, 200)} / ${JSON.stringify(b)?.slice(0, 200)}`;
  }
  for (const key of new Set([...Object.keys(a), ...Object.keys(b)])) {
    const difference = firstDifference(a[key], b[key], `${path}/${key}`);
    if (difference) return difference;
  }
  return `${path}: ${JSON.stringify(a).slice(0, 200)} / ${JSON.stringify(b).slice(0, 200)}`;
}

// The pending instances of the recurring bills, as preparing a month makes them (never paid,
// with the bill's current description, amount and category): a change that puts an entry in a
// month prepares that month first, which also adds the bills still missing there, and taking
// the change back leaves them, as they would be added when the month is first shown. So do
// undos past a bill's creation: the months prepared since keep the pending instances they got
// from it (until the next change of any bill rebuilds them all), and those are left out too.
function withoutGeneratedBills(state) {
  const bills = new Map((state.settings?.recurringExpenses ?? []).map((bill) => [bill.id, bill]));
  const isGenerated = (entry) => {
    if (!(
      entry?.isRecurring === true &&
      entry.paymentStatus === PENDING &&
      entry.accountId === undefined &&
      !entry.recurringDueDate
    ))
      return false;
    const bill = bills.get(entry.recurringExpenseId);
    return !bill || (entry.description === bill.description && entry.amount === bill.amount && entry.category === bill.category);
  };
  const copy = { ...state };
  for (const [key, bucket] of Object.entries(state)) {
    if (!isYearKey(key) || bucket === null || typeof bucket !== 'object') continue;
    copy[key] = Object.fromEntries(
      Object.entries(bucket).map(([name, month]) =>
        Array.isArray(month?.expenses)
          ? [name, { ...month, expenses: month.expenses.filter((entry) => !isGenerated(entry)) }]
          : [name, month],
      ),
    );
  }
  return copy;
}

/**
 * Two states hold the same data: equal, but for the recurring bills' pending instances that
 * preparing a month adds, and month records that hold nothing. Used for "memory equals the
 * stored state after a successful save", "after a failed save, memory equals the state before
 * the change" and the undo of every change.
 */
export function sameData(label, expected, actual) {
  const [a, b] = [expected, actual].map((state) => withoutEmptyMonths(withoutGeneratedBills(state ?? {})));
  const difference = firstDifference(a, b);
  return difference ? [`${label}: ${difference}`] : [];
}

/**
 * A recurring bill comes once a month: no template has two instances belonging to the same
 * month (the month of the day it was due, which an instance paid in another month keeps).
 */
export function recurringBillOncePerMonth(data) {
  const problems = [];
  const seen = new Set();
  for (const { entry } of entriesOf(data).expenses) {
    if (entry.recurringExpenseId === undefined) continue;
    const key = `${entry.recurringExpenseId} ${String(entry.recurringDueDate || entry.date).slice(0, 7)}`;
    if (seen.has(key)) problems.push(`${entry.description}: duas ocorrências em ${key.split(' ')[1]}`);
    seen.add(key);
  }
  return problems;
}

/** The rules over one state, by name. */
export const STATE_RULES = {
  everyIdAppearsOnce,
  everyEntryInTheMonthOfItsDate,
  accountBalancesAreTheSumOfTheirEntries,
  debtRemainingBalanceIsItsPendingInstallments,
  debtInstallmentsAddUpToItsTotal,
  cardUsedLimitIsItsPendingInstallments,
  recurringBillOncePerMonth,
};
