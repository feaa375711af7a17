// "Importar Extrato": asks the host for a statement file through the system's open dialog,
// maps a CSV's columns, draws the review of every entry against the chosen account and stores
// the chosen rows in one change. The rules live in rules/statementReview.js and
// rules/statementCsv.js; this module reads the window and draws it.

import { appData } from '../data/state.js';
import { applyLoggedAndSave } from '../data/savedChange.js';
import { isRiskyImport } from '../rules/backupTiming.js';
import { suggestedCategoryFor } from '../data/categories.js';
import {
  statementRowsFromOfx,
  buildReviewRows,
  countStatuses,
  buildImportedEntries,
  buildCardPurchases,
  linkedAccountId,
  statementAccountKey,
  isImportable,
  accountBalanceOn,
  REFUND_CATEGORY,
} from '../rules/statementReview.js';
import { importStatementEntries } from '../data/statementEntries.js';
import { cardDueDates } from '../rules/cardCycle.js';
import { toCents } from '../rules/cents.js';
import { findCard } from '../data/creditCards.js';
import { cardStatementTotal } from '../rules/cardLimit.js';
import {
  CSV_ROLES,
  POSITIVE_MEANS,
  parseCsvRecords,
  guessCsvMapping,
  isUsableMapping,
  csvLayoutKey,
  statementRowsFromCsv,
  findHeaderRow,
  guessPositiveMeans,
  csvClosingBalance,
} from '../rules/statementCsv.js';
import { readStatementFile } from './statementReading.js';
import { h } from '../ui/dom.js';
import { createWindowedRows } from '../ui/windowedRows.js';
import { ui } from '../ui/uiElements.js';
import { showStatus, closeModal, formatCurrency, formatDateForDisplay, generateId } from '../ui/utils.js';

export const STATEMENT_MESSAGES = Object.freeze({
  unreadable: 'Não foi possível ler o arquivo escolhido. Nada foi importado.',
  too_large: 'O arquivo passa de 20 MB, grande demais para um extrato. Nada foi importado.',
  empty: 'O arquivo está vazio. Nada foi importado.',
  not_ofx: 'O arquivo não é um extrato OFX válido. Nada foi importado.',
  truncated: 'O arquivo OFX está incompleto (termina antes do fim do extrato). Baixe-o de novo no banco. Nada foi importado.',
  damaged: 'O arquivo OFX está danificado e não pôde ser lido por inteiro. Nada foi importado.',
  charset:
    'A codificação de caracteres do arquivo não confere com a que ele declara: os acentos sairiam errados. Nada foi importado.',
  no_entries: 'O extrato não tem nenhum lançamento. Nada foi importado.',
  unknown_type: 'Escolha um arquivo de extrato .ofx, .qfx ou .csv.',
  too_complex: 'O arquivo é grande ou complexo demais para ser lido. Nada foi importado.',
  reader_failed: 'A leitura do arquivo parou com um erro; talvez ele esteja danificado. Nada foi importado.',
  csvNoColumns: 'Não encontramos colunas de data, descrição e valor neste CSV. Nada foi importado.',
  noTarget: 'Cadastre uma conta ou um cartão antes de importar um extrato.',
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
  balance: 'Não importável: linha de saldo',
  total: 'Não importável: linha de total',
  payment: 'Não importável: pagamento da fatura',
  text: 'Não importável: texto danificado no arquivo',
};
// Why a row is left out, shown when the pointer rests on its status.
const PROBLEM_HINTS = {
  payment: 'O pagamento da fatura já consta no extrato da conta que o pagou.',
  balance: 'Uma linha de saldo não é um lançamento.',
  total: 'Uma linha de total não é um lançamento.',
};

/** The review's counts, each in the singular for one: "1 nova, 2 já importadas, 1 provável duplicata, 0 não importáveis". */
export function reviewSummary(total, counts) {
  const count = (n, one, many) => `${n} ${n === 1 ? one : many}`;
  return (
    `${total} no arquivo: ${count(counts.new, 'nova', 'novas')}, ${count(counts.imported, 'já importada', 'já importadas')}, ` +
    `${count(counts.duplicate, 'provável duplicata', 'prováveis duplicatas')}, ${count(counts.invalid, 'não importável', 'não importáveis')}.`
  );
}
// What the rows go to: the accounts, or the cards for a credit-card statement.
const TARGET_KINDS = {
  account: {
    list: 'accounts',
    label: 'Conta de destino',
    choose: 'Escolha a conta…',
    hint: 'Escolha a conta de destino para ver os lançamentos.',
  },
  card: {
    list: 'creditCards',
    label: 'Cartão de destino',
    choose: 'Escolha o cartão…',
    hint: 'Escolha o cartão de destino para ver os lançamentos.',
  },
};
const FALLBACK_CATEGORY = { income: 'Outras Receitas', expense: 'Outras Despesas' };
const ROLE_FIELD = {
  date: 'csvColumnDate',
  description: 'csvColumnDescription',
  amount: 'csvColumnAmount',
  debit: 'csvColumnDebit',
  credit: 'csvColumnCredit',
  direction: 'csvColumnDirection',
};

/**
 * What the open window is about: the file, its rows, and the review drawn for an account or
 * card (`target`, with `balanceBase`, what Veyra holds on the file's closing day).
 * @typedef {Object} ImportSession
 * @property {string} fileName
 * @property {'ofx' | 'csv'} format
 * @property {'account' | 'card'} kind
 * @property {string | null} accountKey
 * @property {string | null} layoutKey
 * @property {any} mapping
 * @property {string[][] | null} records
 * @property {any[]} [statements]
 * @property {any[]} rows
 * @property {any[]} review
 * @property {any} closing
 * @property {any} [target]
 * @property {any} [balanceBase]
 * @property {string} note
 * @property {Map<string, string | null>} suggestions
 */

/** @type {ImportSession | null} */
let session = null;

// The window's own elements are part of the page (index.html): looked up when used.
const el = (id) => /** @type {HTMLElement} */ (document.getElementById(id));
const choice = (id) => /** @type {HTMLSelectElement} */ (document.getElementById(id));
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
  // account or a card to go to for at least one of its statements (a CSV may go to either).
  const kinds =
    answer.format === 'ofx'
      ? answer.statements.map((statement) => (statement.accountType === 'creditcard' ? 'card' : 'account'))
      : ['account', 'card'];
  if (kinds.every((kind) => (appData.settings?.[TARGET_KINDS[kind].list] ?? []).length === 0)) {
    const message =
      answer.format === 'ofx'
        ? kinds[0] === 'card'
          ? STATEMENT_MESSAGES.noCard
          : STATEMENT_MESSAGES.noAccount
        : STATEMENT_MESSAGES.noTarget;
    showStatus(message, 4000, true);
    return;
  }
  if (answer.format === 'ofx') startOfxReview(answer);
  else if (answer.format === 'csv') startCsvMapping(answer);
}

function openWindow(fileName) {
  el('statementImportFileName').textContent = fileName ?? '';
  if (ui.statementImportModalEl) ui.statementImportModalEl.style.display = 'flex';
}

/** How an account of the file is offered: its number, whether a card, and its entry count. */
export function statementSourceLabel(statement) {
  const count = statement.entries?.length ?? 0;
  const kind = statement.accountType === 'creditcard' ? 'cartão' : 'conta';
  return `${statement.accountNumber || statement.accountKey || '—'} (${kind}, ${count} ${count === 1 ? 'lançamento' : 'lançamentos'})`;
}

/** @returns {ImportSession} */
function newSession(fields) {
  return {
    fileName: '',
    format: 'ofx',
    kind: 'account',
    accountKey: null,
    layoutKey: null,
    mapping: null,
    records: null,
    rows: [],
    review: [],
    closing: null,
    note: '',
    suggestions: new Map(),
    ...fields,
  };
}

// A file with several accounts offers each of them; the review shows one at a time.
function startOfxReview(answer) {
  session = newSession({
    fileName: answer.fileName,
    format: 'ofx',
    statements: answer.statements,
    note: answer.readAsUtf8 === true ? UTF8_NOTE : '',
  });
  const source = choice('statementImportSource');
  source.replaceChildren(
    ...answer.statements.map((statement, index) => h('option', { value: String(index), text: statementSourceLabel(statement) })),
  );
  source.value = '0';
  show('statementImportSourceField', answer.statements.length > 1);
  openWindow(answer.fileName);
  reviewStatement(0);
}

const UTF8_NOTE =
  'O cabeçalho do arquivo declara uma codificação de um byte (como Windows-1252), mas o conteúdo está em UTF-8: ' +
  'o arquivo foi lido como UTF-8. Confira os acentos das descrições.';

function reviewStatement(index) {
  if (!session?.statements) return;
  const statement = session.statements[index];
  session.kind = statement.accountType === 'creditcard' ? 'card' : 'account';
  session.accountKey = statementAccountKey(statement);
  session.rows = statementRowsFromOfx(statement);
  const closing = statement.closingBalance;
  session.closing =
    closing && typeof closing.amount === 'number' && Number.isFinite(closing.amount) && closing.date ? closing : null;
  session.suggestions = new Map();
  showReview(linkedAccountId(appData.settings, session.accountKey, session.kind));
}

const MAX_SKIPPED_SHOWN = 12;

function startCsvMapping(answer) {
  const records = parseCsvRecords(answer.text);
  const layouts = appData.settings?.csvLayouts ?? {};
  // Without a header whose names say what the columns are, the first row of several columns
  // is taken as the header and the user says what its columns are.
  const found = findHeaderRow(records, layouts);
  const headerRow =
    found >= 0
      ? found
      : Math.max(
          0,
          records.findIndex((record) => record.length >= 2),
        );
  const header = records[headerRow] ?? [];
  const body = records.slice(headerRow + 1);
  if (body.length === 0 || header.length < 2) {
    showStatus(STATEMENT_MESSAGES.csvNoColumns, 5000, true);
    return;
  }
  const layoutKey = csvLayoutKey(header);
  const remembered = layouts[layoutKey];
  // The columns by role, what the positive amounts are, and the header row.
  /** @type {Record<string, any>} */
  const mapping = isUsableMapping(remembered, header.length)
    ? { ...Object.fromEntries(CSV_ROLES.map((role) => [role, -1])), ...remembered }
    : guessCsvMapping(header, body);
  if (!POSITIVE_MEANS.includes(mapping.positive)) mapping.positive = guessPositiveMeans(header, body, mapping);
  mapping.headerRow = headerRow;
  session = newSession({
    fileName: answer.fileName,
    format: 'csv',
    layoutKey,
    mapping,
    records,
    note: answer.readAsUtf8 === true ? UTF8_NOTE : '',
  });
  for (const role of CSV_ROLES) {
    const select = choice(ROLE_FIELD[role]);
    select.replaceChildren(
      h('option', { value: '-1', text: '—' }),
      ...header.map((name, index) => h('option', { value: String(index), text: name || `Coluna ${index + 1}` })),
    );
    select.value = String(mapping[role] ?? -1);
  }
  choice('csvPositiveMeans').value = mapping.positive;
  const skipped = records.slice(0, headerRow);
  el('csvSkippedLinesList').replaceChildren(
    ...skipped
      .slice(0, MAX_SKIPPED_SHOWN)
      .map((record) => h('li', { className: 'break-words', text: record.filter(Boolean).join(' | ') || '—' })),
    ...(skipped.length > MAX_SKIPPED_SHOWN ? [h('li', { text: `… e mais ${skipped.length - MAX_SKIPPED_SHOWN}` })] : []),
  );
  show('csvSkippedLines', skipped.length > 0);
  el('csvMappingPreview').textContent = `Primeira linha: ${body[0].join(' | ')}`;
  show('statementImportSourceField', false);
  show('statementCsvMapping', true);
  show('statementReview', false);
  show('csvMappingContinueButton', true);
  show('confirmStatementImportButton', false);
  openWindow(answer.fileName);
}

function readMapping() {
  const columns = Object.fromEntries(CSV_ROLES.map((role) => [role, Number(choice(ROLE_FIELD[role]).value)]));
  return {
    ...columns,
    positive: choice('csvPositiveMeans').value === 'expense' ? 'expense' : 'income',
    headerRow: session?.mapping?.headerRow ?? 0,
  };
}

function continueFromMapping() {
  if (!session?.records) return;
  const mapping = readMapping();
  if (!isUsableMapping(mapping, session.records[mapping.headerRow].length)) {
    showStatus(STATEMENT_MESSAGES.chooseColumns, 4000, true);
    return;
  }
  session.mapping = mapping;
  session.rows = statementRowsFromCsv(session.records, mapping);
  session.closing = csvClosingBalance(session.rows);
  session.suggestions = new Map();
  showReview(null);
}

// The choices of the target: the accounts or the cards for an OFX statement; both, each in its
// group, for a CSV (which says nothing of what it is).
/** @param {ImportSession} session */
function targetOptions(session) {
  const option = (target, kind) => h('option', { value: target.id, text: target.name ?? '', dataset: { kind } });
  if (session.format === 'csv') {
    const accounts = appData.settings?.accounts ?? [];
    const cards = appData.settings?.creditCards ?? [];
    return [
      h('option', { value: '', text: 'Escolha a conta ou o cartão…' }),
      accounts.length > 0 &&
        h(
          'optgroup',
          { label: 'Contas' },
          accounts.map((target) => option(target, 'account')),
        ),
      cards.length > 0 &&
        h(
          'optgroup',
          { label: 'Cartões' },
          cards.map((target) => option(target, 'card')),
        ),
    ].filter(Boolean);
  }
  const kind = TARGET_KINDS[session.kind];
  return [
    h('option', { value: '', text: kind.choose }),
    ...(appData.settings?.[kind.list] ?? []).map((target) => option(target, session.kind)),
  ];
}

function showReview(targetId) {
  if (!session) return;
  show('statementCsvMapping', false);
  show('csvMappingContinueButton', false);
  show('statementReview', true);
  show('confirmStatementImportButton', true);
  el('statementImportNote').textContent = session.note;
  show('statementImportNote', Boolean(session.note));
  /** @type {HTMLElement} */ (document.querySelector('label[for="statementImportAccount"]')).textContent =
    session.format === 'csv' ? 'Conta ou cartão de destino' : TARGET_KINDS[session.kind].label;
  const select = choice('statementImportAccount');
  select.replaceChildren(...targetOptions(session));
  select.value = targetId ?? '';
  renderReview();
}

const categoryNames = (type) => {
  const names = [...(appData.settings?.categories?.[type] ?? [])];
  if (!names.includes(FALLBACK_CATEGORY[type])) names.push(FALLBACK_CATEGORY[type]);
  return names;
};

function categorySelectTemplate(names) {
  return h(
    'select',
    { className: 'form-input', 'aria-label': 'Categoria' },
    names.map((name) => h('option', { value: name, text: name })),
  );
}

// The account or card the rows go to, as the review and the import take it.
/** @param {ImportSession} session */
function reviewTarget(session, id) {
  const chosen = choice('statementImportAccount').selectedOptions?.[0];
  if (session.format === 'csv') session.kind = chosen?.dataset.kind === 'card' ? 'card' : 'account';
  if (session.kind !== 'card') return { kind: 'account', id };
  const card = findCard(id);
  return { kind: 'card', id, closingDay: Number(card?.closingDay), dueDay: Number(card?.dueDay) };
}

// The category proposed for a row's text, worked out once per file and kept: choosing another
// account does not ask the classifier again.
function suggestionFor(description, type) {
  if (type !== 'expense' || !session) return null;
  const key = description;
  if (session.suggestions.has(key)) return session.suggestions.get(key);
  const offered = appData.settings?.categories?.expense ?? [];
  const category = suggestedCategoryFor(description, offered, 'expense');
  session.suggestions.set(key, category);
  return category;
}

/** Rebuilds the review for the account or card chosen and draws it. */
function renderReview() {
  if (!session) return;
  const accountId = choice('statementImportAccount').value;
  if (!accountId) {
    session.review = [];
    session.target = null;
    list.showMessage(
      session.format === 'csv'
        ? 'Escolha a conta ou o cartão de destino para ver os lançamentos.'
        : TARGET_KINDS[session.kind].hint,
    );
    el('statementImportSummary').textContent = '';
    show('statementImportBalance', false);
    updateImportButton();
    return;
  }
  session.target = reviewTarget(session, accountId);
  session.review = buildReviewRows(session.rows, appData, session.target, suggestionFor);
  for (const row of session.review) {
    if (isImportable(row)) row.category = row.category ?? FALLBACK_CATEGORY[row.type];
  }
  session.balanceBase = closingBase(session);
  drawReviewRows(session.review);
  const counts = countStatuses(session.review);
  el('statementImportSummary').textContent = reviewSummary(session.review.length, counts);
  updateImportButton();
}

// ---------------------------------------------------------------------------------------------
// The closing balance the file gives, beside Veyra's figure for that day with the rows chosen.

// What Veyra holds on the closing day without the file: the account's balance at the end of
// that day, or for a card the total of the statement that day's purchases fall in.
/** @param {ImportSession} session */
function closingBase(session) {
  const { closing, target } = session;
  if (!closing || !target) return null;
  if (target.kind === 'card') {
    if (!(target.closingDay >= 1 && target.dueDay >= 1)) return null;
    // The statement the file's entries fall in: that of its last entry up to the balance's day
    // (a card's balance is often dated on its closing day, which belongs to the next statement).
    let day = null;
    for (const row of session.rows) {
      if (!row.problem && row.date <= closing.date && (!day || row.date > day)) day = row.date;
    }
    const [dueDate] = cardDueDates(day ?? closing.date, target.closingDay, target.dueDay, 1);
    return { dueDate, amount: cardStatementTotal(appData, target.id, dueDate) };
  }
  return { amount: accountBalanceOn(appData, target.id, closing.date) };
}

function drawClosingBalance() {
  if (!session) return;
  const { closing, target, balanceBase: base } = session;
  const line = el('statementImportBalance');
  if (!closing || !target || !base) {
    show('statementImportBalance', false);
    return;
  }
  let veyra = base.amount;
  for (const row of session.review) {
    if (!row.checked || !isImportable(row)) continue;
    if (target.kind === 'card') {
      const [dueDate] = cardDueDates(row.date, target.closingDay, target.dueDay, 1);
      if (dueDate === base.dueDate) veyra += row.refund ? -row.amount : row.amount;
    } else if (row.date <= closing.date) {
      veyra += row.type === 'income' ? row.amount : -row.amount;
    }
  }
  // A card's file gives what is owed as a negative balance (or, for some issuers, positive).
  const file = target.kind === 'card' ? Math.abs(closing.amount) : closing.amount;
  const agrees = toCents(file) === toCents(veyra);
  const day = formatDateForDisplay(closing.date);
  const veyraLabel =
    target.kind === 'card'
      ? `fatura de ${formatDateForDisplay(base.dueDate)} no Veyra, com esta importação`
      : 'no Veyra nessa data, com esta importação';
  line.replaceChildren(
    `${target.kind === 'card' ? 'Saldo da fatura' : 'Saldo'} no arquivo em ${day}: `,
    h('strong', { text: formatCurrency(file) }),
    ` · ${veyraLabel}: `,
    h('strong', { text: formatCurrency(veyra) }),
    h('span', {
      className: agrees ? 'balance-agrees' : 'balance-differs',
      text: agrees ? ' (confere)' : ` (diferença de ${formatCurrency(Math.abs(file - veyra))})`,
    }),
  );
  show('statementImportBalance', true);
}

// ---------------------------------------------------------------------------------------------
// The rows: only those in view are in the page (ui/windowedRows.js), each drawn from its data.

/** @type {{ income: Node, expense: Node, refund: Node } | null} */
let rowTemplates = null;
const list = createWindowedRows({
  body: () => el('statementImportRows'),
  scroller: () => el('statementImportRows')?.closest('.statement-import-scroll'),
  columns: 6,
  rowElement: (row) => reviewRowElement(row, rowTemplates),
});

function drawReviewRows(review) {
  rowTemplates = {
    income: categorySelectTemplate(categoryNames('income')),
    expense: categorySelectTemplate(categoryNames('expense')),
    refund: categorySelectTemplate([...new Set([REFUND_CATEGORY, ...categoryNames('income')])]),
  };
  list.draw(review);
}

// The day the existing entry is shown on: a card purchase by the day it was made, as the file shows it.
const matchDate = (entry) => (session?.kind === 'card' ? (entry.purchaseDate ?? entry.date) : entry.date);

function typeLabel(row) {
  if (row.refund) return 'Estorno';
  return row.type === 'income' ? 'Receita' : 'Despesa';
}

function reviewRowElement(row, templates) {
  const importable = isImportable(row);
  let category = h('span', { text: '—' });
  if (importable) {
    category = templates[row.refund ? 'refund' : row.type].cloneNode(true);
    category.value = row.category;
    category.dataset.index = String(row.index);
  }
  const description = h('td', { className: 'description' }, row.description);
  if (row.match) {
    description.append(
      h('div', {
        className: 'match',
        text: `Já existe: ${row.match.description ?? ''} em ${formatDateForDisplay(matchDate(row.match))} (${formatCurrency(row.match.amount)})`,
      }),
    );
  }
  const box = h('input', {
    type: 'checkbox',
    className: 'h-4 w-4',
    'aria-label': 'Importar este lançamento',
    disabled: !importable,
    dataset: { index: String(row.index) },
  });
  box.checked = row.checked;
  return h(
    'tr',
    { className: `status-${row.status}`, dataset: { index: String(row.index) } },
    h('td', {}, box),
    h('td', { className: 'nowrap', text: row.date ? formatDateForDisplay(row.date) : '—' }),
    description,
    h(
      'td',
      { className: 'nowrap text-right' },
      row.amount === null ? '—' : formatCurrency(row.amount),
      h('div', { className: `entry-type entry-type-${row.refund ? 'refund' : row.type}`, text: typeLabel(row) }),
    ),
    h('td', { className: 'category' }, category),
    h(
      'td',
      {},
      h('span', {
        className: `import-status import-status-${row.status}`,
        title: row.status === 'invalid' ? (PROBLEM_HINTS[row.problem] ?? null) : null,
        text: row.status === 'invalid' ? (PROBLEM_LABELS[row.problem] ?? PROBLEM_LABELS.amount) : STATUS_LABELS[row.status],
      }),
    ),
  );
}

function updateImportButton() {
  // The window may have been closed while an import was being saved.
  if (!session) return;
  const count = session.review.filter((row) => row.checked && isImportable(row)).length;
  const button = /** @type {HTMLButtonElement} */ (el('confirmStatementImportButton'));
  button.textContent = importButtonLabel(count);
  button.disabled = count === 0;
  drawClosingBalance();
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
  const accountId = choice('statementImportAccount').value;
  if (!accountId) return;
  const target = reviewTarget(session, accountId);
  const fallback = (type) => FALLBACK_CATEGORY[type];
  const { entries, debts } =
    target.kind === 'card'
      ? buildCardPurchases(session.review, target, generateId, fallback)
      : { entries: buildImportedEntries(session.review, target, generateId, fallback), debts: [] };
  if (entries.length === 0) return;
  saving = true;
  /** @type {HTMLButtonElement} */ (el('confirmStatementImportButton')).disabled = true;
  // Taken now: the window may be closed before the change's turn comes.
  const learned = { accountKey: session.accountKey, layoutKey: session.layoutKey, mapping: layoutToRemember(), target, debts };
  let stored;
  try {
    stored = await applyLoggedAndSave((log) => importStatementEntries(appData, entries, learned, log), {
      risky: isRiskyImport(entries.length),
    });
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

// What a CSV layout is remembered with: its columns and what its positive amounts are (the
// header row is found again in each file).
function layoutToRemember() {
  if (!session?.mapping) return null;
  const { headerRow, ...mapping } = session.mapping;
  return mapping;
}

function closeStatementImport() {
  session = null;
  list.stop();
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
  el('statementImportSource')?.addEventListener('change', (event) =>
    reviewStatement(Number(/** @type {HTMLSelectElement} */ (event.target).value)),
  );
  el('statementImportRows')?.addEventListener('change', onRowChange);
  list.listen();
  el('confirmStatementImportButton')?.addEventListener('click', () => {
    confirmImport().catch((error) => console.error('Erro na importação do extrato:', error));
  });
}
