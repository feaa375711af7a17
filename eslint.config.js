// Lint of the front end's JavaScript and of the tools and tests around it: ESLint's
// recommended rules, which find real faults (unused or undefined names, unreachable code, a
// duplicate key…), and the one import layer the page keeps: ui/ draws the page and opens no
// window of features/.
import js from '@eslint/js';
import globals from 'globals';

// The modules of features/ that ui/ may import: the main page's panels the redraw draws and
// the figures they are drawn from. Every other module of features/ is a window's.
const FEATURES_UI_MAY_IMPORT = [
  'alerts.js',
  'analysisFigures.js',
  'chartGeometry.js',
  'chartSeries.js',
  'charts.js',
  'receivables.js',
];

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
