// One test file's setup: the staged front end served on 127.0.0.1 and a Chromium to
// open it in. Call startHarness() in before() and harness.close() in after().
import { launchChromium } from './browser.js';
import { stagedFrontendDir } from './staged-frontend.js';
import { startStaticServer } from './static-server.js';

export async function startHarness() {
  const server = await startStaticServer(await stagedFrontendDir());
  const browser = await launchChromium();
  return {
    baseUrl: server.url,
    browser,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}
