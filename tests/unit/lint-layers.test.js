// The lint's one import layer: a module of ui/ that imports a window of features/ is refused,
// and the panels the redraw draws stay allowed. Checked through ESLint itself, with the
// project's own configuration, so that a renamed folder or a loosened pattern shows here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

async function restrictedImports(source, file) {
  const eslint = new ESLint({ cwd: ROOT });
  const [result] = await eslint.lintText(source, { filePath: resolve(ROOT, file) });
  return result.messages.filter((message) => message.ruleId === 'no-restricted-imports').map((message) => message.line);
}

test('a ui module that imports or re-exports a window of features/ is refused', async () => {
  const source = [
    "import { openTrashWindow } from '../features/trashWindow.js';",
    "export { exportBackup } from '../features/io.js';",
    "import '../features/statementImport.js';",
    'openTrashWindow();',
  ].join('\n');
  assert.deepEqual(await restrictedImports(source, 'src/js/ui/probe.js'), [1, 2, 3]);
});

test('the panels the redraw draws and their figures may be imported by ui; a window may import ui', async () => {
  const panels = [
    "import { renderChartsSection } from '../features/charts.js';",
    "import { updateReceivables } from '../features/receivables.js';",
    "import { updateIntelligentAlerts } from '../features/alerts.js';",
    "import { expensesByCategory } from '../features/chartSeries.js';",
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
