// The security panel in Chromium, with host-mock as the bridge and every host command
// recorded: the three steps that turn the lock on, closing half-way, the PIN checks, changing
// and removing a PIN, host failures, and how each step looks in both themes.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { saveScreenshot } from './support/screenshots.js';
import {
  sharedRecordedApp,
  bridgeCalls,
  answerCommand,
  refuseCommand,
  forgetAnswer,
  waitForStatus,
  isOpen,
} from './support/recorded-app.js';
import { animationsDone } from './support/open-app.js';

const KEY_FORM = /^VYR(-[ABCDEFGHJKLMNPQRSTUVWXYZ23456789]{4}){4}$/;
const DEV_PIN = '1234'; // host-mock's development PIN

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

function storedState(theme = 'light') {
  return {
    settings: {
      currentYear: 2025,
      theme,
      dataVersion: 2,
      hasSeenWelcome: true,
      categories: { income: ['Salário'], expense: ['Moradia'] },
      accounts: [],
    },
  };
}

const openShared = sharedRecordedApp(() => harness);
async function openApp(t, { theme = 'light', permissions = [] } = {}) {
  const opened = await openShared(t, { stored: storedState(theme), permissions });
  // Let the boot's status message go, so that the panel's messages are the only ones.
  await opened.page.clock.runFor(2500);
  return opened;
}

const commandsSent = async (page) => (await bridgeCalls(page)).map((call) => call.command);

// What the panel shows: which blocks are visible, the status text and the buttons.
function panelView(page) {
  return page.locator('#securityModal').evaluate((panel) => {
    const visible = (id) => {
      const el = document.getElementById(id);
      return Boolean(el) && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
    };
    return {
      open: panel.style.display === 'flex',
      status: visible('securityStatus') ? document.getElementById('securityStatus').textContent.trim() : null,
      currentPin: visible('currentPinInput'),
      newPins: visible('newPinInput') && visible('confirmPinInput'),
      keyShown: visible('recoveryKeyDisplay') ? document.getElementById('recoveryKeyDisplay').textContent : null,
      keyConfirm: visible('recoveryKeyConfirmInput'),
      close: visible('cancelSecurityModal'),
      save: visible('savePinButton') ? document.getElementById('savePinButton').textContent : null,
      remove: visible('removePinButton'),
    };
  });
}

const NO_PIN_VIEW = {
  open: true,
  status: 'A proteção por PIN está DESATIVADA.Adicione um PIN para proteger o acesso.',
  currentPin: false,
  newPins: true,
  keyShown: null,
  keyConfirm: false,
  close: true,
  save: 'Salvar Novo PIN',
  remove: false,
};
const PIN_SET_VIEW = {
  open: true,
  status: 'A proteção por PIN está ATIVADA.Altere ou remova seu PIN abaixo.',
  currentPin: true,
  newPins: true,
  keyShown: null,
  keyConfirm: false,
  close: true,
  save: 'Alterar PIN',
  remove: true,
};

async function openPanel(page) {
  await page.locator('#securitySettingsButton').click();
  await page.waitForFunction(() => document.getElementById('securityModal').style.display === 'flex');
}

async function fillPins(page, { current, next, confirm = next }) {
  if (current !== undefined) await page.locator('#currentPinInput').fill(current);
  await page.locator('#newPinInput').fill(next);
  await page.locator('#confirmPinInput').fill(confirm);
}

// Clicks the panel's main button. The status bar is emptied first, so that a message seen
// afterwards is one this click produced.
async function clickSave(page) {
  await clearStatus(page);
  await page.locator('#savePinButton').click();
  await settle(page);
}

const clearStatus = (page) =>
  page.locator('#statusBar').evaluate((bar) => {
    bar.textContent = '';
  });

// The panel waits only on host-mock, whose answers settle in the click's own microtasks; one
// round trip to the page is enough for the handler to have finished.
const settle = (page) => page.evaluate(() => true);

// From the status step (no PIN) to step 2 with `pin`; gives the key shown.
async function reachKeyStep(page, pin = '2580') {
  await openPanel(page);
  await fillPins(page, { next: pin });
  await clickSave(page);
  const view = await panelView(page);
  assert.match(view.keyShown ?? '', KEY_FORM);
  return view.keyShown;
}

// Waits for the status message `text`, then checks its kind.
async function expectStatus(page, text, error) {
  assert.deepEqual(await waitForStatus(page, text), { text, visible: true, error });
}

describe('turning the lock on', () => {
  for (const theme of ['light', 'dark']) {
    test(`three steps, nothing sent before the last; the key and the PIN are never logged (${theme})`, async (t) => {
      const { page, watcher } = await openApp(t, { theme, permissions: ['clipboard-read', 'clipboard-write'] });
      await openPanel(page);
      assert.deepEqual(await panelView(page), NO_PIN_VIEW);
      await animationsDone(page);
      await saveScreenshot(page, `security-status-no-pin-${theme}`);

      // Step 1 to step 2.
      await fillPins(page, { next: '2580' });
      await clickSave(page);
      const step2 = await panelView(page);
      const key = step2.keyShown;
      assert.match(key, KEY_FORM);
      assert.deepEqual(step2, {
        open: true,
        status: null,
        currentPin: false,
        newPins: false,
        keyShown: key,
        keyConfirm: false,
        close: false,
        save: 'Eu anotei, continuar',
        remove: false,
      });
      await saveScreenshot(page, `security-step2-key-${theme}`);

      // The copy button puts exactly the key shown on the clipboard.
      await clearStatus(page);
      await page.locator('#copyRecoveryKeyButton').click();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), key);
      await expectStatus(page, 'Chave copiada para a área de transferência!', false);

      // Step 3: the confirmation field takes the focus.
      await page.locator('#savePinButton').click();
      const step3 = await panelView(page);
      assert.deepEqual(step3, {
        open: true,
        status: null,
        currentPin: false,
        newPins: false,
        keyShown: null,
        keyConfirm: true,
        close: false,
        save: 'Concluir Configuração',
        remove: false,
      });
      assert.equal(await page.evaluate(() => document.activeElement.id), 'recoveryKeyConfirmInput');
      await page.locator('#recoveryKeyConfirmInput').fill(key.replace(/.$/, (last) => (last === 'A' ? 'B' : 'A')));
      await saveScreenshot(page, `security-step3-confirm-${theme}`);

      // A wrong key keeps step 3 and sends nothing.
      await clickSave(page);
      await expectStatus(page, 'A chave de recuperação está incorreta. Tente novamente.', true);
      assert.equal((await panelView(page)).keyConfirm, true);
      assert.deepEqual(await commandsSent(page), ['get_pin_status', 'get_pin_status']);

      // The key typed in lower case with spaces around it is accepted; then PIN and key go out.
      await page.locator('#recoveryKeyConfirmInput').fill(`  ${key.toLowerCase()} `);
      await clickSave(page);
      assert.deepEqual((await bridgeCalls(page)).slice(2), [
        { command: 'set_pin', args: { newPin: '2580' } },
        { command: 'set_recovery_key_hash', args: { recoveryKey: key } },
      ]);
      await expectStatus(page, 'Proteção por PIN ativada com sucesso!', false);
      assert.equal(await isOpen(page, 'securityModal'), false);

      const logged = (await watcher.consoleMessages()).map((message) => message.text).join('\n');
      assert.equal(logged.includes(key), false, 'the key is not logged');
      assert.equal(logged.includes('2580'), false, 'the PIN is not logged');
      assert.deepEqual(watcher.problems, []);
    });
  }

  const closeRoutes = [
    ['the close mark', (page) => page.locator('#closeSecurityModal').click()],
    ['Escape', (page) => page.keyboard.press('Escape')],
    ['the backdrop', (page) => page.mouse.click(8, 8)],
  ];
  for (const [route, close] of closeRoutes) {
    test(`closing on step 2 by ${route} leaves no PIN, and reopening starts over`, async (t) => {
      const { page } = await openApp(t);
      await reachKeyStep(page);
      await close(page);
      await settle(page);
      assert.equal(await isOpen(page, 'securityModal'), false);
      // The closed panel no longer holds the key or a PIN.
      assert.deepEqual(
        await page.evaluate(() => ({
          key: document.getElementById('recoveryKeyDisplay').textContent,
          fields: ['currentPinInput', 'newPinInput', 'confirmPinInput', 'recoveryKeyConfirmInput'].map(
            (id) => document.getElementById(id).value,
          ),
        })),
        { key: 'VYR-XXXX-XXXX-XXXX-XXXX', fields: ['', '', '', ''] },
      );

      await openPanel(page);
      assert.deepEqual(await panelView(page), NO_PIN_VIEW);
      // The button is back at step 1: with empty fields it asks for a PIN.
      await clickSave(page);
      await expectStatus(page, 'O novo PIN deve ter 4 dígitos.', true);
      assert.deepEqual(await commandsSent(page), ['get_pin_status', 'get_pin_status', 'get_pin_status', 'get_pin_status']);
    });
  }

  test('the new PIN must have four characters, of any kind, typed twice alike', async (t) => {
    const { page } = await openApp(t);
    await openPanel(page);
    const refused = [
      [{ next: '' }, 'O novo PIN deve ter 4 dígitos.'],
      [{ next: '123' }, 'O novo PIN deve ter 4 dígitos.'],
      [{ next: '1234', confirm: '1243' }, 'Os novos PINs não coincidem.'],
    ];
    for (const [pins, message] of refused) {
      await fillPins(page, pins);
      await clickSave(page);
      await expectStatus(page, message, true);
      assert.equal((await panelView(page)).newPins, true, JSON.stringify(pins));
    }
    // Four letters are a PIN: only the length is checked.
    await fillPins(page, { next: 'abcd' });
    await clickSave(page);
    assert.match((await panelView(page)).keyShown ?? '', KEY_FORM);
  });

  test('a failed save stays on step 3 and a new attempt sends both again', async (t) => {
    const { page, watcher } = await openApp(t);
    watcher.expect(/Erro ao salvar o PIN e a chave de recuperação: disco cheio/);
    const key = await reachKeyStep(page, '9876');
    await page.locator('#savePinButton').click();
    await page.locator('#recoveryKeyConfirmInput').fill(key);
    await refuseCommand(page, 'set_recovery_key_hash', 'disco cheio');
    await clickSave(page);
    await expectStatus(page, 'Falha ao salvar a configuração. Tente novamente.', true);
    assert.equal((await panelView(page)).keyConfirm, true);

    await forgetAnswer(page, 'set_recovery_key_hash');
    await clickSave(page);
    assert.deepEqual((await commandsSent(page)).slice(2), [
      'set_pin',
      'set_recovery_key_hash',
      'set_pin',
      'set_recovery_key_hash',
    ]);
    await expectStatus(page, 'Proteção por PIN ativada com sucesso!', false);
  });

  test('when the lock state cannot be read the panel does not open', async (t) => {
    const { page, watcher } = await openApp(t);
    watcher.expect(/Erro ao obter status do PIN: sem resposta/);
    await refuseCommand(page, 'get_pin_status', 'sem resposta');
    await clearStatus(page);
    await page.locator('#securitySettingsButton').click();
    await expectStatus(page, 'Não foi possível carregar as configurações de segurança.', true);
    assert.equal(await isOpen(page, 'securityModal'), false);
  });
});

describe('with a PIN set', () => {
  async function openWithPin(t, theme = 'light') {
    const opened = await openApp(t, { theme });
    await answerCommand(opened.page, 'get_pin_status', true);
    await openPanel(opened.page);
    return opened;
  }

  for (const theme of ['light', 'dark']) {
    test(`the panel offers change and removal (${theme})`, async (t) => {
      const { page } = await openWithPin(t, theme);
      assert.deepEqual(await panelView(page), PIN_SET_VIEW);
      await animationsDone(page);
      await saveScreenshot(page, `security-status-pin-set-${theme}`);
    });
  }

  test('changing needs the right current PIN and keeps the recovery key', async (t) => {
    const { page } = await openWithPin(t);
    const refused = [
      [{ current: '', next: '4321' }, 'Digite seu PIN atual para alterar.'],
      [{ current: '9999', next: '4321' }, 'O PIN atual está incorreto.'],
      [{ current: DEV_PIN, next: '432' }, 'O novo PIN deve ter 4 dígitos.'],
    ];
    for (const [pins, message] of refused) {
      await fillPins(page, pins);
      await clickSave(page);
      await expectStatus(page, message, true);
    }
    await fillPins(page, { current: DEV_PIN, next: '4321' });
    await clickSave(page);
    const changes = (await bridgeCalls(page)).filter((call) => call.command.startsWith('set_'));
    assert.deepEqual(changes, [{ command: 'set_pin', args: { newPin: '4321' } }], 'only the PIN is replaced');
    await expectStatus(page, 'PIN alterado com sucesso!', false);
    assert.equal(await isOpen(page, 'securityModal'), false);
  });

  test("the current PIN's wrong answers count like the gate's: after the fifth the panel tells the wait", async (t) => {
    const { page } = await openWithPin(t);
    // host-mock paces its checks as the host does: four wrong answers are free.
    for (let attempt = 1; attempt <= 4; attempt += 1) {
      await fillPins(page, { current: '9999', next: '4321' });
      await clickSave(page);
      await expectStatus(page, 'O PIN atual está incorreto.', true);
    }
    await fillPins(page, { current: '9999', next: '4321' });
    await clickSave(page);
    await expectStatus(page, 'Muitas tentativas. Tente novamente em 30 s.', true);

    // While it runs not even the right PIN gets through, for a change or a removal.
    await page.clock.runFor(10000);
    await fillPins(page, { current: DEV_PIN, next: '4321' });
    await clickSave(page);
    await expectStatus(page, 'Muitas tentativas. Tente novamente em 20 s.', true);
    await clearStatus(page);
    await page.locator('#removePinButton').click();
    await settle(page);
    await expectStatus(page, 'Muitas tentativas. Tente novamente em 20 s.', true);
    assert.equal(await isOpen(page, 'confirmationModal'), false);
    assert.equal((await commandsSent(page)).includes('set_pin'), false);

    // After it the right PIN changes it.
    await page.clock.runFor(20000);
    await fillPins(page, { current: DEV_PIN, next: '4321' });
    await clickSave(page);
    await expectStatus(page, 'PIN alterado com sucesso!', false);
    assert.equal((await bridgeCalls(page)).filter((call) => call.command === 'verify_pin_internal').length, 8);
  });

  test('a long wait from the host is told in minutes', async (t) => {
    const { page } = await openWithPin(t);
    await answerCommand(page, 'verify_pin_internal', { waitSeconds: 150 });
    await page.locator('#currentPinInput').fill(DEV_PIN);
    await clearStatus(page);
    await page.locator('#removePinButton').click();
    await settle(page);
    await expectStatus(page, 'Muitas tentativas. Tente novamente em 2 min 30 s.', true);
    assert.equal(await isOpen(page, 'confirmationModal'), false);
  });

  test('removing needs the right current PIN and a confirmation', async (t) => {
    const { page } = await openWithPin(t);
    for (const [current, message] of [
      ['', 'Digite seu PIN atual para removê-lo.'],
      ['0000', 'O PIN atual está incorreto.'],
    ]) {
      await page.locator('#currentPinInput').fill(current);
      await clearStatus(page);
      await page.locator('#removePinButton').click();
      await settle(page);
      await expectStatus(page, message, true);
      assert.equal(await isOpen(page, 'confirmationModal'), false);
    }

    await page.locator('#currentPinInput').fill(DEV_PIN);
    await page.locator('#removePinButton').click();
    await settle(page);
    assert.equal(await isOpen(page, 'confirmationModal'), true);
    assert.equal(await page.locator('#confirmationTitle').textContent(), 'Remover Proteção por PIN');
    assert.equal(
      await page.locator('#confirmationMessage').textContent(),
      'Tem certeza que deseja desativar a proteção por PIN?',
    );
    await page.locator('#cancelConfirmationButton').click();
    assert.equal((await commandsSent(page)).includes('remove_pin'), false, 'cancelling removes nothing');

    await page.locator('#removePinButton').click();
    await settle(page);
    await page.locator('#confirmActionButton').click();
    await settle(page);
    assert.deepEqual(
      (await commandsSent(page)).filter((command) => command === 'remove_pin'),
      ['remove_pin'],
    );
    await expectStatus(page, 'Proteção por PIN removida.', false);
    assert.equal(await isOpen(page, 'securityModal'), false);
  });
});
