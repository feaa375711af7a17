// Speed of the statement import's review window and of its save, in headless Chromium with
// the real IndexedDB, on the ten-year ledger of bench/ledger-dataset.mjs.
//
//   node bench/statement-import.mjs [--entries 30000] [--rows 5000] [--runs 7]
//   (after ./dev/setup.sh; VEYRA_STAGED_DIR=<folder> serves an already staged front end)
//
// The statement is what the host answers for an OFX of the busiest account: a third of its
// rows copy stored entries of that account a day later (probable duplicates), the rest are
// new. Its bank account is linked to the account already, so the review is drawn as soon as
// the file arrives. Over several runs, with median, min and max:
// - review: the click on "Importar Extrato" (host-mock answers at once, so this is the time
//   from the host's answer) -> the window open, laid out, with the statuses and categories of
//   every row computed (the index of the account's ledger, one pass over the rows) and the
//   rows in view drawn;
// - another account: choosing the second busiest account in the review -> its statuses
//   computed again and the rows in view drawn and laid out;
// - save: the click on "Importar N lançamentos" -> the change saved (the status message);
//   each run imports another file, so the ledger grows by the new rows from run to run.
// Benchmarks are run by hand, never as tests.
import { loadavg } from 'node:os';
import { startHarness } from '../tests/browser/support/harness.js';
import { seedStoredState } from '../tests/browser/support/stored-state.js';
import { generateDataset } from './ledger-dataset.mjs';

function readOptions(argv) {
  const options = { entries: 30000, rows: 5000, runs: 7 };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in options)) throw new Error(`unknown option ${argv[i]}`);
    options[key] = Number(argv[i + 1]);
  }
  return options;
}

const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms (min ${sorted[0].toFixed(0)}, max ${sorted.at(-1).toFixed(0)})`;
};

// The stored entries of the accounts with most entries, busiest first, as { id, entries }.
function busiestAccounts(data) {
  const byAccount = new Map();
  for (const [key, bucket] of Object.entries(data)) {
    if (!/^\d+$/.test(key)) continue;
    for (const month of Object.values(bucket)) {
      for (const entry of [...(month.income ?? []), ...(month.expenses ?? [])]) {
        if (!entry.accountId) continue;
        if (!byAccount.has(entry.accountId)) byAccount.set(entry.accountId, []);
        byAccount.get(entry.accountId).push(entry);
      }
    }
  }
  return [...byAccount.entries()].sort((a, b) => b[1].length - a[1].length).map(([id, entries]) => ({ id, entries }));
}

function nextDay(date) {
  const time = Date.parse(`${date}T00:00:00Z`) + 86_400_000;
  return new Date(time).toISOString().slice(0, 10);
}

// A host answer for an OFX of `rows` entries; `run` keeps the bank ids of each run apart.
function statementAnswer(account, rows, run) {
  const entries = [];
  for (let i = 0; i < rows; i += 1) {
    const copied = account.entries[(i * 7919) % account.entries.length];
    const duplicate = i % 3 === 0 && typeof copied.amount === 'number';
    entries.push({
      fitId: `R${run}-${i}`,
      date: duplicate ? nextDay(copied.date) : `2026-11-${String(1 + (i % 28)).padStart(2, '0')}`,
      amount: duplicate ? (copied.status ? copied.amount : -copied.amount) : -(10 + (i % 500) + 0.37 + run * 1000),
      name: duplicate ? copied.description : `COMPRA CARTAO ${i} SUPERMERCADO CENTRO`,
      memo: '',
    });
  }
  return {
    format: 'ofx',
    fileName: 'bench.ofx',
    statements: [
      {
        accountKey: 'bench',
        bankId: '0001',
        branchId: '1',
        accountNumber: '2',
        accountType: 'checking',
        currency: 'BRL',
        entries,
      },
    ],
  };
}

const options = readOptions(process.argv.slice(2));
const data = generateDataset({ entries: options.entries });
const [account, other] = busiestAccounts(data);
data.settings.statementLinks = { 'ofx:0001/1/2': account.id };
data.settings.hasSeenWelcome = true;

const harness = await startHarness();
try {
  const context = await harness.browser.newContext({ viewport: { width: 1280, height: 900 }, locale: 'pt-BR' });
  const page = await context.newPage();
  await seedStoredState(page, harness.baseUrl, data);
  await page.goto(`${harness.baseUrl}/index.html`);
  await page.evaluate(() => import('./js/core/main.js').then((main) => main.appBoot));

  const review = [];
  const switched = [];
  const save = [];
  for (let run = 0; run < options.runs; run += 1) {
    const answer = statementAnswer(account, options.rows, run);
    const times = await page.evaluate(
      async ({ file, otherId }) => {
        window.__veyraStatementFile = file;
        const body = document.getElementById('statementImportRows');
        const start = performance.now();
        document.getElementById('importStatementCardBtn').click();
        const limit = performance.now() + 120_000;
        while (!body.querySelector('input[type=checkbox]')) {
          if (performance.now() > limit)
            throw new Error(`the review never opened: status "${document.getElementById('statusBar').textContent}"`);
          await new Promise((resolve) => setTimeout(resolve, 0));
        }
        void body.offsetHeight; // the layout it causes
        const opened = performance.now() - start;
        // Another account, then back to the linked one for the save.
        const select = document.getElementById('statementImportAccount');
        const choose = (id) => {
          const begin = performance.now();
          select.value = id;
          select.dispatchEvent(new Event('change'));
          void body.offsetHeight;
          return performance.now() - begin;
        };
        const linked = select.value;
        const other = choose(otherId);
        choose(linked);
        return {
          opened,
          other,
          drawn: body.querySelectorAll('tr[data-index]').length,
          summary: document.getElementById('statementImportSummary').textContent,
        };
      },
      { file: answer, otherId: other.id },
    );
    review.push(times.opened);
    switched.push(times.other);
    if (run === 0) console.log(`rows in the page: ${times.drawn} of ${options.rows}; ${times.summary}`);
    save.push(
      await page.evaluate(async () => {
        const bar = document.getElementById('statusBar');
        bar.textContent = '';
        const start = performance.now();
        document.getElementById('confirmStatementImportButton').click();
        const limit = start + 120_000;
        while (!/importados?\.$/.test(bar.textContent)) {
          if (performance.now() > limit) throw new Error(`the import was never saved: status "${bar.textContent}"`);
          await new Promise((resolve) => setTimeout(resolve, 1));
        }
        window.__lastSaved = bar.textContent;
        return performance.now() - start;
      }),
    );
    if (run === 0) console.log(await page.evaluate(() => window.__lastSaved));
  }
  console.log(
    `ledger ${options.entries} entries, account with ${account.entries.length}, the other with ${other.entries.length}; statement of ${options.rows} rows; load ${loadavg()[0].toFixed(2)}`,
  );
  console.log(`review window open (statuses of every row, rows in view drawn): ${summary(review)}`);
  console.log(`another account chosen (statuses again, rows in view drawn):   ${summary(switched)}`);
  console.log(`import saved:        ${summary(save)}`);
  await context.close();
} finally {
  await harness.close();
}
