// Speed of the main page on a large ledger, in headless Chromium with its real IndexedDB.
//
//   node bench/page-render.mjs [--sizes 30000,300000] [--runs 7] [--seed 1] [--profile] [--modulepreload] [--hide-folded] [--charts-only]
//   (after ./dev/setup.sh; VEYRA_STAGED_DIR=<folder> serves an already staged front end)
//
// For each size a deterministic ten-year state (bench/ledger-dataset.mjs) is generated in the
// page and stored as older versions stored it (the whole state as one value under "mainState"
// of "appDataStore" in "QuilaraDB" v5); the first boot moves it to the year records. Then,
// over several runs, with median, min and max:
// - boot with nothing stored, for the cost of loading the page itself;
// - boot: navigation start -> the page's `appBoot` settled (the first full render is done),
//   and -> that render laid out; also when the folded debt and recurring lists got drawn
//   (the renderer leaves them to an idle moment). Where the time goes: scripts fetched and
//   run, the stored state asked for, delivered by IndexedDB and deserialized; then, timed on
//   the booted page, loadAppData, the preparation of the months and the ledger index, and
//   for comparison the per-account and per-debt ledger scans that the index replaces;
// - one renderUI() (the call alone, then with the style recalculation and the layout it
//   causes), with the folded lists closed and opened; and its planning steps alone (budget
//   bars, receivables cards from the redraw's ledger index, collection alerts);
// - the charts inside renderUI: the three charts of the month and the net-worth line of the
//   year (from the redraw's ledger index), and the index itself;
// - the advanced analysis of "all time" for the busiest category: the click on "Analisar",
//   then with the style and layout it causes;
// - switching the viewed month by clicking a month card in the open picker;
// - opening the installment manager of the debt with the most installments, and the
//   statement viewer on the card with the most pending installments (the call alone, then
//   with the style and layout it causes);
// - the debt form's save, through the form itself (fields filled, submit handler called): a
//   new boleto purchase in 12 installments; a new description for the longest running debt
//   (some installments paid, some pending); a new count for it (a schedule change: the
//   question, then the confirmed change). Timed from the submit (or the confirmation) to the
//   moment the save begins to write (the page-thread work of reading the form, planning and
//   changing the state: one frame's budget at 30,000 entries), and to the redraw after the
//   commit;
// - one change saved: an entry added to the viewed month through applyLoggedAndSave, to the commit
//   (the viewed year and the head are written), the part spent cloning them on the page's
//   thread and the longest page-thread task meanwhile; a save with nothing changed; and for
//   comparison the whole state written and read as JSON text, and the current year's bucket
//   written alone;
// - the undo of that change (undoLastChange, what Ctrl+Z runs): to the save's first write (the
//   page-thread work of putting the month's list back and planning the save: one frame's
//   budget at 30,000 entries), and to the commit and redraw;
// - the trash: an entry deleted into it and restored, each to its commit, and a save with
//   nothing changed with an empty and with a heavily filled trash (it is kept in the head).
// --profile adds the functions with the most own time (sampling profiler) for each step;
// --modulepreload adds an experiment: the boot with the page's modules preloaded;
// --hide-folded adds one: the redraw with folded blocks taken out of the layout;
// --charts-only boots once and times only renderUI, the charts and the analysis.
//
// The page's own clock is used: "today" is today, and the state is generated around it.
// Benchmarks are run by hand, never as tests. The machine's load average is printed with
// the figures, since other work on the machine slows every step.
import { readFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { dirname, join, posix } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startHarness } from '../tests/browser/support/harness.js';
import { watchPage } from '../tests/browser/support/browser.js';
import { writeStoredState } from '../tests/browser/support/stored-state.js';
import { stagedFrontendDir } from '../tests/browser/support/staged-frontend.js';
import { withHostMock } from '../tests/browser/support/static-server.js';

const benchDir = dirname(fileURLToPath(import.meta.url));
const DATASET_URL_PATH = '/__bench/ledger-dataset.mjs';
const VIEWPORT = { width: 1280, height: 900 };
const TARGETS = { renderUI: 16, boot: 500, save: 50, growth: 10, analysis: 100, debtWindow: 16, debtFormSave: 16, undo: 16 };

// ---------------------------------------------------------------------------------------------
// Options

function readOptions(argv) {
  const options = {
    sizes: [30000, 300000],
    runs: 7,
    seed: 1,
    profile: false,
    modulepreload: false,
    hideFolded: false,
    chartsOnly: false,
  };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--sizes') options.sizes = argv[++i].split(',').map(Number);
    else if (arg === '--runs') options.runs = Number(argv[++i]);
    else if (arg === '--seed') options.seed = Number(argv[++i]);
    else if (arg === '--profile') options.profile = true;
    else if (arg === '--modulepreload') options.modulepreload = true;
    else if (arg === '--hide-folded') options.hideFolded = true;
    else if (arg === '--charts-only') options.chartsOnly = true;
    else throw new Error(`unknown option ${arg}`);
  }
  if (options.sizes.some((n) => !Number.isInteger(n) || n <= 0) || !(options.runs >= 1)) throw new Error('bad --sizes or --runs');
  return options;
}

// ---------------------------------------------------------------------------------------------
// Figures

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  return { median, min: sorted[0], max: sorted.at(-1), runs: values.length };
}

const ms = (value) => (value >= 100 ? value.toFixed(0) : value.toFixed(1)).padStart(7);

function printStat(label, values, target = null) {
  // A step the data never led to (e.g. no question when nothing of the debt is paid).
  if (values.length === 0) {
    console.log(`  ${label.padEnd(50)} not reached in this data set`);
    return null;
  }
  const s = stats(values);
  let line = `  ${label.padEnd(50)} median ${ms(s.median)} ms   min ${ms(s.min)}   max ${ms(s.max)}   (${s.runs} runs)`;
  if (target !== null) line += `   target ≤ ${target} ms: ${s.median <= target ? 'met' : 'MISSED'}`;
  console.log(line);
  return s;
}

const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const todayIso = () => {
  const now = new Date();
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
};

// ---------------------------------------------------------------------------------------------
// Page functions (each runs in the page; they share nothing with this file)

// Installed before every document: notes when the boot of the main page settles, when its
// first render is laid out and when the folded lists get drawn.
function bootProbe() {
  if (!location.pathname.endsWith('/index.html')) return;
  const probe = {};
  window.__bootProbe = probe;
  // The read of the stored state: when it was asked for, when IndexedDB delivered it and when
  // it had been turned back into objects (on the first read of request.result, which keeps it).
  // The state comes in three requests of one transaction (head, old single value, year
  // records): the first asked for, the last delivered.
  for (const method of ['get', 'getAll']) {
    const original = IDBObjectStore.prototype[method];
    IDBObjectStore.prototype[method] = function timed(...args) {
      const request = original.apply(this, args);
      if (this.name === 'appDataStore' && !probe.stateComplete) {
        probe.stateRequested ??= performance.now();
        request.addEventListener('success', () => {
          probe.stateDelivered = performance.now();
          void request.result;
          probe.stateDeserialized = performance.now();
          if (method === 'getAll') probe.stateComplete = true;
        });
      }
      return request;
    };
  }
  document.addEventListener('DOMContentLoaded', () => {
    probe.domContentLoaded = performance.now();
    probe.htmlParsed = performance.getEntriesByType('navigation')[0]?.domInteractive;
    // The page's scripts and style sheets (served one request each): when the last one arrived.
    const resources = performance
      .getEntriesByType('resource')
      .filter((entry) => /\.(m?js|css)$/.test(new URL(entry.name).pathname));
    probe.scriptsFetched = Math.max(0, ...resources.map((entry) => entry.responseEnd));
    probe.scriptCount = resources.length;
    const lists = ['debtListContainer', 'recurringExpenseListContainer'].map((id) => document.getElementById(id));
    const drawnAt = new Map();
    const observer = new MutationObserver((records) => {
      if (probe.bootSettled === undefined) return;
      for (const record of records) if (!drawnAt.has(record.target)) drawnAt.set(record.target, performance.now());
      if (lists.every((list) => drawnAt.has(list))) {
        probe.listsDrawn = Math.max(...drawnAt.values());
        observer.disconnect();
      }
    });
    for (const list of lists) if (list) observer.observe(list, { childList: true });
    // main.js has run by now (module scripts run before DOMContentLoaded): this import gives
    // the page's own module, and appBoot is still waiting for IndexedDB.
    import('./js/core/main.js')
      .then((main) => main.appBoot)
      .then(() => {
        probe.bootSettled = performance.now();
        void document.body.offsetHeight; // style and layout of the first render
        probe.bootLaidOut = performance.now();
        if (lists.some((list) => !list)) probe.listsDrawn = probe.bootLaidOut;
      })
      .catch((error) => {
        probe.error = String(error?.stack ?? error);
      });
  });
}

// Generates the state in the page (a 300,000-entry state is too big to send over the wire)
// and stores it; gives its counts and fingerprint.
async function seedState({ datasetUrl, options, writeSource }) {
  const dataset = await import(datasetUrl);
  const started = performance.now();
  const data = dataset.generateDataset(options);
  const generated = performance.now() - started;
  const write = new Function(`return (${writeSource})`)();
  await write(data);
  return { counts: dataset.countDataset(data), fingerprint: dataset.fingerprint(data), generatedMs: generated };
}

// Counts of the state the page holds after its boot (the boot must not have added anything).
async function bootedCounts(datasetUrl) {
  const dataset = await import(datasetUrl);
  const { appData } = await import('./js/data/state.js');
  return {
    counts: dataset.countDataset(appData),
    monthCards: document.querySelectorAll('#monthsGrid .month-card').length,
    title: document.getElementById('triggerTitle')?.textContent ?? '',
    rows: document.querySelectorAll('#incomeTable tbody tr, #expensesTable tbody tr').length,
  };
}

// Times the boot's pieces on the booted page, and the ledger scans the index replaces.
async function bootPieces(runs) {
  const db = await import('./js/services/databaseService.js');
  const { appData } = await import('./js/data/state.js');
  const layout = await import('./js/rules/stateLayout.js');
  const dataManager = await import('./js/data/dataManager.js');
  const { buildLedgerIndex } = await import('./js/rules/ledgerIndex.js');
  const accounts = await import('./js/data/accounts.js');
  const debts = await import('./js/data/debts.js');
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  const time = (work) => {
    const t0 = performance.now();
    const result = work();
    return [performance.now() - t0, result];
  };
  const pieces = { load: [], checkAndFill: [], prepareMonths: [], collectExpenses: [], ledgerIndex: [], scans: [] };
  for (let i = 0; i < runs; i++) {
    await idle();
    const t0 = performance.now();
    const loaded = await db.loadAppData();
    pieces.load.push(performance.now() - t0);
    pieces.checkAndFill.push(
      time(() => {
        layout.findUnreadablePart(loaded);
        layout.fillMissingSettings(loaded.settings);
      })[0],
    );
    // The live state is already prepared, so this adds nothing, as at a boot of a complete state.
    pieces.prepareMonths.push(
      time(() => {
        for (const key of layout.yearBucketKeys(appData)) dataManager.initializeAllMonthsForYear(key);
      })[0],
    );
    pieces.collectExpenses.push(time(() => layout.collectAllExpenses(appData))[0]);
    pieces.ledgerIndex.push(time(() => buildLedgerIndex(appData).totalLiabilities())[0]);
    // What a redraw would cost without the index: every balance twice (balances block and
    // year summary), every debt's installments twice (liabilities and debt list).
    pieces.scans.push(
      time(() => {
        for (let pass = 0; pass < 2; pass++) {
          for (const account of appData.settings.accounts) accounts.calculateAccountBalance(account.id);
          for (const debt of appData.settings.debts) debts.getAllInstallmentsForDebt(debt.id);
        }
      })[0],
    );
  }
  return pieces;
}

// Times renderUI: the call, and the call with the style and layout it causes. With
// `listsOpen` the folded debt and recurring lists are open, so the call draws them too.
async function timeRenderUI({ runs, listsOpen }) {
  const { renderUI } = await import('./js/ui/renderer.js');
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  const lists = ['debtListContainer', 'recurringExpenseListContainer'].map((id) => document.getElementById(id));
  if (listsOpen) for (const list of lists) list.classList.add('expanded');
  const results = { script: [], withStyle: [], withLayout: [] };
  try {
    for (let i = 0; i < runs; i++) {
      await idle();
      const t0 = performance.now();
      renderUI();
      const t1 = performance.now();
      void getComputedStyle(document.getElementById('monthContent') ?? document.body).color; // style recalculation
      const t2 = performance.now();
      void document.body.offsetHeight; // layout
      const t3 = performance.now();
      results.script.push(t1 - t0);
      results.withStyle.push(t2 - t0);
      results.withLayout.push(t3 - t0);
    }
  } finally {
    if (listsOpen) for (const list of lists) list.classList.remove('expanded');
    await idle();
  }
  return results;
}

// Times the charts on their own, as renderUI draws them: the three charts of the viewed month,
// the net-worth line from an index already built (as the redraw passes its own), and the
// ledger index the line reads.
async function timeCharts(runs) {
  const charts = await import('./js/features/charts.js');
  const { buildLedgerIndex } = await import('./js/rules/ledgerIndex.js');
  const { appData } = await import('./js/data/state.js');
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  const year = Number(document.getElementById('currentYearDisplay').textContent);
  const results = { month: [], netWorth: [], index: [], points: 0 };
  for (let i = 0; i < runs; i++) {
    await idle();
    let t0 = performance.now();
    charts.renderChartsSection();
    results.month.push(performance.now() - t0);
    t0 = performance.now();
    const index = buildLedgerIndex(appData);
    index.totalLiabilities();
    results.index.push(performance.now() - t0);
    t0 = performance.now();
    charts.renderNetWorthEvolutionChart(year, index);
    results.netWorth.push(performance.now() - t0);
  }
  results.points = document.querySelectorAll('#netWorthEvolutionChartContainer circle').length;
  results.slices = document.querySelectorAll('#expensePieChartContainer path').length;
  return results;
}

// Runs the advanced analysis of all time for the category with the most entries: the click
// on "Analisar" (which also draws the list and the monthly chart), then with style and layout.
async function timeAnalysis(runs) {
  const { appData } = await import('./js/data/state.js');
  const months = [
    'Janeiro',
    'Fevereiro',
    'Março',
    'Abril',
    'Maio',
    'Junho',
    'Julho',
    'Agosto',
    'Setembro',
    'Outubro',
    'Novembro',
    'Dezembro',
  ];
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  const counts = new Map();
  for (const key of Object.keys(appData).filter((k) => /^\d+$/.test(k))) {
    for (const name of months) {
      for (const entry of [...(appData[key][name]?.income ?? []), ...(appData[key][name]?.expenses ?? [])]) {
        counts.set(entry.category, (counts.get(entry.category) ?? 0) + 1);
      }
    }
  }
  const [busiest, entries] = [...counts].sort((a, b) => b[1] - a[1])[0];
  document.getElementById('openAdvancedAnalysisBtn').click();
  const item = document.getElementById('analysisItem');
  item.value = busiest;
  document.getElementById('analysisPeriod').value = 'all';
  const results = { script: [], withLayout: [], busiest, entries, count: '', columns: 0 };
  try {
    for (let i = 0; i < runs; i++) {
      await idle();
      const t0 = performance.now();
      document.getElementById('runAnalysisBtn').click();
      const t1 = performance.now();
      void document.body.offsetHeight; // style and layout of the result
      results.script.push(t1 - t0);
      results.withLayout.push(performance.now() - t0);
    }
    results.count = document.getElementById('analysisCountValue').textContent;
    results.columns = document.querySelectorAll('#analysisEvolutionChartContainer .analysis-column').length;
  } finally {
    document.getElementById('closeAdvancedAnalysisModal').click();
    await idle();
  }
  return results;
}

// Times the redraw's planning steps one by one on the viewed month: the budget bars, the
// receivables cards (from a ledger index built beforehand, as the redraw passes it), the
// collection alerts, and for comparison the receivables cards with a ledger walk of their own.
async function timePlanningSteps(runs) {
  const { appData, currentMonth } = await import('./js/data/state.js');
  const { months } = await import('./js/core/config.js');
  const { buildLedgerIndex } = await import('./js/rules/ledgerIndex.js');
  const { renderBudgetProgress } = await import('./js/data/budget.js');
  const { updateReceivables } = await import('./js/features/receivables.js');
  const { updateIntelligentAlerts } = await import('./js/features/alerts.js');
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  const time = (work) => {
    const t0 = performance.now();
    work();
    return performance.now() - t0;
  };
  const year = Number.parseInt(document.getElementById('currentYearDisplay').textContent, 10);
  const monthIndex = months.indexOf(currentMonth);
  const index = buildLedgerIndex(appData);
  const results = { budget: [], receivables: [], alerts: [], receivablesOwnWalk: [] };
  for (let i = 0; i < runs; i++) {
    await idle();
    results.budget.push(time(renderBudgetProgress));
    results.receivables.push(time(() => updateReceivables(year, monthIndex, index)));
    results.alerts.push(time(updateIntelligentAlerts));
    await idle();
    results.receivablesOwnWalk.push(time(() => updateReceivables(year, monthIndex)));
  }
  const squash = (element) => element.innerText.replace(/\s+/g, ' ').trim();
  results.shown = {
    receivables: index.receivables().length,
    bars: document.querySelectorAll('#budgetProgressContainer .budget-progress-item').length,
    cards: [...document.querySelectorAll('#receivables-dashboard-container .receivables-card-item')].map(squash),
    alerts: document.querySelectorAll('#intelligentReceivablesAlertsContainer .reminder-item').length,
  };
  return results;
}

// Clicks month cards of the open picker in turn; times the click (its handler redraws the
// page) and the click with the style and layout of the redraw.
async function timeMonthSwitch({ runs, monthIndexes }) {
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  const pause = (delay) => new Promise((resolve) => setTimeout(resolve, delay));
  const months = [
    'Janeiro',
    'Fevereiro',
    'Março',
    'Abril',
    'Maio',
    'Junho',
    'Julho',
    'Agosto',
    'Setembro',
    'Outubro',
    'Novembro',
    'Dezembro',
  ];
  const results = { script: [], withStyle: [], withLayout: [], shown: [] };
  for (let i = 0; i < runs; i++) {
    const monthIndex = monthIndexes[i % monthIndexes.length];
    if (!document.getElementById('accordionContent').classList.contains('expanded'))
      document.getElementById('accordionTrigger').click();
    await pause(400); // the picker's opening transition, and its fold from the previous click
    await idle();
    const card = document.querySelector(`#monthsGrid .month-card[data-month-index="${monthIndex}"]`);
    const t0 = performance.now();
    card.click();
    const t1 = performance.now();
    void getComputedStyle(document.getElementById('monthContent') ?? document.body).color;
    const t2 = performance.now();
    void document.body.offsetHeight;
    const t3 = performance.now();
    results.script.push(t1 - t0);
    results.withStyle.push(t2 - t0);
    results.withLayout.push(t3 - t0);
    results.shown.push(document.getElementById('triggerTitle').textContent.startsWith(months[monthIndex]));
  }
  await pause(400);
  await idle();
  return results;
}

// Opens the installment manager of the debt with the most installments and the statement
// viewer on the card with the most pending installments, closing each in between; times the
// call and the call with the style and layout it causes.
async function timeDebtWindows(runs) {
  const { appData } = await import('./js/data/state.js');
  const { getAllInstallmentsForDebt } = await import('./js/data/debts.js');
  const { openInstallmentManager } = await import('./js/data/installmentManager.js');
  const { openStatementViewer, renderStatementDetails } = await import('./js/features/statements.js');
  const { readCardLedger } = await import('./js/rules/cardStatements.js');
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  const mostBy = (items, size) => items.reduce((best, item) => (size(item) > size(best) ? item : best));
  const debt = mostBy(appData.settings.debts, (candidate) => getAllInstallmentsForDebt(candidate.id).length);
  const card = mostBy(appData.settings.creditCards, (candidate) => readCardLedger(appData, candidate.id).statements.length);
  const timed = async (open, close) => {
    const result = { script: [], withLayout: [] };
    for (let i = 0; i < runs; i++) {
      await idle();
      const t0 = performance.now();
      open();
      const t1 = performance.now();
      void document.body.offsetHeight; // style and layout
      const t2 = performance.now();
      result.script.push(t1 - t0);
      result.withLayout.push(t2 - t0);
      close();
    }
    return result;
  };
  const hide = (id) => {
    document.getElementById(id).style.display = 'none';
  };
  const manager = await timed(
    () => openInstallmentManager(debt.id),
    () => hide('installmentManagerModal'),
  );
  const viewer = await timed(
    () => {
      openStatementViewer();
      document.getElementById('statementCardSelector').value = card.id;
      renderStatementDetails(card.id);
    },
    () => hide('statementViewerModal'),
  );
  return {
    manager,
    viewer,
    installments: getAllInstallmentsForDebt(debt.id).length,
    statementEntries: document.querySelectorAll('#statementDetailsContainer .statement-entry').length,
  };
}

// Saves the debt form as the user does (fields filled, then the submit handler; a schedule
// change of a debt with paid installments asks, and the question is confirmed), timing each
// save from the submit or the confirmation to its first IndexedDB put() (the change is then
// planned and applied in memory) and to the end of the handler (commit and redraw done).
async function timeDebtFormSave(runs) {
  const stateModule = await import('./js/data/state.js');
  const { appData } = stateModule;
  const { getAllInstallmentsForDebt } = await import('./js/data/debts.js');
  const { openDebtModal, handleSaveDebt } = await import('./js/data/debtForm.js');
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  const field = (id) => document.getElementById(id);
  const fill = (id, value) => {
    field(id).value = value;
    field(id).dispatchEvent(new Event(id === 'debtPaymentType' ? 'change' : 'input', { bubbles: true }));
  };
  // The longest running debt (some installments paid, some pending), so that a new count asks
  // its question; the longest of all when none is running.
  // Each debt's installments are looked up once: every lookup walks the whole ledger.
  const measured = appData.settings.debts.map((candidate) => {
    const all = getAllInstallmentsForDebt(candidate.id);
    const pending = all.filter((entry) => entry.paymentStatus === 'Pendente').length;
    return {
      debt: candidate,
      installments: all.length,
      paid: all.length - pending,
      running: pending > 0 && pending < all.length,
    };
  });
  const running = measured.filter((candidate) => candidate.running);
  const { debt, installments, paid } = (running.length > 0 ? running : measured).reduce((best, candidate) =>
    candidate.installments > best.installments ? candidate : best,
  );

  const originalPut = IDBObjectStore.prototype.put;
  let firstPut = null;
  IDBObjectStore.prototype.put = function notedPut(...args) {
    if (firstPut === null) firstPut = performance.now();
    return originalPut.apply(this, args);
  };
  const submit = () => handleSaveDebt(new Event('submit', { cancelable: true }));
  const results = {
    newPurchase: { toWrite: [], toDone: [] },
    description: { toWrite: [], toDone: [] },
    scheduleQuestion: { toDone: [] },
    scheduleChange: { toWrite: [], toDone: [] },
  };
  const timed = async (figures, action) => {
    firstPut = null;
    const t0 = performance.now();
    await action();
    const t1 = performance.now();
    if (figures.toWrite) figures.toWrite.push((firstPut ?? t1) - t0);
    figures.toDone.push(t1 - t0);
  };
  try {
    for (let i = 0; i < runs; i++) {
      await idle();
      openDebtModal();
      fill('debtDescription', `Bench ${i}`);
      fill('debtTotalAmount', '1.200,00');
      fill('debtTotalInstallments', '12');
      fill('debtPaymentType', 'boleto');
      await timed(results.newPurchase, submit);

      await idle();
      openDebtModal(debt.id);
      fill('debtDescription', `${debt.description.replace(/ \(bench \d+\)$/, '')} (bench ${i})`);
      await timed(results.description, submit);

      await idle();
      openDebtModal(debt.id);
      fill('debtTotalInstallments', String(installments + (i % 2 === 0 ? 1 : 0)));
      await timed(results.scheduleQuestion, submit);
      // Asked only when something was paid; without a question the submit saved already.
      const confirmation = document.getElementById('confirmationModal');
      if (confirmation.style.display === 'flex') {
        confirmation.style.display = 'none';
        await timed(results.scheduleChange, () => stateModule.currentConfirmAction());
      }
    }
  } finally {
    IDBObjectStore.prototype.put = originalPut;
  }
  return { ...results, installments, paid, status: document.getElementById('statusBar').textContent };
}

// Times saveAppData of the whole state to its commit, and the synchronous put() (the state is
// cloned on the page's thread there); and the undo of the change saved.
async function timeSave(runs) {
  const { saveAppData } = await import('./js/services/databaseService.js');
  const { applyLoggedAndSave, undoLastChange, redoLastChange } = await import('./js/data/savedChange.js');
  const { appData, currentMonth } = await import('./js/data/state.js');
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  const originalPut = IDBObjectStore.prototype.put;
  let putMs = 0;
  let firstPut = null;
  IDBObjectStore.prototype.put = function timedPut(...args) {
    const t0 = performance.now();
    if (firstPut === null) firstPut = t0;
    try {
      return originalPut.apply(this, args);
    } finally {
      putMs += performance.now() - t0;
    }
  };
  // The page thread's long tasks (over 50 ms) while a save runs.
  let longest = 0;
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration);
  });
  observer.observe({ type: 'longtask' });
  const list = appData[String(appData.settings.currentYear ?? new Date().getFullYear())][currentMonth].expenses;
  const results = { entryAdded: [], entryPut: [], longestTask: [], unchanged: [], undoToWrite: [], undoToDone: [] };
  try {
    for (let i = 0; i < runs; i++) {
      await idle();
      const entry = {
        id: `bench-${i}`,
        description: 'Padaria',
        amount: 12.5,
        date: list[0]?.date ?? '2026-12-01',
        category: 'Alimentação',
        paymentStatus: 'Pago',
      };
      putMs = 0;
      longest = 0;
      let t0 = performance.now();
      await applyLoggedAndSave((log) => log.push(list, entry));
      results.entryAdded.push(performance.now() - t0);
      results.entryPut.push(putMs);
      await new Promise((resolve) => setTimeout(resolve, 100)); // long tasks are reported late
      results.longestTask.push(longest);
      await idle();
      firstPut = null;
      t0 = performance.now();
      await undoLastChange();
      const undone = performance.now();
      results.undoToWrite.push((firstPut ?? undone) - t0);
      results.undoToDone.push(undone - t0);
      await redoLastChange();
      await applyLoggedAndSave((log) => log.removeAt(list, list.indexOf(entry)));
      await idle();
      t0 = performance.now();
      await saveAppData(appData);
      results.unchanged.push(performance.now() - t0);
    }
  } finally {
    IDBObjectStore.prototype.put = originalPut;
    observer.disconnect();
  }
  return results;
}

// An automatic backup of the whole state (the one written before a risky change), through the
// host's substitute: from the start to the finished write, and the longest page-thread task
// it causes (the text is made in slices and sent in pieces; none may pass 50 ms).
async function timeBackup(runs) {
  const { backupBeforeRiskyChange } = await import('./js/features/autoBackup.js');
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  let longest = 0;
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration);
  });
  observer.observe({ type: 'longtask' });
  const results = { written: [], longestTask: [] };
  try {
    for (let i = 0; i < runs; i++) {
      await idle();
      longest = 0;
      const t0 = performance.now();
      const ok = await backupBeforeRiskyChange();
      if (!ok) throw new Error('the backup was not written');
      results.written.push(performance.now() - t0);
      await new Promise((resolve) => setTimeout(resolve, 100)); // long tasks are reported late
      results.longestTask.push(longest);
    }
  } finally {
    observer.disconnect();
  }
  return results;
}

// The trash: an entry of the viewed month deleted into the trash (the month and the head,
// which holds the trash, written) and restored, each to its commit; then a save with nothing
// changed while the trash holds a heavy month's worth of deletions (300 entries and a debt of
// 120 installments), against the same save with an empty trash: the head is written at every
// save, so this is what keeping the trash in the head costs each save.
async function timeTrash(runs) {
  const { saveAppData } = await import('./js/services/databaseService.js');
  const { applyLoggedAndSave } = await import('./js/data/savedChange.js');
  const { moveEntryToTrash, restoreFromTrash } = await import('./js/rules/trash.js');
  const { appData, currentMonth } = await import('./js/data/state.js');
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  const yearKey = String(appData.settings.currentYear ?? new Date().getFullYear());
  const list = appData[yearKey][currentMonth].expenses;
  const results = { deleted: [], restored: [], headEmptyTrash: [], headFullTrash: [] };
  const savedTrash = appData.trash;
  const entries = [];
  for (const name of Object.keys(appData[yearKey])) entries.push(...(appData[yearKey][name]?.expenses ?? []));
  const fullTrash = entries.slice(0, 300).map((entry, index) => ({
    id: `trash-bench-${index}`,
    kind: 'entry',
    deletedAt: new Date().toISOString(),
    list: 'expenses',
    yearKey,
    monthName: currentMonth,
    index: 0,
    entry: { ...entry },
  }));
  fullTrash.push({
    id: 'trash-bench-debt',
    kind: 'debt',
    deletedAt: new Date().toISOString(),
    index: 0,
    debt: { id: 'bench-debt', description: 'Financiamento', totalAmount: 120000 },
    removed: Array.from({ length: 120 }, (_, n) => ({
      yearKey,
      monthName: currentMonth,
      index: 0,
      entry: { ...entries[n % entries.length], id: `bench-i${n}`, debtId: 'bench-debt' },
    })),
    detached: [],
  });
  try {
    for (let i = 0; i < runs; i++) {
      await idle();
      const id = list[0].id;
      let t0 = performance.now();
      await applyLoggedAndSave(
        (log) => moveEntryToTrash(appData, { list: 'expenses', yearKey, monthName: currentMonth, id }, log),
        { redraw: false },
      );
      results.deleted.push(performance.now() - t0);
      await idle();
      const trashId = appData.trash.at(-1).id;
      t0 = performance.now();
      await applyLoggedAndSave((log) => restoreFromTrash(appData, trashId, log), { redraw: false });
      results.restored.push(performance.now() - t0);
      await idle();
      t0 = performance.now();
      await saveAppData(appData);
      results.headEmptyTrash.push(performance.now() - t0);
      appData.trash = fullTrash;
      await idle();
      t0 = performance.now();
      await saveAppData(appData);
      results.headFullTrash.push(performance.now() - t0);
      appData.trash = [];
    }
  } finally {
    appData.trash = savedTrash ?? [];
    await saveAppData(appData);
  }
  return results;
}

// For comparison with the save of the whole state, in a scratch database (the app's own store
// is not touched): the same state as JSON text (stringify, put and commit; read and parse),
// and the viewed year's bucket alone as a cloned value (what a save of one year would cost).
async function timeStorageAlternatives({ runs, year }) {
  const { appData } = await import('./js/data/state.js');
  const idle = () => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 3000 }));
  const name = 'veyra-bench-scratch';
  const db = await new Promise((resolve, reject) => {
    const request = indexedDB.open(name, 1);
    request.onupgradeneeded = () => request.result.createObjectStore('scratch');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const results = { stringify: [], putAndCommit: [], readAndParse: [], oneYear: [] };
  const put = (value) =>
    new Promise((resolve, reject) => {
      const transaction = db.transaction('scratch', 'readwrite');
      transaction.objectStore('scratch').put(value, 'state');
      transaction.oncomplete = resolve;
      transaction.onabort = () => reject(transaction.error);
    });
  try {
    for (let i = 0; i < runs; i++) {
      await idle();
      const t0 = performance.now();
      const text = JSON.stringify(appData);
      const t1 = performance.now();
      await put(text);
      const t2 = performance.now();
      await idle();
      const t3 = performance.now();
      const read = await new Promise((resolve, reject) => {
        const request = db.transaction('scratch').objectStore('scratch').get('state');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      JSON.parse(read);
      const t4 = performance.now();
      await idle();
      const t5 = performance.now();
      await put(appData[String(year)]);
      results.oneYear.push(performance.now() - t5);
      results.stringify.push(t1 - t0);
      results.putAndCommit.push(t2 - t1);
      results.readAndParse.push(t4 - t3);
    }
  } finally {
    db.close();
    await new Promise((resolve) => {
      const request = indexedDB.deleteDatabase(name);
      request.onsuccess = request.onerror = resolve;
    });
  }
  return results;
}

// ---------------------------------------------------------------------------------------------
// Sampling profile of a step: own time per function, summed over the runs.

async function profiled(cdp, enabled, step) {
  if (!enabled) return { result: await step(), top: null };
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  const result = await step();
  const { profile } = await cdp.send('Profiler.stop');
  return { result, top: ownTimes(profile) };
}

// Own time per function (the top 12), and total time (own time and callees) of the page's
// own functions (the top 12 of js/). Functions the compiler inlined count in their caller.
function ownTimes(profile) {
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  const parentOf = new Map();
  for (const node of profile.nodes) for (const child of node.children ?? []) parentOf.set(child, node.id);
  const keyOf = (node) => {
    const { functionName, url, lineNumber } = node.callFrame;
    const where = url ? `${url.replace(/^https?:\/\/[^/]+\//, '')}:${lineNumber + 1}` : '';
    return `${functionName || '(anonymous)'} ${where}`.trim();
  };
  const own = new Map();
  const total = new Map();
  for (let i = 0; i < profile.samples.length; i++) {
    const delta = profile.timeDeltas[i] / 1000;
    const node = nodes.get(profile.samples[i]);
    const key = keyOf(node);
    own.set(key, (own.get(key) ?? 0) + delta);
    const seen = new Set();
    for (let id = node.id; id !== undefined; id = parentOf.get(id)) {
      const ancestor = nodes.get(id);
      if (!ancestor.callFrame.url.includes('/js/')) continue;
      const ancestorKey = keyOf(ancestor);
      if (seen.has(ancestorKey)) continue;
      seen.add(ancestorKey);
      total.set(ancestorKey, (total.get(ancestorKey) ?? 0) + delta);
    }
  }
  const top = (map) =>
    [...map]
      .filter(([key]) => key !== '(idle)')
      .sort((a, b) => b[1] - a[1])
      .slice(0, 12);
  return { own: top(own), total: top(total) };
}

function printProfile(label, top, runs) {
  if (!top) return;
  console.log(
    `    profile of ${label}, per run: own time ("(program)" is the browser's own work) | total time of page functions`,
  );
  for (let i = 0; i < Math.max(top.own.length, top.total.length); i++) {
    const cell = (row) => (row ? `${(row[1] / runs).toFixed(2).padStart(8)} ms  ${row[0]}` : '').padEnd(70);
    console.log(`    ${cell(top.own[i])} | ${cell(top.total[i]).trimEnd()}`);
  }
}

// ---------------------------------------------------------------------------------------------
// Experiment (--modulepreload): the same boot with index.html listing every module of the page
// as <link rel="modulepreload">, so that the browser fetches them all at once instead of
// finding each level of imports after the previous one arrived. Both variants are served
// through the same interception, in alternation, so that only the links differ.

function moduleGraph(stagedDir) {
  const found = ['js/core/main.js'];
  for (let i = 0; i < found.length; i++) {
    const source = readFileSync(join(stagedDir, found[i]), 'utf8');
    for (const [, specifier] of source.matchAll(/^\s*(?:import|export)[^;]*?from\s+'([^']+)'/gms)) {
      const resolved = posix.normalize(posix.join(posix.dirname(found[i]), specifier));
      if (!found.includes(resolved)) found.push(resolved);
    }
  }
  return found;
}

async function compareModulePreload(context, harness, boot, runs) {
  const stagedDir = await stagedFrontendDir();
  const html = withHostMock(readFileSync(join(stagedDir, 'index.html'), 'utf8'));
  const links = moduleGraph(stagedDir)
    .map((path) => `<link rel="modulepreload" href="./${path}">`)
    .join('\n');
  const variants = { plain: html, preloaded: html.replace('</head>', `${links}\n</head>`) };
  const urls = { plain: `${harness.baseUrl}/index.html?plain`, preloaded: `${harness.baseUrl}/index.html?preloaded` };
  for (const [name, url] of Object.entries(urls)) {
    await context.route(url, (route) => route.fulfill({ contentType: 'text/html; charset=utf-8', body: variants[name] }));
  }
  const figures = { plain: { dcl: [], settled: [] }, preloaded: { dcl: [], settled: [] } };
  for (let i = 0; i < runs * 2; i++) {
    const name = i % 2 ? 'preloaded' : 'plain';
    const probe = await boot(urls[name]);
    figures[name].dcl.push(probe.domContentLoaded);
    figures[name].settled.push(probe.bootSettled);
  }
  printStat('  experiment, as shipped: -> modules run', figures.plain.dcl);
  printStat('  experiment, modulepreload: -> modules run', figures.preloaded.dcl);
  printStat('  experiment, as shipped: -> appBoot settled', figures.plain.settled);
  printStat('  experiment, modulepreload: -> appBoot settled', figures.preloaded.settled);
}

// ---------------------------------------------------------------------------------------------
// Experiment (--hide-folded): folded blocks (the month picker, the transfers section, the debt
// and recurring lists) are clipped to no height but still laid out; with a style rule that
// takes them out of the layout while folded, the same redraw and month switch are timed again.

const FOLDED_HIDDEN_RULE = '.collapsible-content:not(.expanded), .accordion-content:not(.expanded) { display: none; }';

async function compareFoldedHidden(page, runs, monthIndexes) {
  const rule = await page.addStyleTag({ content: FOLDED_HIDDEN_RULE });
  try {
    const render = await page.evaluate(timeRenderUI, { runs, listsOpen: false });
    const switches = await page.evaluate(timeMonthSwitch, { runs, monthIndexes });
    printStat('  experiment, folded blocks not laid out: renderUI() + style + layout', render.withLayout);
    printStat('  experiment, folded blocks not laid out: month switch + style + layout', switches.withLayout);
  } finally {
    await rule.evaluate((element) => element.remove());
  }
}

// ---------------------------------------------------------------------------------------------
// Boots

// Boots the main page (the page must have bootProbe installed) and gives the probe's times.
// Each boot starts from a blank page, as a start of the app has no earlier page to unload.
function bootRunner(page, harness) {
  return async (url = `${harness.baseUrl}/index.html`) => {
    await page.goto('about:blank');
    await page.goto(url);
    await page.waitForFunction(
      () => window.__bootProbe?.listsDrawn !== undefined || window.__bootProbe?.error !== undefined,
      null,
      { timeout: 300000, polling: 100 },
    );
    const probe = await page.evaluate(() => window.__bootProbe);
    if (probe.error) throw new Error(`boot failed: ${probe.error}`);
    return probe;
  };
}

// The boot with nothing stored (a first start): what loading the page costs before any data.
async function benchmarkEmptyBoot(harness, runs) {
  const context = await harness.browser.newContext({ viewport: VIEWPORT, locale: 'pt-BR' });
  try {
    const page = await context.newPage();
    await page.addInitScript(bootProbe);
    const boot = bootRunner(page, harness);
    await boot(); // warm-up
    const figures = { settled: [], parsed: [], dcl: [] };
    for (let i = 0; i < runs; i++) {
      const probe = await boot();
      figures.settled.push(probe.bootSettled);
      figures.parsed.push(probe.htmlParsed);
      figures.dcl.push(probe.domContentLoaded);
    }
    console.log('\nnothing stored (a first start): the cost of loading the page itself');
    printStat('boot: navigation -> appBoot settled (1st render)', figures.settled);
    printStat('  navigation -> page parsed (domInteractive)', figures.parsed);
    printStat('  navigation -> modules run (DOMContentLoaded)', figures.dcl);
  } finally {
    await context.close();
  }
}

// ---------------------------------------------------------------------------------------------
// Charts and analysis

async function benchmarkChartsAndAnalysis(page, cdp, entries, options, figures, render = null) {
  const renderRuns = options.runs * 2;
  if (!render) {
    render = { result: await page.evaluate(timeRenderUI, { runs: renderRuns, listsOpen: false }) };
    figures.renderUI = printStat(
      'renderUI() (with the four charts)',
      render.result.script,
      entries === 30000 ? TARGETS.renderUI : null,
    );
    printStat('renderUI() + style + layout', render.result.withLayout);
  }
  const charts = await page.evaluate(timeCharts, renderRuns);
  if (charts.points !== 12) throw new Error(`the net-worth line has ${charts.points} points`);
  printStat(`  in renderUI: the three charts of the month (${charts.slices} slices)`, charts.month);
  printStat('  in renderUI: the net-worth line (index given)', charts.netWorth);
  printStat('  in renderUI: ledger index (balances, debts, monthly flows)', charts.index);
  const analysis = await profiled(cdp, options.profile, () => page.evaluate(timeAnalysis, options.runs));
  console.log(
    `  analysis of all time for "${analysis.result.busiest}": ${analysis.result.count} entries, ${analysis.result.columns} months`,
  );
  figures.analysis = printStat('analysis, all time, busiest category: click', analysis.result.script, TARGETS.analysis);
  printStat('analysis, all time, busiest category: + style + layout', analysis.result.withLayout);
  printProfile('the analysis', analysis.top, options.runs);
}

// ---------------------------------------------------------------------------------------------
// One size

async function benchmarkSize(harness, entries, options) {
  const context = await harness.browser.newContext({ viewport: VIEWPORT, locale: 'pt-BR' });
  try {
    const datasetSource = readFileSync(join(benchDir, 'ledger-dataset.mjs'));
    await context.route(`${harness.baseUrl}${DATASET_URL_PATH}`, (route) =>
      route.fulfill({ contentType: 'text/javascript; charset=utf-8', body: datasetSource }),
    );
    await context.route(`${harness.baseUrl}/__blank.html`, (route) =>
      route.fulfill({
        contentType: 'text/html; charset=utf-8',
        body: '<!DOCTYPE html><html><head><link rel="icon" href="data:,"></head><body></body></html>',
      }),
    );
    const page = await context.newPage();
    const watcher = watchPage(page);
    const cdp = await context.newCDPSession(page);

    await page.goto(`${harness.baseUrl}/__blank.html`);
    const seeded = await page.evaluate(seedState, {
      datasetUrl: DATASET_URL_PATH,
      options: { entries, seed: options.seed, today: todayIso() },
      writeSource: writeStoredState.toString(),
    });
    const c = seeded.counts;
    console.log(
      `\n${entries.toLocaleString('en')} entries — ${c.income} income, ${c.expenses} expenses (${c.installments} installments of ${c.debts} debts, ` +
        `${c.recurringInstances} instances of ${c.recurringTemplates} templates, ${c.pendingExpenses} pending), ${c.movements} transfers, ` +
        `${c.accounts} accounts, ${c.tagged} tagged, ${c.receivables} receivables, budgets in ${c.budgetMonths} months; ${c.yearBuckets} years; state ${(seeded.fingerprint.jsonLength / 1e6).toFixed(1)} MB as JSON, ` +
        `fingerprint ${seeded.fingerprint.hash} (seed ${options.seed}, today ${todayIso()})`,
    );

    await page.addInitScript(bootProbe);
    const boot = bootRunner(page, harness);

    await boot(); // warm-up: file cache, compiled code
    const after = await page.evaluate(bootedCounts, DATASET_URL_PATH);
    if (after.counts.entries !== c.entries || after.counts.movements !== c.movements) {
      throw new Error(`the boot changed the state: ${JSON.stringify(after.counts)}`);
    }
    if (after.monthCards !== 12 || after.rows === 0) throw new Error(`the page was not drawn: ${JSON.stringify(after)}`);
    console.log(`  page drawn: "${after.title}", ${after.rows} table rows built, 12 month cards`);

    const figures = {};
    if (options.chartsOnly) {
      await benchmarkChartsAndAnalysis(page, cdp, entries, options, figures);
      return figures;
    }
    const bootRuns = {
      settled: [],
      laidOut: [],
      lists: [],
      parsed: [],
      dcl: [],
      fetched: [],
      requested: [],
      delivered: [],
      deserialized: [],
    };
    const bootProfile = await profiled(cdp, options.profile, async () => {
      for (let i = 0; i < options.runs; i++) {
        const probe = await boot();
        bootRuns.settled.push(probe.bootSettled);
        bootRuns.laidOut.push(probe.bootLaidOut);
        bootRuns.lists.push(probe.listsDrawn);
        bootRuns.parsed.push(probe.htmlParsed);
        bootRuns.dcl.push(probe.domContentLoaded);
        bootRuns.fetched.push(probe.scriptsFetched);
        bootRuns.requested.push(probe.stateRequested);
        bootRuns.delivered.push(probe.stateDelivered);
        bootRuns.deserialized.push(probe.stateDeserialized);
      }
    });
    figures.boot = printStat(
      'boot: navigation -> appBoot settled (1st render)',
      bootRuns.settled,
      entries === 30000 ? TARGETS.boot : null,
    );
    printStat('boot: navigation -> first render laid out', bootRuns.laidOut);
    printStat('boot: navigation -> folded lists drawn (idle)', bootRuns.lists);
    printStat('  navigation -> page parsed (domInteractive)', bootRuns.parsed);
    printStat('  navigation -> last script or style sheet fetched', bootRuns.fetched);
    printStat('  navigation -> modules run (DOMContentLoaded)', bootRuns.dcl);
    printStat('  navigation -> stored state asked for', bootRuns.requested);
    printStat('  navigation -> stored state delivered by IndexedDB', bootRuns.delivered);
    printStat('  navigation -> stored state deserialized', bootRuns.deserialized);
    printProfile('the boots', bootProfile.top, options.runs);
    if (options.modulepreload) await compareModulePreload(context, harness, boot, options.runs);

    const pieces = await page.evaluate(bootPieces, Math.min(options.runs, 5));
    printStat('  boot piece: loadAppData (read + deserialize)', pieces.load);
    printStat('  boot piece: check + fill settings', pieces.checkAndFill);
    printStat('  boot piece: prepare all months (recurring check)', pieces.prepareMonths);
    printStat('  boot piece: collect all expenses (classifier)', pieces.collectExpenses);
    printStat('  ledger index (balances, installments, liabilities)', pieces.ledgerIndex);
    printStat('  for comparison: per-account and per-debt scans', pieces.scans);

    const renderRuns = options.runs * 2;
    const render = await profiled(cdp, options.profile, () =>
      page.evaluate(timeRenderUI, { runs: renderRuns, listsOpen: false }),
    );
    figures.renderUI = printStat('renderUI()', render.result.script, entries === 30000 ? TARGETS.renderUI : null);
    printStat('renderUI() + style recalculation', render.result.withStyle);
    figures.renderUILayout = printStat('renderUI() + style + layout', render.result.withLayout);
    printProfile('renderUI()', render.top, renderRuns);
    const open = await page.evaluate(timeRenderUI, { runs: renderRuns, listsOpen: true });
    printStat('renderUI() with debt and recurring lists open', open.script);
    printStat('renderUI() with lists open + style + layout', open.withLayout);
    const planning = await page.evaluate(timePlanningSteps, renderRuns);
    const shown = planning.shown;
    console.log(
      `  planning on the viewed month: ${shown.bars} budget bars; cards ${shown.cards.map((text) => `"${text}"`).join(', ') || 'none'}; ` +
        `${shown.alerts} alerts; ${shown.receivables} receivables in the ledger`,
    );
    printStat('  renderUI step: budget bars', planning.budget);
    printStat("  renderUI step: receivables cards (redraw's index)", planning.receivables);
    printStat('  renderUI step: collection alerts', planning.alerts);
    printStat('  for comparison: receivables with their own ledger walk', planning.receivablesOwnWalk);

    await benchmarkChartsAndAnalysis(page, cdp, entries, options, figures, render);

    const today = new Date();
    const monthIndexes = [
      (today.getMonth() + 11) % 12,
      (today.getMonth() + 6) % 12,
      (today.getMonth() + 2) % 12,
      today.getMonth(),
    ];
    const switches = await profiled(cdp, options.profile, () =>
      page.evaluate(timeMonthSwitch, { runs: renderRuns, monthIndexes }),
    );
    if (!switches.result.shown.every(Boolean)) throw new Error('a month click did not show its month');
    figures.monthSwitch = printStat('month switch: click on a month card', switches.result.script);
    printStat('month switch: click + style recalculation', switches.result.withStyle);
    printStat('month switch: click + style + layout', switches.result.withLayout);
    printProfile('the month switch', switches.top, renderRuns);
    if (options.hideFolded) await compareFoldedHidden(page, renderRuns, monthIndexes);

    const debtWindows = await page.evaluate(timeDebtWindows, renderRuns);
    console.log(
      `  debt windows: a manager of ${debtWindows.installments} installments, statements drawn with ${debtWindows.statementEntries} entries`,
    );
    figures.installmentManager = printStat(
      'open the installment manager',
      debtWindows.manager.script,
      entries === 30000 ? TARGETS.debtWindow : null,
    );
    printStat('open the installment manager + style + layout', debtWindows.manager.withLayout);
    figures.statementViewer = printStat(
      'open the statement viewer on a card',
      debtWindows.viewer.script,
      entries === 30000 ? TARGETS.debtWindow : null,
    );
    printStat('open the statement viewer + style + layout', debtWindows.viewer.withLayout);

    const debtForm = await page.evaluate(timeDebtFormSave, options.runs);
    console.log(
      `  debt form: the longest running debt has ${debtForm.installments} (${debtForm.paid} paid); last status "${debtForm.status}"`,
    );
    figures.debtFormSave = printStat(
      "debt form: new purchase in 12, submit to the save's first write",
      debtForm.newPurchase.toWrite,
      entries === 30000 ? TARGETS.debtFormSave : null,
    );
    printStat('debt form: new purchase in 12, submit to commit and redraw', debtForm.newPurchase.toDone);
    printStat(
      "debt form: new description, submit to the save's first write",
      debtForm.description.toWrite,
      entries === 30000 ? TARGETS.debtFormSave : null,
    );
    printStat('debt form: new description, submit to commit and redraw', debtForm.description.toDone);
    printStat(
      'debt form: new count, submit to the question',
      debtForm.scheduleQuestion.toDone,
      entries === 30000 ? TARGETS.debtFormSave : null,
    );
    printStat(
      "debt form: new count confirmed, to the save's first write",
      debtForm.scheduleChange.toWrite,
      entries === 30000 ? TARGETS.debtFormSave : null,
    );
    printStat('debt form: new count confirmed, to commit and redraw', debtForm.scheduleChange.toDone);

    const save = await profiled(cdp, options.profile, () => page.evaluate(timeSave, options.runs));
    figures.save = printStat(
      'one entry added: applyLoggedAndSave to commit',
      save.result.entryAdded,
      TARGETS.save * (entries === 30000 ? 1 : 2),
    );
    printStat('  of which: put() cloning the month and head on the page thread', save.result.entryPut);
    printStat('  longest page-thread task during that save', save.result.longestTask, 50);
    printStat('saveAppData with nothing changed (head only) to commit', save.result.unchanged);
    figures.undo = printStat(
      "undo of that entry: to the save's first write",
      save.result.undoToWrite,
      entries === 30000 ? TARGETS.undo : null,
    );
    printStat('undo of that entry: to commit and redraw', save.result.undoToDone);
    printProfile('the saves', save.top, options.runs);
    const backup = await page.evaluate(timeBackup, options.runs);
    printStat('automatic backup of the whole state, to the finished write', backup.written);
    printStat('  longest page-thread task during that backup', backup.longestTask, 50);
    const trash = await page.evaluate(timeTrash, options.runs);
    printStat('an entry deleted into the trash, to commit', trash.deleted, TARGETS.save * (entries === 30000 ? 1 : 2));
    printStat('that entry restored from the trash, to commit', trash.restored);
    printStat('nothing changed, empty trash (head only)', trash.headEmptyTrash);
    printStat('nothing changed, trash of 300 entries + 120 installments', trash.headFullTrash);
    const json = await page.evaluate(timeStorageAlternatives, {
      runs: Math.min(options.runs, 5),
      year: new Date().getFullYear(),
    });
    printStat('  for comparison: JSON.stringify(state)', json.stringify);
    printStat('  for comparison: put(JSON text) to commit', json.putAndCommit);
    printStat('  for comparison: read JSON text + JSON.parse', json.readAndParse);
    printStat('  for comparison: put(this year alone) to commit', json.oneYear);

    const errors = (await watcher.consoleMessages()).filter((message) => message.type === 'error');
    for (const problem of [...watcher.problems, ...errors.map((message) => `console error: ${message.text}`)]) {
      console.log(`  page problem: ${problem}`);
    }
    return figures;
  } finally {
    await context.close();
  }
}

// ---------------------------------------------------------------------------------------------

const options = readOptions(process.argv.slice(2));
const harness = await startHarness();
try {
  console.log(
    `Main page benchmark, ${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC; Chromium ${harness.browser.version()}; ` +
      `${availableParallelism()} cores; load average ${loadAverage()}`,
  );
  await benchmarkEmptyBoot(harness, options.runs);
  const bySize = new Map();
  for (const entries of options.sizes) bySize.set(entries, await benchmarkSize(harness, entries, options));
  const small = bySize.get(30000);
  const large = bySize.get(300000);
  if (small && large) {
    const ratio = large.renderUI.median / small.renderUI.median;
    console.log(
      `\nrenderUI() median at 300,000 / at 30,000: ${ratio.toFixed(1)}× ` +
        `(target ≤ ${TARGETS.growth}×: ${ratio <= TARGETS.growth ? 'met' : 'MISSED'})`,
    );
  }
  console.log(`load average at the end: ${loadAverage()}`);
} finally {
  await harness.close();
}
