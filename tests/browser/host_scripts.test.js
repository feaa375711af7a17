// The two scripts between the main page and the host's bridge, served as the browser tests serve
// in Chromium: scripts/host-mock.js (the browser substitute, dev/host-mock.js) and
// js/core/host_bridge.js.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { watchPage } from './support/browser.js';
import HOST_COMMANDS from '../../src/js/core/hostCommands.json' with { type: 'json' };

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// A blank page on the staged server's origin, so that the scripts load over http as
// the pages load them. `setup` runs in the page before anything else.
async function openBlankPage(t, setup, setupArg) {
  const context = await harness.browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  const watcher = watchPage(page, t);
  const alerts = [];
  page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    dialog.dismiss();
  });
  const url = `${harness.baseUrl}/__blank.html`;
  await page.route(url, (route) =>
    route.fulfill({
      contentType: 'text/html; charset=utf-8',
      body: '<!DOCTYPE html><html><head><link rel="icon" href="data:,"></head><body></body></html>',
    }),
  );
  if (setup) await page.addInitScript(setup, setupArg);
  await page.goto(url);
  return { page, watcher, alerts };
}

const loadHostMock = (page) => page.addScriptTag({ url: '/scripts/host-mock.js' });
const invoke = (page, command, args) =>
  page.evaluate(
    async ([name, values]) => {
      const result = await window.hostBridge.invoke(name, values);
      return result === undefined ? 'undefined' : result;
    },
    [command, args],
  );

describe('scripts/host-mock.js', () => {
  test('leaves the host bridge alone when the page already has one', async (t) => {
    const { page, watcher } = await openBlankPage(t, () => {
      window.hostBridge = { invoke: async () => 'host' };
    });
    await loadHostMock(page);

    assert.equal(await invoke(page, 'get_pin_status'), 'host');
    const consoleMessages = await watcher.consoleMessages();
    assert.deepEqual(
      consoleMessages.filter((m) => m.text.includes('[MOCK]')),
      [],
    );
    assert.deepEqual(watcher.problems, []);
  });

  test('answers each command as the browser substitute and never shows a PIN', async (t) => {
    const { page, watcher, alerts } = await openBlankPage(t);
    await loadHostMock(page);

    const cases = [
      ['get_pin_status', undefined, false],
      ['verify_pin_internal', { pin: '1234' }, true],
      ['verify_pin_internal', { pin: '9876' }, false],
      ['set_pin', { newPin: '4321' }, 'undefined'],
      ['remove_pin', undefined, 'undefined'],
      ['set_recovery_key_hash', { recoveryKey: 'VYR-SEGREDO-01' }, 'undefined'],
      [
        'save_file_dialog',
        { defaultFilename: 'backup.json', data: '{}', filterName: 'Arquivo JSON', filterExtensions: ['json'] },
        'undefined',
      ],
    ];
    for (const [command, args, expected] of cases) {
      assert.equal(await invoke(page, command, args), expected, `${command} ${JSON.stringify(args)}`);
    }

    const consoleMessages = await watcher.consoleMessages();
    assert.match(consoleMessages[0].text, /^\[MOCK\] Interface do host não encontrada/);
    const invoked = consoleMessages.filter((m) => m.text.startsWith('[MOCK] Invoked command: '));
    assert.deepEqual(
      invoked.map((m) => m.values[1]),
      cases.map(([command]) => command),
    );
    assert.deepEqual(
      invoked.find((m) => m.values[1] === 'save_file_dialog').values[2].filterExtensions,
      ['json'],
      'arguments without secrets are logged as they are',
    );

    // set_pin and remove_pin each tell the developer to restart inside the host.
    assert.equal(alerts.length, 2);
    for (const alert of alerts) assert.match(alert, /host/);

    const everythingShown = JSON.stringify({ consoleMessages, alerts });
    for (const secret of ['1234', '9876', '4321', 'SEGREDO']) {
      assert.ok(!everythingShown.includes(secret), `${secret} must not be shown`);
    }
    assert.deepEqual(watcher.problems, []);
  });

  test('paces verify_pin_internal as the host does: four free wrong answers, then waits that double', async (t) => {
    const { page } = await openBlankPage(t);
    await page.clock.install({ time: new Date('2025-03-10T09:00:00') });
    await page.clock.pauseAt(new Date('2025-03-10T09:01:00'));
    await loadHostMock(page);

    for (let attempt = 1; attempt <= 4; attempt += 1) {
      assert.equal(await invoke(page, 'verify_pin_internal', { pin: '0000' }), false, `attempt ${attempt}`);
    }
    assert.deepEqual(await invoke(page, 'verify_pin_internal', { pin: '0000' }), { waitSeconds: 30 });
    await page.clock.runFor(29000);
    assert.deepEqual(await invoke(page, 'verify_pin_internal', { pin: '1234' }), { waitSeconds: 1 }, 'nothing checked meanwhile');
    await page.clock.runFor(1000);
    assert.deepEqual(await invoke(page, 'verify_pin_internal', { pin: '0000' }), { waitSeconds: 60 });
    await page.clock.runFor(60000);
    assert.equal(await invoke(page, 'verify_pin_internal', { pin: '1234' }), true);
    assert.equal(await invoke(page, 'verify_pin_internal', { pin: '0000' }), false, 'the right PIN cleared the count');
    assert.equal(await invoke(page, 'get_lock_notice'), null);
  });

  test('answers exactly the host commands: any other name is refused, as the host refuses it', async (t) => {
    const { page } = await openBlankPage(t);
    await loadHostMock(page);
    const outcomes = await page.evaluate(
      async (names) => {
        // A listed command may still refuse arguments it does not take (the backup commands
        // want the id a begin gave); what counts here is that its name is known.
        const outcome = (name) =>
          window.hostBridge.invoke(name, {}).then(
            () => 'answered',
            (error) => (String(error).startsWith('Comando desconhecido') ? `refused: ${error}` : 'answered'),
          );
        const all = {};
        for (const name of names) all[name] = await outcome(name);
        return all;
      },
      [...HOST_COMMANDS, 'open_file', 'toString', ''],
    );
    assert.deepEqual(outcomes, {
      ...Object.fromEntries(HOST_COMMANDS.map((name) => [name, 'answered'])),
      open_file: 'refused: Comando desconhecido: open_file',
      toString: 'refused: Comando desconhecido: toString',
      '': 'refused: Comando desconhecido: ',
    });
  });

  test('keeps backups sent in pieces as the host does, lists them newest first and reads them back in pieces', async (t) => {
    const { page } = await openBlankPage(t);
    await loadHostMock(page);

    const summary = { entries: 2, accounts: [{ name: 'Caixa', balance: 10.5 }] };
    const text = JSON.stringify({ settings: { categories: ['Mercado'] }, filler: 'é'.repeat(1.5 * 2 ** 20) });
    const begun = await invoke(page, 'begin_backup', { summary });
    for (let at = 0; at < text.length; at += begun.chunkBytes) {
      await invoke(page, 'append_backup', { backupId: begun.backupId, text: text.slice(at, at + begun.chunkBytes) });
    }
    const written = await invoke(page, 'finish_backup', { backupId: begun.backupId });
    assert.match(written.file, /^veyra-backup-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}Z\.json$/);

    const listed = await invoke(page, 'list_backups');
    assert.equal(listed.backups.length, 1);
    assert.deepEqual(listed.backups[0].summary, summary);
    assert.equal(listed.totalBytes, text.length);

    const opened = await invoke(page, 'read_backup', { file: written.file });
    let back = '';
    let offset = 0;
    while (offset !== null) {
      const piece = await invoke(page, 'read_backup_chunk', { readId: opened.readId, offset });
      back += piece.text;
      offset = piece.next;
    }
    assert.equal(back, text);

    // A fault the page must report: the write answers its code and nothing is listed.
    await page.evaluate(() => {
      window.__veyraBackupError = 'no-space';
    });
    const second = await invoke(page, 'begin_backup', { summary });
    assert.deepEqual(await invoke(page, 'finish_backup', { backupId: second.backupId }), { error: 'no-space' });
    assert.equal((await invoke(page, 'list_backups')).backups.length, 1);
    assert.deepEqual(await invoke(page, 'read_backup', { file: 'veyra-backup-2020-01-01T00-00-00-000Z.json' }), {
      error: 'missing',
    });
  });

  const overrides = [
    ['localStorage', (pin) => window.localStorage.setItem('veyra.devPin', pin)],
    [
      'a global set before the script',
      (pin) => {
        window.VEYRA_DEV_PIN = pin;
      },
    ],
  ];
  for (const [where, setup] of overrides) {
    test(`takes the development PIN from ${where}`, async (t) => {
      const { page } = await openBlankPage(t, setup, '2580');
      await loadHostMock(page);

      assert.equal(await invoke(page, 'verify_pin_internal', { pin: '2580' }), true);
      assert.equal(await invoke(page, 'verify_pin_internal', { pin: '1234' }), false);
    });
  }
});

describe('js/core/host_bridge.js saveFileWithDialog', () => {
  // Runs in the page: a bridge that records its calls and answers as told.
  function installRecordingBridge(answer) {
    window.__hostCalls = [];
    window.hostBridge = {
      invoke(command, args) {
        window.__hostCalls.push({ command, args });
        return 'error' in answer ? Promise.reject(answer.error) : Promise.resolve(answer.result);
      },
    };
  }

  const saveBackup = (page) =>
    page.evaluate(async () => {
      const { saveFileWithDialog } = await import('/js/core/host_bridge.js');
      const saved = await saveFileWithDialog('veyra-backup.json', '{"a":1}', 'Arquivo JSON', ['json']);
      return { saved: saved === undefined ? 'undefined' : saved, calls: window.__hostCalls };
    });

  const answers = [
    ['the file was written', { result: true }, true],
    ['the dialog was cancelled', { result: false }, false],
    ['the call failed', { error: 'Permissão negada' }, false],
  ];
  for (const [name, answer, expected] of answers) {
    test(`completes with ${expected} when ${name}`, async (t) => {
      const { page, watcher } = await openBlankPage(t, installRecordingBridge, answer);
      if ('error' in answer) watcher.expect(/Erro ao invocar o comando save_file_dialog: Permissão negada/);
      const { saved, calls } = await saveBackup(page);

      assert.equal(saved, expected);
      assert.deepEqual(calls, [
        {
          command: 'save_file_dialog',
          args: { defaultFilename: 'veyra-backup.json', data: '{"a":1}', filterName: 'Arquivo JSON', filterExtensions: ['json'] },
        },
      ]);
      const errors = (await watcher.consoleMessages()).filter((m) => m.type === 'error').map((m) => m.text);
      assert.deepEqual(errors, 'error' in answer ? ['Erro ao invocar o comando save_file_dialog: Permissão negada'] : []);
      assert.deepEqual(watcher.problems, []);
    });
  }

  test('invokeHost sends a command of the host to the bridge, and refuses any other before it leaves', async (t) => {
    const { page } = await openBlankPage(t, installRecordingBridge, { result: 'ok' });
    const outcomes = await page.evaluate(async () => {
      const { invokeHost } = await import('/js/core/host_bridge.js');
      const outcome = (promise) =>
        promise.then(
          (value) => `ok: ${value}`,
          (error) => `refused: ${error.message ?? error}`,
        );
      const sent = await outcome(invokeHost('get_pin_status'));
      const unknown = await outcome(invokeHost('get_pin_statuss'));
      const calls = window.__hostCalls.map((call) => call.command);
      delete window.hostBridge;
      const noBridge = await outcome(invokeHost('get_pin_status'));
      return { sent, unknown, calls, noBridge };
    });
    assert.deepEqual(outcomes, {
      sent: 'ok: ok',
      unknown: 'refused: Comando do host desconhecido: get_pin_statuss',
      calls: ['get_pin_status'],
      noBridge: 'refused: Interface do host indisponível.',
    });
  });

  test("completes with the substitute's empty result in a plain browser", async (t) => {
    const { page } = await openBlankPage(t, () => {
      window.__hostCalls = [];
    });
    await loadHostMock(page);
    assert.equal((await saveBackup(page)).saved, 'undefined');
  });
});
