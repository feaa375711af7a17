// The ledger's rules hold after every change, whatever came before: generated sequences of
// user changes (fast-check) are played through the handlers the windows call, on the real
// main page (happy-dom) and a fake IndexedDB whose put is made to fail for some saves, and
// every rule of support/ledger-invariants.js is checked after each step. A failing sequence
// is shrunk to a short one; each one found is kept below as a fixed case.
//
// This run is kept short (a fixed seed, a few sequences); bench/ledger-invariants.mjs runs many
// more with a random seed.
import { test, describe, beforeEach } from 'node:test';
import fc from 'fast-check';
import { ALL_RULES, playSequence, sequenceArbitrary, TODAY } from './support/ledger-driver.js';
import { expectConsoleErrorKinds } from './support/console-errors.js';
import { quietConsole } from './support/quiet-console.js';

const SEED = 20250520;
const RUNS = 6;
const LENGTH = { minLength: 20, maxLength: 40 };

let clock;
beforeEach((t) => {
  t.mock.timers.enable({ apis: ['Date'], now: TODAY.getTime() });
  clock = t.mock.timers;
  quietConsole(t, ['log', 'warn', 'info']);
});

// The sequences fail some saves on purpose; each failure is logged by the save, and by the
// year change, budget or restore it undid (when the sequence has one); nothing else may be.
const FAILED_SAVE = [/^Não foi possível salvar no IndexedDB: QuotaExceededError: Simulated: the disk is full\.$/];
const FAILED_CHANGE = [
  /^(A troca de ano não foi salva|O orçamento não foi salvo|A restauração não foi salva): Error: Erro crítico ao salvar os dados!$/,
];

const everyRuleAfterEachStep = (debts) =>
  fc.assert(
    fc.asyncProperty(sequenceArbitrary({ ...LENGTH, debts }), (actions) => playSequence(actions, clock, ALL_RULES)),
    // A failure is reported as found, without shrinking, so the suite stays quick: shrink it
    // with bench/ledger-invariants.mjs (same seed) and keep the short sequence below.
    { seed: SEED, numRuns: RUNS, endOnFailure: true },
  );

describe('generated sequences of changes', () => {
  test('entries, transfers, accounts, budgets and year changes, with failed saves: every rule holds after each step', async (t) => {
    const consoleErrorsAre = expectConsoleErrorKinds(t);
    await everyRuleAfterEachStep(false);
    consoleErrorsAre(FAILED_SAVE, FAILED_CHANGE);
  });

  test('with debts, card purchases, early payments and amortizations too: every rule holds after each step', async (t) => {
    const consoleErrorsAre = expectConsoleErrorKinds(t);
    await everyRuleAfterEachStep(true);
    consoleErrorsAre(FAILED_SAVE, FAILED_CHANGE);
  });
});

// Sequences the generated runs broke a rule with, shrunk by fast-check; each is played again
// and must keep every rule.
const FIXED_CASES = {
  // R$ 0,01 in two installments: each is stored as half a cent and shown as R$ 0,01, so the
  // remaining balance (R$ 0,01) is not the sum of the pending installments shown (R$ 0,02).
  'a debt of one cent in two installments: its remaining balance is the sum of its pending installments': [
    { kind: 'addDebt', card: false, cents: 1, count: 2, rate: '', monthOffset: 0, day: 1, failSave: false },
    { kind: 'anticipate', pick: 0, count: 1, rate: '1', account: 0, failSave: false },
  ],
  // An amortization paid from an account, then an edit of the debt: the edit generates the
  // schedule again and the amortization's expense is gone, giving the money back.
  'editing a debt keeps the amortization already paid': [
    { kind: 'addDebt', card: false, cents: 1, count: 1, rate: '', monthOffset: 0, day: 1, failSave: false },
    { kind: 'amortize', pick: 0, share: 1, account: 0, failSave: false },
    { kind: 'editDebt', pick: 0, cents: 1, count: 1, failSave: false },
    { kind: 'amortize', pick: 0, share: 1, account: 0, failSave: false },
  ],
  // The amortization's expense edited through the transaction form with another amount: the
  // installments stay lowered by the old one.
  "editing an amortization's expense keeps its amount": [
    { kind: 'addDebt', card: false, cents: 1, count: 1, rate: '', monthOffset: 0, day: 1, failSave: false },
    { kind: 'amortize', pick: 0, share: 1, account: 0, failSave: false },
    { kind: 'editEntry', pick: 0, cents: 2, monthOffset: 0, day: 1, account: 0, settled: true, failSave: false },
  ],
  // R$ 2.077,50 at 1 % in one installment costs 2.098,275: half a cent, rounded up by the app
  // and, before, down by the rule (the product is 2098,27499… in binary).
  // A paid installment the debt's deletion left as an ordinary expense, given another amount,
  // then the debt restored from the trash: tied to it again, the installments cost more.
  'restoring a debt whose kept paid installment changed its amount is refused': [
    { kind: 'addDebt', card: false, cents: 1, count: 1, rate: '', monthOffset: 0, day: 1, failSave: false },
    { kind: 'payExpense', pick: 0, account: 0, status: 'Pago', monthOffset: 0, day: 1, failSave: false },
    { kind: 'deleteDebt', pick: 0, failSave: false },
    { kind: 'editEntry', pick: 0, cents: 2, monthOffset: 0, day: 1, account: 0, settled: true, failSave: false },
    { kind: 'restoreFromTrash', pick: 0, failSave: false },
  ],
  // The same paid installment deleted into the trash too, and the debt restored before it.
  'restoring a debt whose kept paid installment is in the trash waits for that installment': [
    { kind: 'addDebt', card: false, cents: 100, count: 2, rate: '', monthOffset: 0, day: 1, failSave: false },
    { kind: 'payExpense', pick: 0, account: 0, status: 'Pago', monthOffset: 0, day: 1, failSave: false },
    { kind: 'deleteDebt', pick: 0, failSave: false },
    { kind: 'deleteEntry', pick: 0, failSave: false },
    { kind: 'restoreFromTrash', pick: 1, failSave: false },
  ],
  'a Price total that ends in half a cent is rounded up alike by the schedule and the rule': [
    { kind: 'addDebt', card: false, cents: 207750, count: 1, rate: '1', monthOffset: 0, day: 1, failSave: false },
  ],
};

describe('fixed cases found by the generated runs', () => {
  for (const [name, actions] of Object.entries(FIXED_CASES)) {
    test(name, async () => {
      await playSequence(actions, clock, ALL_RULES);
    });
  }
});
