// A report saved as PDF: how its blocks fill pages, the print-only container (the copy, the
// title block, the page numbers) and its removal once the host has answered, whatever it answered.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { planPrintPages } from '../../src/js/ui/printPages.js';
import { buildPrintContainer, printReportToPdf, PRINT_CONTAINER_ID, PRINTING_CLASS } from '../../src/js/ui/printReport.js';
import { initializeUiElements, ui } from '../../src/js/ui/uiElements.js';

test('blocks fill pages in order, a table by its rows under its header, nothing left out', () => {
  const table = (head, ...rows) => ({ head, rows });
  const cases = [
    {
      name: 'all on one page',
      blocks: [{ height: 10 }, table(5, 10, 10)],
      page: 100,
      first: 20,
      pages: [[{ block: 0 }, { block: 1, from: 0, to: 2 }]],
    },
    {
      name: 'a table runs on, its header counted on each page',
      blocks: [table(10, 30, 30, 30, 30)],
      page: 100,
      first: 0,
      pages: [[{ block: 0, from: 0, to: 3 }], [{ block: 0, from: 3, to: 4 }]],
    },
    {
      name: 'the title block takes room on the first page only',
      blocks: [table(10, 30, 30, 30, 30)],
      page: 100,
      first: 40,
      pages: [[{ block: 0, from: 0, to: 1 }], [{ block: 0, from: 1, to: 4 }]],
    },
    {
      name: 'a whole block that does not fit moves on',
      blocks: [{ height: 60 }, { height: 60 }],
      page: 100,
      first: 0,
      pages: [[{ block: 0 }], [{ block: 1 }]],
    },
    {
      name: 'a table whose header and first row do not fit starts on the next page',
      blocks: [{ height: 80 }, table(10, 15, 15)],
      page: 100,
      first: 0,
      pages: [[{ block: 0 }], [{ block: 1, from: 0, to: 2 }]],
    },
    {
      name: 'a row taller than a page gets one of its own',
      blocks: [table(10, 150, 20)],
      page: 100,
      first: 0,
      pages: [[{ block: 0, from: 0, to: 1 }], [{ block: 0, from: 1, to: 2 }]],
    },
    {
      name: 'a table without rows keeps its header',
      blocks: [table(10)],
      page: 100,
      first: 0,
      pages: [[{ block: 0, from: 0, to: 0 }]],
    },
    { name: 'nothing to print is one page', blocks: [], page: 100, first: 30, pages: [[]] },
  ];
  for (const { name, blocks, page, first, pages } of cases) assert.deepEqual(planPrintPages(blocks, page, first), pages, name);
});

function element(tag, text, id) {
  const made = document.createElement(tag);
  if (text !== undefined) made.textContent = text;
  if (id) made.id = id;
  return made;
}

function reportWithTable(rows) {
  const report = element('div', undefined, 'annualReport');
  const table = element('table');
  const headRow = element('tr');
  headRow.append(element('th', 'Categoria'), element('th', 'Total'));
  const head = element('thead');
  head.append(headRow);
  const body = element('tbody');
  for (let i = 1; i <= rows; i += 1) {
    const row = element('tr');
    row.append(element('td', `Categoria ${i}`), element('td', `R$ ${i},00`, `total${i}`));
    body.append(row);
  }
  table.append(head, body);
  report.append(element('h2', 'Resumo', 'reportHeading'), table);
  document.body.append(report);
  return report;
}

beforeEach(() => {
  document.body.innerHTML = '<div id="statusBar"></div>';
  document.title = 'Veyra';
  initializeUiElements();
});
afterEach(() => {
  delete window.hostBridge;
});

test('the container holds the title block and a copy of the report, as text and without ids', () => {
  const report = reportWithTable(3);
  const container = buildPrintContainer(report, {
    title: 'Relatório <b>anual</b>',
    period: '01/01/2026 a 31/12/2026',
    printedOn: '2027-01-04',
  });
  assert.equal(container.id, PRINT_CONTAINER_ID);
  const heading = container.querySelector('.print-title-block');
  assert.deepEqual(
    [...heading.children].map((line) => line.textContent),
    ['Relatório <b>anual</b>', '01/01/2026 a 31/12/2026', 'Impresso em 04/01/2027'],
  );
  assert.equal(heading.querySelector('b'), null, 'the title is text, not markup');
  assert.equal(container.querySelectorAll('.print-title-block').length, 1);
  assert.deepEqual(
    [...container.querySelectorAll('tbody tr')].map((row) => row.textContent),
    ['Categoria 1R$ 1,00', 'Categoria 2R$ 2,00', 'Categoria 3R$ 3,00'],
  );
  assert.equal(container.querySelector('thead').textContent, 'CategoriaTotal');
  assert.equal(container.querySelectorAll('[id]').length, 0, 'the copy keeps no ids');
  assert.equal(report.querySelectorAll('[id]').length, 4, "the report's own ids stay");
  assert.deepEqual(
    [...container.querySelectorAll('.print-page-number')].map((number) => number.textContent),
    ['Página 1 de 1'],
  );
  assert.equal(document.getElementById(PRINT_CONTAINER_ID), null, 'measured and taken out again');
});

// Calls printReportToPdf with a host that answers `answer` (a value, or a thrown error),
// noting what the page held while the host printed.
async function printWith(t, answer) {
  const seen = {};
  window.hostBridge = {
    invoke: async (command, args) => {
      seen.command = command;
      seen.args = args;
      seen.containers = document.querySelectorAll(`#${PRINT_CONTAINER_ID}`).length;
      seen.printing = document.body.classList.contains(PRINTING_CLASS);
      seen.title = document.title;
      if (answer instanceof Error) throw answer;
      return answer;
    },
  };
  const logged = t.mock.method(console, 'error', () => {});
  const result = await printReportToPdf(reportWithTable(2), {
    title: 'Despesas de 2026',
    period: '2026',
    orientation: 'landscape',
    defaultFilename: 'despesas-2026.pdf',
  });
  return { result, seen, logged: logged.mock.calls.length };
}

test('the container is in the page while the host prints, and gone after every answer', async (t) => {
  const cases = [
    { answer: true, result: true, status: 'PDF salvo.', error: false, logged: 0 },
    { answer: false, result: false, status: '', error: false, logged: 0 },
    { answer: new Error('Printer not found'), result: false, status: 'Erro ao salvar o PDF.', error: true, logged: 1 },
  ];
  for (const expected of cases) {
    ui.statusBar.textContent = '';
    ui.statusBar.classList.remove('status-error');
    const { result, seen, logged } = await printWith(t, expected.answer);
    const name = String(expected.answer);
    assert.equal(result, expected.result, name);
    assert.deepEqual(
      seen,
      {
        command: 'save_pdf_report',
        args: { defaultFilename: 'despesas-2026.pdf', orientation: 'landscape' },
        containers: 1,
        printing: true,
        title: 'Despesas de 2026',
      },
      name,
    );
    assert.equal(document.querySelectorAll(`#${PRINT_CONTAINER_ID}`).length, 0, name);
    assert.equal(document.body.classList.contains(PRINTING_CLASS), false, name);
    assert.equal(document.title, 'Veyra', name);
    assert.equal(ui.statusBar.textContent, expected.status, name);
    assert.equal(ui.statusBar.classList.contains('status-error'), expected.error, name);
    assert.equal(logged, expected.logged, name);
  }
});

test('a second report waits for the first one to be saved', async () => {
  let finish;
  window.hostBridge = { invoke: () => new Promise((resolve) => (finish = resolve)) };
  const first = printReportToPdf(reportWithTable(1), { title: 'A', defaultFilename: 'a.pdf' });
  assert.equal(await printReportToPdf(reportWithTable(1), { title: 'B', defaultFilename: 'b.pdf' }), false);
  assert.equal(ui.statusBar.textContent, 'Um PDF ainda está sendo salvo.');
  assert.equal(document.querySelectorAll(`#${PRINT_CONTAINER_ID}`).length, 1);
  finish(true);
  assert.equal(await first, true);
  assert.equal(document.querySelectorAll(`#${PRINT_CONTAINER_ID}`).length, 0);
});
