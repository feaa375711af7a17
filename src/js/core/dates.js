// Calendar dates with no page needed. "YYYY-MM-DD" texts are calendar dates without time
// zone; monthIndex is 0-11 as in Date.

const MS_PER_DAY = 86_400_000;

// 7 -> "07": months, days, hours and cents in fixed two-digit texts.
export function pad2(number) {
  return String(number).padStart(2, '0');
}

// 28 to 31: the number of days of the month (monthIndex 0-11).
export function daysInMonth(year, monthIndex) {
  return new Date(Date.UTC(year, monthIndex + 1, 0)).getUTCDate();
}

// Today's date on the local clock.
export function getTodayLocalISOString() {
  const now = new Date();
  return `${now.getFullYear()}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}

// Milliseconds from `now` to the start of the next day on the local clock.
export function msUntilNextLocalDay(now) {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  return next.getTime() - now.getTime();
}

// The UTC calendar date of a date-time: meant for dates built at UTC midnight or noon from a
// calendar date. "" for anything that is not a valid Date.
export function formatDateForInput(date) {
  if (!(date instanceof Date) || Number.isNaN(date.getTime())) return '';
  return `${date.getUTCFullYear()}-${pad2(date.getUTCMonth() + 1)}-${pad2(date.getUTCDate())}`;
}

// "YYYY-MM-DD" -> "DD/MM/YYYY"; "N/A" when there is no date. A text that is not three
// hyphen-separated parts is shown as it is.
export function formatDateForDisplay(dateString) {
  if (!dateString) return 'N/A';
  const parts = String(dateString).split('-');
  if (parts.length !== 3) return String(dateString);
  const [year, month, day] = parts;
  return `${day}/${month}/${year}`;
}

// The date of `day` in the given month ("YYYY-MM-DD", monthIndex 0-11), or of the month's last
// day when the month is shorter: a bill due on the 31st falls on 30 April and 28/29 February.
export function dateInMonthClamped(year, monthIndex, day) {
  return `${year}-${pad2(monthIndex + 1)}-${pad2(Math.min(day, daysInMonth(year, monthIndex)))}`;
}

// Whole days from today's local date to the given date (tomorrow 1, yesterday -1), counted
// between the two calendar days so that the hour of the day does not matter.
export function getDaysUntil(dateString) {
  if (!dateString) return 0;
  const now = new Date();
  const today = Date.UTC(now.getFullYear(), now.getMonth(), now.getDate());
  const [year, month, day] = String(dateString).split('-').map(Number);
  const target = Date.UTC(year, month - 1, day);
  return Math.round((target - today) / MS_PER_DAY);
}

// An ISO date-time -> "DD/MM/YYYY HH:MM" on the local clock; "" for one that cannot be read.
export function formatDateTimeForDisplay(isoTime) {
  const date = new Date(isoTime);
  if (Number.isNaN(date.getTime())) return '';
  return `${pad2(date.getDate())}/${pad2(date.getMonth() + 1)}/${date.getFullYear()} ${pad2(date.getHours())}:${pad2(date.getMinutes())}`;
}
