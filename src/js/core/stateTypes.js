// The shapes of the saved application state, for the type checker: the state `appData`, its
// year buckets and month records, and every kind of record stored in them. Types only, no
// code: a module imports them with `@typedef {import('../core/stateTypes.js').Entry} Entry`.
//
// Money is a number of reais, dates are "YYYY-MM-DD" texts and date-times ISO 8601 texts.
// Fields marked optional are absent on some records: older data, or records of one source
// only (see each field).

/**
 * A month name of `months` in config.js, in calendar order.
 * @typedef {'Janeiro' | 'Fevereiro' | 'Março' | 'Abril' | 'Maio' | 'Junho' | 'Julho' | 'Agosto' | 'Setembro' | 'Outubro' | 'Novembro' | 'Dezembro'} MonthName
 */

/**
 * Income: received (counts in its account's balance) or receivable.
 * @typedef {'Recebido' | 'A Receber'} IncomeStatus
 */

/**
 * Expense: pending, or paid ("Pago") or paid and reconciled with the bank ("Conciliado"), both
 * of which count in its account's balance.
 * @typedef {'Pendente' | 'Pago' | 'Conciliado'} PaymentStatus
 */

/**
 * An income or expense entry of a month's `income` or `expenses` list. Entries come from the
 * transaction form, balance adjustments, recurring instances, debt installments, early
 * payments, amortizations, yields and statement imports; each source sets its own fields.
 * @typedef {Object} Entry
 * @property {string} id
 * @property {'income' | 'expense'} [type] Absent on generated entries until saved through the form.
 * @property {string} description
 * @property {number} amount Reais, above 0.
 * @property {string} date Income: received, or due while receivable. Expense: due, or paid when paid through the form.
 * @property {string} category
 * @property {string | null} [accountId] The account the entry moves; null after that account was deleted.
 * @property {string[]} [tags]
 * @property {IncomeStatus} [status] Income only.
 * @property {string} [originalDueDate] Income received through the form: the date it was due on.
 * @property {PaymentStatus} [paymentStatus] Expense only.
 * @property {string} [paidDate] Expense: the day it was paid; absent while pending and on expenses paid before it was recorded.
 * @property {boolean} [isFromInstallment] A debt installment.
 * @property {boolean} [isRecurring] A recurring instance.
 * @property {string} [recurringExpenseId] Recurring instance: its template.
 * @property {string} [recurringDueDate] Recurring instance paid into another month: the due date in its own month.
 * @property {string} [debtId] Installment or amortization: its debt.
 * @property {number} [installmentNumber] Installment: its place in the schedule, from 1.
 * @property {string} [purchaseDate] Installment or card refund: the day of the purchase or refund.
 * @property {string | null} [creditCardId] Installment or card refund: the card; null for a boleto.
 * @property {boolean} [isAmortization] An amortization of its debt.
 * @property {string} [settledByAmortization] Installment brought to 0 by that amortization entry.
 * @property {string} [settledByAnticipation] Installment settled by that early-payment entry.
 * @property {boolean} [cardRefund] Income refunded on a card: while receivable it lowers the card's statement.
 * @property {string} [bankTransactionId] Imported from a statement: the bank's id of the entry.
 */

/**
 * A transfer between two accounts, in a month's `movements` list.
 * @typedef {Object} Movement
 * @property {string} id "mov-" and the creation time in milliseconds.
 * @property {string | null} sourceAccountId Null after that account was deleted.
 * @property {string | null} destinationAccountId Null after that account was deleted.
 * @property {number} amount Reais, above 0.
 * @property {string} date
 * @property {string} description Possibly empty.
 */

/**
 * A month record: the value of a month name in a year bucket.
 * @typedef {Object} MonthRecord
 * @property {Entry[]} income
 * @property {Entry[]} expenses
 * @property {Movement[]} movements
 */

/**
 * A year bucket: the month records of one year, by month name. A month not yet prepared
 * (initializeYearAndMonthStructure) is absent.
 * @typedef {{ [month in MonthName]?: MonthRecord }} YearRecord
 */

/**
 * @typedef {'checking' | 'savings' | 'cash' | 'investment' | 'other'} AccountType
 */

/**
 * An account of `settings.accounts`. Its balance now is derived from the entries and
 * transfers (calculateAccountBalance), never stored.
 * @typedef {Object} Account
 * @property {string} id "acc-" and the creation time in milliseconds.
 * @property {string} name
 * @property {number} balance The opening balance.
 * @property {AccountType | string} type A type outside the list shows as "other".
 * @property {boolean} [yieldsEnabled] Yields may be recorded on it; absent on the default accounts.
 */

/**
 * A credit card of `settings.creditCards`.
 * @typedef {Object} CreditCard
 * @property {string} id "cc-" and the creation time in milliseconds.
 * @property {string} name
 * @property {string} bank Possibly empty.
 * @property {string} lastFour Four digits.
 * @property {number} closingDay 1 to 31.
 * @property {number} dueDay 1 to 31.
 * @property {number} [limit] Reais; absent or 0 when no limit was registered.
 */

/**
 * An amortization of a debt, kept so that it can be reversed when its entry is deleted.
 * @typedef {Object} AmortizationHistoryEntry
 * @property {string} expenseId The amortization entry.
 * @property {number} amount
 * @property {string} date
 * @property {number} previousInstallmentAmount
 * @property {{ id: string, amount: number }[]} affectedInstallments The pending installments before it, with their amounts then.
 * @property {string[]} [settledInstallmentIds] The installments it brought to 0.
 */

/**
 * A debt paid in installments, on a card or by boleto, in `settings.debts`. Its installments
 * are expense entries carrying its id.
 * @typedef {Object} Debt
 * @property {string} id
 * @property {string} description
 * @property {number} totalAmount Reais, without interest.
 * @property {number} totalInstallments
 * @property {number} installmentAmount Of each pending installment.
 * @property {string} purchaseDate
 * @property {number} closingDay
 * @property {number} dueDay
 * @property {string} category
 * @property {'none' | 'compound'} interestType
 * @property {number} interestRate Percent a month.
 * @property {string | null} creditCardId Null for a boleto, and after the card was deleted.
 * @property {AmortizationHistoryEntry[]} [amortizationHistory] Absent until the first amortization.
 */

/**
 * A recurring-expense template of `settings.recurringExpenses`: one pending instance a month.
 * @typedef {Object} RecurringTemplate
 * @property {string} id
 * @property {string} description
 * @property {number} amount
 * @property {number} dueDay 1 to 31.
 * @property {string} category
 * @property {string} startDate
 * @property {string | null} endDate Null when open-ended.
 */

/**
 * The yield assumption of one investment account, in `settings.investmentParameters`.
 * @typedef {Object} InvestmentParameters
 * @property {string} accountId
 * @property {'cdi' | 'poupanca' | 'prefixado'} type
 * @property {number} rate Percent of the CDI (cdi) or a year (prefixado); unused for poupanca.
 */

/**
 * The columns of a CSV statement layout: each role holds a column index or -1.
 * @typedef {Object} CsvLayout
 * @property {number} date
 * @property {number} description
 * @property {number} amount
 * @property {number} debit
 * @property {number} credit
 * @property {number} direction
 * @property {'income' | 'expense'} positive What a positive amount of the amount column is.
 */

/**
 * `appData.settings`.
 * @typedef {Object} Settings
 * @property {number} currentYear The year on screen; the page reopens on it.
 * @property {'light' | 'dark'} [theme] Absent reads as light.
 * @property {number} dataVersion
 * @property {{ income: string[], expense: string[] }} categories
 * @property {{ [category: string]: 'fixed' | 'variable' }} categoryTypes Absent names count as variable.
 * @property {Debt[]} debts
 * @property {RecurringTemplate[]} recurringExpenses
 * @property {{ [monthKey: string]: { [category: string]: number } }} budgets By "2025-Março", then by category.
 * @property {Account[]} accounts
 * @property {boolean} [balancesVisible] Absent reads as true.
 * @property {boolean} [autoBackups] "Backups automáticos"; absent reads as true.
 * @property {boolean} isYearSummaryVisible
 * @property {CreditCard[]} creditCards
 * @property {InvestmentParameters[]} investmentParameters
 * @property {{ cdi: { value: number, lastUpdated: string | null } }} [cachedRates]
 * @property {boolean} hasSeenWelcome
 * @property {{ [accountKey: string]: string }} [statementLinks] The account or card each bank account of an imported statement goes to.
 * @property {{ [layoutKey: string]: CsvLayout }} [csvLayouts] The columns of each CSV layout imported before.
 */

/**
 * An item of the trash (`appData.trash`): what a deletion took away, with where it lay.
 * @typedef {Object} TrashItem
 * @property {string} id
 * @property {'entry' | 'movement' | 'debt' | 'card'} kind
 * @property {string} deletedAt Date-time.
 * @property {'income' | 'expenses'} [list] entry
 * @property {string} [yearKey] entry, movement
 * @property {MonthName} [monthName] entry, movement
 * @property {number} [index] Its place in its list.
 * @property {Entry} [entry] entry
 * @property {Movement} [movement] movement
 * @property {Debt} [debt] debt
 * @property {{ yearKey: string, monthName: MonthName, index: number, entry: Entry }[]} [removed] debt: the installments its deletion took out.
 * @property {{ yearKey: string, monthName: MonthName, id: string, fields: Object, amount: number }[]} [detached] debt: the paid entries it left as ordinary expenses.
 * @property {CreditCard} [card] card
 * @property {string[]} [debtIds] card: the debts it was unlinked from.
 */

/**
 * The whole saved state: the settings, the trash, and one year bucket per year, keyed by the
 * year number in text form ("2025"). Walk the year buckets with yearBucketKeys.
 * @typedef {{ settings: Settings, trash?: TrashItem[] } & { [yearKey: string]: YearRecord }} AppData
 */

/**
 * The CDI rate in use and where it came from.
 * @typedef {Object} DIRateState
 * @property {number | null} value Percent a year.
 * @property {string | null} timestamp Date-time.
 * @property {'none' | 'live' | 'cached' | 'unavailable'} source
 */

export {};
