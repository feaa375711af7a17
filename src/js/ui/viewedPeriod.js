// The month the page is showing: the year written in the year display and the current month
// of the state. Read at the moment of use, as the renderer does.

import { months } from '../core/config.js';
import { currentMonth } from '../data/state.js';
import * as ui from './uiElements.js';

export function viewedYear() {
  const shown = Number.parseInt(ui.currentYearDisplay?.textContent ?? '', 10);
  return Number.isInteger(shown) ? shown : new Date().getFullYear();
}

export function viewedMonthName() {
  return months.includes(currentMonth) ? currentMonth : months[new Date().getMonth()];
}
