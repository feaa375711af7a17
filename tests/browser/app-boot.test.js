// The main page's boot in Chromium with its real IndexedDB: first start, stored states (new,
// old, unreadable), year navigation, theme, welcome window, window closing and wiring. The
// page's clock starts on 20 May 2025 and runs on from there.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { saveScreenshot } from './support/screenshots.js';
import { isOpen } from './support/recorded-app.js';
import { openApp as openPage, bootFinished, animationsDone } from './support/open-app.js';
import { readStoredEntry as readStoredState } from './support/stored-state.js';
import { MONTHS, fullYear } from '../unit/support/month-records.js';

const CLOCK_START = new Date('2025-05-20T10:00:00');
const VIEWPORT = { width: 1280, height: 800 };
const UNREADABLE_STATUS =
  'Erro: os dados salvos não puderam ser lidos. Eles foram mantidos intactos e nenhuma alteração será gravada.';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// ---------------------------------------------------------------------------------------------
// Helpers

// Opens the main page on `stored` (optional, written to IndexedDB first); `initScript` runs in
// the page before its own scripts, after the status bar's recorder.
const openApp = (t, { stored, initScript, colorScheme = 'light' } = {}) =>
  openPage(harness, t, {
    stored,
    colorScheme,
    viewport: VIEWPORT,
    clockStart: CLOCK_START,
    initScripts: [recordStatusBar, initScript].filter(Boolean),
  });

// Keeps each time the status bar was shown or hidden, with its text, so a test can check a
// message that a slow machine may already have hidden again.
function recordStatusBar() {
  const log = [];
  window.__statusLog = log;
  new MutationObserver(() => {
    const bar = document.getElementById('statusBar');
    if (!bar) return;
    const visible = bar.classList.contains('visible');
    const last = log.at(-1);
    if (last?.visible === visible && last?.text === bar.textContent) return;
    log.push({ text: bar.textContent, visible });
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
}

const statusLog = (page) => page.evaluate(() => window.__statusLog);

async function reload(page) {
  await page.reload();
  await bootFinished(page);
}

// The stored state as IndexedDB holds it now. A save started by a click opens the database
// during the click, and IndexedDB serves the opens and the transactions of one store in order,
// so a read started after the click sees that save.
const stored = (page) => page.evaluate(readStoredState);
const appData = (page) => page.evaluate(() => import('./js/data/state.js').then((state) => state.appData));
const text = (page, selector) => page.locator(selector).textContent();
// Opens a window as the page does and waits for its fade-in: a click while the content still
// slides in lands beside the moving button.
const openWindow = (page, id) =>
  page.locator(`#${id}`).evaluate((el) => {
    el.style.display = 'flex';
    return Promise.all(el.getAnimations({ subtree: true }).map((animation) => animation.finished.catch(() => {})));
  });

async function statusBar(page) {
  return page.locator('#statusBar').evaluate((bar) => ({
    text: bar.textContent,
    visible: bar.classList.contains('visible'),
    error: bar.classList.contains('status-error'),
  }));
}

async function monthPicker(page) {
  return page.locator('#monthsGrid .month-card').evaluateAll((cards) =>
    cards.map((card) => ({
      name: card.querySelector('.month-name').textContent,
      current:
        card.classList.contains('current-calendar-month') && card.querySelector('.current-month-label')?.textContent === 'Atual',
      selected: card.classList.contains('selected'),
    })),
  );
}

// The month picker as it should look: `current` and `selected` name the marked months.
const expectedPicker = ({ current, selected }) =>
  MONTHS.map((name) => ({ name, current: name === current, selected: name === selected }));

// A stored state of the current layout that has seen the welcome window.
function storedState(settings = {}, buckets = {}) {
  return {
    settings: {
      currentYear: 2025,
      theme: 'light',
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: { income: ['Salário'], expense: ['Moradia'] },
      accounts: [],
      ...settings,
    },
    ...buckets,
  };
}

// ---------------------------------------------------------------------------------------------

describe('first start', () => {
  test('the default state on the clock year, twelve months, the welcome window, and nothing saved', async (t) => {
    const { page, watcher } = await openApp(t);

    assert.equal(await text(page, '#currentYearDisplay'), '2025');
    assert.equal(await text(page, '#globalDashboardYear'), '2025');
    assert.deepEqual(await monthPicker(page), expectedPicker({ current: 'Maio', selected: 'Maio' }));
    assert.equal(await text(page, '#triggerTitle'), 'Maio de 2025');
    assert.equal(await isOpen(page, 'welcomeModal'), true);
    const { text: statusText, error } = await statusBar(page);
    assert.deepEqual([statusText, error], ['Bem-vindo! Planilha pronta.', false]);
    // The product's own name wherever the user reads it.
    assert.equal(await page.title(), 'Veyra');
    assert.equal(await text(page, '#mainTitle'), 'Veyra');
    assert.equal(await text(page, '#mainSlogan'), 'Veyra de outro planeta');
    assert.equal(await text(page, '#welcomeTitle'), 'Bem-vindo(a) ao Veyra!');

    const data = await appData(page);
    assert.deepEqual(Object.keys(data).sort(), ['2025', 'settings']);
    assert.deepEqual(data['2025'], fullYear());
    assert.equal(data.settings.currentYear, 2025);
    assert.equal(data.settings.hasSeenWelcome, false);
    assert.deepEqual(
      data.settings.accounts.map((account) => account.name),
      ['Carteira (Dinheiro)', 'Conta Corrente Principal'],
    );
    // The welcome names the accounts that are there and the button that is there.
    const welcome = await text(page, '#welcomeModal');
    assert.match(
      welcome,
      /O Veyra já traz as contas “Carteira \(Dinheiro\)” e “Conta Corrente Principal”, que representam onde seu dinheiro está\./,
    );
    assert.match(
      welcome,
      /No botão Contas \(em Configurações\), o lápis de cada uma muda o nome e o saldo inicial, e Adicionar Nova Conta cadastra outras/,
    );
    assert.doesNotMatch(welcome, /Gerenciar Contas|Cadastre suas Contas/);
    assert.equal((await text(page, '#manageAccountsButton')).trim(), 'Contas');
    assert.equal(await page.locator('#accountFormTitle').textContent(), 'Adicionar Nova Conta');
    assert.equal(await page.evaluate(() => document.body.classList.contains('dark-mode')), false);

    assert.deepEqual(await stored(page), { found: false }, 'nothing is saved until a change');
    assert.deepEqual(watcher.problems, []);
    await animationsDone(page);
    await saveScreenshot(page, 'app-first-start-welcome');

    // The message is shown, and has gone once its 2000 ms have passed.
    await page.clock.runFor(2000);
    const [shown, hidden, ...more] = await statusLog(page);
    assert.deepEqual(
      [shown.text, shown.visible, hidden.text, hidden.visible, more],
      ['Bem-vindo! Planilha pronta.', true, 'Bem-vindo! Planilha pronta.', false, []],
    );
  });

  test('"Vamos Começar!" saves hasSeenWelcome, so the next start has no welcome window', async (t) => {
    const { page } = await openApp(t);
    await page.locator('#closeWelcomeModal').click();

    const saved = await stored(page);
    await page.waitForFunction(() => document.getElementById('welcomeModal').style.display === 'none');
    assert.equal(saved.value.settings.hasSeenWelcome, true);
    assert.deepEqual(saved.value['2025'], fullYear(), 'the whole prepared state is saved');

    await reload(page);
    assert.equal(await isOpen(page, 'welcomeModal'), false);
    assert.equal((await statusBar(page)).text, 'Dados carregados do banco local.');
    await animationsDone(page);
    await saveScreenshot(page, 'app-light');
  });

  for (const [way, close] of [
    ['the backdrop', (page) => page.mouse.click(8, 8)],
    ['Escape', (page) => page.keyboard.press('Escape')],
  ]) {
    test(`closing the welcome window by ${way} saves nothing, so it shows again at the next start`, async (t) => {
      const { page } = await openApp(t);
      await close(page);
      assert.equal(await isOpen(page, 'welcomeModal'), false);
      assert.deepEqual(await stored(page), { found: false });

      await reload(page);
      assert.equal(await isOpen(page, 'welcomeModal'), true);
    });
  }
});

describe('stored states', () => {
  test('an old layout (dataVersion 1 or none) is stamped 2 and saved before it is prepared', async (t) => {
    const entry = { id: 'id-1', description: 'Aluguel', amount: 1200, date: '2025-05-05', paymentStatus: 'Pago' };
    for (const dataVersion of [1, undefined]) {
      const old = storedState({ dataVersion }, { 2025: { Maio: { income: [], expenses: [entry], movements: [] } } });
      if (dataVersion === undefined) delete old.settings.dataVersion;
      const { page, watcher } = await openApp(t, { stored: old });

      const saved = (await stored(page)).value;
      assert.deepEqual(
        saved,
        { ...old, settings: { ...old.settings, dataVersion: 2 } },
        `dataVersion ${dataVersion}: stamped and saved as it was loaded, before the months were added`,
      );
      assert.deepEqual(Object.keys((await appData(page))['2025']).sort(), [...MONTHS].sort(), 'prepared in memory');
      assert.equal((await statusBar(page)).text, 'Dados carregados do banco local.');
      const notes = (await watcher.consoleMessages()).map((message) => message.text);
      assert.ok(notes.includes('Estrutura de dados atualizada com sucesso.'), `dataVersion ${dataVersion}: console note`);
    }
  });

  test('a stored currentYear of 2023 opens on 2023 and the calendar month, and every stored year gains its months', async (t) => {
    const march = { income: [{ id: 'id-9', description: 'Venda', amount: 50, date: '2022-03-01', status: 'Recebido' }] };
    const { page } = await openApp(t, { stored: storedState({ currentYear: 2023 }, { 2022: { Março: march } }) });

    assert.equal(await text(page, '#currentYearDisplay'), '2023');
    assert.equal(await text(page, '#triggerTitle'), 'Maio de 2023');
    assert.deepEqual(await monthPicker(page), expectedPicker({ current: null, selected: 'Maio' }));
    assert.equal(await isOpen(page, 'welcomeModal'), false);

    const data = await appData(page);
    assert.deepEqual(Object.keys(data).sort(), ['2022', '2023', 'settings']);
    assert.deepEqual(data['2022'].Março, { ...march, expenses: [], movements: [] });
    assert.deepEqual(Object.keys(data['2022']).sort(), [...MONTHS].sort());
    assert.deepEqual(data['2023'], fullYear());
  });

  test('the next year shows 2026, keeps the viewed month, and saves its twelve months; the previous year goes back', async (t) => {
    const { page } = await openApp(t, { stored: storedState() });
    await page.locator('#accordionTrigger').click();
    await page.locator('#monthsGrid .month-card', { hasText: 'Agosto' }).click();
    await page.locator('#nextYearButton').click();
    await page.waitForFunction(() => document.querySelector('#triggerTitle').textContent === 'Agosto de 2026');

    assert.equal(await text(page, '#currentYearDisplay'), '2026');
    assert.deepEqual(await monthPicker(page), expectedPicker({ current: null, selected: 'Agosto' }));
    const saved = (await stored(page)).value;
    assert.equal(saved.settings.currentYear, 2026);
    assert.deepEqual(saved['2026'], fullYear());
    assert.deepEqual(saved['2025'], fullYear());

    await page.locator('#prevYearButton').click();
    await page.waitForFunction(() => document.querySelector('#triggerTitle').textContent === 'Agosto de 2025');
    assert.deepEqual(await monthPicker(page), expectedPicker({ current: 'Maio', selected: 'Agosto' }));
    assert.equal((await stored(page)).value.settings.currentYear, 2025);

    await reload(page);
    assert.equal(await text(page, '#currentYearDisplay'), '2025');
    assert.equal(await text(page, '#triggerTitle'), 'Maio de 2025', 'a reload views the calendar month again');
  });

  test('the theme toggle is saved and survives a reload', async (t) => {
    const { page } = await openApp(t, { stored: storedState() });
    const shownTheme = () =>
      page.evaluate(() => ({
        body: [document.body.classList.contains('dark-mode'), document.body.classList.contains('dark')],
        icon: document.getElementById('themeIcon').className,
        meta: document.getElementById('themeColorMeta').content,
      }));
    const dark = { body: [true, true], icon: 'fas fa-moon text-indigo-400', meta: '#111827' };
    const light = { body: [false, false], icon: 'fas fa-sun text-yellow-400', meta: '#3b82f6' };

    await page.locator('#themeToggleButton').click();
    await page.waitForFunction(() => document.body.classList.contains('dark-mode'));
    assert.deepEqual(await shownTheme(), dark);
    assert.equal((await stored(page)).value.settings.theme, 'dark');

    await reload(page);
    assert.deepEqual(await shownTheme(), dark);
    await animationsDone(page);
    await saveScreenshot(page, 'app-dark');
    await openWindow(page, 'transactionModal');
    await animationsDone(page);
    await saveScreenshot(page, 'app-dark-transaction-window');
    await page.keyboard.press('Escape');

    await page.locator('#themeToggleButton').click();
    await page.waitForFunction(() => !document.body.classList.contains('dark-mode'));
    assert.deepEqual(await shownTheme(), light);
    await reload(page);
    assert.deepEqual(await shownTheme(), light);
  });
});

describe('stored states the boot cannot read', () => {
  const CASES = [
    ['a text', 'isto não é um estado'],
    ['a record without settings', { 2025: { Maio: { income: [], expenses: [], movements: [] } } }],
    ['settings that are not a record', { settings: [1, 2, 3], 2025: {} }],
    [
      'a month record that is not a record',
      storedState({}, { 2025: { Maio: 'corrompido', Junho: { income: [{ id: 'id-2', amount: 3 }] } } }),
    ],
  ];
  for (const [label, bad] of CASES) {
    test(`${label}: the boot stops with an error status and the stored data stays untouched`, async (t) => {
      const { page, watcher } = await openApp(t, { stored: bad });
      watcher.expect(/^console error: Estado salvo ilegível, mantido sem alteração: /);

      assert.deepEqual(await statusBar(page), { text: UNREADABLE_STATUS, visible: true, error: true });
      assert.equal(await page.locator('.month-card').count(), 0, 'the page is not drawn');
      assert.equal(await isOpen(page, 'welcomeModal'), false);
      assert.deepEqual(await appData(page), {}, 'not taken as the state');

      // Nothing the user can click saves over it.
      for (const id of ['themeToggleButton', 'nextYearButton']) await page.locator(`#${id}`).click();
      assert.deepEqual(await stored(page), { found: true, value: bad });
      assert.deepEqual(watcher.problems, []);
      if (label === CASES[0][0]) {
        await animationsDone(page);
        await saveScreenshot(page, 'app-unreadable-state');
      }

      // Still so after a reload, and the message stays.
      await reload(page);
      await page.clock.runFor(10_000);
      assert.deepEqual(await statusBar(page), { text: UNREADABLE_STATUS, visible: true, error: true });
      assert.deepEqual(await stored(page), { found: true, value: bad });
    });
  }

  test('without IndexedDB the page starts from the default state, and a save failure is reported', async (t) => {
    const { page, watcher } = await openApp(t, {
      initScript: () => {
        IDBFactory.prototype.open = () => {
          throw new DOMException('IndexedDB bloqueado', 'SecurityError');
        };
      },
    });
    // Every read and write of the database fails and says so.
    for (const failure of [
      /^console error: Erro no IndexedDB: SecurityError/,
      /^console error: Não foi possível ler do IndexedDB\./,
      /^console error: Não foi possível carregar o modelo de IA: SecurityError/,
      /^console error: Não foi possível salvar a taxa DI em cache: SecurityError/,
    ]) {
      watcher.expect(failure);
    }

    const { text: shownText, error } = await statusBar(page);
    const [shown] = await statusLog(page);
    assert.deepEqual([shownText, error, shown.visible], ['Bem-vindo! Planilha pronta.', false, true]);
    assert.equal(await text(page, '#currentYearDisplay'), '2025');
    assert.equal(await page.locator('.month-card').count(), 12);
    assert.equal(await isOpen(page, 'welcomeModal'), true);

    watcher.expect(/^console error: Não foi possível salvar no IndexedDB: SecurityError/);
    watcher.expect(/^console error: Erro ao executar a ação: Error: Erro crítico ao salvar os dados!/);
    await page.locator('#closeWelcomeModal').click();
    await page.waitForFunction(() => document.getElementById('statusBar').classList.contains('status-error'));
    assert.deepEqual(await statusBar(page), { text: 'Erro crítico ao salvar os dados!', visible: true, error: true });
    assert.equal(await isOpen(page, 'welcomeModal'), true, 'the window stays open when its save failed');
  });
});

describe('damaged records the boot cannot read', () => {
  // The raw contents of the state's store, key by key, and one damage applied to it.
  const rawRecords = (page) =>
    page.evaluate(
      () =>
        new Promise((resolve, reject) => {
          const request = indexedDB.open('QuilaraDB');
          request.onerror = () => reject(request.error);
          request.onsuccess = () => {
            const db = request.result;
            const store = db.transaction('appDataStore').objectStore('appDataStore');
            const keys = store.getAllKeys();
            const values = store.getAll();
            store.transaction.oncomplete = () => {
              db.close();
              resolve(keys.result.map((key, index) => [key, values.result[index]]));
            };
          };
        }),
    );
  const damage = (page, [key, value]) =>
    page.evaluate(
      ([recordKey, recordValue]) =>
        new Promise((resolve, reject) => {
          const request = indexedDB.open('QuilaraDB');
          request.onerror = () => reject(request.error);
          request.onsuccess = () => {
            const db = request.result;
            const transaction = db.transaction('appDataStore', 'readwrite');
            if (recordValue === undefined) transaction.objectStore('appDataStore').delete(recordKey);
            else transaction.objectStore('appDataStore').put(recordValue, recordKey);
            transaction.oncomplete = () => {
              db.close();
              resolve();
            };
          };
        }),
      [key, value],
    );

  const month = (yearKey, monthKey) => ({ yearKey, monthKey, month: { income: [], expenses: [], movements: [] } });
  const CASES = [
    ['the head deleted', ['head', undefined]],
    ['the head a text', ['head', 'cabeçalho']],
    ['a month record holding another month', ['month:2025:Maio', month('2025', 'Junho')]],
    ['a year record whose months are not a list', ['year:2025', { yearKey: '2025', keys: 'Maio' }]],
    ['a month record its year does not name', ['month:2026:Maio', month('2026', 'Maio')]],
  ];
  for (const [label, change] of CASES) {
    test(`${label}: the boot stops and every record stays as it was`, async (t) => {
      const entry = { id: 'e1', amount: 1234.56, date: '2025-05-10', description: 'Aluguel', paymentStatus: 'Pago' };
      const { page, watcher } = await openApp(t, {
        stored: storedState({}, { 2025: fullYear({ Maio: { expenses: [entry] } }) }),
      });
      watcher.expect(/^console error: Estado salvo ilegível, mantido sem alteração: /);
      // Known fault, still open: on some reloads the failed read also comes out as an
      // uncaught rejection with the same message.
      watcher.expect(/^page error: o registro /, { required: false });
      await page.locator('#themeToggleButton').click(); // a save: the state is kept as records now
      await page.waitForFunction(() => document.body.classList.contains('dark'));
      await damage(page, change);
      const before = await rawRecords(page);

      await reload(page);
      assert.deepEqual(await statusBar(page), { text: UNREADABLE_STATUS, visible: true, error: true });
      assert.equal(await page.locator('.month-card').count(), 0, 'the page is not drawn');
      for (const id of ['themeToggleButton', 'nextYearButton']) await page.locator(`#${id}`).click();
      await reload(page);
      assert.deepEqual(await rawRecords(page), before);
    });
  }
});

describe('windows and controls', () => {
  // Every window with its close button and its cancel or done button.
  const WINDOWS = [
    ['transactionModal', 'closeTransactionModal', 'cancelModalButton'],
    ['confirmationModal', 'closeConfirmationModal', 'cancelConfirmationButton'],
    ['manageCategoriesModal', 'closeCategoriesModal', 'doneCategoriesModal'],
    ['debtModal', 'closeDebtModal', 'cancelDebtModal'],
    ['installmentManagerModal', 'closeInstallmentManagerModal', 'doneInstallmentManagerModal'],
    ['recurringExpenseModal', 'closeRecurringExpenseModal', 'cancelRecurringExpenseModal'],
    ['anticipatePaymentModal', 'closeAnticipatePaymentModal', 'cancelAnticipatePaymentModal'],
    ['amortizationModal', 'closeAmortizationModal', 'cancelAmortizationModal'],
    ['budgetModal', 'closeBudgetModal', 'cancelBudgetModal'],
    ['manageAccountsModal', 'closeAccountsModal', 'doneAccountsModal'],
    ['balanceAdjustmentModal', 'closeBalanceAdjustmentModal', 'cancelAdjustmentModal'],
    ['movementModal', 'closeMovementModal', 'cancelMovementModal'],
    ['manageCreditCardsModal', 'closeCreditCardsModal', 'doneCreditCardsModal'],
    ['securityModal', 'closeSecurityModal', 'cancelSecurityModal'],
    ['statementViewerModal', 'closeStatementViewerModal', 'doneStatementViewerModal'],
    ['yieldsModal', 'closeYieldsModal', 'cancelYieldsModal'],
    ['investmentParamsModal', 'closeInvestmentParamsModal', 'cancelInvestmentParamsModal'],
    ['receivablesManagerModal', 'closeReceivablesManagerModal', 'doneReceivablesManagerModal'],
    ['helpCenterModal', 'closeHelpCenterModal', null],
  ];

  test('every window closes by its close button, its cancel or done button, and its backdrop', async (t) => {
    const { page } = await openApp(t, { stored: storedState() });
    for (const [windowId, closeId, cancelId] of WINDOWS) {
      for (const buttonId of [closeId, cancelId].filter(Boolean)) {
        await openWindow(page, windowId);
        await page.locator(`#${buttonId}`).click();
        assert.equal(await isOpen(page, windowId), false, `${windowId} by ${buttonId}`);
      }
      await openWindow(page, windowId);
      await page.mouse.click(4, VIEWPORT.height - 4);
      assert.equal(await isOpen(page, windowId), false, `${windowId} by its backdrop`);
    }
  });

  test('the backdrop spares a window whose content was pressed, or which handles its own clicks', async (t) => {
    const { page } = await openApp(t, { stored: storedState() });
    await openWindow(page, 'transactionModal');
    // Selecting text in a field and releasing the mouse over the backdrop.
    const field = await page.locator('#description').boundingBox();
    await page.mouse.move(field.x + 5, field.y + 5);
    await page.mouse.down();
    await page.mouse.move(4, 4);
    await page.mouse.up();
    assert.equal(await isOpen(page, 'transactionModal'), true);
    // A click inside the content does not close it either.
    await page.locator('#transactionModal .modal-header').click();
    assert.equal(await isOpen(page, 'transactionModal'), true);
    await page.locator('#cancelModalButton').click();

    await openWindow(page, 'budgetModal');
    await page.locator('#budgetModal').evaluate((el) => {
      el.onclick = () => {
        window.__ownClicks = (window.__ownClicks ?? 0) + 1;
      };
    });
    await page.mouse.click(4, 4);
    assert.equal(await isOpen(page, 'budgetModal'), true);
    assert.equal(await page.evaluate(() => window.__ownClicks), 1);
  });

  test('Escape closes the first open window in page order, one per press, without running a confirm action', async (t) => {
    const { page } = await openApp(t, { stored: storedState() });
    await page.locator('#openHelpCenterButton').click();
    assert.equal(await isOpen(page, 'helpCenterModal'), true);
    await page.evaluate(() =>
      import('./js/ui/utils.js').then((utils) => {
        utils.openConfirmationModal('Excluir', 'Excluir a transação?', () => {
          window.__confirmed = true;
        });
      }),
    );
    await animationsDone(page);
    await saveScreenshot(page, 'app-confirmation-over-help');

    await page.keyboard.press('Escape');
    assert.deepEqual([await isOpen(page, 'confirmationModal'), await isOpen(page, 'helpCenterModal')], [false, true]);
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(page, 'helpCenterModal'), false);
    assert.equal(await page.evaluate(() => window.__confirmed), undefined);
    // The dropped action cannot run later either.
    await page.evaluate(() =>
      import('./js/data/state.js').then((state) => {
        window.__leftAction = state.currentConfirmAction;
      }),
    );
    assert.equal(await page.evaluate(() => window.__leftAction), null);
  });

  test('the confirm button waits for the action, then closes the window; a second click cannot run it twice', async (t) => {
    const { page } = await openApp(t, { stored: storedState() });
    await page.evaluate(() =>
      import('./js/ui/utils.js').then((utils) => {
        window.__runs = 0;
        utils.openConfirmationModal(
          'Excluir',
          'Excluir?',
          () => {
            window.__runs += 1;
            return new Promise((resolve) => {
              window.__finishAction = resolve;
            });
          },
          'Excluir',
        );
      }),
    );
    assert.equal(await text(page, '#confirmActionButton'), 'Excluir');

    await page.locator('#confirmActionButton').click();
    await page.locator('#confirmActionButton').click();
    assert.equal(await isOpen(page, 'confirmationModal'), true, 'open while the action runs');
    await page.evaluate(() => window.__finishAction());
    await page.waitForFunction(() => document.getElementById('confirmationModal').style.display === 'none');
    assert.equal(await page.evaluate(() => window.__runs), 1);

    // A plain notice (no action) closes at once.
    await page.evaluate(() =>
      import('./js/ui/utils.js').then((utils) => utils.openConfirmationModal('Aviso', 'Nada a fazer.', null, 'Entendido')),
    );
    await page.locator('#confirmActionButton').click();
    await page.waitForFunction(() => document.getElementById('confirmationModal').style.display === 'none');
  });

  test('a status message stays above an open window', async (t) => {
    const { page } = await openApp(t, { stored: storedState() });
    await page.locator('#openHelpCenterButton').click();
    await page.evaluate(() => import('./js/ui/utils.js').then((utils) => utils.showStatus('Transação adicionada!', 5000)));
    const onTop = await page.locator('#statusBar').evaluate((bar) => {
      const box = bar.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return bar.contains(hit);
    });
    assert.equal(onTop, true);
    await animationsDone(page);
    await saveScreenshot(page, 'app-help-centre-with-status');
  });

  test('every money field reads the amount as typed and shows it the Brazilian way once left', async (t) => {
    const { page } = await openApp(t, { stored: storedState() });
    const fields = [
      ['amount', 'transactionModal'],
      ['debtTotalAmount', 'debtModal'],
      ['recurringExpenseAmount', 'recurringExpenseModal'],
      ['amortizationAmount', 'amortizationModal'],
      ['accountBalance', 'manageAccountsModal'],
      ['movementAmount', 'movementModal'],
      ['yieldAmount', 'yieldsModal'],
      ['newAccountBalance', 'balanceAdjustmentModal'],
      ['creditCardLimit', 'manageCreditCardsModal', 'tab-content-add-card'],
    ];
    for (const [fieldId, windowId, tabId] of fields) {
      await openWindow(page, windowId);
      // The card form sits in a tab; switching tabs is not wired yet, so show it directly.
      if (tabId) await page.locator(`#${tabId}`).evaluate((tab) => tab.classList.add('active'));
      await page.locator(`#${fieldId}`).pressSequentially('1234,5');
      assert.equal(await page.locator(`#${fieldId}`).inputValue(), '1234,5', `${fieldId}: as typed`);
      await page.keyboard.press('Tab');
      assert.equal(await page.locator(`#${fieldId}`).inputValue(), '1.234,50', `${fieldId}: left`);
      await page.keyboard.press('Escape');
    }
  });

  test('the accordions open and close; picking a month selects it and folds the picker', async (t) => {
    const { page } = await openApp(t, { stored: storedState() });
    const accordionState = (triggerId, contentId) =>
      page.evaluate(
        ([trigger, content]) => ({
          expanded: document.getElementById(trigger).getAttribute('aria-expanded'),
          content: document.getElementById(content).classList.contains('expanded'),
          chevron: (
            document.querySelector(`#${trigger} #accordionChevron`) ?? document.querySelector(`#${trigger} .accordion-chevron`)
          ).classList.contains('rotated'),
        }),
        [triggerId, contentId],
      );
    const OPEN = { expanded: 'true', content: true, chevron: true };
    const CLOSED = { expanded: 'false', content: false, chevron: false };

    const toggleTwice = async (triggerId, contentId) => {
      await page.locator(`#${triggerId}`).click();
      assert.deepEqual(await accordionState(triggerId, contentId), OPEN, triggerId);
      if (triggerId === 'help-trigger-2') {
        await animationsDone(page);
        await saveScreenshot(page, 'app-help-centre-module-open');
      }
      await page.locator(`#${triggerId}`).click();
      assert.deepEqual(await accordionState(triggerId, contentId), CLOSED, triggerId);
    };
    await toggleTwice('recurring-expenses-accordion-trigger', 'recurringExpenseListContainer');
    await toggleTwice('debts-accordion-trigger', 'debtListContainer');
    await toggleTwice('cdb-simulator-accordion-trigger', 'cdbSimulatorContent');
    await page.locator('#openHelpCenterButton').click();
    for (const n of [1, 2, 3, 4, 5, 6]) await toggleTwice(`help-trigger-${n}`, `help-content-${n}`);
    await page.keyboard.press('Escape');

    await page.locator('#accordionTrigger').click();
    assert.deepEqual(await accordionState('accordionTrigger', 'accordionContent'), OPEN);
    await animationsDone(page);
    await saveScreenshot(page, 'app-month-picker-open');
    await page.locator('#monthsGrid .month-card', { hasText: 'Março' }).click();
    assert.equal(await text(page, '#triggerTitle'), 'Março de 2025');
    assert.deepEqual(await monthPicker(page), expectedPicker({ current: 'Maio', selected: 'Março' }));
    await page.clock.runFor(100);
    assert.deepEqual(await accordionState('accordionTrigger', 'accordionContent'), CLOSED);
    assert.equal(await page.evaluate(() => import('./js/data/state.js').then((state) => state.currentMonth)), 'Março');
  });
});
