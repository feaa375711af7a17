// Draws the dynamic parts of the main page from appData and the viewed month and year.
// For now it draws the year of the year summary and the frame of the month picker: twelve
// month cards with the current calendar month and the viewed month marked.

import { months } from '../core/config.js';
import { currentMonth, setCurrentMonth, subscribe } from '../data/state.js';
import * as ui from './uiElements.js';

// The picker folds up a moment after a month is picked, so that the choice is seen.
const PICKER_COLLAPSE_DELAY = 100;

/** Redraws the page on every state notification and draws it once now. */
export function initializeRenderer() {
  subscribe(renderUI);
  renderUI();
}

/** Full redraw of the page. */
export function renderUI() {
  const year = viewedYear();
  if (ui.globalDashboardYear) ui.globalDashboardYear.textContent = String(year);
  renderMonthPicker(year, currentMonth);
}

// The viewed year is the one written in the year display.
function viewedYear() {
  const shown = Number.parseInt(ui.currentYearDisplay?.textContent ?? '', 10);
  return Number.isInteger(shown) ? shown : new Date().getFullYear();
}

/**
 * What each month card shows: its name and index, whether it is the current calendar month
 * (only when the viewed year is the calendar year) and whether it is the viewed month.
 */
export function monthPickerCards(year, viewedMonth, today = new Date()) {
  const isCalendarYear = year === today.getFullYear();
  return months.map((name, index) => ({
    name,
    index,
    isCurrentCalendarMonth: isCalendarYear && index === today.getMonth(),
    isSelected: name === viewedMonth,
  }));
}

function renderMonthPicker(year, viewedMonth) {
  if (ui.triggerTitle) ui.triggerTitle.textContent = `${viewedMonth} de ${year}`;
  if (!ui.monthsGrid) return;
  ui.monthsGrid.replaceChildren(...monthPickerCards(year, viewedMonth).map(createMonthCard));
}

function createMonthCard(card) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'month-card';
  button.dataset.monthIndex = String(card.index);
  if (card.isCurrentCalendarMonth) button.classList.add('current-calendar-month');
  if (card.isSelected) {
    button.classList.add('selected');
    button.setAttribute('aria-current', 'true');
  }

  const name = document.createElement('div');
  name.className = 'month-name';
  name.textContent = card.name;
  button.append(name);

  if (card.isCurrentCalendarMonth) {
    const label = document.createElement('span');
    label.className = 'current-month-label';
    label.textContent = 'Atual';
    button.append(label);
  }

  button.addEventListener('click', () => selectMonth(card.name));
  return button;
}

function selectMonth(monthName) {
  setCurrentMonth(monthName);
  renderUI();
  setTimeout(() => {
    ui.accordionContent?.classList.remove('expanded');
    ui.accordionChevron?.classList.remove('rotated');
    // The trigger is not in the registry; keep its state in step with the folded picker.
    document.getElementById('accordionTrigger')?.setAttribute('aria-expanded', 'false');
  }, PICKER_COLLAPSE_DELAY);
}
