// The debt form in the real executable, typed with X key presses: a rate typed with the decimal
// comma ("2,5") is 2,5 % a month both in the live installment figure and in the saved debt,
// as WebKitGTK's text field gives it to the page. The driver only sets the two choices (lists
// open as popups) and reads the page, to know when it has reacted.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanupFor } from './support/cleanup.js';
import { createProfile } from './support/app.js';
import { startDisplay } from './support/display.js';
import { waitFor } from './support/wait.js';
import { clickInMain, startOnMainPage, typeInto } from './support/main-window.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
});
after(async () => {
  await display?.close();
});

const isOpen = (app, id) => app.run('main', (modalId) => document.getElementById(modalId).style.display === 'flex', id);

const choose = (app, selector, value) =>
  app.run(
    'main',
    ([sel, chosen]) => {
      const select = document.querySelector(sel);
      select.value = chosen;
      select.dispatchEvent(new Event('change', { bubbles: true }));
      return select.value === chosen;
    },
    [selector, value],
  );

test('a rate typed with a decimal comma is read as a decimal: 2,5 % a month in the figure and in the saved debt', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const { app, mainWindow } = await startOnMainPage(display, profile, defer);

  await clickInMain(display, app, mainWindow, '#manageDebtsButton');
  await waitFor('the debt form to open', () => isOpen(app, 'debtModal'));
  // Plain letters: xdotool's typing of accented letters depends on the X keymap.
  await typeInto(display, app, mainWindow, '#debtDescription', 'Emprestimo');
  await typeInto(display, app, mainWindow, '#debtTotalAmount', '1.000');
  await typeInto(display, app, mainWindow, '#debtTotalInstallments', '12');
  assert.equal(await choose(app, '#debtInterestType', 'compound'), true);
  assert.equal(await choose(app, '#debtPaymentType', 'boleto'), true);
  await typeInto(display, app, mainWindow, '#debtInterestRate', '2,5');

  // 1000 at 2,5 % a month over 12: 97,4871 a month, 1169,85 in all: eleven of 97,49 and a last of 97,46.
  const shown = await waitFor(
    'the installment figure for 2,5 %',
    () =>
      app
        .run('main', () => {
          const value = document.getElementById('debtInstallmentAmountDisplay').value.replace(/\u00a0/g, ' ');
          return { value, typed: document.getElementById('debtInterestRate').value };
        })
        .then((answer) => {
          // Not yet: the figure seen so far goes into the timeout's message.
          if (!answer.value.includes('97,')) throw new Error(`figure "${answer.value}" for rate "${answer.typed}"`);
          return answer;
        }),
    { timeout: 60000 },
  );
  assert.deepEqual(shown, { value: 'R$ 97,49 (última R$ 97,46)', typed: '2,5' });

  await clickInMain(display, app, mainWindow, '#debtForm button[type="submit"]');
  await waitFor('the debt to be saved', () =>
    app.run('main', () => document.getElementById('statusBar').textContent === 'Parcelamento adicionado!'),
  );
  const debt = await app.run('main', async () => {
    const { loadAppData } = await import('./js/services/databaseService.js');
    const [stored] = (await loadAppData()).settings.debts;
    return { interestType: stored.interestType, interestRate: stored.interestRate, installmentAmount: stored.installmentAmount };
  });
  assert.deepEqual(debt, { interestType: 'compound', interestRate: 2.5, installmentAmount: 97.49 });
});
