// The investment lab and yields on the real main page with an in-memory IndexedDB: the card by
// rate state, the first step, the parameters window, a projection with its figures and hint,
// the refusals, a balance of zero or below, failed saves that change nothing, and a yield
// recorded as received income. The clock stands on 20 May 2025.
import { test, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { resetDatabase } from './support/database.js';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import { calculateAccountBalance } from '../../src/js/data/accounts.js';
import {
  renderInvestmentLab,
  runProjection,
  handleSaveInvestmentParams,
  toggleRateInputVisibility,
  LAB_MESSAGES,
  openInvestmentParamsModal,
} from '../../src/js/data/investments.js';
import { buildInvestmentParameters, RATE_MISSING_MESSAGE, RATE_RANGE_MESSAGE } from '../../src/js/rules/investmentFigures.js';
import { DECIMAL_FORMAT_MESSAGE } from '../../src/js/ui/utils.js';
import { openYieldsModal, handleRegisterYield, YIELD_MESSAGES } from '../../src/js/data/yields.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { expectConsoleErrors } from './support/console-errors.js';
import { quietConsole } from './support/quiet-console.js';
import { fullYear } from './support/month-records.js';

// A state holding a function cannot be stored: the save fails with this line.
const UNSTORABLE_STATE = /^Não foi possível salvar no IndexedDB: DataCloneError: /;

const NOW = new Date('2025-05-20T10:00:00');

const CHECKING = { id: 'acc-1', name: 'Banco', type: 'checking', balance: 800, yieldsEnabled: false };
const CDB = { id: 'acc-2', name: 'CDB <i>Liquidez</i>', type: 'investment', balance: 1000, yieldsEnabled: true };
const SAVINGS = { id: 'acc-3', name: 'Poupança', type: 'savings', balance: 500, yieldsEnabled: false };
const OVERDRAWN = { id: 'acc-4', name: 'Reserva', type: 'savings', balance: -300, yieldsEnabled: true };

// May: 500 received, 350 paid, so the average monthly saving is 150.
function data({ accounts = [CHECKING, CDB, SAVINGS, OVERDRAWN], parameters = [], incomeCategories = ['Salário'] } = {}) {
  const year = fullYear();
  year.Maio = {
    income: [
      {
        id: 'id-s',
        description: 'Salário',
        amount: 500,
        date: '2025-05-05',
        category: 'Salário',
        accountId: CHECKING.id,
        status: 'Recebido',
      },
    ],
    expenses: [
      {
        id: 'id-a',
        description: 'Aluguel',
        amount: 350,
        date: '2025-05-06',
        category: 'Moradia',
        accountId: CHECKING.id,
        paymentStatus: 'Pago',
      },
    ],
    movements: [],
  };
  return {
    settings: {
      currentYear: 2025,
      accounts: structuredClone(accounts),
      investmentParameters: structuredClone(parameters),
      categories: { income: [...incomeCategories], expense: ['Moradia'] },
      recurringExpenses: [],
      debts: [],
    },
    2025: year,
  };
}

beforeEach((t) => {
  resetDatabase();
  loadMainPageIntoDocument();
  initializeUiElements();
  state.setAppData(data());
  state.setDIRateState({ value: 10, timestamp: '2025-05-20T12:00:00.000Z', source: 'live' });
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: NOW.getTime() });
  quietConsole(t);
});

const plain = (text) =>
  text
    .replace(/\u00A0/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
const lab = (selector) => ui.cdbSimulatorContent.querySelector(selector);
const statusBar = () => ({ text: ui.statusBar.textContent, error: ui.statusBar.classList.contains('status-error') });
const isShown = (element) => element.style.display === 'flex';
const submit = (handler) => handler(new Event('submit', { cancelable: true }));

function selectAccount(accountId) {
  const selector = lab('#investmentAccountSelector');
  selector.value = accountId;
  selector.dispatchEvent(new Event('change'));
}

function bannerOf() {
  const banner = lab('[data-banner]');
  return banner ? { kind: banner.dataset.banner, text: plain(banner.textContent) } : null;
}

// The result block as lines; a figure's row reads "label value".
const resultLines = () =>
  [...lab('#projectionResultContainer').querySelectorAll('h3, .flex, p')].map((line) =>
    plain(line.classList.contains('flex') ? [...line.children].map((part) => part.textContent).join(' ') : line.textContent),
  );

describe('the lab card', () => {
  test('banner by rate state above the savings and investment accounts, title replaced', () => {
    const CASES = [
      [{ source: 'none', value: null, timestamp: null }, null],
      [{ source: 'live', value: 14.9, timestamp: '2025-05-20T12:00:00.000Z' }, null],
      [
        { source: 'cached', value: 13.65, timestamp: '2025-03-10T12:00:00.000Z' },
        { kind: 'cached', text: 'Usando taxa DI de 10/03/2025 (cache). Conecte-se para dados mais recentes.' },
      ],
      [
        { source: 'unavailable', value: null, timestamp: null },
        { kind: 'unavailable', text: 'Falha na conexão. A projeção de rendimentos que dependem da Taxa DI está desabilitada.' },
      ],
    ];
    for (const [rateState, banner] of CASES) {
      state.setDIRateState(rateState);
      renderInvestmentLab();
      assert.deepEqual(bannerOf(), banner, rateState.source);
      const options = [...lab('#investmentAccountSelector').options].map((option) => [option.value, option.textContent]);
      assert.deepEqual(options, [
        ['', '-- Selecione --'],
        ['acc-2', 'CDB <i>Liquidez</i>'],
        ['acc-3', 'Poupança'],
        ['acc-4', 'Reserva'],
      ]);
      assert.equal(lab('#configInvestmentBtn').classList.contains('hidden'), true);
    }
    assert.equal(
      plain(document.querySelector('#cdb-simulator-accordion-trigger .card-title').textContent),
      'Laboratório de Estratégia',
    );
    assert.equal(lab('i'), lab('[data-banner] i'), 'no markup from the names');
  });

  test('without savings or investment accounts only the note is shown (under the banner)', () => {
    state.setAppData(data({ accounts: [CHECKING] }));
    state.setDIRateState({ source: 'unavailable', value: null, timestamp: null });
    renderInvestmentLab();
    assert.equal(bannerOf().kind, 'unavailable');
    assert.equal(plain(ui.cdbSimulatorContent.textContent), `${bannerOf().text}${LAB_MESSAGES.noAccounts}`);
    assert.equal(lab('#investmentAccountSelector'), null);
  });
});

describe('parameters and projection', () => {
  test('first step, parameters saved, then a one-year projection of 100 % of a 10 % CDI with tax and hint', async () => {
    renderInvestmentLab();
    selectAccount(CDB.id);
    assert.equal(lab('#configInvestmentBtn').classList.contains('hidden'), false);
    assert.match(
      plain(lab('#investmentLabWorkspace').textContent),
      /^Primeiro Passo!Clique na engrenagem ao lado para configurar/,
    );

    lab('#configInvestmentBtn').click();
    assert.equal(isShown(ui.investmentParamsModalEl), true);
    assert.equal(ui.investmentParamsModalTitle.textContent, 'Configurar: CDB <i>Liquidez</i>');
    assert.deepEqual([ui.investmentType.value, ui.investmentRate.value], ['cdi', '']);
    assert.equal(ui.investmentRateContainer.classList.contains('hidden'), false);
    ui.investmentRate.value = '100';
    await submit(handleSaveInvestmentParams);

    assert.deepEqual(statusBar(), { text: LAB_MESSAGES.parametersSaved, error: false });
    assert.equal(isShown(ui.investmentParamsModalEl), false);
    assert.deepEqual((await loadAppData()).settings.investmentParameters, [{ accountId: CDB.id, type: 'cdi', rate: 100 }]);
    assert.equal(lab('#investmentAccountSelector').value, CDB.id, 'the workspace shows without reselecting');
    assert.equal(plain(lab('#labCurrentValue').value), 'R$ 1.000,00');
    assert.equal(lab('#labProjectionDate').value, '2026-05-20');
    assert.equal(plain(lab('#runProjectionBtn').textContent), 'Projetar Rendimentos');
    assert.equal(lab('#projectionResultContainer').classList.contains('hidden'), true);

    lab('#runProjectionBtn').click();
    assert.equal(lab('#projectionResultContainer').classList.contains('hidden'), false);
    assert.deepEqual(resultLines(), [
      'Resultado da Projeção Estratégica',
      'Valor Projetado Bruto: R$ 1.100,00',
      'Rendimento Bruto no Período: R$ 100,00',
      'IR Estimado (17,5% sobre o rendimento): -R$ 17,50',
      'Valor Líquido Projetado: R$ 1.082,50',
      'Atenção: Projeção para fins estratégicos. O cálculo usa dias corridos e não considera TR ou feriados.',
      'Análise da IA',
      'Com base no seu histórico, sua capacidade de economia é de aproximadamente R$ 150,00/mês. Se você investir R$ 150,00 desse valor mensalmente, seu patrimônio final pode ser ainda maior!',
    ]);
  });

  test('savings: no rate field, no tax; refused while the rate is unavailable, as a fixed rate is not', async () => {
    state.setAppData(
      data({
        parameters: [
          { accountId: SAVINGS.id, type: 'poupanca', rate: 0 },
          { accountId: CDB.id, type: 'prefixado', rate: 12 },
        ],
      }),
    );
    renderInvestmentLab();
    selectAccount(SAVINGS.id);
    lab('#configInvestmentBtn').click();
    assert.equal(ui.investmentType.value, 'poupanca');
    assert.equal(ui.investmentRateContainer.classList.contains('hidden'), true);
    ui.investmentType.value = 'cdi';
    toggleRateInputVisibility(); // the type's change handler (wired at boot)
    assert.equal(ui.investmentRateContainer.classList.contains('hidden'), false);

    const resultBlock = lab('#projectionResultContainer');
    runProjection(SAVINGS.id, '2025-11-16', resultBlock); // 180 days
    const lines = resultLines();
    assert.equal(lines[3], 'IR Estimado (0,0% sobre o rendimento): -R$ 0,00');

    state.setDIRateState({ source: 'unavailable', value: null, timestamp: null });
    renderInvestmentLab();
    selectAccount(SAVINGS.id);
    assert.equal(lab('#runProjectionBtn').disabled, true);
    assert.equal(lab('#runProjectionBtn').textContent, 'Projeção Indisponível');
    runProjection(SAVINGS.id, '2026-05-20', lab('#projectionResultContainer'));
    assert.deepEqual(statusBar(), { text: LAB_MESSAGES.cancelled, error: true });

    selectAccount(CDB.id);
    assert.equal(lab('#runProjectionBtn').disabled, false);
    lab('#runProjectionBtn').click();
    assert.equal(resultLines()[1], 'Valor Projetado Bruto: R$ 1.120,00', 'a fixed rate projects without the CDI');
  });

  test('refusals: no date, no parameters, a date not in the future, an unknown type, a balance of zero or below', () => {
    state.setAppData(
      data({
        parameters: [
          { accountId: CDB.id, type: 'cdi', rate: 100 },
          { accountId: OVERDRAWN.id, type: 'cdi', rate: 100 },
          { accountId: SAVINGS.id, type: 'acoes', rate: 10 },
        ],
      }),
    );
    renderInvestmentLab();
    const result = lab('#investmentLabWorkspace');
    const CASES = [
      [CDB.id, '', { line: LAB_MESSAGES.pickAccountAndDate }],
      ['', '2026-01-01', { line: LAB_MESSAGES.pickAccountAndDate }],
      ['acc-1', '2026-01-01', { status: LAB_MESSAGES.noParameters }],
      [CDB.id, '2025-05-20', { status: LAB_MESSAGES.futureDate }],
      [CDB.id, '2025-01-01', { status: LAB_MESSAGES.futureDate }],
      [SAVINGS.id, '2026-01-01', { status: LAB_MESSAGES.unknownType }],
      [OVERDRAWN.id, '2026-01-01', { line: LAB_MESSAGES.nothingToProject }],
    ];
    for (const [accountId, date, expected] of CASES) {
      result.replaceChildren();
      ui.statusBar.textContent = '';
      runProjection(accountId, date, result);
      if (expected.line) assert.equal(result.textContent, expected.line, `${accountId} ${date}`);
      else assert.deepEqual(statusBar(), { text: expected.status, error: true }, `${accountId} ${date}`);
    }
    // A balance of exactly zero has nothing to project either.
    state.appData.settings.accounts[1].balance = 0;
    runProjection(CDB.id, '2026-01-01', result);
    assert.equal(result.textContent, LAB_MESSAGES.nothingToProject);
  });

  test('a failed save of the parameters changes nothing and keeps the window open with what was typed', async (t) => {
    state.setAppData({ ...data({ parameters: [{ accountId: CDB.id, type: 'cdi', rate: 100 }] }), unstorable: () => {} });
    renderInvestmentLab();
    selectAccount(CDB.id);
    lab('#configInvestmentBtn').click();
    ui.investmentType.value = 'prefixado';
    ui.investmentRate.value = '11.5';
    const consoleErrorsAre = expectConsoleErrors(t);
    await assert.rejects(submit(handleSaveInvestmentParams));
    consoleErrorsAre([UNSTORABLE_STATE], 'the failed save');
    assert.deepEqual(state.appData.settings.investmentParameters, [{ accountId: CDB.id, type: 'cdi', rate: 100 }]);
    assert.equal(isShown(ui.investmentParamsModalEl), true);
    assert.deepEqual([ui.investmentType.value, ui.investmentRate.value], ['prefixado', '11.5']);
    assert.deepEqual(statusBar(), { text: 'Erro crítico ao salvar os dados!', error: true });

    // New parameters for an account without any: the appended record goes away again.
    selectAccount(SAVINGS.id);
    lab('#configInvestmentBtn').click();
    ui.investmentRate.value = '100';
    await assert.rejects(submit(handleSaveInvestmentParams));
    assert.deepEqual(state.appData.settings.investmentParameters, [{ accountId: CDB.id, type: 'cdi', rate: 100 }]);
  });
});

describe('rates, dates and the CDI in the lab', () => {
  test('the contracted rate takes a comma or a point; unreadable, empty and insane rates are refused', () => {
    const CASES = [
      ['cdi', '100', { rate: 100 }],
      ['cdi', '110,5', { rate: 110.5 }],
      ['prefixado', '10.5', { rate: 10.5 }],
      ['prefixado', ' 12,25 ', { rate: 12.25 }],
      ['prefixado', '-99,9', { rate: -99.9 }],
      ['prefixado', '1000', { rate: 1000 }],
      ['prefixado', '1000,01', { refusal: RATE_RANGE_MESSAGE }],
      ['prefixado', '-100', { refusal: RATE_RANGE_MESSAGE }],
      ['cdi', '', { refusal: RATE_MISSING_MESSAGE }],
      ['cdi', '1e3', { refusal: DECIMAL_FORMAT_MESSAGE }],
      ['cdi', '10,5%', { refusal: DECIMAL_FORMAT_MESSAGE }],
      ['cdi', '1,2,3', { refusal: DECIMAL_FORMAT_MESSAGE }],
      ['poupanca', '', { rate: 0 }], // the savings account does not use it
    ];
    for (const [type, text, expected] of CASES) {
      const { record, refusal } = buildInvestmentParameters('acc-9', type, text);
      if (expected.refusal) assert.equal(refusal, expected.refusal, `${type} ${text}`);
      else assert.deepEqual(record, { accountId: 'acc-9', type, rate: expected.rate }, `${type} ${text}`);
    }
  });

  test('a refused rate saves nothing and keeps the window open; a stored rate shows with a comma', async () => {
    state.setAppData(data({ parameters: [{ accountId: CDB.id, type: 'prefixado', rate: 10.5 }] }));
    openInvestmentParamsModal(CDB.id);
    assert.equal(ui.investmentRate.value, '10,5');
    ui.investmentRate.value = '5000';
    await submit(handleSaveInvestmentParams);
    assert.deepEqual(statusBar(), { text: RATE_RANGE_MESSAGE, error: true });
    assert.equal(isShown(ui.investmentParamsModalEl), true);
    assert.deepEqual(state.appData.settings.investmentParameters, [{ accountId: CDB.id, type: 'prefixado', rate: 10.5 }]);
    assert.equal(await loadAppData(), null, 'nothing was saved');
  });

  test('the projection date is typed day first; no date, a date beyond 100 years and one that is no date are refused', () => {
    state.setAppData(data({ parameters: [{ accountId: CDB.id, type: 'prefixado', rate: 10 }] }));
    renderInvestmentLab();
    selectAccount(CDB.id);
    const dateField = lab('#labProjectionDate');
    const screenText = () => Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get.call(dateField);
    assert.equal(screenText(), '20/05/2026');
    const CASES = [
      ['20/05/2125', { line: true }], // 100 years: still projected
      ['21/05/2125', { status: LAB_MESSAGES.tooFar }],
      ['31/02/2026', { status: 'Data inválida em "Projetar até a data de:": use dia/mês/ano (DD/MM/AAAA), ex.: 05/12/2026.' }],
      ['', { status: null, line: LAB_MESSAGES.pickAccountAndDate }],
    ];
    for (const [typed, expected] of CASES) {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(dateField, typed);
      dateField.dispatchEvent(new Event('input'));
      ui.statusBar.textContent = '';
      lab('#projectionResultContainer').replaceChildren();
      lab('#runProjectionBtn').click();
      const shown = plain(lab('#projectionResultContainer').textContent);
      if (expected.status) assert.deepEqual(statusBar(), { text: expected.status, error: true }, typed);
      if (expected.line === true) assert.match(shown, /^Resultado da Projeção Estratégica/, typed);
      else if (expected.line) assert.equal(shown, expected.line, typed);
      else assert.equal(shown, '', typed);
    }
  });

  test('before the CDI is answered a CDI projection waits for it; a cached rate is used', () => {
    state.setAppData(data({ parameters: [{ accountId: CDB.id, type: 'cdi', rate: 100 }] }));
    state.setDIRateState({ value: null, timestamp: null, source: 'none' });
    renderInvestmentLab();
    selectAccount(CDB.id);
    assert.equal(lab('#runProjectionBtn').disabled, true);
    assert.equal(plain(lab('#runProjectionBtn').textContent), 'Aguardando a taxa DI…');
    runProjection(CDB.id, '2026-05-20', lab('#projectionResultContainer'));
    assert.deepEqual(statusBar(), { text: LAB_MESSAGES.waitingForRate, error: true });
    assert.equal(lab('#projectionResultContainer').textContent, '', 'no zero yield is shown');

    state.setDIRateState({ value: 10, timestamp: '2025-05-01T12:00:00.000Z', source: 'cached' });
    renderInvestmentLab();
    selectAccount(CDB.id);
    assert.equal(lab('#runProjectionBtn').disabled, false);
    lab('#runProjectionBtn').click();
    assert.match(plain(lab('#projectionResultContainer').textContent), /Valor Projetado Bruto: ?R\$ 1.100,00/);
  });
});

describe('yields', () => {
  const fillYield = ({ accountId, amount, date }) => {
    if (accountId !== undefined) ui.yieldAccount.value = accountId;
    ui.yieldAmount.value = amount;
    ui.yieldDate.value = date;
  };
  const optionTexts = () =>
    [...ui.yieldAccount.options].map((option) => `${option.textContent}${option.disabled ? ' (desativada)' : ''}`);

  test('the window offers the accounts with yields enabled, dated today; with none it cannot save', () => {
    openYieldsModal();
    assert.equal(isShown(ui.yieldsModalEl), true);
    assert.deepEqual(optionTexts(), ['CDB <i>Liquidez</i>', 'Reserva']);
    assert.equal(ui.saveYieldButton.disabled, false);
    assert.equal(ui.yieldDate.value, '2025-05-20');

    state.setAppData(data({ accounts: [CHECKING, SAVINGS] }));
    openYieldsModal();
    assert.deepEqual(optionTexts(), [`${YIELD_MESSAGES.noAccounts} (desativada)`]);
    assert.equal(ui.saveYieldButton.disabled, true);
  });

  test('a yield in a month never opened creates it, adds the category and counts in the balance', async () => {
    openYieldsModal();
    fillYield({ accountId: CDB.id, amount: '12,34', date: '2026-02-03' });
    await submit(handleRegisterYield);

    assert.deepEqual(statusBar(), { text: YIELD_MESSAGES.saved, error: false });
    assert.equal(isShown(ui.yieldsModalEl), false);
    const stored = await loadAppData();
    const [entry] = stored['2026'].Fevereiro.income;
    assert.match(entry.id, /^id-\d+-[a-z0-9]+$/);
    assert.deepEqual(
      { ...entry, id: 'id' },
      {
        id: 'id',
        description: 'Rendimento - CDB <i>Liquidez</i>',
        amount: 12.34,
        date: '2026-02-03',
        category: 'Rendimentos',
        accountId: CDB.id,
        status: 'Recebido',
      },
    );
    assert.deepEqual(stored['2026'].Fevereiro.expenses, []);
    assert.deepEqual(stored.settings.categories.income, ['Salário', 'Rendimentos']);
    assert.equal(calculateAccountBalance(CDB.id), 1012.34);

    // A second yield keeps one "Rendimentos".
    openYieldsModal();
    fillYield({ accountId: CDB.id, amount: '1,00', date: '2025-05-20' });
    await submit(handleRegisterYield);
    assert.deepEqual((await loadAppData()).settings.categories.income, ['Salário', 'Rendimentos']);
  });

  test('incomplete forms are refused and an account that is gone ends silently', async () => {
    const CASES = [
      { accountId: CDB.id, amount: '', date: '2025-05-20' },
      { accountId: CDB.id, amount: '0,00', date: '2025-05-20' },
      { accountId: CDB.id, amount: 'abc', date: '2025-05-20' },
      { accountId: CDB.id, amount: '5,00', date: '' },
    ];
    for (const form of CASES) {
      openYieldsModal();
      fillYield(form);
      ui.statusBar.textContent = '';
      await submit(handleRegisterYield);
      assert.deepEqual(statusBar(), { text: YIELD_MESSAGES.invalid, error: true }, JSON.stringify(form));
    }
    openYieldsModal();
    state.appData.settings.accounts.splice(1, 1); // the CDB is deleted while the window is open
    fillYield({ amount: '5,00', date: '2025-05-20' });
    ui.statusBar.textContent = '';
    await submit(handleRegisterYield);
    assert.equal(ui.statusBar.textContent, '');
    assert.equal(await loadAppData(), null, 'nothing saved');
  });

  test('a failed save takes the entry and the added category back and keeps the window open', async (t) => {
    state.setAppData({ ...data({ incomeCategories: ['Salário'] }), unstorable: () => {} });
    openYieldsModal();
    fillYield({ accountId: CDB.id, amount: '7,50', date: '2025-05-10' });
    const consoleErrorsAre = expectConsoleErrors(t);
    await assert.rejects(submit(handleRegisterYield));
    consoleErrorsAre([UNSTORABLE_STATE], 'the failed save');
    assert.deepEqual(
      state.appData['2025'].Maio.income.map((entry) => entry.id),
      ['id-s'],
    );
    assert.deepEqual(state.appData.settings.categories.income, ['Salário']);
    assert.equal(isShown(ui.yieldsModalEl), true);
    assert.equal(ui.yieldAmount.value, '7,50');
    assert.deepEqual(statusBar(), { text: 'Erro crítico ao salvar os dados!', error: true });
  });
});
