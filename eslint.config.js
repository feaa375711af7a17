// Lint of the front end's JavaScript and of the tools and tests around it: ESLint's
// recommended rules, which find real faults (unused or undefined names, unreachable code, a
// duplicate key…), and the import layers the page keeps: rules/ holds pure computations that
// import only other rules and the plain helpers of core/, and ui/ draws the page and opens no
// window.
import js from '@eslint/js';
import globals from 'globals';

// The modules of features/ that ui/ may import: the main page's panels the redraw draws (their
// figures are rules). Every other module of features/ is a window's.
const FEATURES_UI_MAY_IMPORT = ['alerts.js', 'charts.js', 'receivables.js'];

// The modules of data/ that ui/ may import: the state, the months it prepares and its road of
// changes, the figures read from the state, and the panels the redraw draws (budgets,
// investment lab). accounts.js is the accounts window's, but it also holds the balance cards'
// show/hide switch the redraw wires.
const DATA_UI_MAY_IMPORT = [
  'accountFigures.js',
  'accounts.js',
  'budget.js',
  'dataManager.js',
  'investments.js',
  'savedChange.js',
  'state.js',
];

// What a rule may import: other rules, and the helpers of core/ that are plain computations
// and constants (not the boot, not the host bridge).
// (A pattern of allowed names: any other import, a package included, is refused.)
const NOT_A_RULE_IMPORT = String.raw`^(?!(\./[\w.-]+|\.\./core/(config|dates|money))\.js$)`;

// What no rule reads: the page, the window and the stores of the browser.
const PAGE_GLOBALS = ['document', 'window', 'navigator', 'location', 'localStorage', 'sessionStorage', 'indexedDB'];

export default [
  { ignores: ['build/', 'node_modules/', 'test-output/', '.tools/'] },
  js.configs.recommended,
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      // Leaving a property out by destructuring the rest, and `_` for a value never read, are
      // on purpose.
      'no-unused-vars': ['error', { ignoreRestSiblings: true, varsIgnorePattern: '^_$' }],
    },
  },
  {
    files: ['src/**/*.js'],
    languageOptions: { globals: { ...globals.browser } },
  },
  {
    // Classic scripts of the pages, loaded without type="module", and the host bridge's
    // substitute that the test and development servers put into the main page.
    files: ['src/scripts/*.js', 'dev/host-mock.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser } },
  },
  {
    files: ['src/js/ui/**/*.js'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              group: ['**/features/*', ...FEATURES_UI_MAY_IMPORT.map((name) => `!**/features/${name}`)],
              message: 'ui/ opens no window: a window module of features/ imports ui/, not the other way round.',
            },
            {
              group: ['**/data/*', ...DATA_UI_MAY_IMPORT.map((name) => `!**/data/${name}`)],
              message: 'ui/ opens no window: a window module of data/ imports ui/, not the other way round.',
            },
          ],
        },
      ],
    },
  },
  {
    // The host's bridge is reached through js/core/host_bridge.js alone, which offers only the
    // commands the host answers.
    files: ['src/js/**/*.js'],
    ignores: ['src/js/core/host_bridge.js'],
    rules: {
      'no-restricted-syntax': [
        'error',
        ...["MemberExpression[property.name='hostBridge']", "MemberExpression[property.value='hostBridge']"].map((selector) => ({
          selector,
          message: 'The host is called through invokeHost of js/core/host_bridge.js.',
        })),
      ],
    },
  },
  {
    // A rule takes what it needs as arguments: it imports only rules and core's plain helpers.
    files: ['src/js/rules/**/*.js'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: NOT_A_RULE_IMPORT,
              message: 'A rule imports only rules and the plain helpers of core/: it takes the state as an argument.',
            },
          ],
        },
      ],
      'no-restricted-globals': [
        'error',
        ...PAGE_GLOBALS.map((name) => ({ name, message: 'A rule touches no page: it takes what it needs as arguments.' })),
      ],
    },
  },
  {
    // Node scripts. Tests and benchmarks also hold functions that run in a page (Playwright's
    // evaluate, happy-dom's global window), so they see the browser's names too.
    files: ['tests/**/*.{js,mjs}', 'bench/**/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    files: ['host/tools/**/*.mjs', 'dev/**/*.mjs', 'eslint.config.js'],
    languageOptions: { globals: { ...globals.node } },
  },
];
