// The CDI rate service and the investment lab through the real main page in Chromium, with a
// rate server of its own on 127.0.0.1 (the page's diRateBaseUrl parameter points at it) and
// the page's real IndexedDB: every outcome of the rate fetch with its banner, a projection
// and a yield that moves an account balance, and screenshots of the lab in its three banner
// states and of the yield window, in both themes, at 940 and 1920 px. The page's clock starts
// on 20 May 2025.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startHarness } from './support/harness.js';
import { watchPage } from './support/browser.js';
import { screenshotDir } from './support/paths.js';
import { seedStoredState, readStoredState } from './support/stored-state.js';
import { startRateServer } from './support/rate-server.js';
import { CLOCK_START, statusBar, waitForStatus } from './support/recorded-app.js';
import { bootFinished, animationsDone } from './support/open-app.js';
import { fullYear } from '../unit/support/month-records.js';

let harness;
let rates;
before(async () => {
  harness = await startHarness();
  rates = await startRateServer();
});
after(async () => {
  await rates?.close();
  await harness?.close();
});

// ---------------------------------------------------------------------------------------------
// Stored state: a checking account, a CDB at 100 % of the CDI and a savings account.

const CHECKING = { id: 'acc-1', name: 'Banco', type: 'checking', balance: 1000, yieldsEnabled: false };
const CDB = { id: 'acc-2', name: 'CDB Liquidez Diária', type: 'investment', balance: 10000, yieldsEnabled: true };
const SAVINGS = { id: 'acc-3', name: 'Poupança', type: 'savings', balance: 2500, yieldsEnabled: true };

function state({ theme = 'light', accounts = [CHECKING, CDB, SAVINGS], parameters } = {}) {
  return {
    settings: {
      currentYear: 2025,
      theme,
      dataVersion: 2,
      hasSeenWelcome: true,
      balancesVisible: true,
      categories: { income: ['Salário'], expense: ['Moradia'] },
      accounts,
      debts: [],
      recurringExpenses: [],
      investmentParameters: parameters ?? [
        { accountId: CDB.id, type: 'cdi', rate: 100 },
        { accountId: SAVINGS.id, type: 'poupanca', rate: 0 },
      ],
    },
    2025: fullYear(),
  };
}

const CACHED = { value: 13.65, timestamp: '2025-03-10T12:00:00.000Z' };
const CACHED_BANNER = { kind: 'cached', text: 'Usando taxa DI de 10/03/2025 (cache). Conecte-se para dados mais recentes.' };
const RED_BANNER = {
  kind: 'unavailable',
  text: 'Falha na conexão. A projeção de rendimentos que dependem da Taxa DI está desabilitada.',
};
const UNAVAILABLE = { value: null, timestamp: null, source: 'unavailable' };

// ---------------------------------------------------------------------------------------------
// Page functions (self-contained: page.evaluate sends only their source)

// Writes the rate cache record as the app keeps it.
function writeRateCache(record) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('QuilaraDB', 5);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction('di_rate_cache_store', 'readwrite');
      transaction.objectStore('di_rate_cache_store').put(record, 'last_rate');
      transaction.oncomplete = () => {
        db.close();
        resolve();
      };
      transaction.onabort = () => reject(transaction.error);
    };
  });
}

function readRateCache() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('QuilaraDB', 5);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const get = db.transaction('di_rate_cache_store', 'readonly').objectStore('di_rate_cache_store').get('last_rate');
      get.onsuccess = () => {
        db.close();
        resolve(get.result ?? null);
      };
      get.onerror = () => reject(get.error);
    };
  });
}

// A database of the app's version whose rate cache store is missing: every cache write and
// read fails, while the state loads and saves as usual.
function writeStateWithoutRateStore(value) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('QuilaraDB', 5);
    request.onupgradeneeded = () => request.result.createObjectStore('appDataStore');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction('appDataStore', 'readwrite');
      transaction.objectStore('appDataStore').put(value, 'mainState');
      transaction.oncomplete = () => {
        db.close();
        resolve();
      };
      transaction.onabort = () => reject(transaction.error);
    };
  });
}

// The web view says it is offline.
function reportOffline() {
  Object.defineProperty(Navigator.prototype, 'onLine', { configurable: true, get: () => false });
}

// ---------------------------------------------------------------------------------------------
// Page helpers

const VIEWPORT = { width: 1280, height: 900 };

/**
 * Opens the main page on `rates` with `stored` and, optionally, a rate cache record. Resolves
 * once the boot is over (the rate fetch may still run).
 */
async function openLab(
  t,
  { stored = state(), cache, withoutRateStore = false, offline = false, colorScheme = 'light', viewport = VIEWPORT } = {},
) {
  const context = await harness.browser.newContext({ viewport, colorScheme, locale: 'pt-BR' });
  t.after(() => context.close());
  const page = await context.newPage();
  const watcher = watchPage(page, t);
  await page.clock.install({ time: CLOCK_START });
  if (offline) await page.addInitScript(reportOffline);
  if (withoutRateStore) {
    const blankUrl = `${harness.baseUrl}/__blank.html`;
    await page.route(blankUrl, (route) =>
      route.fulfill({ contentType: 'text/html', body: '<!DOCTYPE html><link rel="icon" href="data:,">' }),
    );
    await page.goto(blankUrl);
    await page.evaluate(writeStateWithoutRateStore, stored);
  } else {
    await seedStoredState(page, harness.baseUrl, stored);
    if (cache) await page.evaluate(writeRateCache, cache);
  }
  await page.goto(`${harness.baseUrl}/index.html?diRateBaseUrl=${encodeURIComponent(rates.url)}`);
  await bootFinished(page);
  return { page, watcher };
}

const rateState = (page) => page.evaluate(() => import('./js/data/state.js').then((state) => ({ ...state.diRateState })));

// Polled from here: waitForFunction takes the promise an async check returns as a truthy
// answer and would not wait at all.
async function rateOutcome(page) {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const outcome = await rateState(page);
    if (outcome.source !== 'none') return outcome;
    if (Date.now() > deadline) throw new Error('the rate fetch did not settle in time');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function banner(page) {
  const element = page.locator('#cdbSimulatorContent [data-banner]');
  if ((await element.count()) === 0) return null;
  return { kind: await element.getAttribute('data-banner'), text: (await element.textContent()).trim() };
}

const plain = (text) => text.replace(/\u00A0/g, ' ');

async function openLabCard(page) {
  if ((await page.locator('#cdb-simulator-accordion-trigger').getAttribute('aria-expanded')) !== 'true') {
    await page.locator('#cdb-simulator-accordion-trigger').click();
  }
}

// The result block as "label value" rows.
const resultRows = (page) =>
  page
    .locator('#projectionResultContainer .flex')
    .evaluateAll((rows) =>
      rows.map((row) => [...row.children].map((part) => part.textContent.replace(/\u00A0/g, ' ')).join(' ')),
    );

// Every element of `selector` that sticks out of it sideways, as "tag#id.class: left–right".
const overflowing = (page, selector) =>
  page.locator(selector).evaluate((box) => {
    const outer = box.getBoundingClientRect();
    return [...box.querySelectorAll('*')]
      .filter((element) => {
        const rect = element.getBoundingClientRect();
        return rect.width > 0 && (rect.left < outer.left - 1 || rect.right > outer.right + 1);
      })
      .map(
        (element) =>
          `${element.tagName}#${element.id}.${element.className}: ${Math.round(element.getBoundingClientRect().left)}–${Math.round(element.getBoundingClientRect().right)}`,
      )
      .concat(box.scrollWidth > box.clientWidth + 1 ? [`scrollWidth ${box.scrollWidth} > ${box.clientWidth}`] : []);
  });

async function until(condition, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error('condition not met in time');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The browser's own reports of a failed rate request (its status, the failed load, the cut).
const rateServiceProblem = () => new RegExp(rates.url.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));

// ---------------------------------------------------------------------------------------------

describe('rate outcomes', () => {
  // Each case: the server's answer (or offline / no rate store), the cache before, the outcome,
  // the banner, and the cache after.
  const CASES = [
    {
      name: 'live success',
      answer: { status: 200, body: '{"nome":"CDI","valor":14.9}' },
      cache: CACHED,
      outcome: { value: 14.9, source: 'live' },
      banner: null,
      cacheAfter: 'replaced',
    },
    {
      name: 'status 500 with a cache',
      answer: { status: 500, body: '{"valor":15}' },
      cache: CACHED,
      outcome: { ...CACHED, source: 'cached' },
      banner: CACHED_BANNER,
    },
    {
      name: 'status 404 without a cache',
      answer: { status: 404, body: 'not found', contentType: 'text/plain' },
      outcome: UNAVAILABLE,
      banner: RED_BANNER,
    },
    {
      name: 'a body that is not JSON',
      answer: { status: 200, body: '<html>manutenção</html>', contentType: 'text/html' },
      cache: CACHED,
      outcome: { ...CACHED, source: 'cached' },
      banner: CACHED_BANNER,
    },
    {
      name: 'valor as the text "14,9"',
      answer: { status: 200, body: '{"valor":"14,9"}' },
      cache: CACHED,
      outcome: { ...CACHED, source: 'cached' },
      banner: CACHED_BANNER,
    },
    {
      name: 'valor null without a cache',
      answer: { status: 200, body: '{"valor":null}' },
      outcome: UNAVAILABLE,
      banner: RED_BANNER,
    },
    {
      name: 'valor missing',
      answer: { status: 200, body: '{"nome":"CDI"}' },
      cache: CACHED,
      outcome: { ...CACHED, source: 'cached' },
      banner: CACHED_BANNER,
    },
    {
      name: 'a server that never answers (time limit)',
      answer: { hang: true },
      cache: CACHED,
      fastForward: 10_500,
      outcome: { ...CACHED, source: 'cached' },
      banner: CACHED_BANNER,
    },
    {
      name: 'offline with a cache',
      offline: true,
      cache: CACHED,
      requests: 0,
      outcome: { ...CACHED, source: 'cached' },
      banner: CACHED_BANNER,
    },
    { name: 'offline without a cache', offline: true, requests: 0, outcome: UNAVAILABLE, banner: RED_BANNER },
    {
      name: 'a cached value of 0 counts as no cache',
      answer: { status: 500, body: '' },
      cache: { value: 0, timestamp: CACHED.timestamp },
      outcome: UNAVAILABLE,
      banner: RED_BANNER,
    },
    {
      name: 'a failed cache write (no rate store)',
      answer: { status: 200, body: '{"valor":14.9}' },
      withoutRateStore: true,
      outcome: UNAVAILABLE,
      banner: RED_BANNER,
    },
  ];

  for (const testCase of CASES) {
    test(`${testCase.name}: ${testCase.outcome.source}`, async (t) => {
      rates.answerWith(testCase.answer ?? { status: 500, body: '' });
      rates.requests.length = 0;
      const { page, watcher } = await openLab(t, {
        cache: testCase.cache,
        offline: testCase.offline,
        withoutRateStore: testCase.withoutRateStore,
      });
      // A refused or unanswered rate request is what some cases are about; nothing else may fail.
      watcher.expect(rateServiceProblem(), { required: false });
      // Without the rate's store the database is not the app's: every read of a missing store fails.
      if (testCase.withoutRateStore) watcher.expect(/One of the specified object stores was not found/);
      if (testCase.fastForward) {
        await until(() => rates.requests.some((request) => request.method === 'GET')); // the request is out
        await page.clock.fastForward(testCase.fastForward);
      }
      const outcome = await rateOutcome(page);

      if (testCase.outcome.source === 'live') {
        assert.equal(outcome.value, testCase.outcome.value);
        assert.equal(outcome.timestamp, new Date(Date.parse(outcome.timestamp)).toISOString());
        assert.deepEqual(
          await page.evaluate(readRateCache),
          { value: outcome.value, timestamp: outcome.timestamp },
          'cache replaced',
        );
      } else {
        assert.deepEqual(outcome, testCase.outcome);
        if (testCase.cache && !testCase.withoutRateStore) {
          assert.deepEqual(await page.evaluate(readRateCache), testCase.cache, 'cache kept');
        }
      }
      assert.equal(outcome.source, testCase.outcome.source);
      const gets = rates.requests.filter((request) => request.method === 'GET');
      assert.equal(gets.length, testCase.requests ?? 1);
      for (const request of gets) assert.match(request.url, /^\/api\/taxas\/v1\/cdi\?t=\d+$/);

      await openLabCard(page);
      assert.deepEqual(await banner(page), testCase.banner);
      const { text, error } = await statusBar(page);
      assert.deepEqual(
        { text, error },
        { text: 'Dados carregados do banco local.', error: false },
        'the service shows no status message',
      );
      assert.equal(await page.locator('#investmentAccountSelector option').count(), 3, 'the lab works');
      assert.deepEqual(watcher.problems, []);
    });
  }
});

describe('the lab and yields', () => {
  test('a projection from the live rate; with the rate unavailable the CDI account is refused, the fixed one is not', async (t) => {
    rates.answerWith({ status: 200, body: '{"valor":10}' });
    const stored = state({
      parameters: [
        { accountId: CDB.id, type: 'cdi', rate: 100 },
        { accountId: SAVINGS.id, type: 'prefixado', rate: 12 },
      ],
    });
    const { page, watcher } = await openLab(t, { stored });
    assert.equal((await rateOutcome(page)).source, 'live');
    await openLabCard(page);
    assert.equal(
      plain(await page.locator('#cdb-simulator-accordion-trigger .card-title').textContent()),
      'Laboratório de Estratégia',
    );

    await page.locator('#investmentAccountSelector').selectOption(CDB.id);
    assert.equal(plain(await page.locator('#labCurrentValue').inputValue()), 'R$ 10.000,00');
    assert.equal(await page.locator('#labProjectionDate').inputValue(), '20/05/2026', 'shown day first');
    await page.locator('#runProjectionBtn').click();
    assert.deepEqual(await resultRows(page), [
      'Valor Projetado Bruto: R$ 11.000,00',
      'Rendimento Bruto no Período: R$ 1.000,00',
      'IR Estimado (17,5% sobre o rendimento): -R$ 175,00',
      'Valor Líquido Projetado: R$ 10.825,00',
    ]);
    assert.match(await page.locator('#projectionResultContainer').textContent(), /Quando tiver um histórico de economia mensal/);

    // The same page after a failed fetch: the state goes to "unavailable" and the page redraws.
    await page.evaluate(() =>
      import('./js/data/state.js').then((state) => state.setDIRateState({ value: null, timestamp: null, source: 'unavailable' })),
    );
    assert.deepEqual(await banner(page), RED_BANNER);
    await page.locator('#investmentAccountSelector').selectOption(CDB.id);
    assert.equal(await page.locator('#runProjectionBtn').isDisabled(), true);
    assert.equal(await page.locator('#runProjectionBtn').textContent(), 'Projeção Indisponível');
    await page.locator('#investmentAccountSelector').selectOption(SAVINGS.id);
    await page.locator('#labProjectionDate').fill('2025-11-17'); // 181 days
    await page.locator('#runProjectionBtn').click();
    const rows = await resultRows(page);
    assert.match(rows[2], /^IR Estimado \(20,0% sobre o rendimento\): -R\$ /);
    assert.deepEqual(watcher.problems, []);
  });

  test('parameters set through the gear, then a yield recorded as income moves the account balance', async (t) => {
    rates.answerWith({ status: 200, body: '{"valor":14.9}' });
    const { page, watcher } = await openLab(t, { stored: state({ parameters: [] }) });
    await rateOutcome(page);
    await openLabCard(page);
    await page.locator('#investmentAccountSelector').selectOption(SAVINGS.id);
    assert.match(await page.locator('#investmentLabWorkspace').textContent(), /^Primeiro Passo!/);
    await page.locator('#configInvestmentBtn').click();
    assert.equal(await page.locator('#investmentParamsModalTitle').textContent(), 'Configurar: Poupança');
    await page.locator('#investmentType').selectOption('poupanca');
    assert.equal(await page.locator('#investmentRate').isVisible(), false);
    await page.getByRole('button', { name: 'Salvar Parâmetros' }).click();
    await waitForStatus(page, 'Parâmetros do investimento salvos!');
    assert.equal(await page.locator('#runProjectionBtn').isVisible(), true, 'the workspace shows without reselecting');
    assert.deepEqual((await readStoredState(page)).settings.investmentParameters, [
      { accountId: SAVINGS.id, type: 'poupanca', rate: 0 },
    ]);

    const balanceOf = (name) =>
      page.locator('#accountsDashboard .summary-card', { hasText: name }).locator('p').last().textContent().then(plain);
    assert.equal(await balanceOf('Poupança'), 'R$ 2.500,00');
    await page.locator('#launchYieldsButton').click();
    assert.deepEqual(await page.locator('#yieldAccount option').allTextContents(), ['CDB Liquidez Diária', 'Poupança']);
    assert.equal(await page.locator('#yieldDate').inputValue(), '20/05/2025', 'shown day first');
    await page.locator('#yieldAccount').selectOption(SAVINGS.id);
    await page.locator('#yieldAmount').pressSequentially('12,34');
    assert.equal(await page.locator('#yieldAmount').inputValue(), '12,34');
    await page.locator('#saveYieldButton').click();
    assert.deepEqual(await waitForStatus(page, 'Rendimento lançado com sucesso!'), {
      text: 'Rendimento lançado com sucesso!',
      visible: true,
      error: false,
    });
    assert.equal(await balanceOf('Poupança'), 'R$ 2.512,34');
    const saved = await readStoredState(page);
    assert.deepEqual(
      saved['2025'].Maio.income.map(({ id, ...entry }) => entry),
      [
        {
          description: 'Rendimento - Poupança',
          amount: 12.34,
          date: '2025-05-20',
          category: 'Rendimentos',
          accountId: SAVINGS.id,
          status: 'Recebido',
        },
      ],
    );
    assert.deepEqual(saved.settings.categories.income, ['Salário', 'Rendimentos']);
    assert.match(await page.locator('#incomeTable').textContent(), /Rendimento - Poupança/);
    assert.deepEqual(watcher.problems, []);
  });
});

// ---------------------------------------------------------------------------------------------
// Screenshots: the lab with a projection of an eight-digit balance in each banner state, and
// the yield window, in both themes, at the narrowest and widest window.

describe('screenshots', () => {
  const BIG = { ...CDB, balance: 99_999_999.99 };
  // The fetch outcomes themselves are tested above; here the page is put in each state.
  const STATES = {
    live: { value: 14.9, timestamp: '2025-05-20T12:00:00.000Z', source: 'live' },
    cached: { ...CACHED, source: 'cached' },
    unavailable: UNAVAILABLE,
  };
  for (const theme of ['light', 'dark']) {
    test(`the lab in its three banner states and the yield window, ${theme}, at 940 and 1920 px`, async (t) => {
      mkdirSync(screenshotDir, { recursive: true });
      rates.answerWith({ status: 200, body: '{"valor":14.9}' });
      const stored = state({
        theme,
        accounts: [CHECKING, BIG, SAVINGS],
        parameters: [{ accountId: BIG.id, type: 'prefixado', rate: 12.5 }],
      });
      const { page, watcher } = await openLab(t, { stored, colorScheme: theme, viewport: { width: 940, height: 900 } });
      await rateOutcome(page);
      await openLabCard(page);
      for (const width of [940, 1920]) {
        await page.setViewportSize({ width, height: 900 });
        for (const [name, rateStateValue] of Object.entries(STATES)) {
          await page.evaluate(
            (value) => import('./js/data/state.js').then((module) => module.setDIRateState(value)),
            rateStateValue,
          );
          assert.equal((await banner(page))?.kind ?? 'live', name);
          await page.locator('#investmentAccountSelector').selectOption(BIG.id);
          await page.locator('#runProjectionBtn').click();
          assert.match(plain(await page.locator('#projectionResultContainer').textContent()), /R\$ 112\.499\.999,99/);
          await animationsDone(page);
          assert.deepEqual(await overflowing(page, '#cdbSimulatorSection'), [], `${name} at ${width}: nothing sticks out`);
          await page
            .locator('#cdbSimulatorSection')
            .screenshot({ path: join(screenshotDir, `investment-lab-${name}-${theme}-${width}.png`) });
        }
        await page.locator('#launchYieldsButton').click();
        await page.locator('#yieldAmount').fill('');
        await page.locator('#yieldAmount').pressSequentially('99.999.999,99');
        await animationsDone(page);
        assert.deepEqual(await overflowing(page, '#yieldsModal .modal-content'), []);
        await page
          .locator('#yieldsModal .modal-content')
          .screenshot({ path: join(screenshotDir, `yields-window-${theme}-${width}.png`) });
        await page.locator('#cancelYieldsModal').click();
      }
      assert.deepEqual(watcher.problems, []);
    });
  }
});
