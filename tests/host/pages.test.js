// What the pages get from the host: the page protocol (unknown paths, modules), the web
// platform they rely on (IndexedDB that survives a restart, crypto, fetch to another
// origin) and the command bridge's refusals.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanupFor } from './support/cleanup.js';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { IDENTIFIER, createProfile, launchDriver } from './support/app.js';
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

// Starts the driver without a PIN, with the main page loaded.
async function startUnlocked(profile, env = {}) {
  const app = await launchDriver({ display, profile, env });
  await app.waitForPage('main', '/index.html');
  return app;
}

// Ends the app the way a page can: exit_app. The reply may not arrive before the end.
async function exitApp(app) {
  await app.run('main', () => {
    setTimeout(() => window.hostBridge.invoke('exit_app'), 0);
    return true;
  });
  return withTimeout(app.exited, 15000, 'the application to end after exit_app');
}

test('IndexedDB written by the main page is still there after a restart', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const record = { id: 'probe', text: 'Café com pão: R$ 12,50', numbers: [1, 2.5, -3], at: Date.now() };

  const first = await startUnlocked(profile);
  defer(() => first.stop());
  await first.run(
    'main',
    (value) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('e2e-persistence', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('things', { keyPath: 'id' });
        open.onerror = () => reject(String(open.error));
        open.onsuccess = () => {
          const tx = open.result.transaction('things', 'readwrite');
          tx.objectStore('things').put(value);
          tx.oncomplete = () => {
            open.result.close();
            resolve(true);
          };
          tx.onerror = () => reject(String(tx.error));
        };
      }),
    record,
  );
  assert.deepEqual(await exitApp(first), { code: 0, signal: null });
  // The web data lives in the application's own folder under XDG_DATA_HOME.
  const webData = readdirSync(join(profile.dataHome, IDENTIFIER), { recursive: true });
  assert.ok(
    webData.some((path) => /indexeddb/i.test(path)),
    `web data folder: ${webData.join(', ')}`,
  );

  // A restart comes after the whole first run has ended: its network process keeps the
  // IndexedDB files open until it has finished, and would hold up the second run's open.
  await waitFor("the first run's web processes to end", () => first.groupEnded(), { timeout: 15000 });
  const second = await startUnlocked(profile);
  defer(() => second.stop());
  const stored = await second.run(
    'main',
    (id) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('e2e-persistence', 1);
        open.onupgradeneeded = () => reject('the database did not exist any more');
        open.onerror = () => reject(String(open.error));
        open.onsuccess = () => {
          const get = open.result.transaction('things').objectStore('things').get(id);
          get.onsuccess = () => resolve(get.result ?? null);
          get.onerror = () => reject(String(get.error));
        };
      }),
    record.id,
  );
  assert.deepEqual(stored, record);
});

describe('the pages served by the host', () => {
  let profile;
  let app;
  let server;
  before(async () => {
    profile = createProfile();
    server = await startJsonServer({ cdi: 14.9 });
    // The pages may reach the network only at the CDI rate service's origin.
    app = await startUnlocked(profile, { VEYRA_DI_RATE_BASE_URL: server.url });
  });
  after(async () => {
    await app?.stop();
    await server?.close();
    profile?.remove();
  });

  // WebKit refuses a module served with a type other than JavaScript, so the import
  // itself checks the content type.
  test('ES modules load, and module imports resolve against the page', async () => {
    // js/data/state imports further modules of its own.
    const exports = await app.run('main', async () => Object.keys(await import('./js/data/state.js')));
    assert.ok(exports.includes('subscribe') && exports.includes('notifySubscribers'), `exports: ${exports}`);
  });

  // A face the view refuses (a wrong content type, a blocked source) would draw the page in
  // another font, found through a slow search of the system's fonts.
  test('the text font and the icon fonts load from the app', async () => {
    const faces = await app.run('main', async () => {
      await document.fonts.ready;
      return [...document.fonts]
        .filter((face) => face.status !== 'unloaded')
        .map((face) => `${face.family} ${face.weight} ${face.status}`);
    });
    assert.ok(faces.length > 0 && faces.every((face) => face.endsWith(' loaded')), `faces: ${faces}`);
    for (const face of ['Inter 400', 'Inter 700', 'Font Awesome 7 Free 900']) {
      assert.ok(
        faces.some((loaded) => loaded.startsWith(face)),
        `${face} in ${faces}`,
      );
    }
  });

  test('crypto.getRandomValues gives fresh random values in a secure context', async () => {
    const result = await app.run('main', () => {
      const draw = () => Array.from(crypto.getRandomValues(new Uint32Array(8)));
      return { secure: isSecureContext, first: draw(), second: draw() };
    });
    assert.equal(result.secure, true);
    assert.equal(result.first.length, 8);
    assert.notDeepEqual(result.first, result.second);
  });

  test('fetch reaches the CDI server on another origin, which sees the page origin', async () => {
    const result = await app.run(
      'main',
      async (url) => {
        const response = await fetch(`${url}/api/taxas/v1/cdi`);
        return { status: response.status, body: await response.json() };
      },
      server.url,
    );
    assert.deepEqual(result, { status: 200, body: { cdi: 14.9 } });
    // The page's own boot asks for the rate too (with a ?t= stamp): only this call is the test's.
    assert.deepEqual(
      server.requests.filter((request) => request.url === '/api/taxas/v1/cdi'),
      [{ method: 'GET', url: '/api/taxas/v1/cdi', origin: 'veyra://app' }],
    );
    assert.ok(
      server.requests.every((request) => request.origin === 'veyra://app'),
      JSON.stringify(server.requests),
    );
  });

  test('the bridge rejects unknown commands and missing or wrongly typed arguments with a text', async () => {
    const calls = [
      { command: 'no_such_command', args: undefined, names: 'no_such_command' },
      { command: 'verify_pin_internal', args: undefined, names: 'verify_pin_internal' },
      { command: 'verify_pin_internal', args: {}, names: 'pin' },
      { command: 'verify_pin_internal', args: { pin: 1234 }, names: 'pin' },
      { command: 'set_pin', args: { newPin: null }, names: 'newPin' },
      {
        command: 'save_file_dialog',
        args: { defaultFilename: 'a.csv', data: 'x', filterName: 'CSV', filterExtensions: 'csv' },
        names: 'filterExtensions',
      },
    ];
    const outcomes = await app.run(
      'main',
      async (list) => {
        const results = [];
        for (const { command, args } of list) {
          try {
            results.push({ resolved: await window.hostBridge.invoke(command, args) });
          } catch (error) {
            results.push({ rejected: error });
          }
        }
        return results;
      },
      calls,
    );
    calls.forEach((call, index) => {
      const outcome = outcomes[index];
      assert.equal(typeof outcome.rejected, 'string', `${call.command} ${JSON.stringify(call.args)}: ${JSON.stringify(outcome)}`);
      assert.ok(outcome.rejected.includes(call.names), `"${outcome.rejected}" should name ${call.names}`);
    });
    // The same bridge answers a well-formed call, and the rejected set_pin changed nothing.
    assert.equal(await app.run('main', () => window.hostBridge.invoke('get_pin_status')), false);
  });

  test('an unknown path is answered with the main page, and the view never leaves its own page', async () => {
    const same = await app.run('main', async () => {
      const text = async (path) => (await fetch(path)).text();
      return (await text('/does/not/exist')) === (await text('/index.html'));
    });
    assert.equal(same, true);

    await app.run('main', () => {
      setTimeout(() => {
        location.href = 'veyra://app/does/not/exist';
      }, 0);
      return true;
    });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const page = await app.run('main', () => ({
      path: location.pathname,
      hasMainTitle: document.getElementById('mainTitle') !== null,
    }));
    assert.deepEqual(page, { path: '/index.html', hasMainTitle: true });
  });
});
