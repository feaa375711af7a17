// A report of the main page saved as PDF. A copy of the report is laid out in A4 pages in a
// container that alone shows in print (css/style.css, @media print): a title block on the
// first page, each table's header again on every page it reaches, no row split, "Página N de
// M" at the foot of each page. The host prints the page to the file the user chooses in its
// save dialog; the container goes again.
//
// The report's direct children are its blocks: a table among them is split between pages by
// its rows, any other block is kept whole on one page.

import { invokeHost, wellFormedText } from '../core/host_bridge.js';
import { formatDateForDisplay, getTodayLocalISOString } from '../core/dates.js';
import { planPrintPages } from './printPages.js';
import { showStatus } from './utils.js';

export const PRINT_CONTAINER_ID = 'printReport';
// While the container is in the page: the print style then shows it alone.
export const PRINTING_CLASS = 'printing-report';
// While the copy is measured: laid out on screen, out of sight, at the printed width.
const MEASURING_CLASS = 'print-measuring';
// Rounding between the screen's layout and the printed one must never push a page over.
const PAGE_ROOM_FACTOR = 0.97;

const PDF_SAVED_STATUS = 'PDF salvo.';
const PDF_FAILED_STATUS = 'Erro ao salvar o PDF.';
const PDF_BUSY_STATUS = 'Um PDF ainda está sendo salvo.';

let printing = false;

function textElement(tag, className, text) {
  const element = document.createElement(tag);
  element.className = className;
  element.textContent = text;
  return element;
}

function titleBlock({ title, period, printedOn }) {
  const heading = document.createElement('header');
  heading.className = 'print-title-block';
  heading.append(textElement('h1', 'print-title', title));
  if (period) heading.append(textElement('p', 'print-period', period));
  heading.append(textElement('p', 'print-date', `Impresso em ${formatDateForDisplay(printedOn)}`));
  return heading;
}

function newPage(orientation) {
  const page = document.createElement('div');
  page.className = `print-page print-${orientation}`;
  const content = document.createElement('div');
  content.className = 'print-content';
  page.append(content);
  return { page, content };
}

const outerHeight = (element) => {
  const style = getComputedStyle(element);
  return element.getBoundingClientRect().height + (parseFloat(style.marginTop) || 0) + (parseFloat(style.marginBottom) || 0);
};

// A table's parts by their tags alone, whichever DOM builds them.
const childrenTagged = (parent, ...tags) => (parent ? [...parent.children].filter((child) => tags.includes(child.tagName)) : []);
const headOf = (table) => childrenTagged(table, 'THEAD')[0] ?? null;
const lastHeadRow = (head) => childrenTagged(head, 'TR').at(-1) ?? null;
const tableRows = (table) => childrenTagged(table, 'TBODY', 'TFOOT').flatMap((section) => childrenTagged(section, 'TR'));

// The blocks' heights, measured in one page-wide column as they will be printed, and each
// table's column widths, which every piece of it then keeps.
function measure(blocks) {
  return blocks.map((block) => {
    if (block.tagName !== 'TABLE') return { height: outerHeight(block) };
    const head = headOf(block);
    return {
      head: head ? head.getBoundingClientRect().height : 0,
      rows: tableRows(block).map((row) => row.getBoundingClientRect().height),
      widths: childrenTagged(lastHeadRow(head), 'TH', 'TD').map((cell) => cell.getBoundingClientRect().width),
    };
  });
}

// The rows [from, to) of `table` as a table of their own, under a copy of its header.
function tablePiece(table, from, to, widths) {
  const piece = /** @type {HTMLTableElement} */ (table.cloneNode(false));
  const sourceHead = headOf(table);
  if (sourceHead) {
    const head = /** @type {HTMLElement} */ (sourceHead.cloneNode(true));
    const cells = childrenTagged(lastHeadRow(head), 'TH', 'TD');
    if (widths.some((width) => width > 0)) {
      piece.classList.add('print-fixed-columns');
      cells.forEach((cell, index) => {
        if (widths[index]) cell.style.width = `${widths[index]}px`;
      });
    }
    piece.append(head);
  }
  const body = document.createElement('tbody');
  for (const row of tableRows(table).slice(from, to)) body.append(row.cloneNode(true));
  piece.append(body);
  return piece;
}

/**
 * The print-only container for `reportElement`: its copy laid out in pages under a title block
 * (the report's title, the period, "Impresso em DD/MM/AAAA"), each page numbered. Texts go in
 * as text; the copy keeps no ids, so the page's own elements stay the only ones with theirs.
 * Put in the page (document.body) to be laid out.
 * @param {Element} reportElement
 * @param {{ title: string, period?: string, orientation?: 'portrait' | 'landscape', printedOn?: string }} heading
 *   printedOn: "YYYY-MM-DD", today by default
 */
export function buildPrintContainer(
  reportElement,
  { title, period = '', orientation = 'portrait', printedOn = getTodayLocalISOString() },
) {
  const container = document.createElement('section');
  container.id = PRINT_CONTAINER_ID;
  container.setAttribute('aria-hidden', 'true');
  const copy = /** @type {Element} */ (reportElement.cloneNode(true));
  for (const element of copy.querySelectorAll('[id]')) element.removeAttribute('id');
  const heading = titleBlock({ title, period, printedOn });

  // First everything on one page, to measure it.
  const first = newPage(orientation);
  const sampleNumber = textElement('p', 'print-page-number', 'Página 1 de 1');
  const blocks = [...copy.children];
  first.content.append(heading, ...blocks);
  first.page.append(sampleNumber);
  container.append(first.page);
  container.classList.add(MEASURING_CLASS);
  document.body.append(container);
  const room = (first.page.clientHeight - outerHeight(sampleNumber)) * PAGE_ROOM_FACTOR;
  const taken = outerHeight(heading);
  const measured = measure(blocks);
  container.remove();
  container.classList.remove(MEASURING_CLASS);
  first.page.remove();

  const plan = planPrintPages(measured, room > 0 ? room : Number.POSITIVE_INFINITY, taken);
  plan.forEach((pieces, index) => {
    const { page, content } = newPage(orientation);
    if (index === 0) content.append(heading);
    for (const { block, from, to } of pieces) {
      const source = blocks[block];
      const sizes = measured[block];
      content.append(
        from === undefined || !('widths' in sizes) ? source.cloneNode(true) : tablePiece(source, from, to, sizes.widths),
      );
    }
    page.append(textElement('p', 'print-page-number', `Página ${index + 1} de ${plan.length}`));
    container.append(page);
  });
  return container;
}

/**
 * Saves `reportElement` as a PDF file of A4 pages through the host's save dialog. Completes
 * with true when the file was written; a cancel is false and silent; a failure is logged,
 * shown as "Erro ao salvar o PDF." and false. Never fails towards its caller.
 * @param {Element} reportElement
 * @param {{ title: string, period?: string, orientation?: 'portrait' | 'landscape', defaultFilename: string }} options
 */
export async function printReportToPdf(reportElement, { title, period = '', orientation = 'portrait', defaultFilename }) {
  if (printing) {
    showStatus(PDF_BUSY_STATUS, 3000, true);
    return false;
  }
  printing = true;
  // The document's title is the PDF's title (WebKit takes it).
  const pageTitle = document.title;
  /** @type {HTMLElement | null} */
  let container = null;
  try {
    container = buildPrintContainer(reportElement, { title, period, orientation });
    document.body.append(container);
    document.body.classList.add(PRINTING_CLASS);
    document.title = title;
    const saved = await invokeHost('save_pdf_report', { defaultFilename: wellFormedText(defaultFilename), orientation });
    if (saved === true) showStatus(PDF_SAVED_STATUS, 3000);
    return saved === true;
  } catch (error) {
    console.error('Erro ao invocar o comando save_pdf_report:', error);
    showStatus(PDF_FAILED_STATUS, 4000, true);
    return false;
  } finally {
    container?.remove();
    document.body.classList.remove(PRINTING_CLASS);
    document.title = pageTitle;
    printing = false;
  }
}
