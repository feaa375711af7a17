// Small services used by every screen of the main page: the status bar, windows and the
// confirmation window, accordions, identifiers and debouncing. Money and date texts live in
// core/money.js and core/dates.js and are offered here as well, so that a screen finds all it
// needs in one place.

import { ui } from './uiElements.js';
import { setCurrentConfirmAction } from '../data/state.js';

const MODAL_CLOSE_CALLBACK_DELAY = 150;

// ---------------------------------------------------------------------------------------------
// Status bar

/** @type {ReturnType<typeof setTimeout> | undefined} */
let statusHideTimer;
// A button the next success messages carry ({ label, run }, e.g. "Desfazer" after a saved
// change), until the bar hides or another offer replaces it.
let statusAction = null;
// A message with a button stays long enough to reach it.
const STATUS_WITH_ACTION_DURATION = 10000;

/** Offers `action` ({ label, run }) as a button on the next success messages; null drops it. */
export function offerStatusAction(action) {
  statusAction = action ?? null;
}

// Shows one message at a time: a new message replaces the current one at once and gets its
// own full duration. `actions` are buttons ({ label, run }) of this message alone (e.g. "Abrir
// o mês" after an entry saved into another month); they come before the offered one
// ("Desfazer"). An error message carries no button.
/**
 * @param {*} message
 * @param {number} [duration]
 * @param {boolean} [isError]
 * @param {{ actions?: { label: string, run: () => unknown }[] }} [options]
 */
export function showStatus(message, duration = 3000, isError = false, { actions = [] } = {}) {
  const bar = ui.statusBar;
  if (!bar) return;
  clearTimeout(statusHideTimer);
  bar.textContent = message;
  const offered = isError ? null : statusAction;
  const buttons = [...(isError ? [] : actions.filter(Boolean)), ...(offered ? [offered] : [])];
  showStatusActions(bar, buttons);
  bar.classList.remove('status-error', 'status-success');
  bar.classList.add(isError ? 'status-error' : 'status-success');
  bar.classList.add('visible');
  statusHideTimer = setTimeout(
    () => {
      bar.classList.remove('visible');
      statusHideTimer = undefined;
      if (offered && statusAction === offered) statusAction = null;
    },
    buttons.length > 0 ? Math.max(duration, STATUS_WITH_ACTION_DURATION) : duration,
  );
}

// The buttons live in the bar's shadow tree, after its text: the bar's own text stays the
// message alone, and setting it does not remove them.
const STATUS_ACTION_STYLE = `
  button {
    margin-left: 12px;
    padding: 2px 10px;
    border: 1px solid rgba(255, 255, 255, 0.6);
    border-radius: 6px;
    background: transparent;
    color: inherit;
    font: inherit;
    font-weight: 600;
    white-space: nowrap;
    cursor: pointer;
  }
  button + button { margin-left: 8px; }
  button:hover, button:focus-visible { background-color: rgba(255, 255, 255, 0.15); }
  span { display: inline-flex; flex-wrap: wrap; gap: 6px 0; vertical-align: middle; }
`;

function showStatusActions(bar, actions) {
  if (!bar.shadowRoot) {
    const root = bar.attachShadow({ mode: 'open' });
    // A constructed style sheet, not a <style> element: the pages' security policy refuses
    // inline style elements, and the buttons would then show unstyled in the app.
    if ('adoptedStyleSheets' in root) {
      const sheet = new CSSStyleSheet();
      sheet.replaceSync(STATUS_ACTION_STYLE);
      root.adoptedStyleSheets = [sheet];
    }
    root.append(document.createElement('slot'), document.createElement('span'));
  }
  const holder = bar.shadowRoot.querySelector('span');
  holder.replaceChildren(
    ...actions.map((action) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = action.label;
      // One click runs the action once: the button goes until a message offers it again.
      button.addEventListener(
        'click',
        () => {
          button.remove();
          action.run();
        },
        { once: true },
      );
      return button;
    }),
  );
}

// ---------------------------------------------------------------------------------------------
// Windows

export function closeModal(modalEl, callback) {
  if (modalEl) modalEl.style.display = 'none';
  if (typeof callback === 'function') setTimeout(callback, MODAL_CLOSE_CALLBACK_DELAY);
}

// `message` is markup (callers use emphasis and line breaks) and must hold no text taken from
// the user's data: a message that names such data is built as DOM nodes, so that the data stays
// text, and a node is inserted as it is.
// `onConfirm` may be none: with a label such as "Entendido" the window is a plain notice.
// The confirm button looks destructive (red) unless `destructive` is false, for a question
// that records something rather than removing it.
export function openConfirmationModal(title, message, onConfirm, confirmLabel, { destructive = true } = {}) {
  const modal = ui.confirmationModalEl;
  if (ui.confirmationTitle) ui.confirmationTitle.textContent = title;
  if (ui.confirmationMessage) {
    if (globalThis.Node && message instanceof globalThis.Node) ui.confirmationMessage.replaceChildren(message);
    else ui.confirmationMessage.innerHTML = message ?? '';
  }
  if (ui.confirmActionButton) {
    ui.confirmActionButton.textContent = confirmLabel || 'Confirmar';
    ui.confirmActionButton.classList.toggle('btn-danger', destructive);
    ui.confirmActionButton.classList.toggle('btn-primary', !destructive);
  }
  setCurrentConfirmAction(typeof onConfirm === 'function' ? onConfirm : null);
  if (modal) modal.style.display = 'flex';
}

// Each click on the trigger opens or closes the content and turns the chevron. Wires nothing
// when any of the three elements is missing.
export function setupAccordion(triggerId, contentId, chevronSelector) {
  const trigger = document.getElementById(triggerId);
  const content = document.getElementById(contentId);
  const chevron = trigger?.querySelector(chevronSelector);
  if (!trigger || !content || !chevron) return;
  trigger.addEventListener('click', () => {
    const expanded = trigger.getAttribute('aria-expanded') === 'true';
    trigger.setAttribute('aria-expanded', expanded ? 'false' : 'true');
    content.classList.toggle('expanded');
    chevron.classList.toggle('rotated');
  });
}

// ---------------------------------------------------------------------------------------------
// Form elements (each may be missing from the page, and then nothing happens)

export function setHidden(element, hidden) {
  element?.classList.toggle('hidden', hidden);
}

// null and undefined empty the field.
export function setValue(element, value) {
  if (element) element.value = value ?? '';
}

// ---------------------------------------------------------------------------------------------
// Money fields, money and dates

// Money fields themselves (their reading while typed, the check, the format once left) are
// ui/moneyField.js.
export {
  readMoneyText,
  moneyTextProblem,
  maskedValueToFloat,
  parseDecimalText,
  DECIMAL_FORMAT_MESSAGE,
  MAX_MONEY_AMOUNT,
  MONEY_LIMIT_MESSAGE,
  isWithinMoneyLimit,
  moneyLimitRefusal,
  formatFloatForMaskedInput,
  formatCurrency,
  formatCurrencyCompact,
} from '../core/money.js';
export {
  getTodayLocalISOString,
  msUntilNextLocalDay,
  formatDateForInput,
  formatDateForDisplay,
  dateInMonthClamped,
  getDaysUntil,
} from '../core/dates.js';

// ---------------------------------------------------------------------------------------------
// Identifiers and debouncing

// "id-", the time in ms, "-", up to nine base-36 characters of a random number.
export function generateId() {
  return `id-${Date.now()}-${Math.random().toString(36).slice(2, 11)}`;
}

// Only the last call of a burst runs, `delay` ms after it, with that call's arguments and receiver.
export function debounce(func, delay) {
  /** @type {ReturnType<typeof setTimeout> | undefined} */
  let timer;
  /** @this {unknown} */
  return function debounced(...args) {
    clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      func.apply(this, args);
    }, delay);
  };
}
