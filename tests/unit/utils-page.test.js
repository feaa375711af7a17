import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { showStatus, closeModal, openConfirmationModal, setupAccordion } from '../../src/js/ui/utils.js';

// The parts of the page that these utilities touch.
const PAGE = `
  <div id="confirmationModal" class="modal" style="display: none">
    <div class="modal-content">
      <h3 id="confirmationTitle">Confirmar Ação</h3>
      <div id="confirmationMessage">Você tem certeza?</div>
      <button id="cancelConfirmationButton">Cancelar</button>
      <button id="confirmActionButton">Confirmar</button>
    </div>
  </div>
  <div id="helpCenterModal" class="modal" style="display: flex"></div>
  <button id="trigger" aria-expanded="false"><span>Título</span><i class="accordion-chevron"></i></button>
  <div id="content" class="collapsible-content"></div>
  <button id="bareTrigger" aria-expanded="false">Sem chevron</button>
  <div id="statusBar"></div>`;

beforeEach(() => {
  document.body.innerHTML = PAGE;
  initializeUiElements();
  state.setCurrentConfirmAction(null);
});

const byId = (id) => document.getElementById(id);

test('a new status message replaces the current one at once and keeps its own full duration', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const bar = byId('statusBar');

  showStatus('Transação adicionada!', 3000);
  assert.equal(bar.textContent, 'Transação adicionada!');
  assert.deepEqual([...bar.classList].sort(), ['status-success', 'visible']);

  t.mock.timers.tick(1000);
  showStatus('Erro crítico ao salvar os dados!', 3000, true);
  assert.equal(bar.textContent, 'Erro crítico ao salvar os dados!');
  assert.deepEqual([...bar.classList].sort(), ['status-error', 'visible']);

  t.mock.timers.tick(2999); // 3999 ms: the first message's timer would have fired at 3000
  assert.ok(bar.classList.contains('visible'));
  t.mock.timers.tick(1);
  assert.ok(!bar.classList.contains('visible'));
  assert.equal(bar.textContent, 'Erro crítico ao salvar os dados!');
});

test('the default duration is 3000 ms and a message is put in as text', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const bar = byId('statusBar');
  showStatus('<b>Categoria</b> "x" adicionada.');
  assert.equal(bar.textContent, '<b>Categoria</b> "x" adicionada.');
  assert.equal(bar.querySelector('b'), null);
  t.mock.timers.tick(2999);
  assert.ok(bar.classList.contains('visible'));
  t.mock.timers.tick(1);
  assert.ok(!bar.classList.contains('visible'));
});

test('showStatus does nothing on a page without a status bar', () => {
  byId('statusBar').remove();
  initializeUiElements();
  assert.doesNotThrow(() => showStatus('Olá'));
});

test('closeModal hides the window and runs the callback 150 ms later, also without a window', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const modal = byId('helpCenterModal');
  const calls = [];

  closeModal(modal, () => calls.push('with window'));
  closeModal(null, () => calls.push('without window'));
  closeModal(undefined);
  assert.equal(modal.style.display, 'none');
  t.mock.timers.tick(149);
  assert.deepEqual(calls, []);
  t.mock.timers.tick(1);
  assert.deepEqual(calls, ['with window', 'without window']);
});

test('openConfirmationModal fills and opens the window and stores the action', () => {
  const action = async () => {};
  openConfirmationModal('<i>Remover</i> Categoria', 'Tem certeza?<br><strong>Sim</strong>', action, 'Excluir');

  assert.equal(byId('confirmationModal').style.display, 'flex');
  assert.equal(byId('confirmationTitle').textContent, '<i>Remover</i> Categoria'); // title as text
  assert.equal(byId('confirmationTitle').querySelector('i'), null);
  assert.equal(byId('confirmationMessage').querySelector('strong').textContent, 'Sim'); // message as markup
  assert.ok(byId('confirmationMessage').querySelector('br'));
  assert.equal(byId('confirmActionButton').textContent, 'Excluir');
  assert.equal(state.currentConfirmAction, action);

  // Opened again without a label or an action: a plain notice with "Confirmar".
  openConfirmationModal('Aviso', 'Importação concluída.');
  assert.equal(byId('confirmActionButton').textContent, 'Confirmar');
  assert.equal(state.currentConfirmAction, null);
});

const HTML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
const escapeHtml = (text) => String(text ?? '').replace(/[&<>"']/g, (char) => HTML_ESCAPES[char]);

test('data placed in a confirmation message escaped or as a node stays text', () => {
  const name = '<img src=x onerror="alert(1)">&"\'';
  openConfirmationModal(
    'Remover Categoria',
    `Tem certeza que deseja remover a categoria <strong>"${escapeHtml(name)}"</strong>?`,
  );
  const message = byId('confirmationMessage');
  assert.equal(message.querySelector('img'), null);
  assert.equal(message.querySelector('strong').textContent, `"${name}"`);

  const node = document.createElement('p');
  node.textContent = name;
  openConfirmationModal('Aviso', node);
  assert.equal(message.firstChild, node);
});

test('setupAccordion toggles aria-expanded, the content and the chevron on each click', () => {
  setupAccordion('trigger', 'content', '.accordion-chevron');
  const trigger = byId('trigger');
  const content = byId('content');
  const chevron = trigger.querySelector('.accordion-chevron');
  const look = () => [
    trigger.getAttribute('aria-expanded'),
    content.classList.contains('expanded'),
    chevron.classList.contains('rotated'),
  ];

  trigger.click();
  assert.deepEqual(look(), ['true', true, true]);
  trigger.click();
  assert.deepEqual(look(), ['false', false, false]);
});

test('setupAccordion wires nothing when the trigger, the content or the chevron is missing', () => {
  setupAccordion('bareTrigger', 'content', '.accordion-chevron');
  setupAccordion('missing', 'content', '.accordion-chevron');
  setupAccordion('trigger', 'missing', '.accordion-chevron');
  byId('bareTrigger').click();
  byId('trigger').click();
  assert.equal(byId('bareTrigger').getAttribute('aria-expanded'), 'false');
  assert.equal(byId('trigger').getAttribute('aria-expanded'), 'false');
  assert.ok(!byId('content').classList.contains('expanded'));
});
