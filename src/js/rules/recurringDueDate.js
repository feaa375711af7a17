// When a recurring expense falls due in a month.

import { dateInMonthClamped, daysInMonth } from '../core/dates.js';

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

// A "YYYY-MM-DD" text as a calendar date at midnight UTC (ms), or null when it is not one.
function utcDay(dateText) {
  const match = ISO_DATE.exec(String(dateText ?? ''));
  if (!match) return null;
  const [, year, month, day] = match.map(Number);
  const time = Date.UTC(year, month - 1, day);
  return Number.isNaN(time) ? null : time;
}

/**
 * The due date ("YYYY-MM-DD") of the template's instance in a month, or null when the month
 * gets none: before the start (also in the start month when the due date is before the start
 * day) or wholly after the end date. A due day the month does not have (31 in April, 29 to 31
 * in February) falls on the month's last day. Does not look at the instances already there.
 */
export function recurringDueDateInMonth(template, year, monthIndex) {
  const start = utcDay(template?.startDate);
  if (start === null) return null;
  const dueDay = Number(template.dueDay);
  if (!Number.isInteger(dueDay) || dueDay < 1 || dueDay > 31) return null;

  const firstOfMonth = Date.UTC(year, monthIndex, 1);
  const lastOfMonth = Date.UTC(year, monthIndex, daysInMonth(year, monthIndex));
  if (lastOfMonth < start) return null;
  const end = template.endDate ? utcDay(template.endDate) : null;
  // A month that begins on or before the end date still gets its instance.
  if (end !== null && firstOfMonth > end) return null;

  const dueDate = dateInMonthClamped(year, monthIndex, dueDay);
  // In the start month the first instance is the one due on or after the start.
  const due = utcDay(dueDate);
  if (due === null || due < start) return null;
  return dueDate;
}
