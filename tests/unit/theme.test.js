import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { ui, initializeUiElements } from '../../src/js/ui/uiElements.js';
import * as state from '../../src/js/data/state.js';
import { loadAppData } from '../../src/js/services/databaseService.js';
import { applyTheme, toggleTheme } from '../../src/js/ui/theme.js';
import { loadMainPageIntoDocument } from './support/main-page.js';
import { expectConsoleErrors } from './support/console-errors.js';

beforeEach(() => {
  loadMainPageIntoDocument();
  initializeUiElements();
  document.body.className = '';
  state.setAppData({ settings: { theme: 'light' } });
});

function shownTheme() {
  const body = document.body.classList;
  const icon = ui.themeIcon.classList;
  return {
    bodyClasses: [body.contains('dark-mode'), body.contains('dark')],
    icon:
      icon.contains('fa-moon') && icon.contains('text-indigo-400') && !icon.contains('fa-sun')
        ? 'moon'
        : icon.contains('fa-sun') && icon.contains('text-yellow-400') && !icon.contains('fa-moon')
          ? 'sun'
          : 'mixed',
    themeColor: ui.themeColorMeta.getAttribute('content'),
    stored: state.appData.settings.theme,
  };
}

const DARK = { bodyClasses: [true, true], icon: 'moon', themeColor: '#111827', stored: 'dark' };
const LIGHT = { bodyClasses: [false, false], icon: 'sun', themeColor: '#3b82f6', stored: 'light' };

test('applyTheme shows and records the dark theme for "dark" and the light one for anything else', () => {
  const cases = [
    ['dark', DARK],
    ['light', LIGHT],
    ['dark', DARK],
    ['sepia', LIGHT],
    ['dark', DARK],
    [undefined, LIGHT],
  ];
  for (const [theme, expected] of cases) {
    applyTheme(theme);
    assert.deepEqual(shownTheme(), expected, `applyTheme(${theme})`);
  }
});

test('applyTheme without settings or without the page elements still switches the body', () => {
  state.setAppData({});
  applyTheme('dark');
  assert.deepEqual(state.appData, {});
  assert.ok(document.body.classList.contains('dark-mode') && document.body.classList.contains('dark'));

  document.body.innerHTML = '';
  initializeUiElements();
  applyTheme('light');
  assert.equal(document.body.className, '');
});

test('toggling twice goes dark then back to light, saving the choice each time', async () => {
  await toggleTheme();
  assert.deepEqual(shownTheme(), DARK);
  assert.equal((await loadAppData()).settings.theme, 'dark');

  await toggleTheme();
  assert.deepEqual(shownTheme(), LIGHT);
  assert.equal((await loadAppData()).settings.theme, 'light');
});

test('a failed save of the toggled theme is reported, not swallowed', async (t) => {
  // A function cannot be stored in IndexedDB, so this save fails.
  state.setAppData({ settings: { theme: 'light' }, unstorable: () => {} });
  const consoleErrorsAre = expectConsoleErrors(t);
  await assert.rejects(toggleTheme());
  consoleErrorsAre([/^Não foi possível salvar no IndexedDB: DataCloneError: /]);
  assert.equal(ui.statusBar.textContent, 'Erro crítico ao salvar os dados!');
  assert.ok(ui.statusBar.classList.contains('status-error'));
});
