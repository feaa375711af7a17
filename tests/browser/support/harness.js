// One test file's setup: the staged front end served on 127.0.0.1 and a Chromium to
// open it in. Call startHarness() in before() and harness.close() in after().
//
// Every page opened in a context of this browser asks a local stand-in for the CDI rate
// service (a live answer), never the public one: the address goes into the pages' storage
// before their scripts run. A page address's diRateBaseUrl parameter still wins over it.
import { launchChromium } from './browser.js';
import { stagedFrontendDir } from './staged-frontend.js';
import { startStaticServer } from './static-server.js';
import { startRateServer } from './rate-server.js';
import { patient } from '../../patience.js';

function pointRateServiceAt(url) {
  try {
    localStorage.setItem('veyra.diRateBaseUrl', url);
  } catch {
    /* pages without storage (about:blank) fetch nothing */
  }
}

export async function startHarness() {
  // The main page in a plain browser: the host bridge's substitute stands in for the host.
  const server = await startStaticServer(await stagedFrontendDir(), { hostMock: true });
  const rateServer = await startRateServer();
  const browser = await launchChromium();
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const context = await newContext(options);
    // Playwright's own limits (30 s for an action, a wait or a page load) for a quiet machine.
    context.setDefaultTimeout(patient(30_000));
    context.setDefaultNavigationTimeout(patient(30_000));
    await context.addInitScript(pointRateServiceAt, rateServer.url);
    return context;
  };
  return {
    baseUrl: server.url,
    browser,
    rateServer,
    async close() {
      await browser.close();
      await rateServer.close();
      await server.close();
    },
  };
}
