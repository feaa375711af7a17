// The investment lab ("Laboratório de Estratégia"): the card that lets the user pick a savings
// or investment account, describe how it earns (its investment parameters) and project its
// balance to a date, net of the estimated income tax, with a savings hint. The card is rebuilt
// at every redraw of the page, so a selection and a shown projection last until the next one.
// The computations live in investmentFigures.js; this module reads the page and draws.

import { appData, diRateState } from './state.js';
import { calculateAccountBalance, calculateAverageMonthlySavings, findAccount } from './accountFigures.js';
import {
  annualRateFor,
  buildInvestmentParameters,
  daysBetween,
  isBeyondProjectionLimit,
  isProjectionBlocked,
  isWaitingForRate,
  percentText,
  projectInvestment,
  rateBanner,
  rateFieldText,
  sameDayNextYear,
  savingsHint,
} from '../rules/investmentFigures.js';
import { applyLoggedAndSave } from './savedChange.js';
import { ui } from '../ui/uiElements.js';
import { formatCurrency } from '../core/money.js';
import { getTodayLocalISOString } from '../core/dates.js';
import { closeModal, showStatus } from '../ui/utils.js';
import { installDateField } from '../ui/dateField.js';
import { h, icon } from '../ui/dom.js';

export const LAB_MESSAGES = Object.freeze({
  noAccounts: 'Nenhuma conta de investimento ou poupança encontrada.',
  pickAccountAndDate: 'Por favor, selecione uma conta e uma data de projeção.',
  noParameters: 'Parâmetros de investimento não encontrados para esta conta.',
  cancelled: 'Cálculo cancelado. Verifique sua conexão com a internet.',
  futureDate: 'A data de projeção deve ser no futuro.',
  tooFar: 'A data de projeção deve estar a no máximo 100 anos de hoje.',
  waitingForRate: 'Aguardando a taxa DI. A projeção fica disponível assim que ela chegar.',
  noFigures: 'Não foi possível calcular esta projeção com os parâmetros informados.',
  unknownType: 'Tipo de investimento desconhecido.',
  nothingToProject: 'Esta conta não tem saldo positivo: não há valor para projetar.',
  parametersSaved: 'Parâmetros do investimento salvos!',
});

const DEFAULT_INVESTMENT_TYPE = 'cdi';

// The account whose parameters window is open.
let currentAccountIdForConfig = null;

const isLabAccount = (account) => account?.type === 'investment' || account?.type === 'savings';

function investmentParameters() {
  return Array.isArray(appData.settings?.investmentParameters) ? appData.settings.investmentParameters : [];
}

function findInvestmentParameters(accountId) {
  return investmentParameters().find((record) => record?.accountId === accountId) ?? null;
}

// ---------------------------------------------------------------------------------------------
// The card

function bannerElement(banner) {
  if (!banner) return null;
  const look =
    banner.kind === 'cached'
      ? {
          className:
            'lab-banner border-amber-300 bg-amber-50 text-amber-800 dark:border-amber-700 dark:bg-amber-950/40 dark:text-amber-200',
          iconClasses: 'fas fa-info-circle',
        }
      : {
          className: 'lab-banner border-red-300 bg-red-50 text-red-700 dark:border-red-800 dark:bg-red-950/40 dark:text-red-200',
          iconClasses: 'fas fa-exclamation-triangle',
        };
  return h(
    'div',
    {
      className: `${look.className} mb-4 flex items-start gap-2 rounded-lg border p-3 text-sm`,
      role: 'status',
      dataset: { banner: banner.kind },
    },
    icon(`${look.iconClasses} mt-0.5 shrink-0`),
    h('span', { text: banner.text }),
  );
}

function setLabTitle() {
  const title = document.getElementById('cdb-simulator-accordion-trigger')?.querySelector('.card-title');
  title?.replaceChildren(icon('fas fa-flask'), 'Laboratório de Estratégia');
}

/** Rebuilds the lab from the accounts and the rate state (a step of every redraw). */
export function renderInvestmentLab() {
  const content = ui.cdbSimulatorContent;
  if (!content) return;
  const banner = bannerElement(rateBanner(diRateState));
  setLabTitle();
  const accounts = (appData.settings?.accounts ?? []).filter(isLabAccount);
  if (accounts.length === 0) {
    content.replaceChildren(
      ...[
        banner,
        h('p', { className: 'py-4 text-center italic text-gray-500 dark:text-gray-400', text: LAB_MESSAGES.noAccounts }),
      ].filter(Boolean),
    );
    return;
  }

  const selector = h(
    'select',
    { id: 'investmentAccountSelector', className: 'form-input min-w-0 flex-1' },
    h('option', { value: '', text: '-- Selecione --' }),
    accounts.map((account) => h('option', { value: String(account.id), text: account.name ?? '' })),
  );
  const gear = h(
    'button',
    {
      type: 'button',
      id: 'configInvestmentBtn',
      className: 'icon-button hidden shrink-0',
      title: 'Configurar Parâmetros do Investimento',
      'aria-label': 'Configurar Parâmetros do Investimento',
    },
    icon('fas fa-cog'),
  );
  const workspace = h('div', { id: 'investmentLabWorkspace', className: 'mt-4' });
  const body = h(
    'div',
    {},
    h('label', { for: 'investmentAccountSelector', className: 'form-label', text: 'Selecione uma conta para analisar:' }),
    h('div', { className: 'flex items-center gap-2' }, selector, gear),
    workspace,
  );
  content.replaceChildren(...[banner, body].filter(Boolean));

  selector.addEventListener('change', () => selectLabAccount(selector.value));
  gear.addEventListener('click', () => {
    if (selector.value) openInvestmentParamsModal(selector.value);
  });
}

// ---------------------------------------------------------------------------------------------
// Account selection and the workspace

function labElement(id) {
  return ui.cdbSimulatorContent?.querySelector(`#${id}`) ?? null;
}

/** Shows the workspace of an account of the lab ('' clears it). */
function selectLabAccount(accountId) {
  const workspace = labElement('investmentLabWorkspace');
  const gear = labElement('configInvestmentBtn');
  if (!workspace) return;
  if (!accountId) {
    workspace.replaceChildren();
    gear?.classList.add('hidden');
    return;
  }
  gear?.classList.remove('hidden');
  const parameters = findInvestmentParameters(accountId);
  workspace.replaceChildren(parameters ? projectionForm(accountId, parameters) : firstStepBox());
}

function firstStepBox() {
  return h(
    'div',
    {
      className:
        'rounded-lg border border-blue-200 bg-blue-50 p-4 text-sm text-blue-800 dark:border-blue-800 dark:bg-blue-950/40 dark:text-blue-200',
    },
    h('p', { className: 'mb-1 font-semibold', text: 'Primeiro Passo!' }),
    h(
      'p',
      {},
      'Clique na engrenagem',
      ' ',
      icon('fas fa-cog'),
      ' ao lado para configurar os parâmetros deste investimento (ex: tipo, taxa, etc.).',
    ),
  );
}

function projectionForm(accountId, parameters) {
  const blocked = isProjectionBlocked(diRateState, parameters.type);
  const waiting = isWaitingForRate(diRateState, parameters.type);
  let label = [icon('fas fa-play'), 'Projetar Rendimentos'];
  if (blocked) label = ['Projeção Indisponível'];
  else if (waiting) label = [icon('fas fa-hourglass-half'), 'Aguardando a taxa DI…'];
  const button = h(
    'button',
    {
      type: 'button',
      id: 'runProjectionBtn',
      className: 'btn btn-primary mt-4 w-full justify-center',
      disabled: blocked || waiting,
    },
    ...label,
  );
  const result = h('div', { id: 'projectionResultContainer', className: 'mt-4 hidden' });
  const dateField = installDateField(h('input', { type: 'text', id: 'labProjectionDate', className: 'form-input' }));
  dateField.value = sameDayNextYear(getTodayLocalISOString());
  const valueField = h('input', { type: 'text', id: 'labCurrentValue', className: 'form-input', readonly: true });
  valueField.value = formatCurrency(calculateAccountBalance(accountId));
  button.addEventListener('click', () => {
    // A text that is no date is refused by its own message, never taken for "no date".
    if (dateField.validationMessage) {
      showStatus(dateField.validationMessage, 4000, true);
      dateField.focus();
      return;
    }
    runProjection(accountId, dateField.value, result);
  });
  return h(
    'div',
    {},
    h(
      'div',
      { className: 'grid grid-cols-1 gap-3 sm:grid-cols-2' },
      h('div', {}, h('label', { for: 'labCurrentValue', className: 'form-label', text: 'Valor Atual na Conta' }), valueField),
      h('div', {}, h('label', { for: 'labProjectionDate', className: 'form-label', text: 'Projetar até a data de:' }), dateField),
    ),
    button,
    result,
  );
}

function showResultLine(result, text, className) {
  result.replaceChildren(h('p', { className: `text-center text-sm ${className}`, text }));
  result.classList.remove('hidden');
}

/** The projection button: checks, computes and shows the result block (or says why not). */
export function runProjection(accountId, projectionDate, result) {
  if (!accountId || !projectionDate) {
    showResultLine(result, LAB_MESSAGES.pickAccountAndDate, 'text-red-600 dark:text-red-400');
    return;
  }
  const parameters = findInvestmentParameters(accountId);
  if (!parameters) {
    showStatus(LAB_MESSAGES.noParameters, 3000, true);
    return;
  }
  if (isProjectionBlocked(diRateState, parameters.type)) {
    showStatus(LAB_MESSAGES.cancelled, 4000, true);
    return;
  }
  if (isWaitingForRate(diRateState, parameters.type)) {
    showStatus(LAB_MESSAGES.waitingForRate, 4000, true);
    return;
  }
  const today = getTodayLocalISOString();
  const days = daysBetween(today, projectionDate);
  if (!(days > 0)) {
    showStatus(LAB_MESSAGES.futureDate, 3000, true);
    return;
  }
  if (isBeyondProjectionLimit(today, projectionDate)) {
    showStatus(LAB_MESSAGES.tooFar, 4000, true);
    return;
  }
  const annualRate = annualRateFor(parameters.type, parameters.rate, diRateState.value);
  if (annualRate === null) {
    showStatus(LAB_MESSAGES.unknownType, 3000, true);
    return;
  }
  // The balance itself, never its formatted text: a negative or zero balance has nothing to grow.
  const startValue = calculateAccountBalance(accountId);
  if (!(startValue > 0)) {
    showResultLine(result, LAB_MESSAGES.nothingToProject, 'text-gray-600 dark:text-gray-300');
    return;
  }
  const figures = projectInvestment({ startValue, days, annualRate, type: parameters.type });
  if (![figures.projectedValue, figures.grossYield, figures.tax, figures.netValue].every(Number.isFinite)) {
    showResultLine(result, LAB_MESSAGES.noFigures, 'text-red-600 dark:text-red-400');
    return;
  }
  result.replaceChildren(projectionResult(figures, savingsHint(calculateAverageMonthlySavings())));
  result.classList.remove('hidden');
}

function resultRow(label, value, valueClass, rowClass = '') {
  return h(
    'div',
    { className: `flex flex-wrap items-baseline justify-between gap-x-4 gap-y-1 ${rowClass}` },
    h('span', { text: label }),
    h('span', { className: `whitespace-nowrap ${valueClass}`, text: value }),
  );
}

function projectionResult(figures, hint) {
  const taxPercent = percentText(figures.taxRate);
  return h(
    'div',
    { className: 'rounded-lg border border-gray-200 bg-gray-50 p-4 text-sm dark:border-gray-700 dark:bg-gray-800' },
    h('h3', { className: 'mb-3 font-semibold', text: 'Resultado da Projeção Estratégica' }),
    h(
      'div',
      { className: 'space-y-2' },
      resultRow('Valor Projetado Bruto:', formatCurrency(figures.projectedValue), 'font-bold text-blue-600 dark:text-blue-400'),
      resultRow(
        'Rendimento Bruto no Período:',
        formatCurrency(figures.grossYield),
        'font-bold text-green-600 dark:text-green-400',
      ),
      resultRow(
        `IR Estimado (${taxPercent}% sobre o rendimento):`,
        `-${formatCurrency(figures.tax)}`,
        'text-red-600 dark:text-red-400',
        'text-xs text-red-600 dark:text-red-400',
      ),
      h('hr', { className: 'border-gray-300 dark:border-gray-600' }),
      resultRow(
        'Valor Líquido Projetado:',
        formatCurrency(figures.netValue),
        'text-lg font-bold text-green-600 dark:text-green-400',
        'font-semibold',
      ),
    ),
    h('p', {
      className: 'mt-3 text-xs italic text-gray-500 dark:text-gray-400',
      text: 'Atenção: Projeção para fins estratégicos. O cálculo usa dias corridos e não considera TR ou feriados.',
    }),
    savingsHintBlock(hint),
  );
}

function savingsHintBlock(hint) {
  const text = hint
    ? h(
        'p',
        {},
        'Com base no seu histórico, sua capacidade de economia é de aproximadamente ',
        h('strong', { text: `${formatCurrency(hint.average)}/mês` }),
        '. Se você investir ',
        h('strong', { text: formatCurrency(hint.suggestion) }),
        ' desse valor mensalmente, seu patrimônio final pode ser ainda maior!',
      )
    : h('p', { text: 'Quando tiver um histórico de economia mensal, a IA poderá oferecer sugestões estratégicas aqui.' });
  return h(
    'div',
    {
      className:
        'mt-4 rounded-lg border border-purple-200 bg-purple-50 p-3 text-purple-900 dark:border-purple-800 dark:bg-purple-950/40 dark:text-purple-100',
    },
    h('p', { className: 'mb-1 font-semibold' }, icon('fas fa-brain mr-2'), 'Análise da IA'),
    text,
  );
}

// ---------------------------------------------------------------------------------------------
// The parameters window

/** Shows the rate field for the types that use it (hidden for the savings account). */
export function toggleRateInputVisibility() {
  ui.investmentRateContainer?.classList.toggle('hidden', ui.investmentType?.value === 'poupanca');
}

/** Opens the parameters window of an account, filled with its saved parameters. */
export function openInvestmentParamsModal(accountId) {
  const account = findAccount(accountId);
  currentAccountIdForConfig = accountId;
  const parameters = findInvestmentParameters(accountId);
  if (ui.investmentParamsModalTitle) ui.investmentParamsModalTitle.textContent = `Configurar: ${account?.name ?? ''}`;
  if (ui.investmentType) ui.investmentType.value = parameters?.type ?? DEFAULT_INVESTMENT_TYPE;
  if (ui.investmentRate) ui.investmentRate.value = rateFieldText(parameters?.rate);
  toggleRateInputVisibility();
  if (ui.investmentParamsModalEl) ui.investmentParamsModalEl.style.display = 'flex';
}

let parametersSaveRunning = false;

/** Submit handler of the parameters form. */
export async function handleSaveInvestmentParams(event) {
  event?.preventDefault();
  const accountId = currentAccountIdForConfig;
  if (!accountId || parametersSaveRunning) return;
  parametersSaveRunning = true;
  try {
    const { record, refusal } = buildInvestmentParameters(
      accountId,
      ui.investmentType?.value || DEFAULT_INVESTMENT_TYPE,
      ui.investmentRate?.value,
    );
    if (refusal) {
      showStatus(refusal, 4000, true);
      ui.investmentRate?.focus?.();
      return;
    }
    // On a failed save the window stays open with what was typed; memory is back to what is stored.
    await applyLoggedAndSave(
      (log) => {
        const settings = appData.settings;
        if (settings.investmentParameters === undefined || settings.investmentParameters === null) {
          log.set(settings, 'investmentParameters', []);
        }
        const list = settings.investmentParameters;
        const index = list.findIndex((candidate) => candidate?.accountId === accountId);
        if (index >= 0) log.set(list, index, record);
        else log.push(list, record);
      },
      { redraw: false },
    ); // the lab card is drawn again below, when its account is shown
    showStatus(LAB_MESSAGES.parametersSaved, 2500);
    closeModal(ui.investmentParamsModalEl);
    const selector = /** @type {HTMLSelectElement | null} */ (labElement('investmentAccountSelector'));
    if (selector && [...selector.options].some((option) => option.value === accountId)) {
      selector.value = accountId;
      selectLabAccount(accountId);
    }
  } finally {
    parametersSaveRunning = false;
  }
}
