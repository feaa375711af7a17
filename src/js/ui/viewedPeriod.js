// The month the page is showing: the viewed year and month of the transient state. Read at the
// moment of use, as the renderer does.

import { months } from '../core/config.js';
import { currentMonth, currentYear } from '../data/state.js';

export function viewedYear() {
  return Number.isInteger(currentYear) ? currentYear : new Date().getFullYear();
}

export function viewedMonthName() {
  return months.includes(currentMonth) ? currentMonth : months[new Date().getMonth()];
}
