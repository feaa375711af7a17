// The PIN gate page in Chromium, typed into with real key events. The host's bridge is
// replaced by a fake that records every call and answers as each test asks; the page's
// clock is Playwright's fake clock, paused, so every delay of the page is stepped exactly.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './support/harness.js';
import { watchPage } from './support/browser.js';
import { saveScreenshot } from './support/screenshots.js';

const GATE_WINDOW = { width: 420, height: 500 };
const CLOCK_START = new Date('2025-03-10T09:00:00');
const CLOCK_PAUSED = new Date('2025-03-10T09:01:00');

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// Runs in the page before its own script. `answers` maps a command to
// { result } | { error } | { pending: true }; a pending call waits for settleHostCall().
function installFakeBridge(answers) {
  window.__hostCalls = [];
  window.__pendingHostCalls = [];
  window.hostBridge = {
    invoke(command, args) {
      // The gate asks for the lock's notice at start and after each wrong answer: those calls
      // are counted apart, so that the others read as the checks the user made.
      if (command === 'get_lock_notice') window.__noticeCalls = (window.__noticeCalls ?? 0) + 1;
      else window.__hostCalls.push(args === undefined ? { command } : { command, args });
      const answer = answers[command] ?? { result: null };
      if (answer.pending) {
        return new Promise((resolve, reject) => window.__pendingHostCalls.push({ resolve, reject }));
      }
      return 'error' in answer ? Promise.reject(answer.error) : Promise.resolve(answer.result);
    },
  };
}

async function openGate(t, { answers = {}, colorScheme = 'light' } = {}) {
  const context = await harness.browser.newContext({ viewport: GATE_WINDOW, colorScheme });
  t.after(() => context.close());
  const page = await context.newPage();
  const watcher = watchPage(page, t);
  await page.addInitScript(installFakeBridge, answers);
  await page.clock.install({ time: CLOCK_START });
  await page.clock.pauseAt(CLOCK_PAUSED);
  await page.goto(`${harness.baseUrl}/pin.html`);
  return { page, watcher };
}

const boxes = (page) => page.locator('.pin-input');
const hostCalls = (page) => page.evaluate(() => window.__hostCalls);
const boxValues = (page) => boxes(page).evaluateAll((inputs) => inputs.map((input) => input.value));
const focusedBox = (page) => page.evaluate(() => [...document.querySelectorAll('.pin-input')].indexOf(document.activeElement));
const text = (page, id) => page.locator(`#${id}`).textContent();
const isHidden = (page, id) => page.locator(`#${id}`).isHidden();
const isDisabled = (page, id) => page.locator(`#${id}`).isDisabled();

// Presses each key in the focused element and lets the page's 10 ms focus move happen.
async function pressKeys(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await page.clock.runFor(10);
  }
}

async function typePin(page, pin) {
  await boxes(page).first().click();
  await pressKeys(page, [...pin]);
}

async function enterRecoveryMode(page) {
  await page.locator('#forgot-pin-link').click();
}

describe('PIN entry', () => {
  test('the gate opens locked and idle, with the first box focused and every resource loaded', async (t) => {
    const { page, watcher } = await openGate(t);

    assert.equal(await page.title(), 'Bloqueado - Veyra');
    assert.equal(await text(page, 'pin-title'), 'PIN de Acesso');
    assert.equal(
      await page.locator('p', { hasText: 'Digite seu PIN' }).textContent(),
      'Digite seu PIN de 4 dígitos para continuar.',
    );
    assert.equal(await text(page, 'button-text'), 'Desbloquear');
    assert.equal(await text(page, 'forgot-pin-link'), 'Esqueceu seu PIN?');
    assert.equal(await text(page, 'error-message'), '');
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);
    assert.equal(await isHidden(page, 'loading-spinner'), true);
    assert.equal(await isHidden(page, 'recovery-panel'), true);
    assert.equal(await focusedBox(page), 0, 'digits typed at once land in the first box');
    assert.deepEqual(
      await boxes(page).evaluateAll((inputs) =>
        inputs.map((input) => [input.type, input.maxLength, input.inputMode, input.value]),
      ),
      Array(4).fill(['password', 1, 'numeric', '']),
    );
    assert.deepEqual(watcher.problems, []);
  });

  test('digits fill the boxes and move the focus 10 ms later; four characters enable the button', async (t) => {
    const { page, watcher } = await openGate(t);
    await boxes(page).first().click();

    await page.keyboard.press('1');
    await page.clock.runFor(9);
    assert.equal(await focusedBox(page), 0, 'the focus waits 10 ms');
    await page.clock.runFor(1);
    assert.equal(await focusedBox(page), 1);

    await pressKeys(page, ['2', '3']);
    assert.equal(await isDisabled(page, 'verify-pin-button'), true, 'three characters are not enough');
    await pressKeys(page, ['4']);
    assert.deepEqual(await boxValues(page), ['1', '2', '3', '4']);
    assert.equal(await focusedBox(page), 3, 'the fourth box keeps the focus');
    assert.equal(await isDisabled(page, 'verify-pin-button'), false);

    // Backspace empties the fourth box, disables the button and goes back one box,
    // which keeps its digit.
    await pressKeys(page, ['Backspace']);
    assert.deepEqual(await boxValues(page), ['1', '2', '3', '']);
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);
    assert.equal(await focusedBox(page), 2);

    // A digit typed into a filled box replaces its character.
    await pressKeys(page, ['9']);
    assert.deepEqual(await boxValues(page), ['1', '2', '9', '']);
    assert.equal(await focusedBox(page), 3);

    // Other characters are let in and count, but do not move the focus.
    await pressKeys(page, ['a']);
    assert.deepEqual(await boxValues(page), ['1', '2', '9', 'a']);
    assert.equal(await focusedBox(page), 3);
    assert.equal(await isDisabled(page, 'verify-pin-button'), false);

    // In the first box Backspace deletes and the focus stays.
    await boxes(page).first().click();
    await pressKeys(page, ['Backspace']);
    assert.deepEqual(await boxValues(page), ['', '2', '9', 'a']);
    assert.equal(await focusedBox(page), 0);
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);

    assert.deepEqual(await hostCalls(page), [], 'typing alone never calls the host');
    assert.deepEqual(watcher.problems, []);
  });

  test('Enter verifies only in the fourth box and only with four characters', async (t) => {
    const { page } = await openGate(t, { answers: { verify_pin: { pending: true } } });
    await typePin(page, '1234');

    for (const index of [0, 1, 2]) {
      await boxes(page).nth(index).click();
      await page.keyboard.press('Enter');
    }
    assert.deepEqual(await hostCalls(page), [], 'Enter in boxes 1-3 does nothing');

    await boxes(page).nth(3).click();
    await pressKeys(page, ['Backspace']);
    await boxes(page).nth(3).click();
    await page.keyboard.press('Enter');
    assert.deepEqual(await hostCalls(page), [], 'Enter with three characters does nothing');

    await pressKeys(page, ['5', 'Enter']);
    assert.deepEqual(await hostCalls(page), [{ command: 'verify_pin', args: { pin: '1235' } }]);

    // While the check runs, a second Enter does not send the PIN again.
    await page.keyboard.press('Enter');
    assert.equal((await hostCalls(page)).length, 1);
  });

  test('while the PIN is checked the button is busy; a correct PIN leaves the windows to the host', async (t) => {
    const { page } = await openGate(t, { answers: { verify_pin: { pending: true } } });
    await typePin(page, '2468');
    await page.locator('#verify-pin-button').click();

    assert.equal(await text(page, 'button-text'), 'Verificando...');
    assert.equal(await isHidden(page, 'loading-spinner'), false);
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);

    await page.evaluate(() => window.__pendingHostCalls[0].resolve(true));
    await page.locator('#loading-spinner').waitFor({ state: 'hidden' });
    assert.equal(await text(page, 'button-text'), 'Desbloquear');
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);
    assert.equal(await text(page, 'error-message'), '');
    await page.clock.runFor(5000);
    assert.deepEqual(
      await hostCalls(page),
      [{ command: 'verify_pin', args: { pin: '2468' } }],
      'the page itself asks for no window',
    );
  });

  test('a wrong PIN shakes the row for 500 ms, says so and starts over in the first box', async (t) => {
    const { page, watcher } = await openGate(t, { answers: { verify_pin: { result: false } } });
    await typePin(page, '1111');
    await page.locator('#verify-pin-button').click();

    await page.locator('#error-message', { hasText: 'PIN Incorreto!' }).waitFor();
    assert.equal(await text(page, 'error-message'), 'PIN Incorreto!');
    const row = page.locator('#pin-container');
    assert.match(await row.getAttribute('class'), /\bshake-error\b/);
    assert.deepEqual(
      await row.evaluate((element) => {
        const style = getComputedStyle(element);
        return [style.animationName, style.animationDuration, style.animationTimingFunction];
      }),
      ['shake', '0.5s', 'ease-in-out'],
    );
    assert.deepEqual(await boxValues(page), ['', '', '', '']);
    assert.equal(await focusedBox(page), 0);
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);
    assert.equal(await text(page, 'button-text'), 'Desbloquear');
    assert.equal(await isHidden(page, 'loading-spinner'), true);

    await page.clock.runFor(499);
    assert.match(await row.getAttribute('class'), /\bshake-error\b/);
    await page.clock.runFor(1);
    assert.doesNotMatch(await row.getAttribute('class'), /\bshake-error\b/);

    // Typing again empties the message line.
    await pressKeys(page, ['2']);
    assert.equal(await text(page, 'error-message'), '');
    assert.deepEqual(watcher.problems, []);
  });

  test('a failed verification shows its own message and logs the error, never the PIN', async (t) => {
    const { page, watcher } = await openGate(t, { answers: { verify_pin: { error: 'falha simulada do host' } } });
    watcher.expect(/Erro ao verificar o PIN: falha simulada do host/);
    await typePin(page, '7391');
    await page.keyboard.press('Enter');

    await page.locator('#error-message', { hasText: 'Erro' }).waitFor();
    assert.equal(await text(page, 'error-message'), 'Erro ao verificar. Tente novamente.');
    assert.deepEqual(await boxValues(page), ['', '', '', '']);
    assert.equal(await focusedBox(page), 0);
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);
    assert.equal(await text(page, 'button-text'), 'Desbloquear');
    assert.equal(await isHidden(page, 'loading-spinner'), true);

    const consoleMessages = await watcher.consoleMessages();
    assert.ok(
      consoleMessages.some((m) => m.type === 'error' && m.text.includes('falha simulada do host')),
      'the host error goes to the console',
    );
    assert.doesNotMatch(JSON.stringify(consoleMessages), /7391/);
  });
});

describe('recovery mode', () => {
  test('shows the recovery field and refuses an empty key without calling the host', async (t) => {
    const { page } = await openGate(t);
    await enterRecoveryMode(page);

    assert.equal(await text(page, 'pin-title'), 'Recuperar Acesso');
    assert.equal(await isHidden(page, 'pin-container'), true);
    assert.equal(await isHidden(page, 'recovery-panel'), false);
    assert.equal(await page.locator('label[for="recovery-key-input"]').textContent(), 'Digite sua Chave de Recuperação');
    assert.equal(await page.locator('#recovery-key-input').getAttribute('placeholder'), 'VYR-XXXX-...');
    assert.equal(await text(page, 'button-text'), 'Verificar Chave e Resetar');
    assert.equal(await isDisabled(page, 'verify-pin-button'), false);
    assert.equal(await text(page, 'forgot-pin-link'), 'Voltar para o PIN');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'recovery-key-input');

    await page.keyboard.type('   ');
    await page.keyboard.press('Enter');
    assert.equal(await text(page, 'error-message'), 'A chave de recuperação não pode estar vazia.');
    await page.locator('#verify-pin-button').click();
    assert.equal(await text(page, 'error-message'), 'A chave de recuperação não pode estar vazia.');
    assert.deepEqual(await hostCalls(page), []);
    assert.equal(await isDisabled(page, 'verify-pin-button'), false);
    assert.equal(await text(page, 'button-text'), 'Verificar Chave e Resetar');
  });

  const failures = [
    {
      name: 'a wrong key',
      answers: { verify_recovery_key: { result: false } },
      submit: 'Enter',
      message: 'Chave de Recuperação Incorreta!',
      calls: ['verify_recovery_key'],
    },
    {
      name: 'a failed key check',
      answers: { verify_recovery_key: { error: 'falha simulada do host' } },
      submit: 'click',
      message: 'Erro ao verificar a chave.',
      calls: ['verify_recovery_key'],
    },
    {
      name: 'a correct key whose reset fails',
      answers: { verify_recovery_key: { result: true }, reset_security: { error: 'falha simulada do host' } },
      submit: 'click',
      message: 'Erro ao verificar a chave.',
      calls: ['verify_recovery_key', 'reset_security'],
    },
  ];

  for (const failure of failures) {
    test(`${failure.name}: "${failure.message}", the key stays for correction and nothing unlocks`, async (t) => {
      const { page, watcher } = await openGate(t, { answers: failure.answers });
      if (Object.values(failure.answers).some((answer) => 'error' in answer)) {
        watcher.expect(/Erro ao verificar a chave de recuperação: falha simulada do host/);
      }
      await enterRecoveryMode(page);
      await page.keyboard.type('  vyr-ab12-cd34 ');
      if (failure.submit === 'Enter') await page.keyboard.press('Enter');
      else await page.locator('#verify-pin-button').click();

      await page.locator('#error-message', { hasText: failure.message }).waitFor();
      assert.equal(await text(page, 'error-message'), failure.message);
      assert.match(await page.locator('#error-message').getAttribute('class'), /\btext-red-500\b/);
      assert.equal(await page.locator('#recovery-key-input').inputValue(), '  vyr-ab12-cd34 ');
      assert.equal(await text(page, 'button-text'), 'Verificar Chave e Resetar');
      assert.equal(await isHidden(page, 'loading-spinner'), true);
      assert.equal(await isDisabled(page, 'verify-pin-button'), false);

      await page.clock.runFor(5000);
      const calls = await hostCalls(page);
      assert.deepEqual(
        calls.map((call) => call.command),
        failure.calls,
      );
      assert.deepEqual(calls[0].args, { recoveryKey: 'VYR-AB12-CD34' }, 'the key is trimmed and upper-cased');
      assert.doesNotMatch(JSON.stringify(await watcher.consoleMessages()), /ab12|AB12/);
    });
  }

  test('a correct key removes the lock, shows the green message and opens the main window 2000 ms later', async (t) => {
    const { page, watcher } = await openGate(t, {
      answers: { verify_recovery_key: { result: true }, reset_security: { result: null } },
    });
    await enterRecoveryMode(page);
    await page.keyboard.type('vyr-9f3k-22qa');
    await page.keyboard.press('Enter');

    const message = page.locator('#error-message');
    await message.filter({ hasText: 'Sucesso' }).waitFor();
    assert.equal(await message.textContent(), 'Sucesso! A segurança foi removida. A aceder à aplicação...');
    const messageClasses = await message.getAttribute('class');
    assert.match(messageClasses, /\btext-green-500\b/);
    assert.doesNotMatch(messageClasses, /\btext-red-500\b/);
    assert.deepEqual(await hostCalls(page), [
      { command: 'verify_recovery_key', args: { recoveryKey: 'VYR-9F3K-22QA' } },
      { command: 'reset_security' },
    ]);

    await page.clock.runFor(1999);
    assert.equal((await hostCalls(page)).length, 2, 'the main window waits 2000 ms');
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);
    assert.equal(await isHidden(page, 'loading-spinner'), false);
    assert.equal(await text(page, 'button-text'), 'Verificando Chave...');

    await page.clock.runFor(1);
    assert.deepEqual((await hostCalls(page))[2], { command: 'show_main_window' });
    assert.equal(await isDisabled(page, 'verify-pin-button'), true, 'the button stays busy until the gate closes');
    assert.deepEqual(watcher.problems, []);
  });

  test('switching back empties the boxes and the message but keeps the recovery key', async (t) => {
    const { page } = await openGate(t, { answers: { verify_recovery_key: { result: false } } });
    await typePin(page, '12');
    await enterRecoveryMode(page);
    await page.keyboard.type('chave-errada');
    await page.keyboard.press('Enter');
    await page.locator('#error-message', { hasText: 'Incorreta' }).waitFor();

    await page.locator('#forgot-pin-link').click();
    assert.equal(await text(page, 'pin-title'), 'PIN de Acesso');
    assert.equal(await isHidden(page, 'pin-container'), false);
    assert.equal(await isHidden(page, 'recovery-panel'), true);
    assert.deepEqual(await boxValues(page), ['', '', '', '']);
    assert.equal(await text(page, 'error-message'), '');
    assert.equal(await focusedBox(page), 0);
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);
    assert.equal(await text(page, 'button-text'), 'Desbloquear');
    assert.equal(await text(page, 'forgot-pin-link'), 'Esqueceu seu PIN?');

    await enterRecoveryMode(page);
    assert.equal(await page.locator('#recovery-key-input').inputValue(), 'chave-errada');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'recovery-key-input');
  });

  test('the mode cannot be switched while a key is being checked', async (t) => {
    const { page } = await openGate(t, { answers: { verify_recovery_key: { pending: true } } });
    await enterRecoveryMode(page);
    await page.keyboard.type('vyr-1');
    await page.keyboard.press('Enter');
    assert.equal(await isDisabled(page, 'forgot-pin-link'), true);

    await page.evaluate(() => window.__pendingHostCalls[0].resolve(false));
    await page.locator('#error-message', { hasText: 'Incorreta' }).waitFor();
    assert.equal(await isDisabled(page, 'forgot-pin-link'), false);
    assert.equal(await text(page, 'pin-title'), 'Recuperar Acesso');
  });
});

describe('a wait after too many wrong answers', () => {
  test("the host's wait is counted down, holds the button in both modes and ends by itself", async (t) => {
    const { page, watcher } = await openGate(t, {
      answers: { verify_pin: { result: { waitSeconds: 90 } }, verify_recovery_key: { result: { waitSeconds: 30 } } },
    });
    await typePin(page, '1111');
    await page.keyboard.press('Enter');
    await page.locator('#error-message', { hasText: 'Muitas' }).waitFor();
    assert.equal(await text(page, 'error-message'), 'Muitas tentativas. Tente novamente em 1 min 30 s.');
    assert.deepEqual(await boxValues(page), ['', '', '', '']);

    // Typing while it runs neither hides the wait nor enables the button.
    await pressKeys(page, [...'2222']);
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);
    await page.clock.runFor(30000);
    assert.equal(await text(page, 'error-message'), 'Muitas tentativas. Tente novamente em 1 min.');

    await enterRecoveryMode(page);
    assert.equal(await text(page, 'error-message'), 'Muitas tentativas. Tente novamente em 1 min.');
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);
    await page.clock.runFor(59000);
    assert.equal(await text(page, 'error-message'), 'Muitas tentativas. Tente novamente em 1 s.');
    await page.clock.runFor(1000);
    assert.equal(await text(page, 'error-message'), '');
    assert.equal(await isDisabled(page, 'verify-pin-button'), false);

    await page.keyboard.type('vyr-1');
    await page.keyboard.press('Enter');
    await page.locator('#error-message', { hasText: '30 s' }).waitFor();
    assert.equal(await text(page, 'error-message'), 'Muitas tentativas. Tente novamente em 30 s.');
    assert.equal(await isDisabled(page, 'verify-pin-button'), true);
    assert.equal(await text(page, 'button-text'), 'Verificar Chave e Resetar');
    assert.deepEqual(
      (await hostCalls(page)).map((call) => call.command),
      ['verify_pin', 'verify_recovery_key'],
    );
    assert.deepEqual(watcher.problems, []);
  });
});

describe("the lock's own notice", () => {
  const NOTICE =
    'Aviso: o arquivo de tentativas não pode ser gravado: há uma pasta em /home/ana/.config/br.com.veyra/pin-attempts.json.';

  test('none from the host: the line stays hidden', async (t) => {
    const { page, watcher } = await openGate(t);
    await page.waitForFunction(() => window.__noticeCalls === 1);
    assert.equal(await isHidden(page, 'lock-notice'), true);
    assert.deepEqual(watcher.problems, []);
  });

  test("the host's notice is shown once under the form, and stays through wrong answers", async (t) => {
    const { page, watcher } = await openGate(t, {
      answers: { get_lock_notice: { result: NOTICE }, verify_pin: { result: false } },
    });
    await page.locator('#lock-notice', { hasText: 'tentativas' }).waitFor();
    assert.equal(await text(page, 'lock-notice'), NOTICE);
    await typePin(page, '1111');
    await page.keyboard.press('Enter');
    await page.locator('#error-message', { hasText: 'Incorreto' }).waitFor();
    await page.waitForFunction(() => window.__noticeCalls === 2);
    assert.equal(await text(page, 'lock-notice'), NOTICE);
    assert.equal(await page.locator('#lock-notice').count(), 1);
    await saveScreenshot(page, 'gate-lock-notice');
    assert.deepEqual(watcher.problems, []);
  });

  test('a notice that comes with a wrong answer (its count could not be saved) shows then', async (t) => {
    const { page } = await openGate(t, { answers: { get_lock_notice: { pending: true }, verify_pin: { result: false } } });
    await page.waitForFunction(() => window.__pendingHostCalls.length === 1);
    await page.evaluate(() => window.__pendingHostCalls.shift().resolve(null));
    assert.equal(await isHidden(page, 'lock-notice'), true);
    await typePin(page, '1111');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.__pendingHostCalls.length === 1);
    await page.evaluate((notice) => window.__pendingHostCalls.shift().resolve(notice), NOTICE);
    await page.locator('#lock-notice', { hasText: 'tentativas' }).waitFor();
  });

  test('a host that does not know the command: nothing shown, nothing broken', async (t) => {
    const { page, watcher } = await openGate(t, {
      answers: { get_lock_notice: { error: 'Comando desconhecido: get_lock_notice' } },
    });
    await page.waitForFunction(() => window.__noticeCalls === 1);
    assert.equal(await isHidden(page, 'lock-notice'), true);
    assert.deepEqual(watcher.problems, []);
  });
});

describe('appearance', () => {
  // Converts any CSS colour the page computes (rgb, oklch, ...) to [r, g, b] through a canvas.
  function toRgb(color) {
    const context = document.createElement('canvas').getContext('2d');
    context.fillStyle = color;
    context.fillRect(0, 0, 1, 1);
    return [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)];
  }
  const brightness = ([r, g, b]) => (r + g + b) / 3;

  async function layoutOf(page) {
    return page.evaluate((toRgbSource) => {
      const rgb = new Function(`return (${toRgbSource})`)();
      const card = document.querySelector('main');
      const badge = card.firstElementChild;
      const box = (element) => {
        const { x, y, width, height } = element.getBoundingClientRect();
        return { x, y, width, height };
      };
      return {
        card: box(card),
        page: rgb(getComputedStyle(document.body).backgroundColor),
        cardColour: rgb(getComputedStyle(card).backgroundColor),
        badge: { ...box(badge), colour: rgb(getComputedStyle(badge).backgroundColor) },
        boxes: [...document.querySelectorAll('.pin-input')].map(box),
        scrolls: document.documentElement.scrollHeight > innerHeight,
      };
    }, toRgb.toString());
  }

  function assertCentredCard(layout) {
    const { card } = layout;
    assert.ok(Math.abs(card.x - (GATE_WINDOW.width - (card.x + card.width))) <= 1, 'centred across');
    assert.ok(Math.abs(card.y - (GATE_WINDOW.height - (card.y + card.height))) <= 1, 'centred down');
    assert.equal(layout.scrolls, false, 'the card fits the 420 x 500 gate window');
    const [r, g, b] = layout.badge.colour;
    assert.ok(b > 150 && b > r + 60 && b > g + 30, `the badge is blue (${layout.badge.colour})`);
    assert.equal(layout.badge.width, layout.badge.height);
  }

  for (const colorScheme of ['light', 'dark']) {
    test(`the gate in ${colorScheme} colours: a centred card, a blue lock badge and four large boxes`, async (t) => {
      const { page, watcher } = await openGate(t, { colorScheme });
      await page.evaluate(() => document.fonts.ready);
      const layout = await layoutOf(page);

      assertCentredCard(layout);
      if (colorScheme === 'light') {
        assert.deepEqual(layout.cardColour, [255, 255, 255]);
        assert.ok(brightness(layout.page) > 200 && brightness(layout.page) < 255, 'light grey page');
      } else {
        assert.ok(brightness(layout.cardColour) < 80, `dark card (${layout.cardColour})`);
        assert.ok(brightness(layout.page) < brightness(layout.cardColour), 'page darker than the card');
      }
      assert.equal(layout.boxes.length, 4);
      for (const box of layout.boxes) assert.ok(box.width >= 48 && box.height >= 56, 'large boxes');
      // (By their centres: the focused first box is drawn larger around its centre.)
      assert.ok(new Set(layout.boxes.map((box) => Math.round(box.y + box.height / 2))).size === 1, 'the boxes stand in one row');

      await typePin(page, '12');
      assert.deepEqual(
        await boxes(page)
          .nth(2)
          .evaluate((input) => {
            const style = getComputedStyle(input);
            return [style.transform, style.borderTopColor];
          }),
        ['matrix(1.1, 0, 0, 1.1, 0, 0)', 'rgb(59, 130, 246)'],
        'the focused box grows and turns blue',
      );

      await saveScreenshot(page, `pin-gate-${colorScheme}`);
      assert.deepEqual(watcher.problems, []);
    });
  }

  test('the gate in recovery mode keeps the card centred and the field readable', async (t) => {
    const { page, watcher } = await openGate(t, { answers: { verify_recovery_key: { result: false } } });
    await page.evaluate(() => document.fonts.ready);
    await enterRecoveryMode(page);
    await page.keyboard.type('vyr-ab12');
    await page.keyboard.press('Enter');
    await page.locator('#error-message', { hasText: 'Incorreta' }).waitFor();

    assertCentredCard(await layoutOf(page));
    const field = await page.locator('#recovery-key-input').evaluate((input) => {
      const style = getComputedStyle(input);
      return [style.textAlign, style.fontFamily.includes('monospace')];
    });
    assert.deepEqual(field, ['center', true]);

    await saveScreenshot(page, 'pin-gate-recovery');
    assert.deepEqual(watcher.problems, []);
  });
});
