// The CDI rate in the real executable: with VEYRA_DI_RATE_BASE_URL pointing at a rate server
// of this test on 127.0.0.1, the main page fetches the rate from it (the page's content policy
// lets it through) and the investment lab shows no banner; after a restart with that server
// gone, the page falls back to the rate it cached and the lab shows the amber banner with the
// date of that rate.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createProfile, launchDriver } from './support/app.js';
import { cleanupFor } from './support/cleanup.js';
import { startDisplay } from './support/display.js';
import { startJsonServer } from './support/http-server.js';
import { waitFor, withTimeout } from './support/wait.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: false });
});
after(async () => {
  await display?.close();
});

// Waits for the boot and for the rate fetch's outcome; gives the rate state, the lab's banner
// and the page address.
const rateOutcome = () =>
  new Promise((resolve, reject) => {
    const deadline = Date.now() + 25000;
    const check = async () => {
      const { appBoot } = await import('./js/core/main.js');
      await appBoot;
      const { diRateState } = await import('./js/data/state.js');
      if (diRateState.source === 'none') {
        if (Date.now() > deadline) reject(new Error('no rate outcome'));
        else setTimeout(check, 100);
        return;
      }
      const banner = document.querySelector('#cdbSimulatorContent [data-banner]');
      resolve({
        state: { ...diRateState },
        banner: banner ? { kind: banner.dataset.banner, text: banner.textContent.trim() } : null,
        search: location.search,
      });
    };
    check().catch((error) => reject(String(error)));
  });

const localDate = (iso) => {
  const date = new Date(iso);
  return `${String(date.getDate()).padStart(2, '0')}/${String(date.getMonth() + 1).padStart(2, '0')}/${date.getFullYear()}`;
};

async function startWithRateService(profile, baseUrl) {
  const app = await launchDriver({ display, profile, env: { VEYRA_DI_RATE_BASE_URL: baseUrl } });
  await app.waitForPage('main', '/index.html');
  return app;
}

async function exitApp(app) {
  await app.run('main', () => {
    setTimeout(() => window.hostBridge.invoke('exit_app'), 0);
    return true;
  });
  return withTimeout(app.exited, 15000, 'the application to end after exit_app');
}

test('the rate comes from the configured service; with the service gone the cached rate shows its banner', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const server = await startJsonServer({ nome: 'CDI', valor: 14.9 });
  let serverOpen = true;
  defer(() => (serverOpen ? server.close() : undefined));

  const first = await startWithRateService(profile, server.url);
  defer(() => first.stop());
  const live = await first.run('main', rateOutcome);
  assert.equal(new URLSearchParams(live.search).get('diRateBaseUrl'), server.url, `page address: ${live.search}`);
  assert.equal(live.state.source, 'live');
  assert.equal(live.state.value, 14.9);
  assert.equal(live.banner, null);
  assert.ok(
    server.requests.some((request) => request.method === 'GET' && /^\/api\/taxas\/v1\/cdi\?t=\d+$/.test(request.url)),
    `requests: ${JSON.stringify(server.requests)}`,
  );
  assert.deepEqual(await exitApp(first), { code: 0, signal: null });
  await waitFor("the first run's web processes to end", () => first.groupEnded(), { timeout: 15000 });

  // The same address, now refused: the rate of the first run comes from the cache.
  await server.close();
  serverOpen = false;
  const second = await startWithRateService(profile, server.url);
  defer(() => second.stop());
  const cached = await second.run('main', rateOutcome);
  assert.deepEqual(cached.state, { value: 14.9, timestamp: live.state.timestamp, source: 'cached' });
  assert.deepEqual(cached.banner, {
    kind: 'cached',
    text: `Usando taxa DI de ${localDate(live.state.timestamp)} (cache). Conecte-se para dados mais recentes.`,
  });
});
