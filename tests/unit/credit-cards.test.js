// Credit cards: the record the form saves and its refusals, the best purchase day, the list's
// search, the used limit, and the card window on the real main page (tabs, add, edit, delete
// with the debts unlinked, a failed save taken back with the form kept as typed).
import { test, before, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { resetDatabase } from './support/database.js';
import { months } from '../../src/js/core/config.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import {
  CARD_MESSAGES,
  openCreditCardsModal,
  setupCreditCardModalListeners,
  handleSaveCreditCard,
  deleteCreditCardHandler,
  handleOpenCardEditorFromStatement,
} from '../../src/js/data/creditCards.js';
import { usedCardLimit } from '../../src/js/rules/cardLimit.js';
import { cardMatchesSearch } from '../../src/js/rules/cardSearch.js';
import { buildCardRecord } from '../../src/js/rules/cardRecord.js';
import { bestPurchaseDay } from '../../src/js/rules/cardCycle.js';
import { appBoot } from '../../src/js/core/main.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { expectConsoleErrors, SAVE_WITHOUT_DATABASE } from './support/console-errors.js';
import { quietConsole } from './support/quiet-console.js';

const NOW = new Date('2025-05-20T10:00:00');
const emptyYear = () => Object.fromEntries(months.map((name) => [name, { income: [], expenses: [], movements: [] }]));

const NUBANK = { id: 'cc-1', name: 'Nubank Roxo', bank: 'Nubank', lastFour: '1234', closingDay: 5, dueDay: 10, limit: 1000 };
const INTER = { id: 'cc-2', name: 'Inter <b>Gold</b>', bank: '', lastFour: '9876', closingDay: 28, dueDay: 5, limit: 500 };

const installment = (id, debtId, amount, paymentStatus = 'Pendente', date = '2025-06-10') => ({
  id,
  debtId,
  amount,
  paymentStatus,
  date,
  isFromInstallment: true,
  installmentNumber: 1,
  creditCardId: 'cc-1',
});

const MONTH_ENTRIES = () =>
  months.flatMap((name) => [...state.appData[2025][name].expenses, ...state.appData[2026][name].expenses]);

function dataWithDebts() {
  const data = {
    settings: {
      currentYear: 2025,
      accounts: [],
      creditCards: [structuredClone(NUBANK), structuredClone(INTER)],
      debts: [
        { id: 'd1', description: 'Celular', creditCardId: 'cc-1', totalInstallments: 3, installmentAmount: 100 },
        { id: 'd2', description: 'Sofá', creditCardId: 'cc-2', totalInstallments: 1, installmentAmount: 70 },
        { id: 'd3', description: 'Boleto', creditCardId: null, totalInstallments: 1, installmentAmount: 40 },
      ],
    },
    2025: emptyYear(),
    2026: emptyYear(),
  };
  data[2025].Junho.expenses.push(installment('i1', 'd1', 100, 'Pago'), installment('i4', 'd2', 70), installment('i5', 'd3', 40));
  data[2025].Julho.expenses.push(installment('i2', 'd1', 100, 'Conciliado'));
  data[2026].Janeiro.expenses.push(installment('i3', 'd1', 100), {
    id: 'x',
    debtId: 'd1',
    amount: 999,
    paymentStatus: 'Pago',
    isAmortization: true,
  });
  data[2025].Agosto.expenses.push(installment('i6', 'd1', 100));
  return data;
}

describe('rules', () => {
  test('the record the form saves and the order of its refusals', () => {
    const form = { name: ' Nubank ', bank: ' Nu ', lastFour: '12-34', closingDay: '5', dueDay: '10', limitText: '5.000,00' };
    const CASES = [
      [
        form,
        {
          record: {
            id: 'cc-1747735200000',
            name: 'Nubank',
            bank: 'Nu',
            lastFour: '1234',
            closingDay: 5,
            dueDay: 10,
            limit: 5000,
          },
        },
      ],
      [
        { ...form, id: 'cc-7', bank: '' },
        { record: { id: 'cc-7', name: 'Nubank', bank: '', lastFour: '1234', closingDay: 5, dueDay: 10, limit: 5000 } },
      ],
      [{ ...form, lastFour: '123' }, { refusal: CARD_MESSAGES.nameAndDigitsRequired }],
      [{ ...form, name: '  ' }, { refusal: 'Nome e 4 últimos dígitos são obrigatórios.' }],
      // The limit is checked first.
      [{ ...form, name: '', limitText: '0,00' }, { refusal: 'O limite do cartão é obrigatório e deve ser maior que zero.' }],
      [{ ...form, limitText: '' }, { refusal: CARD_MESSAGES.limitRequired }],
      [{ ...form, limitText: '1.000.000.000.000,00' }, { refusal: 'Valor acima do limite permitido (R$ 999.999.999.999,99).' }],
      [
        { ...form, limitText: '999.999.999.999,99' },
        {
          record: {
            id: 'cc-1747735200000',
            name: 'Nubank',
            bank: 'Nu',
            lastFour: '1234',
            closingDay: 5,
            dueDay: 10,
            limit: 999999999999.99,
          },
        },
      ],
      [{ ...form, closingDay: '' }, { refusal: 'Dias de fechamento e vencimento são obrigatórios.' }],
      [{ ...form, dueDay: '0' }, { refusal: CARD_MESSAGES.daysRequired }],
      [{ ...form, dueDay: '40' }, { refusal: CARD_MESSAGES.daysOutOfRange }],
      [{ ...form, closingDay: '5.5' }, { refusal: CARD_MESSAGES.daysOutOfRange }],
    ];
    for (const [input, expected] of CASES)
      assert.deepEqual(buildCardRecord(input, NOW.getTime()), expected, JSON.stringify(input));
  });

  test('best purchase day, search by name, bank or final digits', () => {
    assert.deepEqual([31, 5, '28', 1, 0, 32, '', 'x'].map(bestPurchaseDay), [31, 5, 28, 1, null, null, null, null]);
    const SEARCHES = [
      ['', true],
      ['roxo', true],
      ['NUBANK', true],
      ['234', true],
      ['itaú', false],
      ['nu roxo', false],
    ];
    for (const [query, matches] of SEARCHES) assert.equal(cardMatchesSearch(NUBANK, query), matches, query);
    assert.equal(
      cardMatchesSearch({ name: 'Crédito Fácil', bank: 'Itaú', lastFour: '0001' }, 'credito'),
      true,
      'accents do not matter',
    );
    assert.equal(cardMatchesSearch({ name: 'Visa', bank: 'Itaú', lastFour: '0001' }, 'itau'), true);
  });

  test("used limit: the pending installments of the card's debts, in every year", () => {
    const data = dataWithDebts();
    assert.equal(usedCardLimit(data, 'cc-1'), 200, 'two of four pending; paid, reconciled and amortization entries do not count');
    assert.equal(usedCardLimit(data, 'cc-2'), 70);
    assert.equal(usedCardLimit(data, 'cc-none'), 0);
    data.settings.debts[0].creditCardId = null;
    assert.equal(usedCardLimit(data, 'cc-1'), 0, 'an unlinked debt no longer counts');
    data.settings.debts = [];
    assert.equal(usedCardLimit(data, 'cc-2'), 0, 'a card without debts uses nothing');
  });
});

// ---------------------------------------------------------------------------------------------
// The window on the real page

before(() => appBoot);

beforeEach((t) => {
  resetDatabase();
  loadMainPageIntoDocument();
  initializeUiElements();
  setupCreditCardModalListeners();
  state.setAppData(dataWithDebts());
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: NOW.getTime() });
  quietConsole(t);
});

const statusBar = () => ({ text: ui.statusBar.textContent, error: ui.statusBar.classList.contains('status-error') });
const listRows = () =>
  [...ui.creditCardsListContainer.querySelectorAll('.credit-card-item')].map((row) =>
    [...row.querySelectorAll('p')].map((line) => line.textContent).join(' | '),
  );
const activeTab = () => {
  const button = ui.manageCreditCardsModalEl.querySelector('.tab-button.active');
  const contents = [...ui.manageCreditCardsModalEl.querySelectorAll('.tab-content.active')].map((content) => content.id);
  return [button.dataset.tab, contents];
};
const submit = () => handleSaveCreditCard(new Event('submit', { cancelable: true }));
const click = (element) => element.dispatchEvent(new Event('click', { bubbles: true }));

function fill(values) {
  for (const [field, value] of Object.entries(values)) {
    ui[field].value = value;
    ui[field].dispatchEvent(new Event('input', { bubbles: true }));
  }
}

describe('the card window', () => {
  test('list with text names, search as the user types, tabs that mark the active one', () => {
    openCreditCardsModal();
    assert.equal(ui.manageCreditCardsModalEl.style.display, 'flex');
    assert.deepEqual(listRows(), ['Nubank Roxo | Nubank - Final 1234', 'Inter <b>Gold</b> | Banco não informado - Final 9876']);
    assert.equal(ui.creditCardsListContainer.querySelector('b'), null);
    assert.deepEqual(activeTab(), ['cards-list', ['tab-content-cards-list']]);

    const search = document.getElementById('creditCardSearch');
    for (const [query, expected] of [
      ['9876', ['Inter']],
      ['nubank', ['Nubank Roxo']],
      ['zzz', []],
    ]) {
      search.value = query;
      search.dispatchEvent(new Event('input'));
      assert.deepEqual(
        listRows().map((row) => row.split(' ')[0]),
        expected.map((name) => name.split(' ')[0]),
        query,
      );
    }
    assert.equal(ui.creditCardsListContainer.textContent, 'Nenhum cartão encontrado.');

    click(document.getElementById('tabAddCard'));
    assert.deepEqual(activeTab(), ['add-card', ['tab-content-add-card']]);
    assert.equal(ui.creditCardFormTitle.textContent, 'Adicionar Novo Cartão');
    fill({ creditCardClosingDay: '31' });
    assert.equal(ui.bestPurchaseDayInfo.classList.contains('hidden'), false);
    assert.equal(ui.bestPurchaseDayText.textContent, '31');
    fill({ creditCardClosingDay: '' });
    assert.equal(ui.bestPurchaseDayInfo.classList.contains('hidden'), true);

    openCreditCardsModal();
    assert.equal(activeTab()[0], 'add-card', 'opening again keeps the last active tab');
    assert.equal(search.value, '', 'and forgets the last search');
    assert.equal(listRows().length, 2);

    state.setAppData({ settings: { creditCards: [], debts: [] } });
    openCreditCardsModal();
    assert.equal(ui.creditCardsListContainer.textContent, 'Nenhum cartão cadastrado.');
  });

  test('add, edit from the list, refusals; a failed save is taken back and the form keeps what was typed', async (t) => {
    openCreditCardsModal();
    click(document.getElementById('tabAddCard'));
    fill({
      creditCardName: 'Itaú Click',
      creditCardBank: 'Itaú',
      creditCardLastFour: '12-34',
      creditCardLimit: '2.500,00',
      creditCardClosingDay: '3',
      creditCardDueDay: '10',
    });
    await submit();
    assert.deepEqual(state.appData.settings.creditCards[2], {
      id: `cc-${NOW.getTime()}`,
      name: 'Itaú Click',
      bank: 'Itaú',
      lastFour: '1234',
      closingDay: 3,
      dueDay: 10,
      limit: 2500,
    });
    assert.deepEqual((await loadAppData()).settings.creditCards, state.appData.settings.creditCards);
    assert.equal(ui.creditCardName.value, '', 'back in add mode');

    // Edit from the list: the form tab opens in edit mode.
    click(ui.creditCardsListContainer.querySelector('button[data-action="edit"][data-id="cc-2"]'));
    assert.deepEqual(activeTab(), ['add-card', ['tab-content-add-card']]);
    assert.deepEqual(
      [
        ui.creditCardFormTitle.textContent,
        ui.saveCreditCardButton.textContent,
        ui.creditCardLimit.value,
        ui.bestPurchaseDayText.textContent,
      ],
      ['Editar Cartão', 'Atualizar Cartão', '500,00', '28'],
    );
    assert.equal(ui.cancelEditCreditCardButton.classList.contains('hidden'), false);

    // Three digits are refused; nothing changes.
    fill({ creditCardLastFour: '987' });
    const before = structuredClone(state.appData.settings.creditCards);
    await submit();
    assert.deepEqual(statusBar(), { text: CARD_MESSAGES.nameAndDigitsRequired, error: true });
    assert.deepEqual(state.appData.settings.creditCards, before);

    // The save fails: memory is as before, the form still holds the typed values.
    fill({ creditCardLastFour: '9877', creditCardName: 'Inter Black' });
    const consoleErrorsAre = expectConsoleErrors(t);
    globalThis.indexedDB = undefined;
    await assert.rejects(submit());
    consoleErrorsAre(SAVE_WITHOUT_DATABASE, 'the failed save');
    assert.deepEqual(state.appData.settings.creditCards, before);
    assert.deepEqual([ui.creditCardName.value, ui.creditCardId.value], ['Inter Black', 'cc-2']);
    assert.equal(statusBar().text, 'Erro crítico ao salvar os dados!');

    // Saving again stores the edit once, in its place.
    resetDatabase();
    await submit();
    const cards = state.appData.settings.creditCards;
    assert.deepEqual(
      cards.map((card) => card.name),
      ['Nubank Roxo', 'Inter Black', 'Itaú Click'],
    );
    assert.equal(cards[1].lastFour, '9877');
    assert.deepEqual((await loadAppData()).settings.creditCards, cards);
  });

  test("delete asks, then unlinks the card's debts and leaves their installments; a failed delete changes nothing", async (t) => {
    openCreditCardsModal();
    deleteCreditCardHandler('cc-unknown');
    assert.notEqual(ui.confirmationModalEl.style.display, 'flex');

    deleteCreditCardHandler('cc-2');
    assert.equal(ui.confirmationTitle.textContent, 'Excluir Cartão de Crédito');
    assert.equal(
      ui.confirmationMessage.textContent,
      'Tem certeza que deseja excluir o cartão "Inter <b>Gold</b>"?As dívidas já lançadas neste cartão perderão o vínculo.',
    );
    assert.equal(ui.confirmationMessage.querySelector('b'), null);

    const before = structuredClone(state.appData);
    const consoleErrorsAre = expectConsoleErrors(t);
    globalThis.indexedDB = undefined;
    await assert.rejects(state.currentConfirmAction());
    consoleErrorsAre(SAVE_WITHOUT_DATABASE, 'the failed save');
    assert.deepEqual(state.appData, before);

    resetDatabase();
    await state.currentConfirmAction();
    assert.deepEqual(
      state.appData.settings.creditCards.map((card) => card.id),
      ['cc-1'],
    );
    assert.equal(state.appData.settings.debts[1].creditCardId, null);
    assert.equal(state.appData[2025].Junho.expenses[1].creditCardId, 'cc-1', 'installments are not touched');
    assert.equal(usedCardLimit(state.appData, 'cc-2'), 0);
    assert.deepEqual(listRows(), ['Nubank Roxo | Nubank - Final 1234']);

    // A card whose purchases were partly paid says that what was paid stays: i1 (100, "Pago")
    // and i2 (100, "Conciliado").
    const paidBefore = ['i1', 'i2'].map((id) => structuredClone(MONTH_ENTRIES().find((entry) => entry.id === id)));
    deleteCreditCardHandler('cc-1');
    assert.equal(
      ui.confirmationMessage.textContent.replace(/\u00a0/g, ' '),
      'Tem certeza que deseja excluir o cartão "Nubank Roxo"?As dívidas já lançadas neste cartão perderão o vínculo.' +
        'As 2 parcelas já pagas (R$ 200,00) continuam nas despesas e os saldos das contas não mudam.',
    );
    await state.currentConfirmAction();
    assert.deepEqual(
      ['i1', 'i2'].map((id) => MONTH_ENTRIES().find((entry) => entry.id === id)),
      paidBefore,
    );
  });

  test('the statement viewer\'s "Cadastrar Limite" opens the card in the form tab', () => {
    ui.statementViewerModalEl.style.display = 'flex';
    state.appData.settings.creditCards[0].limit = 0;
    handleOpenCardEditorFromStatement('cc-1');
    assert.equal(ui.statementViewerModalEl.style.display, 'none');
    assert.equal(ui.manageCreditCardsModalEl.style.display, 'flex');
    assert.deepEqual(activeTab(), ['add-card', ['tab-content-add-card']]);
    assert.deepEqual(
      [ui.creditCardName.value, ui.creditCardLimit.value, ui.creditCardFormTitle.textContent],
      ['Nubank Roxo', '', 'Editar Cartão'],
    );
    assert.equal(document.activeElement, ui.creditCardName);
  });
});
