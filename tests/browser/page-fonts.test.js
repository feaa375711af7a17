// The pages' fonts, in Chromium over the staged front end: every element (and the icons'
// pseudo-elements) asks only for fonts the pages ship or for generic families, and the
// shipped faces load. A family the system lacks in a font list costs WebKit a slow lookup in
// the system's font library for every size and weight drawn, so a name such as 'Roboto' or
// Tailwind's default lists must never come back; and a face that fails to load would draw the
// page in another font.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { openApp, animationsDone } from './support/open-app.js';
import { watchPage } from './support/browser.js';

const CLOCK_START = new Date('2025-05-20T10:00:00');

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// A month with an expense and an income, so that the tables, the charts' SVG texts and the
// reminders are drawn too; the welcome window's hint uses the monospace font.
const LEDGER = {
  settings: {
    currentYear: 2025,
    theme: 'light',
    dataVersion: 2,
    hasSeenWelcome: false,
    categories: { income: ['Salário'], expense: ['Moradia'] },
    accounts: [{ id: 'a', name: 'Conta Corrente', type: 'checking', balance: 1000 }],
  },
  2025: {
    Maio: {
      income: [
        {
          id: 'i1',
          description: 'Salário',
          amount: 3000,
          date: '2025-05-05',
          category: 'Salário',
          accountId: 'a',
          status: 'Recebido',
        },
      ],
      expenses: [
        {
          id: 'e1',
          description: 'Aluguel',
          amount: 1200,
          date: '2025-05-25',
          category: 'Moradia',
          accountId: 'a',
          paymentStatus: 'Pendente',
        },
      ],
      movements: [],
    },
  },
};

// Runs in the page: the families asked for that are neither a shipped face nor generic, with
// where they were asked for, and the shipped faces' load states.
async function fontsAskedFor() {
  const GENERIC = new Set(['serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui', 'math', 'emoji']);
  const faces = [...document.fonts];
  const shipped = new Set(faces.map((face) => face.family.replace(/^["']|["']$/g, '').toLowerCase()));
  const foreign = new Map();
  for (const element of document.querySelectorAll('*')) {
    for (const pseudo of [null, '::before', '::after']) {
      const list = getComputedStyle(element, pseudo).fontFamily;
      for (const name of list.split(',').map((part) => part.trim().replace(/^["']|["']$/g, ''))) {
        const key = name.toLowerCase();
        if (!name || GENERIC.has(key) || shipped.has(key)) continue;
        if (!foreign.has(name))
          foreign.set(name, `${element.tagName.toLowerCase()}${element.id ? `#${element.id}` : ''}${pseudo ?? ''}`);
      }
    }
  }
  await document.fonts.ready;
  return {
    foreign: [...foreign].map(([name, where]) => `${name} (${where})`),
    failed: faces.filter((face) => face.status === 'error').map((face) => `${face.family} ${face.weight} ${face.style}`),
    loadedText: faces
      .filter((face) => face.family.includes('Inter') && face.status === 'loaded')
      .map((face) => `${face.weight} ${face.style}`),
  };
}

test('the main page asks only for its own fonts and generic families, and its text is drawn in Inter', async (t) => {
  const { page } = await openApp(harness, t, { viewport: { width: 1280, height: 900 }, clockStart: CLOCK_START, stored: LEDGER });
  await page.locator('#welcomeModal').waitFor({ state: 'visible' });
  await animationsDone(page);
  const { foreign, failed, loadedText } = await page.evaluate(fontsAskedFor);
  assert.deepEqual(foreign, []);
  assert.deepEqual(failed, []);
  // The first screen uses the regular, semibold and bold weights.
  for (const weight of ['400 normal', '600 normal', '700 normal'])
    assert.ok(loadedText.includes(weight), `${weight} in ${loadedText}`);
  assert.ok(await page.evaluate(() => document.fonts.check('600 16px Inter', 'Olá')));
});

test('the PIN gate asks only for its own fonts and generic families', async (t) => {
  const context = await harness.browser.newContext({ viewport: { width: 420, height: 500 } });
  t.after(() => context.close());
  const page = await context.newPage();
  watchPage(page, t);
  await page.addInitScript(() => {
    window.hostBridge = { invoke: () => Promise.resolve(null) };
  });
  await page.goto(`${harness.baseUrl}/pin.html`);
  const { foreign, failed, loadedText } = await page.evaluate(fontsAskedFor);
  assert.deepEqual(foreign, []);
  assert.deepEqual(failed, []);
  assert.ok(loadedText.includes('700 normal'), `bold in ${loadedText}`);
});
