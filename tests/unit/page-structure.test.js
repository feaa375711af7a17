import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import { parseMainPage, loadMainPageIntoDocument } from './support/main-page.js';

// Bindings whose name is not simply the element id (windows carry "El").
const RENAMED = {
  descriptionInputEl: 'description',
  amountInputEl: 'amount',
  dateInputEl: 'date',
  categorySelectEl: 'category',
  tagsInputEl: 'tags',
  monthContentContainer: 'monthContent',
  receivablesDashboardContainerEl: 'receivables-dashboard-container',
};

const MODALS_IN_ORDER = [
  'transactionModal',
  'confirmationModal',
  'trashModal',
  'autoBackupsModal',
  'manageCategoriesModal',
  'recurringExpenseModal',
  'debtModal',
  'installmentManagerModal',
  'anticipatePaymentModal',
  'statementImportModal',
  'budgetModal',
  'amortizationModal',
  'manageAccountsModal',
  'balanceAdjustmentModal',
  'movementModal',
  'manageCreditCardsModal',
  'statementViewerModal',
  'welcomeModal',
  'securityModal',
  'yieldsModal',
  'receivablesManagerModal',
  'advancedAnalysisModal',
  'investmentParamsModal',
  'helpCenterModal',
];

const bindingNames = () => Object.keys(ui).filter((name) => typeof ui[name] !== 'function');

function expectedIdOf(name) {
  if (RENAMED[name]) return RENAMED[name];
  if (name.endsWith('ModalEl')) return name.slice(0, -'El'.length);
  return name;
}

test('every registry binding resolves to the page element of its own id', () => {
  loadMainPageIntoDocument();
  initializeUiElements();

  // Ids are unique on the page, so each element a binding names is there exactly once.
  const ids = [...document.querySelectorAll('[id]')].map((element) => element.id);
  assert.deepEqual(
    ids.filter((id, index) => ids.indexOf(id) !== index),
    [],
    'ids used more than once',
  );
  const names = bindingNames();
  assert.ok(names.length > 0, 'the registry binds the page elements');
  for (const name of names) {
    assert.ok(ui[name] instanceof Element, `${name} is not bound`);
    assert.equal(ui[name].id, expectedIdOf(name), `${name} is bound to the wrong element`);
  }
  // Every window except the self-contained advanced analysis is registered.
  const registeredModals = names.filter((n) => ui[n].classList.contains('modal')).map((n) => ui[n].id);
  assert.deepEqual(registeredModals.sort(), MODALS_IN_ORDER.filter((id) => id !== 'advancedAnalysisModal').sort());
});

test('a binding whose element is missing is null, and a new lookup follows the page', () => {
  document.head.innerHTML = '';
  document.body.innerHTML = '<div id="statusBar"></div>';
  initializeUiElements();
  assert.equal(ui.statusBar, document.getElementById('statusBar'));
  for (const name of bindingNames().filter((n) => n !== 'statusBar')) {
    assert.equal(ui[name], null, `${name} should be null`);
  }

  loadMainPageIntoDocument();
  initializeUiElements();
  assert.equal(ui.kpiNetWorth, document.getElementById('kpiNetWorth'));
  assert.notEqual(ui.statusBar, null);
});

test('ids in the page are unique', () => {
  const ids = [...parseMainPage().querySelectorAll('[id]')].map((el) => el.id);
  const duplicates = ids.filter((id, i) => ids.indexOf(id) !== i);
  assert.deepEqual(duplicates, []);
});

test('regions, windows, status bar and scripts come in page order', () => {
  const page = parseMainPage();
  const follows = (a, b) => Boolean(a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING);

  const regions = [
    'globalDashboardSection',
    'accountsDashboard',
    'intelligentReceivablesAlertPanel',
    'fixedExpensesAlertPanel',
    'receivables-dashboard-container',
    'accordionTrigger',
    'monthContent',
    'chartsSectionCard',
    'recurringExpensesDisplaySection',
    'debtsDisplaySection',
    'cdbSimulatorSection',
    'monthSummary',
  ].map((id) => page.getElementById(id));
  regions.slice(1).forEach((el, i) => assert.ok(follows(regions[i], el), `${el.id} out of order`));

  // Windows: direct children of the body after the app container, each with its content box.
  const children = [...page.body.children];
  const modals = children.filter((el) => el.classList.contains('modal'));
  assert.deepEqual(
    modals.map((m) => m.id),
    MODALS_IN_ORDER,
  );
  assert.ok(modals.every((m) => m.querySelector(':scope > .modal-content')));
  assert.ok(children.indexOf(page.getElementById('app')) < children.indexOf(modals[0]));

  // After the last window: the status bar, then the CSV reader (a classic script) before the
  // boot module. The bridge's substitute is no part of the page: only the servers of the
  // browser tests and of development put it in.
  const afterModals = children.slice(children.indexOf(modals.at(-1)) + 1);
  assert.deepEqual(
    afterModals.map((el) => el.id || el.getAttribute('src')),
    ['statusBar', './vendor/papaparse.min.js', './js/core/main.js'],
  );
  assert.equal(afterModals[2].getAttribute('type'), 'module');
  assert.doesNotMatch(readFileSync(new URL('../../src/index.html', import.meta.url), 'utf8'), /host-mock/);
});

test('help centre: 23 topics as pages of the app, and no outside address in the markup', () => {
  const links = [...parseMainPage().querySelectorAll('#helpCenterModal a')];
  const topics = links.filter((a) => a.classList.contains('help-video-link'));
  assert.equal(topics.length, 23);
  for (const a of topics) {
    const topic = a.getAttribute('data-help-topic');
    assert.equal(a.getAttribute('href'), `./help/${topic}.html`, a.textContent);
    assert.ok(a.textContent.trim().startsWith(topic.replace('-', '.')), a.textContent);
    assert.equal(a.getAttribute('target'), null, a.textContent);
    assert.ok(existsSync(new URL(`../../src/help/${topic}.html`, import.meta.url)), topic);
  }
  // The update and support entries get their address at boot from the build information.
  for (const a of links.filter((link) => !topics.includes(link))) {
    assert.equal(a.getAttribute('href'), null, a.textContent);
    assert.equal(a.getAttribute('target'), '_blank', a.textContent);
  }
});
