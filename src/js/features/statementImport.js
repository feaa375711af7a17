// "Importar Extrato": asks the host for a statement file through the system's open dialog,
// maps a CSV's columns, draws the review of every entry against the chosen account and stores
// the chosen rows in one change. The rules live in data/statementReview.js and
// data/statementCsv.js; this module reads the window and draws it.

import { appData } from '../data/state.js';
import { applyLoggedAndSave } from '../data/savedChange.js';
import { suggestedCategoryFor } from '../data/categories.js';
import {
  statementRowsFromOfx, buildReviewRows, countStatuses, buildImportedEntries, buildCardPurchases, importStatementEntries,
  linkedAccountId, statementAccountKey, isImportable,
} from '../data/statementReview.js';
import { findCard } from '../data/creditCards.js';
import {
  CSV_ROLES, parseCsvRecords, guessCsvMapping, isUsableMapping, csvLayoutKey, statementRowsFromCsv,
} from '../data/statementCsv.js';
import { readStatementFile } from './statementReading.js';
import { h } from '../ui/dom.js';
import { ui } from '../ui/uiElements.js';
import { showStatus, closeModal, formatCurrency, formatDateForDisplay, generateId } from '../ui/utils.js';

export const STATEMENT_MESSAGES = Object.freeze({
  unreadable: 'Não foi possível ler o arquivo escolhido. Nada foi importado.',
  too_large: 'O arquivo passa de 20 MB, grande demais para um extrato. Nada foi importado.',
  empty: 'O arquivo está vazio. Nada foi importado.',
  not_ofx: 'O arquivo não é um extrato OFX válido. Nada foi importado.',
  truncated: 'O arquivo OFX está incompleto (termina antes do fim do extrato). Baixe-o de novo no banco. Nada foi importado.',
  damaged: 'O arquivo OFX está danificado e não pôde ser lido por inteiro. Nada foi importado.',
  charset: 'A codificação de caracteres do arquivo não confere com a que ele declara: os acentos sairiam errados. Nada foi importado.',
  no_entries: 'O extrato não tem nenhum lançamento. Nada foi importado.',
  unknown_type: 'Escolha um arquivo de extrato .ofx, .qfx ou .csv.',
  too_complex: 'O arquivo é grande ou complexo demais para ser lido. Nada foi importado.',
  reader_failed: 'A leitura do arquivo parou com um erro; talvez ele esteja danificado. Nada foi importado.',
  csvNoColumns: 'Não encontramos colunas de data, descrição e valor neste CSV. Nada foi importado.',
  chooseColumns: 'Escolha as colunas de data, descrição e valor (ou de débito e crédito).',
  hostFailed: 'Não foi possível abrir o extrato.',
  noAccount: 'Cadastre uma conta antes de importar um extrato.',
  noCard: 'Cadastre um cartão antes de importar a fatura de um cartão de crédito.',
  saveFailed: 'Erro ao salvar a importação. Nada foi importado.',
});

/** The message for a file the host refused. */
export function refusalMessage(answer) {
  if (answer.error === 'currency') {
    return `O extrato está em ${answer.currency}; só extratos em reais (BRL) podem ser importados. Nada foi importado.`;
  }
  return STATEMENT_MESSAGES[answer.error] ?? STATEMENT_MESSAGES.unreadable;
}

/** "Importar 1 lançamento", "Importar 12 lançamentos". */
export function importButtonLabel(count) {
  return `Importar ${count} ${count === 1 ? 'lançamento' : 'lançamentos'}`;
}

const STATUS_LABELS = { new: 'Nova', imported: 'Já importada', duplicate: 'Provável duplicata' };
const PROBLEM_LABELS = {
  date: 'Não importável: data ilegível',
  amount: 'Não importável: valor ilegível',
  text: 'Não importável: texto danificado no arquivo',
  credit: 'Não importável: crédito na fatura (pagamento ou estorno)',
};
// What the rows go to: the accounts, or the cards for a credit-card statement.
const TARGET_KINDS = {
  account: { list: 'accounts', label: 'Conta de destino', choose: 'Escolha a conta…', hint: 'Escolha a conta de destino para ver os lançamentos.' },
  card: { list: 'creditCards', label: 'Cartão de destino', choose: 'Escolha o cartão…', hint: 'Escolha o cartão de destino para ver os lançamentos.' },
};
const FALLBACK_CATEGORY = { income: 'Outras Receitas', expense: 'Outras Despesas' };
const ROLE_FIELD = { date: 'csvColumnDate', description: 'csvColumnDescription', amount: 'csvColumnAmount', debit: 'csvColumnDebit', credit: 'csvColumnCredit' };

// What the open window is about: the file, its rows, and the review drawn for an account.
let session = null;

const el = (id) => document.getElementById(id);
const show = (id, visible) => el(id)?.classList.toggle('hidden', !visible);

/** Click handler of "Importar Extrato". */
export async function openStatementImport() {
  let answer;
  try {
    answer = await readStatementFile();
  } catch (error) {
    console.error('Erro ao invocar o comando open_statement_file:', error);
    showStatus(STATEMENT_MESSAGES.hostFailed, 4000, true);
    return;
  }
  if (answer === null || answer === undefined) return; // the dialog was cancelled
  if (answer.error) {
    showStatus(refusalMessage(answer), 5000, true);
    return;
  }
  // Card purchases belong to the card's bills, not to an account's balance: a file needs an
  // account or a card to go to for at least one of its statements.
  const kinds = answer.format === 'ofx'
    ? answer.statements.map((statement) => (statement.accountType === 'creditcard' ? 'card' : 'account'))
    : ['account'];
  if (kinds.every((kind) => (appData.settings?.[TARGET_KINDS[kind].list] ?? []).length === 0)) {
    showStatus(kinds[0] === 'card' ? STATEMENT_MESSAGES.noCard : STATEMENT_MESSAGES.noAccount, 4000, true);
    return;
  }
  if (answer.format === 'ofx') startOfxReview(answer);
  else if (answer.format === 'csv') startCsvMapping(answer);
}

function openWindow(fileName) {
  el('statementImportFileName').textContent = fileName ?? '';
  ui.statementImportModalEl.style.display = 'flex';
}

/** How an account of the file is offered: its number, whether a card, and its entry count. */
export function statementSourceLabel(statement) {
  const count = statement.entries?.length ?? 0;
  const kind = statement.accountType === 'creditcard' ? 'cartão' : 'conta';
  return `${statement.accountNumber || statement.accountKey || '—'} (${kind}, ${count} ${count === 1 ? 'lançamento' : 'lançamentos'})`;
}

// A file with several accounts offers each of them; the review shows one at a time.
function startOfxReview(answer) {
  session = { fileName: answer.fileName, statements: answer.statements, layoutKey: null, mapping: null, review: [] };
  const source = el('statementImportSource');
  source.replaceChildren(...answer.statements.map((statement, index) =>
    h('option', { value: String(index), text: statementSourceLabel(statement) })));
  source.value = '0';
  show('statementImportSourceField', answer.statements.length > 1);
  openWindow(answer.fileName);
  reviewStatement(0);
}

function reviewStatement(index) {
  const statement = session.statements[index];
  session.kind = statement.accountType === 'creditcard' ? 'card' : 'account';
  session.accountKey = statementAccountKey(statement);
  session.rows = statementRowsFromOfx(statement);
  showReview(linkedAccountId(appData.settings, session.accountKey, session.kind));
}

function startCsvMapping(answer) {
  const records = parseCsvRecords(answer.text);
  const header = records[0] ?? [];
  if (records.length < 2 || header.length < 2) {
    showStatus(STATEMENT_MESSAGES.csvNoColumns, 5000, true);
    return;
  }
  const layoutKey = csvLayoutKey(header);
  const remembered = appData.settings?.csvLayouts?.[layoutKey];
  const mapping = isUsableMapping(remembered, header.length) ? remembered : guessCsvMapping(header);
  session = { fileName: answer.fileName, kind: 'account', accountKey: null, layoutKey, mapping, records, rows: [], review: [] };
  for (const role of CSV_ROLES) {
    const select = el(ROLE_FIELD[role]);
    select.replaceChildren(h('option', { value: '-1', text: '—' }),
      ...header.map((name, index) => h('option', { value: String(index), text: name || `Coluna ${index + 1}` })));
    select.value = String(mapping[role] ?? -1);
  }
  el('csvMappingPreview').textContent = `Primeira linha: ${records[1].join(' | ')}`;
  show('statementImportSourceField', false);
  show('statementCsvMapping', true);
  show('statementReview', false);
  show('csvMappingContinueButton', true);
  show('confirmStatementImportButton', false);
  openWindow(answer.fileName);
}

function readMapping() {
  return Object.fromEntries(CSV_ROLES.map((role) => [role, Number(el(ROLE_FIELD[role]).value)]));
}

function continueFromMapping() {
  const mapping = readMapping();
  if (!isUsableMapping(mapping, session.records[0].length)) {
    showStatus(STATEMENT_MESSAGES.chooseColumns, 4000, true);
    return;
  }
  session.mapping = mapping;
  session.rows = statementRowsFromCsv(session.records, mapping);
  showReview(null);
}

function showReview(targetId) {
  show('statementCsvMapping', false);
  show('csvMappingContinueButton', false);
  show('statementReview', true);
  show('confirmStatementImportButton', true);
  const kind = TARGET_KINDS[session.kind];
  document.querySelector('label[for="statementImportAccount"]').textContent = kind.label;
  const select = el('statementImportAccount');
  select.replaceChildren(h('option', { value: '', text: kind.choose }),
    ...(appData.settings?.[kind.list] ?? []).map((target) => h('option', { value: target.id, text: target.name ?? '' })));
  select.value = targetId ?? '';
  renderReview();
}

function categorySelectTemplate(type) {
  const names = [...(appData.settings?.categories?.[type] ?? [])];
  if (!names.includes(FALLBACK_CATEGORY[type])) names.push(FALLBACK_CATEGORY[type]);
  return h('select', { className: 'form-input', 'aria-label': 'Categoria' }, names.map((name) => h('option', { value: name, text: name })));
}

// The account or card the rows go to, as the review and the import take it.
function reviewTarget(id) {
  if (session.kind !== 'card') return { kind: 'account', id };
  const card = findCard(id);
  return { kind: 'card', id, closingDay: Number(card?.closingDay), dueDay: Number(card?.dueDay) };
}

/** Rebuilds the review for the account or card chosen and draws it. */
function renderReview() {
  const accountId = el('statementImportAccount').value;
  const body = el('statementImportRows');
  if (!accountId) {
    drawing += 1;
    session.review = [];
    body.replaceChildren(h('tr', {}, h('td', { colspan: '6', className: 'text-center py-4', text: TARGET_KINDS[session.kind].hint })));
    el('statementImportSummary').textContent = '';
    updateImportButton();
    return;
  }
  const categories = appData.settings?.categories ?? {};
  const suggest = (description, type) => {
    const offered = categories[type] ?? [];
    return type === 'expense' ? suggestedCategoryFor(description, offered, 'expense') : null;
  };
  session.review = buildReviewRows(session.rows, appData, reviewTarget(accountId), suggest);
  for (const row of session.review) {
    if (isImportable(row)) row.category = row.category ?? FALLBACK_CATEGORY[row.type];
  }
  drawRows(body, session.review);
  const counts = countStatuses(session.review);
  el('statementImportSummary').textContent =
    `${session.review.length} no arquivo: ${counts.new} novas, ${counts.imported} já importadas, ${counts.duplicate} prováveis duplicatas, ${counts.invalid} não importáveis.`;
  updateImportButton();
}

// The first screenful of rows is drawn at once, so the window opens without waiting for a
// long statement; the rest follow in slices between other work. A new review (another
// account, another file) stops the slices of the one before.
const FIRST_SLICE = 40;
const NEXT_SLICE = 150;
let drawing = 0;

function drawRows(body, review) {
  const run = ++drawing;
  const templates = { income: categorySelectTemplate('income'), expense: categorySelectTemplate('expense') };
  const drawSlice = (start, count) => {
    const fragment = document.createDocumentFragment();
    for (const row of review.slice(start, start + count)) fragment.append(reviewRowElement(row, templates));
    body.append(fragment);
    const next = start + count;
    if (next < review.length) setTimeout(() => { if (run === drawing) drawSlice(next, NEXT_SLICE); }, 0);
  };
  body.replaceChildren();
  drawSlice(0, FIRST_SLICE);
}

// The day the existing entry is shown on: a card purchase by the day it was made, as the file shows it.
const matchDate = (entry) => (session?.kind === 'card' ? entry.purchaseDate ?? entry.date : entry.date);

function reviewRowElement(row, templates) {
  const importable = isImportable(row);
  let category = h('span', { text: '—' });
  if (importable) {
    category = templates[row.type].cloneNode(true);
    category.value = row.category;
    category.dataset.index = String(row.index);
  }
  const description = h('td', { className: 'description' }, row.description);
  if (row.match) {
    description.append(h('div', {
      className: 'match',
      text: `Já existe: ${row.match.description ?? ''} em ${formatDateForDisplay(matchDate(row.match))} (${formatCurrency(row.match.amount)})`,
    }));
  }
  return h('tr', { className: `status-${row.status}`, dataset: { index: String(row.index) } },
    h('td', {}, h('input', {
      type: 'checkbox', className: 'h-4 w-4', 'aria-label': 'Importar este lançamento',
      checked: row.checked, disabled: !importable, dataset: { index: String(row.index) },
    })),
    h('td', { className: 'nowrap', text: row.date ? formatDateForDisplay(row.date) : '—' }),
    description,
    h('td', { className: 'nowrap text-right' }, row.amount === null ? '—' : formatCurrency(row.amount),
      h('div', { className: `entry-type entry-type-${row.type}`, text: row.type === 'income' ? 'Receita' : 'Despesa' })),
    h('td', {}, category),
    h('td', {}, h('span', {
      className: `import-status import-status-${row.status}`,
      text: row.status === 'invalid' ? PROBLEM_LABELS[row.problem] ?? PROBLEM_LABELS.amount : STATUS_LABELS[row.status],
    })));
}

function updateImportButton() {
  const count = session.review.filter((row) => row.checked && isImportable(row)).length;
  const button = el('confirmStatementImportButton');
  button.textContent = importButtonLabel(count);
  button.disabled = count === 0;
}

function onRowChange(event) {
  const index = Number(event.target.dataset?.index);
  const row = session?.review[index];
  if (!row) return;
  if (event.target.type === 'checkbox') row.checked = event.target.checked;
  else if (event.target.tagName === 'SELECT') row.category = event.target.value;
  updateImportButton();
}

let saving = false;

async function confirmImport() {
  if (saving || !session) return;
  const accountId = el('statementImportAccount').value;
  if (!accountId) return;
  const target = reviewTarget(accountId);
  const fallback = (type) => FALLBACK_CATEGORY[type];
  const { entries, debts } = target.kind === 'card'
    ? buildCardPurchases(session.review, target, generateId, fallback)
    : { entries: buildImportedEntries(session.review, target, generateId, fallback), debts: [] };
  if (entries.length === 0) return;
  saving = true;
  el('confirmStatementImportButton').disabled = true;
  let stored;
  try {
    stored = await applyLoggedAndSave((log) => importStatementEntries(appData, entries,
      { accountKey: session.accountKey, layoutKey: session.layoutKey, mapping: session.mapping, target, debts }, log));
  } catch (error) {
    console.error('Erro ao salvar a importação do extrato:', error);
    showStatus(STATEMENT_MESSAGES.saveFailed, 5000, true);
    return;
  } finally {
    saving = false;
    updateImportButton();
  }
  closeStatementImport();
  showStatus(stored === 1 ? '1 lançamento importado.' : `${stored} lançamentos importados.`, 3000);
}

function closeStatementImport() {
  session = null;
  drawing += 1;
  el('statementImportRows')?.replaceChildren();
  closeModal(ui.statementImportModalEl);
}

/** Wires the window once at boot. */
export function setupStatementImportListeners() {
  ui.importStatementCardBtn?.addEventListener('click', () => {
    openStatementImport().catch((error) => console.error('Erro na importação do extrato:', error));
  });
  el('closeStatementImportModal')?.addEventListener('click', closeStatementImport);
  el('cancelStatementImportModal')?.addEventListener('click', closeStatementImport);
  el('csvMappingContinueButton')?.addEventListener('click', continueFromMapping);
  el('statementImportAccount')?.addEventListener('change', renderReview);
  el('statementImportSource')?.addEventListener('change', (event) => reviewStatement(Number(event.target.value)));
  el('statementImportRows')?.addEventListener('change', onRowChange);
  el('confirmStatementImportButton')?.addEventListener('click', () => {
    confirmImport().catch((error) => console.error('Erro na importação do extrato:', error));
  });
}
