// The lint's import layers: a module of ui/ that imports a window is refused, and the panels
// the redraw draws stay allowed; a rule imports only rules and the plain helpers of core/, and
// touches no page. Checked through ESLint itself, with the project's own configuration, so
// that a renamed folder or a loosened pattern shows here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// The lines of `source`, linted as `file`, on which a layer rule refuses something.
async function restrictedImports(source, file) {
  const eslint = new ESLint({ cwd: ROOT });
  const [result] = await eslint.lintText(source, { filePath: resolve(ROOT, file) });
  const layerRules = ['no-restricted-imports', 'no-restricted-globals'];
  return result.messages.filter((message) => layerRules.includes(message.ruleId)).map((message) => message.line);
}

test('a ui module that imports or re-exports a window of features/ is refused', async () => {
  const source = [
    "import { openTrashWindow } from '../features/trashWindow.js';",
    "export { exportBackup } from '../features/io.js';",
    "import '../features/statementImport.js';",
    "import { handleSaveTransaction } from '../data/transactions.js';",
    "import { openDebtModal } from '../data/debtForm.js';",
    'openTrashWindow(handleSaveTransaction, openDebtModal);',
  ].join('\n');
  assert.deepEqual(await restrictedImports(source, 'src/js/ui/probe.js'), [1, 2, 3, 4, 5]);
});

test('the panels the redraw draws and their figures may be imported by ui; a window may import ui', async () => {
  const panels = [
    "import { renderChartsSection } from '../features/charts.js';",
    "import { updateReceivables } from '../features/receivables.js';",
    "import { updateIntelligentAlerts } from '../features/alerts.js';",
    "import { expensesByCategory } from '../rules/chartSeries.js';",
    'renderChartsSection(updateReceivables, updateIntelligentAlerts, expensesByCategory);',
  ].join('\n');
  assert.deepEqual(await restrictedImports(panels, 'src/js/ui/probe.js'), []);
  const window = "import { ui } from '../ui/uiElements.js';\nimport { openManager } from './receivables.js';\nopenManager(ui);";
  assert.deepEqual(await restrictedImports(window, 'src/js/features/probe.js'), []);
});

test('only js/core/host_bridge.js reaches the host bridge', async () => {
  const eslint = new ESLint({ cwd: ROOT });
  const bridgeUses = async (source, file) => {
    const [result] = await eslint.lintText(source, { filePath: resolve(ROOT, file) });
    return result.messages.filter((message) => message.ruleId === 'no-restricted-syntax').map((message) => message.line);
  };
  const source = [
    "window.hostBridge.invoke('get_pin_status');",
    'const bridge = globalThis.window?.hostBridge;',
    "globalThis['hostBridge'].invoke('exit_app');",
    "bridge.invoke('x');",
  ].join('\n');
  assert.deepEqual(await bridgeUses(source, 'src/js/features/probe.js'), [1, 2, 3]);
  assert.deepEqual(await bridgeUses(source, 'src/js/ui/probe.js'), [1, 2, 3]);
  assert.deepEqual(await bridgeUses(source, 'src/js/core/host_bridge.js'), []);
});

test('a rule that imports a window, the state, the page or the host, or touches the page, is refused', async () => {
  const refused = [
    "import { monthOfDate } from '../data/transactions.js';",
    "import { appData } from '../data/state.js';",
    "import { h } from '../ui/dom.js';",
    "import { readStatementFile } from '../features/statementReading.js';",
    "import { saveAppData } from '../services/databaseService.js';",
    "import { appBoot } from '../core/main.js';",
    "import { saveFileWithDialog } from '../core/host_bridge.js';",
    "import Papa from 'papaparse';",
    'export const count = () => document.querySelectorAll(".row").length + window.innerWidth;',
    'monthOfDate(appData, h, readStatementFile, saveAppData, appBoot, saveFileWithDialog, Papa);',
  ].join('\n');
  // Line 9 reads both `document` and `window`.
  assert.deepEqual(await restrictedImports(refused, 'src/js/rules/probe.js'), [1, 2, 3, 4, 5, 6, 7, 8, 9, 9]);
});

test('a rule may import other rules and the plain helpers of core/', async () => {
  const allowed = [
    "import { isPaidExpense } from './entryStatus.js';",
    "import { forEachMonthRecord } from './ledger.js';",
    "import { months } from '../core/config.js';",
    "import { daysInMonth } from '../core/dates.js';",
    "import { formatCurrency } from '../core/money.js';",
    'export const probe = [isPaidExpense, forEachMonthRecord, months, daysInMonth, formatCurrency];',
  ].join('\n');
  assert.deepEqual(await restrictedImports(allowed, 'src/js/rules/probe.js'), []);
});
