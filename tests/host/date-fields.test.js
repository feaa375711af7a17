// Dates and decimal commas are typed the Brazilian way in the real web view whatever the
// system's language: under C.UTF-8 and en_US.UTF-8 the date fields show DD/MM/AAAA, keys
// typed as 05/12/2026 store 5 December 2026, an impossible date is refused by name, and a rate
// typed with a comma is stored as that number. The header's buttons keep their words whole at
// the window's widths in the web view's own fonts.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createProfile, launchDriver } from './support/app.js';
import { cleanupFor } from './support/cleanup.js';
import { startDisplay } from './support/display.js';
import { waitFor } from './support/wait.js';
import { assertLocaleInForce, localeEnvironment } from './support/locale.js';
import { MAIN_TITLE } from './support/windows.js';
import { focusWindow, geometry, pressKeys, resizeWindow, screenshot, typeText, waitForWindow } from './support/x11.js';
import { headerWordsCut } from '../browser/support/layout-check.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: false });
});
after(async () => {
  await display?.close();
});

const LOCALES = ['C.UTF-8', 'en_US.UTF-8'];

// The stored state as the page's own storage code reads it.
const readStoredState = async () => (await import('./js/services/databaseService.js')).loadAppData();

async function bootWithAccount(app) {
  await app.waitForPage('main', '/index.html');
  await waitFor('the main page to finish its boot', () =>
    app.run('main', async () => {
      const { appBoot } = await import('./js/core/main.js');
      await appBoot;
      document.getElementById('closeWelcomeModal').click();
      const { appData, notifySubscribers } = await import('./js/data/state.js');
      const { applyLoggedAndSave } = await import('./js/data/savedChange.js');
      await applyLoggedAndSave((log) =>
        log.push(appData.settings.accounts, { id: 'acc-test', name: 'Conta Teste', type: 'checking', balance: 0 }),
      );
      notifySubscribers();
      return true;
    }),
  );
}

// Fills text fields through the page (as typing would, with their input events).
function fill(app, values) {
  return app.run(
    'main',
    (entries) => {
      for (const [id, text] of entries) {
        const field = document.getElementById(id);
        field.value = text;
        field.dispatchEvent(new Event('input', { bubbles: true }));
        field.dispatchEvent(new Event('change', { bubbles: true }));
      }
      return true;
    },
    Object.entries(values),
  );
}

// Empties a field, gives it the focus, and types `text` into it with real key events; waits
// until every key has reached the field (each text here is kept whole, and a date field only
// adds slashes), then leaves it (its change event): a Tab pressed while the last keys are still
// on their way may move the focus before them.
async function typeInto(app, id, text) {
  await waitFor(`the field ${id} to be empty and focused`, () =>
    app.run(
      'main',
      (fieldId) => {
        const field = document.getElementById(fieldId);
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '');
        field.dispatchEvent(new Event('input', { bubbles: true }));
        field.focus();
        return document.activeElement === field;
      },
      id,
    ),
  );
  await typeText(display, text);
  await waitFor(`the keys to reach ${id}`, () =>
    app.run(
      'main',
      (fieldId, length) =>
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get.call(document.getElementById(fieldId)).length >=
        length,
      id,
      text.length,
    ),
  );
  await pressKeys(display, 'Tab');
}

const shown = (app, id) =>
  app.run(
    'main',
    (fieldId) => {
      const field = document.getElementById(fieldId);
      // The text on screen (the element's own value) and what the page's code reads.
      const text = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get.call(field);
      return { text, value: field.value };
    },
    id,
  );

const submit = (app, formId) =>
  app.run(
    'main',
    (id) => {
      document.getElementById('statusBar').textContent = '';
      document.getElementById(id).requestSubmit();
      return true;
    },
    formId,
  );

const status = (app) => app.run('main', () => document.getElementById('statusBar').textContent);

const pad2 = (number) => String(number).padStart(2, '0');
const todayShown = () => {
  const now = new Date();
  return `${pad2(now.getDate())}/${pad2(now.getMonth() + 1)}/${now.getFullYear()}`;
};

describe('forms read what a Brazilian types, whatever the system language', () => {
  for (const locale of LOCALES) {
    test(`under ${locale}: dates typed as DD/MM/AAAA in the transaction and debt forms, a rate with a comma`, async (t) => {
      const defer = cleanupFor(t);
      const profile = createProfile();
      defer(() => profile.remove());
      const app = await launchDriver({ display, profile, env: localeEnvironment(locale) });
      defer(() => app.stop());
      await bootWithAccount(app);
      assertLocaleInForce(app.pid, app.stderr(), locale);
      const mainWindow = await waitForWindow(display, MAIN_TITLE);
      await focusWindow(display, mainWindow);

      // The page's language as the engine sees it.
      assert.match(await app.run('main', () => navigator.language), /^pt-BR$/i);

      // The transaction form opens dated today, shown day first.
      await app.run('main', () => {
        window.openTransactionModalHandler('expense');
        return true;
      });
      assert.deepEqual(await shown(app, 'date'), { text: todayShown(), value: new Date().toLocaleDateString('sv-SE') });

      // An impossible date is refused by the field's name, and nothing is stored.
      await fill(app, { description: 'Mercado', amount: '12,34' });
      await typeInto(app, 'date', '31/02/2025');
      await submit(app, 'transactionForm');
      assert.match(await status(app), /^Data inválida em "Data": use dia\/mês\/ano \(DD\/MM\/AAAA\)/);

      await typeInto(app, 'date', '05/12/2026');
      assert.deepEqual(await shown(app, 'date'), { text: '05/12/2026', value: '2026-12-05' });
      await submit(app, 'transactionForm');
      const stored = await waitFor('the expense to be stored', async () => {
        const state = await app.run('main', readStoredState);
        return state?.['2026']?.Dezembro?.expenses?.find((entry) => entry.description === 'Mercado') ?? null;
      });
      assert.equal(stored.date, '2026-12-05');
      assert.equal(stored.amount, 12.34);

      // A debt paid by bank slip, bought and first due on 05/12/2026.
      await app.run('main', () => {
        document.getElementById('manageDebtsButton').click();
        return true;
      });
      await app.run('main', () => {
        const type = document.getElementById('debtPaymentType');
        type.value = 'boleto';
        type.dispatchEvent(new Event('change', { bubbles: true }));
        return true;
      });
      await fill(app, { debtDescription: 'Geladeira', debtTotalAmount: '1.200,00', debtTotalInstallments: '3' });
      await typeInto(app, 'debtBoletoPurchaseDate', '05/12/2026');
      await typeInto(app, 'debtFirstDueDate', '5/1/2027');
      assert.deepEqual(await shown(app, 'debtFirstDueDate'), { text: '05/01/2027', value: '2027-01-05' });
      await submit(app, 'debtForm');
      const debt = await waitFor('the debt to be stored', async () => {
        const state = await app.run('main', readStoredState);
        return state?.settings?.debts?.find((entry) => entry.description === 'Geladeira') ?? null;
      });
      assert.equal(debt.purchaseDate, '2026-12-05');
      const firstInstallment = await app
        .run('main', readStoredState)
        .then((state) => state['2027'].Janeiro.expenses.find((entry) => entry.debtId === debt.id));
      assert.equal(firstInstallment.date, '2027-01-05');

      // A rate typed with a decimal comma in the investment parameters.
      await app.run('main', async () => {
        const { appData } = await import('./js/data/state.js');
        const { applyLoggedAndSave } = await import('./js/data/savedChange.js');
        await applyLoggedAndSave((log) =>
          log.push(appData.settings.accounts, { id: 'acc-cdb', name: 'CDB', type: 'investment', balance: 1000 }),
        );
        const { notifySubscribers } = await import('./js/data/state.js');
        notifySubscribers(); // the lab lists the new account
        const selector = document.getElementById('investmentAccountSelector');
        selector.value = 'acc-cdb';
        selector.dispatchEvent(new Event('change'));
        document.getElementById('configInvestmentBtn').click();
        document.getElementById('investmentType').value = 'prefixado';
        return true;
      });
      await typeInto(app, 'investmentRate', '10,5');
      await submit(app, 'investmentParamsForm');
      const parameters = await waitFor('the parameters to be stored', async () => {
        const state = await app.run('main', readStoredState);
        return state?.settings?.investmentParameters?.find((entry) => entry.accountId === 'acc-cdb') ?? null;
      });
      assert.equal(parameters.rate, 10.5);
    });
  }
});

test('the header buttons never cut a word ("Parcelamentos") at the window\'s widths', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const app = await launchDriver({ display, profile });
  defer(() => app.stop());
  await bootWithAccount(app);
  const mainWindow = await waitForWindow(display, MAIN_TITLE);
  // From the window's minimum width to the screen's (1600 px under the test's X server).
  for (const width of [940, 1000, 1024, 1100, 1180, 1280, 1366, 1440, 1520, 1600]) {
    await resizeWindow(display, mainWindow, width, 800);
    await waitFor(`the window to be ${width} px wide`, async () => (await geometry(display, mainWindow)).width === width);
    const seen = await waitFor('the page to follow the window', async () => {
      // Once the page is as wide as the window it stays so; the words are measured after.
      if ((await app.run('main', () => window.innerWidth)) !== width) return null;
      return app.run('main', headerWordsCut);
    });
    assert.deepEqual(seen, [], `${width} px`);
    if (width === 940) await screenshot(display, mainWindow, 'host-header-940');
  }
});
