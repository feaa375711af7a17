// Using the PIN gate as a person does: mouse clicks and key presses on the X display.
// The driver only reads the page's state, to know when the page has reacted.
import { waitFor } from './wait.js';
import { clickAt, focusWindow, pressKeys } from './x11.js';

// Values of the four boxes, the focused box (-1: none), the message line and the button.
export function gateState(app) {
  return app.run('pin', () => {
    const boxes = [...document.querySelectorAll('#pin-container .pin-input')];
    const message = document.getElementById('error-message');
    return {
      boxes: boxes.map((box) => box.value),
      focusedBox: boxes.indexOf(document.activeElement),
      focusedId: document.activeElement ? document.activeElement.id : null,
      message: message.textContent,
      messageGreen: message.classList.contains('text-green-500'),
      buttonDisabled: document.getElementById('verify-pin-button').disabled,
    };
  });
}

// Waits until the gate page has loaded and laid out, then clicks the centre of the
// element matched by `selector`.
export async function clickInGate(display, app, gate, selector) {
  const rect = await waitFor(`${selector} on the gate page`, () =>
    app.run(
      'pin',
      async (sel) => {
        if (location.pathname !== '/pin.html' || document.readyState !== 'complete') return undefined;
        await document.fonts.ready;
        const box = document.querySelector(sel)?.getBoundingClientRect();
        return box && box.width > 0 ? { x: box.x + box.width / 2, y: box.y + box.height / 2 } : undefined;
      },
      selector,
    ),
  );
  await focusWindow(display, gate);
  await clickAt(display, gate, rect.x, rect.y);
}

// Clicks the first box and types the digits one key at a time, waiting after each for
// the page to move the focus on (it does so 10 ms after the key).
export async function typePin(display, app, gate, digits) {
  await clickInGate(display, app, gate, '#pin-container .pin-input');
  await waitFor('the first box to take the focus', async () => (await gateState(app)).focusedBox === 0);
  for (const [index, digit] of [...digits].entries()) {
    await pressKeys(display, digit);
    const expectedFocus = Math.min(index + 1, digits.length - 1);
    await waitFor(`digit ${index + 1} to land and the focus to move`, async () => {
      const state = await gateState(app);
      return state.boxes[index] === digit && state.focusedBox === expectedFocus;
    });
  }
}
