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

/** @type {(keyof UiBindings)[]} */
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

  // Window autoBackupsModal
  'openAutoBackupsCardBtn',
  'autoBackupsModalEl',
  'closeAutoBackupsModal',
  'doneAutoBackupsModal',
  'autoBackupsSwitch',
  'backupFolderPath',
  'backupSpaceText',
  'chooseBackupFolderButton',
  'defaultBackupFolderButton',
  'backupFaultText',
  'backupEncryptionNote',
  'backupKeyForm',
  'backupRecoveryKeyInput',
  'unlockBackupsButton',
  'backupKeyMessage',
  'backupList',
];

/**
 * The element each binding holds, by its tag on the page; null while missing.
 * @typedef {Object} UiBindings
 * @property {HTMLMetaElement | null} themeColorMeta
 * @property {HTMLElement | null} statusBar
 * @property {HTMLButtonElement | null} themeToggleButton
 * @property {HTMLElement | null} themeIcon
 * @property {HTMLElement | null} currentYearDisplay
 * @property {HTMLButtonElement | null} prevYearButton
 * @property {HTMLButtonElement | null} nextYearButton
 * @property {HTMLButtonElement | null} openHelpCenterButton
 * @property {HTMLButtonElement | null} manageCategoriesButton
 * @property {HTMLButtonElement | null} manageAccountsButton
 * @property {HTMLButtonElement | null} manageCreditCardsButton
 * @property {HTMLButtonElement | null} manageDebtsButton
 * @property {HTMLButtonElement | null} manageRecurringExpensesButton
 * @property {HTMLButtonElement | null} manageBudgetButton
 * @property {HTMLButtonElement | null} newMovementButton
 * @property {HTMLButtonElement | null} viewStatementsButton
 * @property {HTMLButtonElement | null} securitySettingsButton
 * @property {HTMLButtonElement | null} launchYieldsButton
 * @property {HTMLButtonElement | null} importJsonCardBtn
 * @property {HTMLButtonElement | null} exportJsonCardBtn
 * @property {HTMLButtonElement | null} exportCsvCardBtn
 * @property {HTMLButtonElement | null} importStatementCardBtn
 * @property {HTMLInputElement | null} importDataInput
 * @property {HTMLElement | null} globalDashboardYear
 * @property {HTMLElement | null} kpiNetWorth
 * @property {HTMLElement | null} kpiTotalAssets
 * @property {HTMLElement | null} kpiTotalLiabilities
 * @property {HTMLElement | null} netWorthEvolutionChartContainer
 * @property {HTMLElement | null} accountsDashboard
 * @property {HTMLElement | null} intelligentReceivablesAlertPanel
 * @property {HTMLElement | null} intelligentReceivablesAlertsContainer
 * @property {HTMLElement | null} fixedExpensesAlertPanel
 * @property {HTMLElement | null} alertPanelMonthYear
 * @property {HTMLElement | null} fixedExpensesAlertsContainer
 * @property {HTMLElement | null} receivablesDashboardContainerEl
 * @property {HTMLElement | null} monthsGrid
 * @property {HTMLElement | null} triggerTitle
 * @property {HTMLElement | null} accordionContent
 * @property {HTMLElement | null} accordionChevron
 * @property {HTMLElement | null} monthContentContainer
 * @property {HTMLElement | null} chartsMonthYearDisplay
 * @property {HTMLElement | null} expensePieChartContainer
 * @property {HTMLElement | null} expensePieChartLegend
 * @property {HTMLElement | null} incomeExpenseBarChartContainer
 * @property {HTMLElement | null} incomeExpenseBarChartLegend
 * @property {HTMLElement | null} fixedVariableDonutChartContainer
 * @property {HTMLElement | null} fixedVariableDonutChartLegend
 * @property {HTMLElement | null} recurringExpenseListContainer
 * @property {HTMLElement | null} debtListContainer
 * @property {HTMLElement | null} cdbSimulatorContent
 * @property {HTMLElement | null} monthSummary
 * @property {HTMLElement | null} transactionModalEl
 * @property {HTMLElement | null} confirmationModalEl
 * @property {HTMLElement | null} manageCategoriesModalEl
 * @property {HTMLElement | null} recurringExpenseModalEl
 * @property {HTMLElement | null} debtModalEl
 * @property {HTMLElement | null} installmentManagerModalEl
 * @property {HTMLElement | null} anticipatePaymentModalEl
 * @property {HTMLElement | null} statementImportModalEl
 * @property {HTMLElement | null} budgetModalEl
 * @property {HTMLElement | null} amortizationModalEl
 * @property {HTMLElement | null} manageAccountsModalEl
 * @property {HTMLElement | null} balanceAdjustmentModalEl
 * @property {HTMLElement | null} movementModalEl
 * @property {HTMLElement | null} manageCreditCardsModalEl
 * @property {HTMLElement | null} statementViewerModalEl
 * @property {HTMLElement | null} welcomeModalEl
 * @property {HTMLElement | null} securityModalEl
 * @property {HTMLElement | null} yieldsModalEl
 * @property {HTMLElement | null} receivablesManagerModalEl
 * @property {HTMLElement | null} investmentParamsModalEl
 * @property {HTMLElement | null} helpCenterModalEl
 * @property {HTMLButtonElement | null} closeTransactionModal
 * @property {HTMLButtonElement | null} cancelModalButton
 * @property {HTMLFormElement | null} transactionForm
 * @property {HTMLElement | null} modalTitle
 * @property {HTMLInputElement | null} transactionId
 * @property {HTMLInputElement | null} transactionTypeInternal
 * @property {HTMLInputElement | null} transactionMonthInternal
 * @property {HTMLInputElement | null} transactionYearInternal
 * @property {HTMLInputElement | null} originalExpenseToReconcileId
 * @property {HTMLInputElement | null} transactionModeInternal
 * @property {HTMLInputElement | null} descriptionInputEl
 * @property {HTMLInputElement | null} amountInputEl
 * @property {HTMLInputElement | null} dateInputEl
 * @property {HTMLSelectElement | null} categorySelectEl
 * @property {HTMLInputElement | null} tagsInputEl
 * @property {HTMLSelectElement | null} transactionAccount
 * @property {HTMLElement | null} paymentStatusContainer
 * @property {HTMLSelectElement | null} paymentStatus
 * @property {HTMLElement | null} installmentInfo
 * @property {HTMLElement | null} amortizationInfo
 * @property {HTMLButtonElement | null} saveTransactionButton
 * @property {HTMLElement | null} incomeStatusContainer
 * @property {HTMLSelectElement | null} incomeStatus
 * @property {HTMLElement | null} dateInputLabelText
 * @property {HTMLElement | null} originalDueDateInfo
 * @property {HTMLButtonElement | null} closeConfirmationModal
 * @property {HTMLButtonElement | null} cancelConfirmationButton
 * @property {HTMLElement | null} confirmationTitle
 * @property {HTMLElement | null} confirmationMessage
 * @property {HTMLButtonElement | null} confirmActionButton
 * @property {HTMLButtonElement | null} closeCategoriesModal
 * @property {HTMLButtonElement | null} doneCategoriesModal
 * @property {HTMLInputElement | null} newIncomeCategory
 * @property {HTMLButtonElement | null} addIncomeCategoryBtn
 * @property {HTMLElement | null} incomeCategoriesList
 * @property {HTMLInputElement | null} newExpenseCategory
 * @property {HTMLButtonElement | null} addExpenseCategoryBtn
 * @property {HTMLElement | null} expenseCategoriesList
 * @property {HTMLButtonElement | null} closeRecurringExpenseModal
 * @property {HTMLButtonElement | null} cancelRecurringExpenseModal
 * @property {HTMLFormElement | null} recurringExpenseForm
 * @property {HTMLInputElement | null} recurringExpenseId
 * @property {HTMLElement | null} recurringExpenseModalTitle
 * @property {HTMLInputElement | null} recurringExpenseDescription
 * @property {HTMLInputElement | null} recurringExpenseAmount
 * @property {HTMLInputElement | null} recurringExpenseDueDay
 * @property {HTMLSelectElement | null} recurringExpenseCategory
 * @property {HTMLInputElement | null} recurringExpenseStartDate
 * @property {HTMLInputElement | null} recurringExpenseEndDate
 * @property {HTMLButtonElement | null} closeDebtModal
 * @property {HTMLButtonElement | null} cancelDebtModal
 * @property {HTMLFormElement | null} debtForm
 * @property {HTMLInputElement | null} debtId
 * @property {HTMLElement | null} debtModalTitle
 * @property {HTMLInputElement | null} debtDescription
 * @property {HTMLInputElement | null} debtTotalAmount
 * @property {HTMLInputElement | null} debtTotalInstallments
 * @property {HTMLInputElement | null} debtInstallmentAmountDisplay
 * @property {HTMLSelectElement | null} debtCategory
 * @property {HTMLInputElement | null} debtPurchaseDate
 * @property {HTMLElement | null} cardDateFields
 * @property {HTMLInputElement | null} debtClosingDay
 * @property {HTMLInputElement | null} debtDueDay
 * @property {HTMLSelectElement | null} debtPaymentType
 * @property {HTMLElement | null} debtCreditCardContainer
 * @property {HTMLSelectElement | null} debtCreditCardSelect
 * @property {HTMLElement | null} boletoFirstDueDateContainer
 * @property {HTMLInputElement | null} debtFirstDueDate
 * @property {HTMLInputElement | null} debtBoletoPurchaseDate
 * @property {HTMLSelectElement | null} debtInterestType
 * @property {HTMLElement | null} debtInterestRateContainer
 * @property {HTMLInputElement | null} debtInterestRate
 * @property {HTMLButtonElement | null} closeInstallmentManagerModal
 * @property {HTMLButtonElement | null} doneInstallmentManagerModal
 * @property {HTMLElement | null} installmentManagerTitle
 * @property {HTMLElement | null} installmentManagerSubtitle
 * @property {HTMLElement | null} installmentListContainer
 * @property {HTMLElement | null} selectAllContainer
 * @property {HTMLButtonElement | null} paySelectedInstallmentsButton
 * @property {HTMLElement | null} installmentManagerFooter
 * @property {HTMLButtonElement | null} closeAnticipatePaymentModal
 * @property {HTMLButtonElement | null} cancelAnticipatePaymentModal
 * @property {HTMLElement | null} anticipateDebtTitle
 * @property {HTMLSelectElement | null} anticipateNumInstallments
 * @property {HTMLInputElement | null} anticipateDiscountRate
 * @property {HTMLSelectElement | null} anticipateAccount
 * @property {HTMLButtonElement | null} calculateAnticipationButton
 * @property {HTMLElement | null} anticipateResultContainer
 * @property {HTMLButtonElement | null} confirmAnticipationButton
 * @property {HTMLElement | null} anticipateOriginalAmount
 * @property {HTMLElement | null} anticipateDiscountValue
 * @property {HTMLElement | null} anticipateFinalAmount
 * @property {HTMLButtonElement | null} closeBudgetModal
 * @property {HTMLButtonElement | null} cancelBudgetModal
 * @property {HTMLElement | null} budgetModalSubtitle
 * @property {HTMLElement | null} budgetCategoryList
 * @property {HTMLFormElement | null} budgetForm
 * @property {HTMLButtonElement | null} closeAmortizationModal
 * @property {HTMLButtonElement | null} cancelAmortizationModal
 * @property {HTMLElement | null} amortizationModalTitle
 * @property {HTMLElement | null} amortizationDebtInfo
 * @property {HTMLInputElement | null} amortizationAmount
 * @property {HTMLButtonElement | null} confirmAmortizationButton
 * @property {HTMLSelectElement | null} amortizationAccount
 * @property {HTMLButtonElement | null} closeAccountsModal
 * @property {HTMLButtonElement | null} doneAccountsModal
 * @property {HTMLElement | null} accountsListContainer
 * @property {HTMLFormElement | null} accountForm
 * @property {HTMLInputElement | null} accountId
 * @property {HTMLInputElement | null} accountName
 * @property {HTMLInputElement | null} accountBalance
 * @property {HTMLSelectElement | null} accountType
 * @property {HTMLElement | null} yieldsToggleContainer
 * @property {HTMLInputElement | null} yieldsEnabled
 * @property {HTMLElement | null} accountFormTitle
 * @property {HTMLButtonElement | null} saveAccountButton
 * @property {HTMLButtonElement | null} cancelEditAccountButton
 * @property {HTMLButtonElement | null} closeBalanceAdjustmentModal
 * @property {HTMLButtonElement | null} cancelAdjustmentModal
 * @property {HTMLFormElement | null} balanceAdjustmentForm
 * @property {HTMLInputElement | null} adjustmentAccountId
 * @property {HTMLElement | null} adjustmentAccountName
 * @property {HTMLElement | null} currentSystemBalance
 * @property {HTMLInputElement | null} newAccountBalance
 * @property {HTMLInputElement | null} adjustmentNotes
 * @property {HTMLButtonElement | null} confirmAdjustmentButton
 * @property {HTMLButtonElement | null} closeMovementModal
 * @property {HTMLButtonElement | null} cancelMovementModal
 * @property {HTMLFormElement | null} movementForm
 * @property {HTMLInputElement | null} movementId
 * @property {HTMLSelectElement | null} sourceAccount
 * @property {HTMLSelectElement | null} destinationAccount
 * @property {HTMLInputElement | null} movementAmount
 * @property {HTMLInputElement | null} movementDate
 * @property {HTMLInputElement | null} movementDescription
 * @property {HTMLButtonElement | null} closeCreditCardsModal
 * @property {HTMLButtonElement | null} doneCreditCardsModal
 * @property {HTMLElement | null} creditCardsListContainer
 * @property {HTMLFormElement | null} creditCardForm
 * @property {HTMLInputElement | null} creditCardId
 * @property {HTMLElement | null} creditCardFormTitle
 * @property {HTMLButtonElement | null} saveCreditCardButton
 * @property {HTMLButtonElement | null} cancelEditCreditCardButton
 * @property {HTMLInputElement | null} creditCardName
 * @property {HTMLInputElement | null} creditCardBank
 * @property {HTMLInputElement | null} creditCardLastFour
 * @property {HTMLInputElement | null} creditCardClosingDay
 * @property {HTMLInputElement | null} creditCardDueDay
 * @property {HTMLInputElement | null} creditCardLimit
 * @property {HTMLElement | null} bestPurchaseDayInfo
 * @property {HTMLElement | null} bestPurchaseDayText
 * @property {HTMLButtonElement | null} closeStatementViewerModal
 * @property {HTMLButtonElement | null} doneStatementViewerModal
 * @property {HTMLSelectElement | null} statementCardSelector
 * @property {HTMLElement | null} statementDetailsContainer
 * @property {HTMLButtonElement | null} closeWelcomeModal
 * @property {HTMLElement | null} welcomeAccountNames
 * @property {HTMLButtonElement | null} closeSecurityModal
 * @property {HTMLButtonElement | null} cancelSecurityModal
 * @property {HTMLElement | null} securityStatus
 * @property {HTMLElement | null} pinChangeContainer
 * @property {HTMLInputElement | null} currentPinInput
 * @property {HTMLInputElement | null} newPinInput
 * @property {HTMLInputElement | null} confirmPinInput
 * @property {HTMLElement | null} recoveryKeyDisplayContainer
 * @property {HTMLElement | null} recoveryKeyDisplay
 * @property {HTMLButtonElement | null} copyRecoveryKeyButton
 * @property {HTMLElement | null} recoveryKeyConfirmContainer
 * @property {HTMLInputElement | null} recoveryKeyConfirmInput
 * @property {HTMLButtonElement | null} savePinButton
 * @property {HTMLButtonElement | null} removePinButton
 * @property {HTMLButtonElement | null} closeYieldsModal
 * @property {HTMLButtonElement | null} cancelYieldsModal
 * @property {HTMLFormElement | null} yieldsForm
 * @property {HTMLSelectElement | null} yieldAccount
 * @property {HTMLInputElement | null} yieldAmount
 * @property {HTMLInputElement | null} yieldDate
 * @property {HTMLButtonElement | null} saveYieldButton
 * @property {HTMLButtonElement | null} closeReceivablesManagerModal
 * @property {HTMLButtonElement | null} doneReceivablesManagerModal
 * @property {HTMLElement | null} receivablesManagerList
 * @property {HTMLButtonElement | null} closeInvestmentParamsModal
 * @property {HTMLButtonElement | null} cancelInvestmentParamsModal
 * @property {HTMLFormElement | null} investmentParamsForm
 * @property {HTMLElement | null} investmentParamsModalTitle
 * @property {HTMLSelectElement | null} investmentType
 * @property {HTMLElement | null} investmentRateContainer
 * @property {HTMLInputElement | null} investmentRate
 * @property {HTMLButtonElement | null} closeHelpCenterModal
 * @property {HTMLButtonElement | null} openTrashCardBtn
 * @property {HTMLElement | null} trashModalEl
 * @property {HTMLButtonElement | null} closeTrashModal
 * @property {HTMLButtonElement | null} doneTrashModal
 * @property {HTMLElement | null} trashList
 * @property {HTMLButtonElement | null} emptyTrashButton
 * @property {HTMLButtonElement | null} openAutoBackupsCardBtn
 * @property {HTMLElement | null} autoBackupsModalEl
 * @property {HTMLButtonElement | null} closeAutoBackupsModal
 * @property {HTMLButtonElement | null} doneAutoBackupsModal
 * @property {HTMLInputElement | null} autoBackupsSwitch
 * @property {HTMLElement | null} backupFolderPath
 * @property {HTMLElement | null} backupSpaceText
 * @property {HTMLButtonElement | null} chooseBackupFolderButton
 * @property {HTMLButtonElement | null} defaultBackupFolderButton
 * @property {HTMLElement | null} backupFaultText
 * @property {HTMLElement | null} backupEncryptionNote
 * @property {HTMLFormElement | null} backupKeyForm
 * @property {HTMLInputElement | null} backupRecoveryKeyInput
 * @property {HTMLButtonElement | null} unlockBackupsButton
 * @property {HTMLElement | null} backupKeyMessage
 * @property {HTMLElement | null} backupList
 */

/** The bindings, by name: null until initializeUiElements() has run. */
export const ui = /** @type {UiBindings} */ (Object.seal(Object.fromEntries(BINDING_NAMES.map((name) => [name, null]))));

/** Looks up every registered element once; a missing element leaves its binding null. */
export function initializeUiElements() {
  // Each id names an element of its binding's type (tests/unit/ui-binding-types.test.js holds them).
  for (const name of BINDING_NAMES)
    /** @type {Record<string, HTMLElement | null>} */ (ui)[name] = document.getElementById(elementIdOf(name));
}
