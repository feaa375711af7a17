// Recurring expenses: templates in settings.recurringExpenses turned into one pending expense
// per month. Only the entry point used when a month is prepared exists so far; generating the
// instances is still to be written, and until then preparing a month adds none.

// Adds the month's missing recurring instances (the month record must exist). Does not save.
export function generateRecurringExpensesForMonth(year, monthName) {
}
