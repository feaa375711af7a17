// The long run of the ledger's rules: many generated sequences of 20 to 200 user changes
// played through the main page's handlers (node, happy-dom, fake IndexedDB), every rule
// checked after every step. A broken rule is shrunk by fast-check to a short sequence, which
// is printed as JSON, ready to be kept as a fixed case in tests/unit/ledger-invariants.test.js.
//
//   node bench/ledger-invariants.mjs [--runs 200] [--seed N] [--min 20] [--max 200]
//                                    [--rules name,name] [--no-debts] [--replay file.json]
//
// Without --seed a random seed is used and printed, so that a failure can be replayed.
// --rules checks only the named rules (see ALL_RULES in tests/unit/support/ledger-driver.js),
// to look for the shortest sequence that breaks one of them; --no-debts leaves out the debt
// and card steps; --replay plays one stored sequence and reports the first rule it breaks.

import { parseArgs } from 'node:util';
import { readFileSync } from 'node:fs';
import { mock } from 'node:test';
import '../tests/unit/setup.js';

const { values: options } = parseArgs({
  options: {
    runs: { type: 'string', default: '200' },
    seed: { type: 'string' },
    min: { type: 'string', default: '20' },
    max: { type: 'string', default: '200' },
    rules: { type: 'string' },
    'no-debts': { type: 'boolean', default: false },
    replay: { type: 'string' },
  },
});

const { default: fc } = await import('fast-check');
const driver = await import('../tests/unit/support/ledger-driver.js');

mock.timers.enable({ apis: ['Date'], now: driver.TODAY.getTime() });
// The page's own console messages (saves, redraws, failed saves) are not this run's output.
const report = console.log.bind(console);
for (const level of ['log', 'warn', 'error', 'info', 'debug']) console[level] = () => {};

const rules = options.rules ? options.rules.split(',') : driver.ALL_RULES;
const unknown = rules.filter((rule) => !driver.ALL_RULES.includes(rule));
if (unknown.length > 0) throw new Error(`unknown rules: ${unknown.join(', ')} (known: ${driver.ALL_RULES.join(', ')})`);

if (options.replay) {
  const actions = JSON.parse(readFileSync(options.replay, 'utf8'));
  try {
    await driver.playSequence(actions, mock.timers, rules);
    report(`${actions.length} steps: every rule held`);
  } catch (error) {
    report(error.message);
    process.exitCode = 1;
  }
  process.exit();
}

const seed = options.seed === undefined ? Math.floor(Math.random() * 2 ** 31) : Number(options.seed);
const runs = Number(options.runs);
const steps = options['no-debts'] ? driver.stepArbitraryWithoutDebts : driver.stepArbitrary;
const sequences = fc.array(steps, { minLength: Number(options.min), maxLength: Number(options.max) });
report(`seed ${seed}, ${runs} sequences of ${options.min} to ${options.max} steps, rules: ${rules.join(', ')}`);

const started = performance.now();
let played = 0;
const result = await fc.check(
  fc.asyncProperty(sequences, async (actions) => {
    played += 1;
    await driver.playSequence(actions, mock.timers, rules);
  }),
  { seed, numRuns: runs },
);
const seconds = ((performance.now() - started) / 1000).toFixed(1);

if (!result.failed) {
  report(`every rule held over ${result.numRuns} sequences (${seconds} s)`);
} else {
  report(
    `broken after ${result.numRuns} sequences, shrunk ${result.numShrinks} times (${played} sequences played, ${seconds} s)`,
  );
  report(`seed ${seed}, path ${result.counterexamplePath}`);
  report(result.errorInstance?.message ?? String(result.error));
  report('shortest sequence found:');
  report(JSON.stringify(result.counterexample[0], null, 1));
  process.exitCode = 1;
}
process.exit();
