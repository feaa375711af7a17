// Money typed with X key presses in the real web view, under C.UTF-8 and en_US.UTF-8 (really in
// force for the executable): each amount typed into the expense form is stored as a Brazilian
// reads it ("150" is R$ 150,00, "89,9" is R$ 89,90, "R$ 1.234,56" is R$ 1.234,56), a text that is
// no amount is refused with the message that says how to type it and nothing is stored, and
// in the budget window a click on a field holding an amount selects it, so that "600,00"
// typed there is R$ 600,00.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createProfile, launchDriver, mainBooted } from './support/app.js';
import { cleanupFor } from './support/cleanup.js';
import { startDisplay } from './support/display.js';
import { assertLocaleInForce, localeEnvironment } from './support/locale.js';
import { clickInMain, dismissWelcome, typeInto } from './support/main-window.js';
import { waitFor } from './support/wait.js';
import { MAIN_TITLE } from './support/windows.js';
import { pressKeys, waitForWindow } from './support/x11.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

const LOCALES = ['C.UTF-8', 'en_US.UTF-8'];

const refusal = (advice) => `Valor inválido em "Valor (R$)": ${advice}`;
// [keys typed, amount stored | message of the refusal]
const TYPED = [
  ['150', 150],
  ['89,9', 89.9],
  ['1.234,56', 1234.56],
  ['1234,56', 1234.56],
  ['0,5', 0.5],
  ['R$ 1.234,56', 1234.56],
  ['1,2,3', refusal('use uma vírgula só, antes dos centavos (ex.: 1.234,56).')],
  ['12,345', refusal('use no máximo dois algarismos depois da vírgula (ex.: 89,90).')],
  ['12a', refusal('use só algarismos, o ponto dos milhares e a vírgula dos centavos (ex.: 150 ou 1.234,56).')],
  [
    '12.5',
    refusal(
      'o ponto só separa os milhares, de três em três algarismos; os centavos vêm depois da vírgula (ex.: 12,50 ou 1.234,56).',
    ),
  ],
  ['-50', refusal('digite o valor sem o sinal de menos (ex.: 150,00).')],
];

const isOpen = (app, id) => app.run('main', (modalId) => document.getElementById(modalId).style.display === 'flex', id);
const statusText = (app) => app.run('main', () => document.getElementById('statusBar').textContent);

// The stored expenses as [description, amount], read by the page's own storage code.
const storedExpenses = (app) =>
  app.run('main', async () => {
    const { loadAppData } = await import('./js/services/databaseService.js');
    const state = await loadAppData();
    return Object.keys(state)
      .filter((key) => /^\d{4}$/.test(key))
      .flatMap((year) => Object.values(state[year]).flatMap((month) => month.expenses ?? []))
      .map((entry) => [entry.description, entry.amount]);
  });

describe('money typed with real keys in the real executable', () => {
  for (const locale of LOCALES) {
    test(`under ${locale}: the amounts typed, the refusals, and the budget typed after a click`, async (t) => {
      const defer = cleanupFor(t);
      const profile = createProfile();
      defer(() => profile.remove());
      const app = await launchDriver({ display, profile, env: localeEnvironment(locale) });
      defer(() => app.stop());
      const mainWindow = await waitForWindow(display, MAIN_TITLE);
      await mainBooted(app);
      await dismissWelcome(display, app, mainWindow);
      assertLocaleInForce(app.pid, app.stderr(), locale);

      for (const [index, [keys, expected]] of TYPED.entries()) {
        const description = `Compra ${index}`;
        await app.run(
          'main',
          (text) => {
            window.openTransactionModalHandler('expense');
            document.getElementById('description').value = text;
            document.getElementById('statusBar').textContent = '';
            return true;
          },
          description,
        );
        await typeInto(display, app, mainWindow, '#amount', keys);
        const before = await storedExpenses(app);
        await clickInMain(display, app, mainWindow, '#saveTransactionButton');
        const message = typeof expected === 'number' ? 'Transação adicionada!' : expected;
        await waitFor(`"${message}" for ${keys}`, async () => {
          const shown = await statusText(app);
          if (shown !== message) throw new Error(`the status bar reads "${shown}"`);
          return true;
        });
        if (typeof expected === 'number') {
          const stored = await waitFor(`${description} to be stored`, async () =>
            (await storedExpenses(app)).find(([name]) => name === description),
          );
          assert.deepEqual(stored, [description, expected], keys);
        } else {
          assert.equal(await isOpen(app, 'transactionModal'), true, keys);
          assert.deepEqual(await storedExpenses(app), before, `${keys}: nothing stored`);
          await pressKeys(display, 'Escape');
          await waitFor('the form to close', async () => !(await isOpen(app, 'transactionModal')));
        }
      }

      // The budget window: the first category holds 800,00, the second none.
      const [first, second] = await app.run('main', async () => {
        const { appData, currentYear, currentMonth, notifySubscribers } = await import('./js/data/state.js');
        const { applyLoggedAndSave } = await import('./js/data/savedChange.js');
        const [one, two] = appData.settings.categories.expense;
        await applyLoggedAndSave((log) =>
          log.set(appData.settings, 'budgets', { [`${currentYear}-${currentMonth}`]: { [one]: 800 } }),
        );
        notifySubscribers();
        return [one, two];
      });
      await clickInMain(display, app, mainWindow, '#manageBudgetButton');
      await waitFor('the budget window to open', () => isOpen(app, 'budgetModal'));
      const field = (name) => `#budgetCategoryList input[name="${name}"]`;
      const texts = () =>
        app.run('main', (selectors) => selectors.map((selector) => document.querySelector(selector).value), [
          field(first),
          field(second),
        ]);
      assert.deepEqual(await texts(), ['800,00', '']);
      // typeInto clicks the field, types, and waits until it reads exactly what was typed.
      await typeInto(display, app, mainWindow, field(first), '600,00');
      await typeInto(display, app, mainWindow, field(second), '150');
      await clickInMain(display, app, mainWindow, '#saveBudgetButton');
      await waitFor('the budget to be saved', async () => (await statusText(app)) === 'Orçamento salvo com sucesso!');
      const budgets = await app.run('main', async () => {
        const { loadAppData } = await import('./js/services/databaseService.js');
        return Object.values((await loadAppData()).settings.budgets)[0];
      });
      assert.deepEqual(budgets, { [first]: 600, [second]: 150 });
    });
  }
});
