// Speed of the category classifier on a large ledger, in headless Chromium on the staged page.
//
//   node bench/classifier.mjs [--sizes 30000,300000] [--runs 5] [--seed 1]
//   (after ./dev/setup.sh; VEYRA_STAGED_DIR=<folder> serves an already staged front end)
//
// For each size a deterministic ten-year state (bench/ledger-dataset.mjs) is generated in the
// booted page and its expenses collected as the boot collects them. Then, over several runs,
// with median, min and max:
// - the engine's training as the boot starts it (aiEngine.trainModel): wall time until the
//   model is trained and saved, the time the page's thread was busy with it, its longest
//   task (wall time and thread time) and the tasks over 50 ms, read from a Chromium trace of
//   the page's main thread;
// - a later start with the same expenses, where the engine only fingerprints them;
// - for comparison, the same training in one piece (one task), and what handing the
//   descriptions to a Web Worker would cost the page's thread (a structured clone of them);
// - a prediction as the expense form asks it (aiEngine.predictCategory), timed over batches;
//   the saved model's size and the time to write it as JSON.
// Benchmarks are run by hand, never as tests. The machine's load average is printed with the
// figures, since other work on the machine slows every step.
import { readFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startHarness } from '../tests/browser/support/harness.js';
import { watchPage } from '../tests/browser/support/browser.js';

const benchDir = dirname(fileURLToPath(import.meta.url));
const DATASET_URL_PATH = '/__bench/ledger-dataset.mjs';
const TARGETS = { longestTask: 50, prediction: 1 };
const TRACE_CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing'];

function readOptions(argv) {
  const options = { sizes: [30000, 300000], runs: 5, seed: 1 };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--sizes') options.sizes = argv[++i].split(',').map(Number);
    else if (arg === '--runs') options.runs = Number(argv[++i]);
    else if (arg === '--seed') options.seed = Number(argv[++i]);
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

const ms = (value) => (value >= 100 ? value.toFixed(0) : value >= 1 ? value.toFixed(1) : value.toFixed(3)).padStart(7);

function printStat(label, values, target = null, unit = 'ms') {
  const s = stats(values);
  let line = `  ${label.padEnd(52)} median ${ms(s.median)} ${unit}   min ${ms(s.min)}   max ${ms(s.max)}   (${s.runs} runs)`;
  if (target !== null) line += `   target ≤ ${target} ms: ${s.max <= target ? 'met' : 'MISSED'} (by the max)`;
  console.log(line);
  return s;
}

const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

// ---------------------------------------------------------------------------------------------
// Page functions (each runs in the page; they share nothing with this file)

// Generates the state and keeps its expenses, collected as the boot collects them.
async function prepareExpenses({ datasetUrl, entries, seed }) {
  const dataset = await import(datasetUrl);
  const { collectAllExpenses } = await import('./js/rules/stateLayout.js');
  const data = dataset.generateDataset({ entries, seed, today: new Date().toISOString().slice(0, 10) });
  window.__benchExpenses = collectAllExpenses(data);
  const { usableExpenses } = await import('./js/ai/ai_engine.js');
  return { expenses: window.__benchExpenses.length, usable: usableExpenses(window.__benchExpenses).length };
}

// One training as the boot starts it, between two marks that the trace shows.
async function timeTraining(run) {
  const { aiEngine } = await import('./js/ai/ai_engine.js');
  aiEngine.trainedOn = null; // as on the first start: the model in use was not trained on these
  performance.mark(`train-start-${run}`);
  const start = performance.now();
  await aiEngine.trainModel(window.__benchExpenses);
  const total = performance.now() - start;
  performance.mark(`train-end-${run}`);
  if (!aiEngine.isModelReady) throw new Error('the model was not trained');
  return total;
}

// A later start with the same expenses: the engine only fingerprints them, finds the saved
// model was trained on them, and does not train again.
async function timeUnchangedStart() {
  const { aiEngine } = await import('./js/ai/ai_engine.js');
  const log = console.log;
  const lines = [];
  console.log = (line) => lines.push(line);
  try {
    const start = performance.now();
    await aiEngine.trainModel(window.__benchExpenses);
    const total = performance.now() - start;
    if (lines.includes('IA: Treinamento concluído.')) throw new Error('the same expenses were trained again');
    return total;
  } finally {
    console.log = log;
  }
}

// For comparison: the training in one piece, and the copy a worker would need of its input.
async function timeAlternatives() {
  const { Classifier } = await import('./js/ai/natural.js');
  const { usableExpenses } = await import('./js/ai/ai_engine.js');
  const entries = usableExpenses(window.__benchExpenses);
  let start = performance.now();
  const classifier = new Classifier();
  for (const entry of entries) classifier.train(entry.description, entry.category);
  const onePiece = performance.now() - start;
  start = performance.now();
  structuredClone(entries.map((entry) => [entry.description, entry.category]));
  const workerInputCopy = performance.now() - start;
  start = performance.now();
  const json = classifier.toJson();
  const toJson = performance.now() - start;
  return { onePiece, workerInputCopy, toJson, modelBytes: new Blob([json]).size };
}

// Predictions as the form asks them, on varied descriptions: the time per prediction of
// batches of 100 calls (a single call is below the page clock's resolution).
async function timePredictions(batches) {
  const { aiEngine } = await import('./js/ai/ai_engine.js');
  const log = console.log;
  console.log = () => {}; // the engine logs each prediction; the console is not what is measured
  const words = [
    'mensalidade',
    'clube',
    'pilates',
    'papelaria',
    'presente',
    'conserto',
    'chaveiro',
    'bicicleta',
    'padrão',
    'lavagem',
  ];
  const descriptions = Array.from(
    { length: 100 },
    (_, i) => `${words[i % words.length]} ${words[(i * 7 + 3) % words.length]} ${i}`,
  );
  const times = [];
  try {
    for (let batch = 0; batch < batches; batch++) {
      const start = performance.now();
      for (const description of descriptions) aiEngine.predictCategory(description);
      times.push((performance.now() - start) / descriptions.length);
    }
  } finally {
    console.log = log;
  }
  return times;
}

// ---------------------------------------------------------------------------------------------
// The trace: tasks of the page's main thread between two marks, each with its wall time and
// its thread time (the time it really ran: on a busy machine the system also suspends the
// page's thread in the middle of a task, which lengthens its wall time only)

function mainThreadTasks(trace, run) {
  const events = JSON.parse(trace.toString('utf8')).traceEvents ?? [];
  const mainThreads = new Set(
    events
      .filter((event) => event.name === 'thread_name' && event.args?.name === 'CrRendererMain')
      .map((event) => `${event.pid}:${event.tid}`),
  );
  const mark = (name) => events.find((event) => event.name === name)?.ts;
  const from = mark(`train-start-${run}`);
  const to = mark(`train-end-${run}`);
  if (from === undefined || to === undefined) throw new Error('the trace lacks the training marks');
  // The task that sets the first mark began before it: take tasks that end after the start.
  return events
    .filter((event) => event.name === 'RunTask' && event.ph === 'X' && mainThreads.has(`${event.pid}:${event.tid}`))
    .filter((event) => event.ts + event.dur >= from && event.ts <= to)
    .map((event) => ({ wall: event.dur / 1000, thread: (event.tdur ?? event.dur) / 1000 }));
}

// ---------------------------------------------------------------------------------------------

async function benchmarkSize(harness, entries, options) {
  const context = await harness.browser.newContext({ locale: 'pt-BR' });
  try {
    const datasetSource = readFileSync(join(benchDir, 'ledger-dataset.mjs'), 'utf8');
    await context.route(`${harness.baseUrl}${DATASET_URL_PATH}`, (route) =>
      route.fulfill({ contentType: 'text/javascript; charset=utf-8', body: datasetSource }),
    );
    const page = await context.newPage();
    const watcher = watchPage(page);
    await page.goto(`${harness.baseUrl}/index.html`);
    await page.evaluate(() => import('./js/core/main.js').then((main) => main.appBoot));
    const counts = await page.evaluate(prepareExpenses, { datasetUrl: DATASET_URL_PATH, entries, seed: options.seed });
    console.log(
      `\n${entries.toLocaleString('en')} entries: ${counts.expenses.toLocaleString('en')} expenses, ` +
        `${counts.usable.toLocaleString('en')} usable (typed, with a category)`,
    );

    const runs = { total: [], busy: [], longest: [], longestThread: [], over50: [], tasks: [] };
    for (let run = 0; run < options.runs; run++) {
      await harness.browser.startTracing(page, { categories: TRACE_CATEGORIES });
      runs.total.push(await page.evaluate(timeTraining, run));
      const tasks = mainThreadTasks(await harness.browser.stopTracing(), run);
      runs.busy.push(tasks.reduce((sum, task) => sum + task.thread, 0));
      runs.longest.push(Math.max(...tasks.map((task) => task.wall)));
      runs.longestThread.push(Math.max(...tasks.map((task) => task.thread)));
      runs.over50.push(tasks.filter((task) => task.wall > 50).length);
      runs.tasks.push(tasks.length);
    }
    const figures = {};
    figures.total = printStat('training, start -> model saved (wall)', runs.total);
    printStat('  page thread busy in that time (thread time)', runs.busy);
    figures.longest = printStat(
      '  longest page-thread task (wall)',
      runs.longest,
      entries === 30000 ? TARGETS.longestTask : null,
    );
    printStat('  longest page-thread task (thread time)', runs.longestThread, entries === 30000 ? TARGETS.longestTask : null);
    printStat('  tasks over 50 ms (wall)', runs.over50, null, '  ');
    printStat('  tasks in all', runs.tasks, null, '  ');

    const unchanged = [];
    for (let run = 0; run < options.runs; run++) unchanged.push(await page.evaluate(timeUnchangedStart));
    printStat('a later start, same expenses: fingerprint only (wall)', unchanged);

    const alternatives = [];
    for (let run = 0; run < Math.min(options.runs, 3); run++) alternatives.push(await page.evaluate(timeAlternatives));
    printStat(
      'for comparison: training in one piece (one task)',
      alternatives.map((a) => a.onePiece),
    );
    printStat(
      'for comparison: copying its input for a worker',
      alternatives.map((a) => a.workerInputCopy),
    );
    printStat(
      'saved model: toJson()',
      alternatives.map((a) => a.toJson),
    );
    console.log(`  saved model size: ${(alternatives[0].modelBytes / 1024).toFixed(1)} KiB`);

    const predictions = await page.evaluate(timePredictions, 21);
    figures.prediction = printStat('one prediction (predictCategory), batches of 100', predictions.slice(1), TARGETS.prediction);

    const errors = (await watcher.consoleMessages()).filter((message) => message.type === 'error');
    for (const problem of [...watcher.problems, ...errors.map((message) => `console error: ${message.text}`)]) {
      console.log(`  page problem: ${problem}`);
    }
    return figures;
  } finally {
    await context.close();
  }
}

const options = readOptions(process.argv.slice(2));
const harness = await startHarness();
try {
  console.log(
    `Classifier benchmark, ${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC; Chromium ${harness.browser.version()}; ` +
      `${availableParallelism()} cores; load average ${loadAverage()}`,
  );
  for (const entries of options.sizes) await benchmarkSize(harness, entries, options);
  console.log(`\nload average at the end: ${loadAverage()}`);
} finally {
  await harness.close();
}
