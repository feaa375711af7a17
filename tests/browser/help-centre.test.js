// The help centre in Chromium: every topic opens its own page inside the help window,
// every picture of it loads, nothing is fetched from outside the app, and the update and
// support entries appear only with the addresses the build configuration gives.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { watchPage } from './support/browser.js';
import { bootFinished } from './support/open-app.js';
import { saveScreenshot } from './support/screenshots.js';
import { seedStoredState } from './support/stored-state.js';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const STATE = {
  settings: {
    currentYear: 2025,
    theme: 'light',
    dataVersion: 2,
    hasSeenWelcome: true,
    categories: { income: ['Salário'], expense: ['Moradia'] },
    accounts: [],
  },
};

// Opens the main page with the help window open. `buildInfo` replaces the build's module.
async function openHelpCentre(t, { buildInfo, theme = 'light', viewport = { width: 1280, height: 800 } } = {}) {
  const context = await harness.browser.newContext({ viewport, locale: 'pt-BR' });
  t.after(() => context.close());
  const page = await context.newPage();
  const watcher = watchPage(page, t);
  const outside = [];
  page.on('request', (request) => {
    const url = request.url();
    // The CDI rate request goes to the harness's own stand-in, as every page's does.
    const ownRateService = url.startsWith(harness.rateServer.url);
    if (!url.startsWith(harness.baseUrl) && !url.startsWith('data:') && !ownRateService) outside.push(url);
  });
  if (buildInfo) {
    await page.route('**/js/core/buildInfo.js', (route) =>
      route.fulfill({
        contentType: 'text/javascript',
        body: `export const BUILD_INFO = Object.freeze(${JSON.stringify(buildInfo)});`,
      }),
    );
  }
  await seedStoredState(page, harness.baseUrl, { ...STATE, settings: { ...STATE.settings, theme } });
  await page.goto(`${harness.baseUrl}/index.html`);
  await bootFinished(page);
  await page.locator('#openHelpCenterButton').click();
  return { page, watcher, outside };
}

// Every link of the document (and of the help centre's shown topic) with where it leads.
const linksOf = (root) =>
  root.evaluate(() =>
    [...document.querySelectorAll('a[href]')].map((a) => ({
      text: a.textContent.trim(),
      href: a.href,
      shown: a.getClientRects().length > 0,
    })),
  );

describe('topics', () => {
  test('each of the 23 topics opens its page in the help window, with its picture loaded', async (t) => {
    const { page, watcher, outside } = await openHelpCentre(t);
    const topics = await page
      .locator('#helpTopicList a[data-help-topic]')
      .evaluateAll((links) => links.map((link) => ({ topic: link.dataset.helpTopic, title: link.textContent.trim() })));
    assert.equal(topics.length, 23);
    assert.equal(new Set(topics.map(({ topic }) => topic)).size, 23);

    const topicPage = page.locator('#helpTopicContent .help-page');
    for (const { topic, title } of topics) {
      const link = page.locator(`#helpTopicList a[data-help-topic="${topic}"]`);
      const module = link.locator('xpath=ancestor::div[contains(@class,"collapsible-content")]');
      const trigger = page.locator(`#${(await module.getAttribute('id')).replace('content', 'trigger')}`);
      // Collapsed modules keep their links in the layout (zero height): open the module first.
      if (!(await module.evaluate((el) => el.classList.contains('expanded')))) await trigger.click();
      await link.click();

      await page.locator('#helpTopicViewer').waitFor({ state: 'visible' });
      assert.equal(await page.locator('#helpTopicList').isVisible(), false, topic);
      // The page is the topic's own, in Portuguese, with its steps and a loaded picture.
      await topicPage.locator('h1').waitFor();
      assert.equal(await topicPage.locator('h1').textContent(), title, topic);
      const content = await topicPage.evaluate((shown) => ({
        lang: document.documentElement.lang,
        steps: shown.querySelectorAll('ol > li').length,
        images: [...shown.querySelectorAll('img')].map((img) => ({
          src: img.getAttribute('src'),
          alt: img.alt,
          loaded: img.complete && img.naturalWidth > 0,
        })),
        inlineStyles: shown.querySelectorAll('[style]').length,
        scripts: shown.querySelectorAll('script').length,
        links: [...shown.querySelectorAll('a[href]')].map((a) => a.href),
      }));
      // Pictures may still be arriving right after the heading: wait for them.
      if (!content.images.every((image) => image.loaded)) {
        await topicPage.locator('img').evaluateAll((images) => Promise.all(images.map((img) => img.decode().catch(() => {}))));
        content.images = await topicPage.locator('img').evaluateAll((images) =>
          images.map((img) => ({
            src: img.getAttribute('src'),
            alt: img.alt,
            loaded: img.complete && img.naturalWidth > 0,
          })),
        );
      }
      assert.equal(content.lang, 'pt-BR', topic);
      assert.ok(content.steps >= 3, `${topic}: ${content.steps} steps`);
      assert.deepEqual(
        content.images.map(({ src, loaded }) => ({ src, loaded })),
        [{ src: `${harness.baseUrl}/help/img/${topic}.png`, loaded: true }],
        topic,
      );
      assert.notEqual(content.images[0].alt, '', topic);
      assert.equal(content.inlineStyles, 0, topic);
      assert.equal(content.scripts, 0, topic);
      for (const href of content.links) assert.ok(href.startsWith(harness.baseUrl), `${topic}: ${href}`);

      if (topic === '3-4') await saveScreenshot(page, 'help-topic-3-4');
      await page.locator('#helpTopicBack').click();
      await page.locator('#helpTopicList').waitFor({ state: 'visible' });
    }
    assert.deepEqual(outside, []);
    assert.deepEqual(watcher.problems, []);
  });

  test('the help window opens on the list again, and a topic follows the dark theme', async (t) => {
    const { page } = await openHelpCentre(t, { theme: 'dark', viewport: { width: 940, height: 700 } });
    await page.locator('#help-trigger-5').click();
    await page.locator('#helpTopicList a[data-help-topic="5-2"]').click();
    const topicPage = page.locator('#helpTopicContent .help-page');
    await topicPage.locator('h1').waitFor();
    assert.equal(await topicPage.evaluate((shown) => getComputedStyle(shown).backgroundColor), 'rgb(31, 41, 55)');
    assert.equal(await topicPage.locator('h1').evaluate((h1) => getComputedStyle(h1).color), 'rgb(96, 165, 250)');
    // The topic fits the window: no sideways scrolling at the narrowest width.
    assert.equal(await page.locator('#helpTopicContent').evaluate((box) => box.scrollWidth <= box.clientWidth), true);
    await saveScreenshot(page, 'help-topic-dark-940');

    await page.keyboard.press('Escape');
    await page.locator('#openHelpCenterButton').click();
    assert.equal(await page.locator('#helpTopicList').isVisible(), true);
    assert.equal(await page.locator('#helpTopicViewer').isVisible(), false);
  });
});

describe('addresses from the build configuration', () => {
  test('a build without addresses shows no update page, no support contact and no outside link', async (t) => {
    const { page } = await openHelpCentre(t);
    assert.equal(await page.locator('#helpSystemSection').isVisible(), false);
    assert.equal(await page.locator('#helpSupportSection').isVisible(), false);
    assert.equal(await page.locator('#helpVersionChip').textContent(), 'v4.6.2');
    const outsideLinks = (await linksOf(page)).filter(({ href }) => !href.startsWith(harness.baseUrl));
    assert.deepEqual(outsideLinks, []);
    await saveScreenshot(page, 'help-centre-no-addresses');
  });

  test('given addresses appear exactly; unusable ones stay hidden', async (t) => {
    const buildInfo = {
      productName: 'Veyra',
      version: '9.8.7',
      updateUrl: 'https://atualizacoes.exemplo.test/veyra',
      supportWhatsapp: '+55 11 98765-4321',
      supportFormUrl: 'javascript:alert(1)',
      supportEmail: 'ajuda@exemplo.test',
    };
    const { page } = await openHelpCentre(t, { buildInfo });
    assert.equal(await page.locator('#helpVersionChip').textContent(), 'v9.8.7');
    const shown = (await linksOf(page)).filter(({ shown, href }) => shown && !href.startsWith(harness.baseUrl));
    assert.deepEqual(
      shown.map(({ text, href }) => [text, href]),
      [
        ['Verificar Atualizações', 'https://atualizacoes.exemplo.test/veyra'],
        ['WhatsApp Direto', 'https://wa.me/5511987654321?text=Ol%C3%A1!%20Preciso%20de%20ajuda%20com%20o%20Veyra.'],
        ['E-mail', 'mailto:ajuda@exemplo.test'],
      ],
    );
    assert.equal(await page.locator('#helpFormLink').isVisible(), false);
    assert.equal(await page.locator('#helpFormLink').getAttribute('href'), null);
    await saveScreenshot(page, 'help-centre-with-addresses');
  });
});
