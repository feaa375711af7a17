// Registry of the main page's fixed elements. Every module reaches the static page through
// these bindings (import { ui } from './uiElements.js'; ui.kpiNetWorth) instead of looking
// ids up itself. initializeUiElements() fills them once, as the first step of the boot; an
// element missing from the page leaves its binding null, so every user checks for null.
//
// A binding is named after its element id, except where the id alone would be unclear:
// the windows carry the suffix "El" (transactionModalEl), the generic fields of the
// transaction form say what they are (descriptionInputEl, amountInputEl, dateInputEl,
// categorySelectEl, tagsInputEl), monthContent is monthContentContainer and the id
// receivables-dashboard-container, which is not a valid name, is receivablesDashboardContainerEl.
// Elements that scripts create while rendering are not registered here.

// The ids that the naming rule below does not give.
const RENAMED_IDS = {
  receivablesDashboardContainerEl: 'receivables-dashboard-container',
  monthContentContainer: 'monthContent',
  descriptionInputEl: 'description',
  amountInputEl: 'amount',
  dateInputEl: 'date',
  categorySelectEl: 'category',
  tagsInputEl: 'tags',
};

/** The id of the element a binding names. */
function elementIdOf(name) {
  if (Object.hasOwn(RENAMED_IDS, name)) return RENAMED_IDS[name];
  if (name.endsWith('ModalEl')) return name.slice(0, -'El'.length);
  return name;
}

const BINDING_NAMES = [
  // Page
  'themeColorMeta',
  'statusBar',

  // Header and main regions
  'themeToggleButton',
  'themeIcon',
  'currentYearDisplay',
  'prevYearButton',
  'nextYearButton',
  'openHelpCenterButton',
  'manageCategoriesButton',
  'manageAccountsButton',
  'manageCreditCardsButton',
  'manageDebtsButton',
  'manageRecurringExpensesButton',
  'manageBudgetButton',
  'newMovementButton',
  'viewStatementsButton',
  'securitySettingsButton',
  'launchYieldsButton',
  'importJsonCardBtn',
  'exportJsonCardBtn',
  'exportCsvCardBtn',
  'importStatementCardBtn',
  'importDataInput',
  'globalDashboardYear',
  'kpiNetWorth',
  'kpiTotalAssets',
  'kpiTotalLiabilities',
  'netWorthEvolutionChartContainer',
  'accountsDashboard',
  'intelligentReceivablesAlertPanel',
  'intelligentReceivablesAlertsContainer',
  'fixedExpensesAlertPanel',
  'alertPanelMonthYear',
  'fixedExpensesAlertsContainer',
  'receivablesDashboardContainerEl',
  'monthsGrid',
  'triggerTitle',
  'accordionContent',
  'accordionChevron',
  'monthContentContainer',
  'chartsMonthYearDisplay',
  'expensePieChartContainer',
  'expensePieChartLegend',
  'incomeExpenseBarChartContainer',
  'incomeExpenseBarChartLegend',
  'fixedVariableDonutChartContainer',
  'fixedVariableDonutChartLegend',
  'recurringExpenseListContainer',
  'debtListContainer',
  'cdbSimulatorContent',
  'monthSummary',

  // The windows (modals) themselves; the advanced analysis window looks its own elements up
  'transactionModalEl',
  'confirmationModalEl',
  'manageCategoriesModalEl',
  'recurringExpenseModalEl',
  'debtModalEl',
  'installmentManagerModalEl',
  'anticipatePaymentModalEl',
  'statementImportModalEl',
  'budgetModalEl',
  'amortizationModalEl',
  'manageAccountsModalEl',
  'balanceAdjustmentModalEl',
  'movementModalEl',
  'manageCreditCardsModalEl',
  'statementViewerModalEl',
  'welcomeModalEl',
  'securityModalEl',
  'yieldsModalEl',
  'receivablesManagerModalEl',
  'investmentParamsModalEl',
  'helpCenterModalEl',

  // Window transactionModal
  'closeTransactionModal',
  'cancelModalButton',
  'transactionForm',
  'modalTitle',
  'transactionId',
  'transactionTypeInternal',
  'transactionMonthInternal',
  'transactionYearInternal',
  'originalExpenseToReconcileId',
  'transactionModeInternal',
  'descriptionInputEl',
  'amountInputEl',
  'dateInputEl',
  'categorySelectEl',
  'tagsInputEl',
  'transactionAccount',
  'paymentStatusContainer',
  'paymentStatus',
  'installmentInfo',
  'amortizationInfo',
  'saveTransactionButton',
  'incomeStatusContainer',
  'incomeStatus',
  'dateInputLabelText',
  'originalDueDateInfo',

  // Window confirmationModal
  'closeConfirmationModal',
  'cancelConfirmationButton',
  'confirmationTitle',
  'confirmationMessage',
  'confirmActionButton',

  // Window manageCategoriesModal
  'closeCategoriesModal',
  'doneCategoriesModal',
  'newIncomeCategory',
  'addIncomeCategoryBtn',
  'incomeCategoriesList',
  'newExpenseCategory',
  'addExpenseCategoryBtn',
  'expenseCategoriesList',

  // Window recurringExpenseModal
  'closeRecurringExpenseModal',
  'cancelRecurringExpenseModal',
  'recurringExpenseForm',
  'recurringExpenseId',
  'recurringExpenseModalTitle',
  'recurringExpenseDescription',
  'recurringExpenseAmount',
  'recurringExpenseDueDay',
  'recurringExpenseCategory',
  'recurringExpenseStartDate',
  'recurringExpenseEndDate',

  // Window debtModal
  'closeDebtModal',
  'cancelDebtModal',
  'debtForm',
  'debtId',
  'debtModalTitle',
  'debtDescription',
  'debtTotalAmount',
  'debtTotalInstallments',
  'debtInstallmentAmountDisplay',
  'debtCategory',
  'debtPurchaseDate',
  'cardDateFields',
  'debtClosingDay',
  'debtDueDay',
  'debtPaymentType',
  'debtCreditCardContainer',
  'debtCreditCardSelect',
  'boletoFirstDueDateContainer',
  'debtFirstDueDate',
  'debtBoletoPurchaseDate',
  'debtInterestType',
  'debtInterestRateContainer',
  'debtInterestRate',

  // Window installmentManagerModal
  'closeInstallmentManagerModal',
  'doneInstallmentManagerModal',
  'installmentManagerTitle',
  'installmentManagerSubtitle',
  'installmentListContainer',
  'selectAllContainer',
  'paySelectedInstallmentsButton',
  'installmentManagerFooter',

  // Window anticipatePaymentModal
  'closeAnticipatePaymentModal',
  'cancelAnticipatePaymentModal',
  'anticipateDebtTitle',
  'anticipateNumInstallments',
  'anticipateDiscountRate',
  'anticipateAccount',
  'calculateAnticipationButton',
  'anticipateResultContainer',
  'confirmAnticipationButton',
  'anticipateOriginalAmount',
  'anticipateDiscountValue',
  'anticipateFinalAmount',

  // Window budgetModal
  'closeBudgetModal',
  'cancelBudgetModal',
  'budgetModalSubtitle',
  'budgetCategoryList',
  'budgetForm',

  // Window amortizationModal
  'closeAmortizationModal',
  'cancelAmortizationModal',
  'amortizationModalTitle',
  'amortizationDebtInfo',
  'amortizationAmount',
  'confirmAmortizationButton',
  'amortizationAccount',

  // Window manageAccountsModal
  'closeAccountsModal',
  'doneAccountsModal',
  'accountsListContainer',
  'accountForm',
  'accountId',
  'accountName',
  'accountBalance',
  'accountType',
  'yieldsToggleContainer',
  'yieldsEnabled',
  'accountFormTitle',
  'saveAccountButton',
  'cancelEditAccountButton',

  // Window balanceAdjustmentModal
  'closeBalanceAdjustmentModal',
  'cancelAdjustmentModal',
  'balanceAdjustmentForm',
  'adjustmentAccountId',
  'adjustmentAccountName',
  'currentSystemBalance',
  'newAccountBalance',
  'adjustmentNotes',
  'confirmAdjustmentButton',

  // Window movementModal
  'closeMovementModal',
  'cancelMovementModal',
  'movementForm',
  'movementId',
  'sourceAccount',
  'destinationAccount',
  'movementAmount',
  'movementDate',
  'movementDescription',

  // Window manageCreditCardsModal
  'closeCreditCardsModal',
  'doneCreditCardsModal',
  'creditCardsListContainer',
  'creditCardForm',
  'creditCardId',
  'creditCardFormTitle',
  'saveCreditCardButton',
  'cancelEditCreditCardButton',
  'creditCardName',
  'creditCardBank',
  'creditCardLastFour',
  'creditCardClosingDay',
  'creditCardDueDay',
  'creditCardLimit',
  'bestPurchaseDayInfo',
  'bestPurchaseDayText',

  // Window statementViewerModal
  'closeStatementViewerModal',
  'doneStatementViewerModal',
  'statementCardSelector',
  'statementDetailsContainer',

  // Window welcomeModal
  'closeWelcomeModal',
  'welcomeAccountNames',

  // Window securityModal
  'closeSecurityModal',
  'cancelSecurityModal',
  'securityStatus',
  'pinChangeContainer',
  'currentPinInput',
  'newPinInput',
  'confirmPinInput',
  'recoveryKeyDisplayContainer',
  'recoveryKeyDisplay',
  'copyRecoveryKeyButton',
  'recoveryKeyConfirmContainer',
  'recoveryKeyConfirmInput',
  'savePinButton',
  'removePinButton',

  // Window yieldsModal
  'closeYieldsModal',
  'cancelYieldsModal',
  'yieldsForm',
  'yieldAccount',
  'yieldAmount',
  'yieldDate',
  'saveYieldButton',

  // Window receivablesManagerModal
  'closeReceivablesManagerModal',
  'doneReceivablesManagerModal',
  'receivablesManagerList',

  // Window investmentParamsModal
  'closeInvestmentParamsModal',
  'cancelInvestmentParamsModal',
  'investmentParamsForm',
  'investmentParamsModalTitle',
  'investmentType',
  'investmentRateContainer',
  'investmentRate',

  // Window helpCenterModal
  'closeHelpCenterModal',

  // Window trashModal
  'openTrashCardBtn',
  'trashModalEl',
  'closeTrashModal',
  'doneTrashModal',
  'trashList',
  'emptyTrashButton',
];

/** The bindings, by name: null until initializeUiElements() has run. */
export const ui = Object.seal(Object.fromEntries(BINDING_NAMES.map((name) => [name, null])));

/** Looks up every registered element once; a missing element leaves its binding null. */
export function initializeUiElements() {
  for (const name of BINDING_NAMES) ui[name] = document.getElementById(elementIdOf(name));
}
