// A generated application state for tests of the ledger figures: several years of income,
// expenses (paid, pending, installments stored out of order, recurring instances) and
// movements, with amounts whose floating-point sums depend on their order. Deterministic:
// the same seed always gives the same state.

import { MONTHS } from './month-records.js';

// Small deterministic generator (mulberry32).
export function randomSource(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pad = (n) => String(n).padStart(2, '0');

export function generateLedgerState({
  seed = 1,
  years = [2023, 2021, 2022],
  entriesPerMonth = 12,
  accountCount = 5,
  debtCount = 6,
} = {}) {
  const random = randomSource(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  // Amounts with cents and awkward binary fractions (0.1, 0.7, 1e-3 ...), so that order matters.
  const amount = () => pick([0.1, 0.2, 0.3, 0.7, 1e-3, 19.99, 1234.56, 3.3333333333333335]) * (1 + Math.floor(random() * 50));

  const accounts = Array.from({ length: accountCount }, (_, i) => ({
    id: `acc-${i}`,
    name: `Conta ${i}`,
    type: 'checking',
    balance: i === 0 ? 0.1 : amount(),
  }));
  // A second record with an existing id: a lookup by id finds the first one.
  accounts.push({ id: 'acc-1', name: 'Duplicada', type: 'cash', balance: 999.99 });
  const accountIds = [...accounts.map((account) => account.id), null, undefined, 'acc-deleted'];

  const debts = Array.from({ length: debtCount }, (_, i) => ({
    id: `debt-${i}`,
    description: `Dívida ${i}`,
    totalInstallments: 6 + i,
    installmentAmount: amount(),
    totalAmount: 1000,
    purchaseDate: `${years[0]}-0${1 + (i % 9)}-15`,
    creditCardId: null,
  }));
  debts.push({
    id: 'debt-empty',
    description: 'Sem parcelas',
    totalInstallments: 3,
    installmentAmount: 10.1,
    purchaseDate: `${years[0]}-01-01`,
  });

  const state = { settings: { accounts, debts, recurringExpenses: [], creditCards: [] } };
  for (const year of years) {
    const bucket = {};
    MONTHS.forEach((monthName, monthIndex) => {
      const date = (day) => `${year}-${pad(monthIndex + 1)}-${pad(day)}`;
      const income = [];
      const expenses = [];
      const movements = [];
      for (let i = 0; i < entriesPerMonth; i += 1) {
        income.push({
          id: `i-${year}-${monthIndex}-${i}`,
          description: 'Receita',
          amount: amount(),
          date: date(1 + (i % 28)),
          category: 'Salário',
          accountId: pick(accountIds),
          status: pick(['Recebido', 'Recebido', 'A Receber']),
        });
        expenses.push({
          id: `e-${year}-${monthIndex}-${i}`,
          description: 'Despesa',
          amount: amount(),
          date: date(1 + (i % 28)),
          category: pick(['Moradia', 'Compras Parceladas']),
          accountId: pick(accountIds),
          paymentStatus: pick(['Pago', 'Conciliado', 'Pendente']),
        });
        movements.push({
          id: `m-${year}-${monthIndex}-${i}`,
          amount: amount(),
          date: date(1 + (i % 28)),
          sourceAccountId: pick(accountIds),
          destinationAccountId: pick(accountIds),
        });
      }
      // Installments of random debts, with numbers that do not follow the ledger order, and
      // an amortization entry that carries a debtId but is no installment.
      for (let i = 0; i < 3; i += 1) {
        const debt = pick(debts);
        expenses.push({
          id: `inst-${year}-${monthIndex}-${i}`,
          debtId: debt.id,
          isFromInstallment: true,
          installmentNumber: 1 + Math.floor(random() * debt.totalInstallments),
          amount: debt.installmentAmount,
          date: date(10),
          category: 'Compras Parceladas',
          paymentStatus: pick(['Pendente', 'Pago', 'Conciliado']),
          accountId: pick(accountIds),
        });
      }
      expenses.push({
        id: `amort-${year}-${monthIndex}`,
        debtId: pick(debts).id,
        isAmortization: true,
        amount: amount(),
        date: date(20),
        category: 'Compras Parceladas',
        paymentStatus: 'Pago',
        accountId: pick(accountIds),
      });
      bucket[monthName] = { income, expenses, movements };
    });
    // A month without a record must be skipped.
    if (year === years[1]) delete bucket.Julho;
    state[String(year)] = bucket;
  }
  return state;
}
