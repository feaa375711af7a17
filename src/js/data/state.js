// The application state: `appData` (everything that is saved) plus transient interface state
// that lives only while the page is open. Other modules read the exported bindings at the
// moment of use (they are live bindings) and change them only through the setters.

import { months } from '../core/config.js';

/** @typedef {import('../core/stateTypes.js').AppData} AppData */
/** @typedef {import('../core/stateTypes.js').DIRateState} DIRateState */

// Empty until the boot sets the state it read (or a new one): nothing reads it before.
/** @type {AppData} */
export let appData = /** @type {AppData} */ ({});
export let currentMonth = months[new Date().getMonth()];
// The viewed year (the year display shows it); the boot sets it from the stored settings.
export let currentYear = new Date().getFullYear();
/** @type {(() => unknown) | null} */
export let currentConfirmAction = null;
/** @type {string | null} */
export let currentAnticipationDebtId = null;
/** @type {string | null} */
export let currentAmortizationDebtId = null;
export let currentAnticipationCalculatedAmount = 0;
/** @type {DIRateState} */
export let diRateState = { value: null, timestamp: null, source: 'none' };

const subscribers = [];

/** @param {AppData} data */
export function setAppData(data) {
  appData = data;
}

export function setCurrentMonth(month) {
  currentMonth = month;
}

export function setCurrentYear(year) {
  currentYear = year;
}

export function setCurrentConfirmAction(action) {
  currentConfirmAction = action ?? null;
}

export function setCurrentAnticipationDebtId(id) {
  currentAnticipationDebtId = id ?? null;
}

export function setCurrentAmortizationDebtId(id) {
  currentAmortizationDebtId = id ?? null;
}

export function setCurrentAnticipationCalculatedAmount(amount) {
  currentAnticipationCalculatedAmount = amount;
}

// Merges the given fields over the current rate state (fields not given keep their values),
// then tells the subscribers so that the page is redrawn.
/** @param {Partial<DIRateState>} fields */
export function setDIRateState(fields) {
  diRateState = { ...diRateState, ...fields };
  notifySubscribers();
}

// Each subscriber is kept once, however often it subscribes; anything but a function is ignored.
export function subscribe(callback) {
  if (typeof callback !== 'function' || subscribers.includes(callback)) return;
  subscribers.push(callback);
}

// Tells every subscriber (each one's error is reported, not passed on). Gives false when one of
// them threw (an asynchronous failure comes later and is only reported).
export function notifySubscribers() {
  console.log('Notificando subscribers sobre a mudança de dados...');
  let allRan = true;
  for (const callback of [...subscribers]) {
    try {
      const result = callback();
      // An asynchronous subscriber that fails is reported the same way instead of going unhandled.
      if (result && typeof result.then === 'function') result.then(undefined, reportSubscriberError);
    } catch (error) {
      allRan = false;
      reportSubscriberError(error);
    }
  }
  return allRan;
}

function reportSubscriberError(error) {
  console.error('Erro ao executar um callback de subscriber:', error);
}
