// Registry of the main page's fixed elements. Every module reaches the static page through
// these bindings (import * as ui from './uiElements.js'; ui.kpiNetWorth) instead of looking
// ids up itself. initializeUiElements() fills them once, as the first step of the boot; an
// element missing from the page leaves its binding null, so every user checks for null.
//
// A binding is named after its element id, except where the id alone would be unclear:
// the windows carry the suffix "El" (transactionModalEl), the generic fields of the
// transaction form say what they are (descriptionInputEl, amountInputEl, dateInputEl,
// categorySelectEl, tagsInputEl), monthContent is monthContentContainer and the id
// receivables-dashboard-container, which is not a valid name, is receivablesDashboardContainerEl.
// Elements that scripts create while rendering are not registered here.

// Page
export let themeColorMeta = null;
export let statusBar = null;

// Header and main regions
export let themeToggleButton = null;
export let themeIcon = null;
export let currentYearDisplay = null;
export let prevYearButton = null;
export let nextYearButton = null;
export let openHelpCenterButton = null;
export let manageCategoriesButton = null;
export let manageAccountsButton = null;
export let manageCreditCardsButton = null;
export let manageDebtsButton = null;
export let manageRecurringExpensesButton = null;
export let manageBudgetButton = null;
export let newMovementButton = null;
export let viewStatementsButton = null;
export let securitySettingsButton = null;
export let launchYieldsButton = null;
export let importJsonCardBtn = null;
export let exportJsonCardBtn = null;
export let exportCsvCardBtn = null;
export let importStatementCardBtn = null;
export let importDataInput = null;
export let globalDashboardYear = null;
export let kpiNetWorth = null;
export let kpiTotalAssets = null;
export let kpiTotalLiabilities = null;
export let netWorthEvolutionChartContainer = null;
export let accountsDashboard = null;
export let intelligentReceivablesAlertPanel = null;
export let intelligentReceivablesAlertsContainer = null;
export let fixedExpensesAlertPanel = null;
export let alertPanelMonthYear = null;
export let fixedExpensesAlertsContainer = null;
export let receivablesDashboardContainerEl = null;
export let monthsGrid = null;
export let triggerTitle = null;
export let accordionContent = null;
export let accordionChevron = null;
export let monthContentContainer = null;
export let chartsMonthYearDisplay = null;
export let expensePieChartContainer = null;
export let expensePieChartLegend = null;
export let incomeExpenseBarChartContainer = null;
export let fixedVariableDonutChartContainer = null;
export let fixedVariableDonutChartLegend = null;
export let recurringExpenseListContainer = null;
export let debtListContainer = null;
export let cdbSimulatorContent = null;
export let monthSummary = null;

// The windows (modals) themselves; the advanced analysis window looks its own elements up
export let transactionModalEl = null;
export let confirmationModalEl = null;
export let manageCategoriesModalEl = null;
export let recurringExpenseModalEl = null;
export let debtModalEl = null;
export let installmentManagerModalEl = null;
export let anticipatePaymentModalEl = null;
export let statementImportModalEl = null;
export let budgetModalEl = null;
export let amortizationModalEl = null;
export let manageAccountsModalEl = null;
export let balanceAdjustmentModalEl = null;
export let movementModalEl = null;
export let manageCreditCardsModalEl = null;
export let statementViewerModalEl = null;
export let welcomeModalEl = null;
export let securityModalEl = null;
export let yieldsModalEl = null;
export let receivablesManagerModalEl = null;
export let investmentParamsModalEl = null;
export let helpCenterModalEl = null;

// Window transactionModal
export let closeTransactionModal = null;
export let cancelModalButton = null;
export let transactionForm = null;
export let modalTitle = null;
export let transactionId = null;
export let transactionTypeInternal = null;
export let transactionMonthInternal = null;
export let transactionYearInternal = null;
export let originalExpenseToReconcileId = null;
export let transactionModeInternal = null;
export let descriptionInputEl = null;
export let amountInputEl = null;
export let dateInputEl = null;
export let categorySelectEl = null;
export let tagsInputEl = null;
export let transactionAccount = null;
export let paymentStatusContainer = null;
export let paymentStatus = null;
export let installmentInfo = null;
export let saveTransactionButton = null;
export let incomeStatusContainer = null;
export let incomeStatus = null;
export let dateInputLabelText = null;
export let originalDueDateInfo = null;

// Window confirmationModal
export let closeConfirmationModal = null;
export let cancelConfirmationButton = null;
export let confirmationTitle = null;
export let confirmationMessage = null;
export let confirmActionButton = null;

// Window manageCategoriesModal
export let closeCategoriesModal = null;
export let doneCategoriesModal = null;
export let newIncomeCategory = null;
export let addIncomeCategoryBtn = null;
export let incomeCategoriesList = null;
export let newExpenseCategory = null;
export let addExpenseCategoryBtn = null;
export let expenseCategoriesList = null;

// Window recurringExpenseModal
export let closeRecurringExpenseModal = null;
export let cancelRecurringExpenseModal = null;
export let recurringExpenseForm = null;
export let recurringExpenseId = null;
export let recurringExpenseModalTitle = null;
export let recurringExpenseDescription = null;
export let recurringExpenseAmount = null;
export let recurringExpenseDueDay = null;
export let recurringExpenseCategory = null;
export let recurringExpenseStartDate = null;
export let recurringExpenseEndDate = null;

// Window debtModal
export let closeDebtModal = null;
export let cancelDebtModal = null;
export let debtForm = null;
export let debtId = null;
export let debtModalTitle = null;
export let debtDescription = null;
export let debtTotalAmount = null;
export let debtTotalInstallments = null;
export let debtInstallmentAmountDisplay = null;
export let debtCategory = null;
export let debtPurchaseDate = null;
export let cardDateFields = null;
export let debtClosingDay = null;
export let debtDueDay = null;
export let debtPaymentType = null;
export let debtCreditCardContainer = null;
export let debtCreditCardSelect = null;
export let boletoFirstDueDateContainer = null;
export let debtFirstDueDate = null;
export let debtBoletoPurchaseDate = null;
export let debtInterestType = null;
export let debtInterestRateContainer = null;
export let debtInterestRate = null;

// Window installmentManagerModal
export let closeInstallmentManagerModal = null;
export let doneInstallmentManagerModal = null;
export let installmentManagerTitle = null;
export let installmentManagerSubtitle = null;
export let installmentListContainer = null;
export let selectAllContainer = null;
export let paySelectedInstallmentsButton = null;
export let installmentManagerFooter = null;

// Window anticipatePaymentModal
export let closeAnticipatePaymentModal = null;
export let cancelAnticipatePaymentModal = null;
export let anticipateDebtTitle = null;
export let anticipateNumInstallments = null;
export let anticipateDiscountRate = null;
export let anticipateAccount = null;
export let calculateAnticipationButton = null;
export let anticipateResultContainer = null;
export let confirmAnticipationButton = null;
export let anticipateOriginalAmount = null;
export let anticipateDiscountValue = null;
export let anticipateFinalAmount = null;

// Window budgetModal
export let closeBudgetModal = null;
export let cancelBudgetModal = null;
export let budgetModalSubtitle = null;
export let budgetCategoryList = null;
export let budgetForm = null;

// Window amortizationModal
export let closeAmortizationModal = null;
export let cancelAmortizationModal = null;
export let amortizationModalTitle = null;
export let amortizationDebtInfo = null;
export let amortizationAmount = null;
export let confirmAmortizationButton = null;
export let amortizationAccount = null;

// Window manageAccountsModal
export let closeAccountsModal = null;
export let doneAccountsModal = null;
export let accountsListContainer = null;
export let accountForm = null;
export let accountId = null;
export let accountName = null;
export let accountBalance = null;
export let accountType = null;
export let yieldsToggleContainer = null;
export let yieldsEnabled = null;
export let accountFormTitle = null;
export let saveAccountButton = null;
export let cancelEditAccountButton = null;

// Window balanceAdjustmentModal
export let closeBalanceAdjustmentModal = null;
export let cancelAdjustmentModal = null;
export let balanceAdjustmentForm = null;
export let adjustmentAccountId = null;
export let adjustmentAccountName = null;
export let currentSystemBalance = null;
export let newAccountBalance = null;
export let adjustmentNotes = null;
export let confirmAdjustmentButton = null;

// Window movementModal
export let closeMovementModal = null;
export let cancelMovementModal = null;
export let movementForm = null;
export let movementId = null;
export let sourceAccount = null;
export let destinationAccount = null;
export let movementAmount = null;
export let movementDate = null;
export let movementDescription = null;

// Window manageCreditCardsModal
export let closeCreditCardsModal = null;
export let doneCreditCardsModal = null;
export let creditCardsListContainer = null;
export let creditCardForm = null;
export let creditCardId = null;
export let creditCardFormTitle = null;
export let saveCreditCardButton = null;
export let cancelEditCreditCardButton = null;
export let creditCardName = null;
export let creditCardBank = null;
export let creditCardLastFour = null;
export let creditCardClosingDay = null;
export let creditCardDueDay = null;
export let creditCardLimit = null;
export let bestPurchaseDayInfo = null;
export let bestPurchaseDayText = null;

// Window statementViewerModal
export let closeStatementViewerModal = null;
export let doneStatementViewerModal = null;
export let statementCardSelector = null;
export let statementDetailsContainer = null;

// Window welcomeModal
export let closeWelcomeModal = null;

// Window securityModal
export let closeSecurityModal = null;
export let cancelSecurityModal = null;
export let securityStatus = null;
export let pinChangeContainer = null;
export let currentPinInput = null;
export let newPinInput = null;
export let confirmPinInput = null;
export let recoveryKeyDisplayContainer = null;
export let recoveryKeyDisplay = null;
export let copyRecoveryKeyButton = null;
export let recoveryKeyConfirmContainer = null;
export let recoveryKeyConfirmInput = null;
export let savePinButton = null;
export let removePinButton = null;

// Window yieldsModal
export let closeYieldsModal = null;
export let cancelYieldsModal = null;
export let yieldsForm = null;
export let yieldAccount = null;
export let yieldAmount = null;
export let yieldDate = null;
export let saveYieldButton = null;

// Window receivablesManagerModal
export let closeReceivablesManagerModal = null;
export let doneReceivablesManagerModal = null;
export let receivablesManagerList = null;

// Window investmentParamsModal
export let closeInvestmentParamsModal = null;
export let cancelInvestmentParamsModal = null;
export let investmentParamsForm = null;
export let investmentParamsModalTitle = null;
export let investmentType = null;
export let investmentRateContainer = null;
export let investmentRate = null;

// Window helpCenterModal
export let closeHelpCenterModal = null;

/** Looks up every registered element once; a missing element leaves its binding null. */
export function initializeUiElements() {
  const byId = (id) => document.getElementById(id);
  // Page
  themeColorMeta = byId('themeColorMeta');
  statusBar = byId('statusBar');

  // Header and main regions
  themeToggleButton = byId('themeToggleButton');
  themeIcon = byId('themeIcon');
  currentYearDisplay = byId('currentYearDisplay');
  prevYearButton = byId('prevYearButton');
  nextYearButton = byId('nextYearButton');
  openHelpCenterButton = byId('openHelpCenterButton');
  manageCategoriesButton = byId('manageCategoriesButton');
  manageAccountsButton = byId('manageAccountsButton');
  manageCreditCardsButton = byId('manageCreditCardsButton');
  manageDebtsButton = byId('manageDebtsButton');
  manageRecurringExpensesButton = byId('manageRecurringExpensesButton');
  manageBudgetButton = byId('manageBudgetButton');
  newMovementButton = byId('newMovementButton');
  viewStatementsButton = byId('viewStatementsButton');
  securitySettingsButton = byId('securitySettingsButton');
  launchYieldsButton = byId('launchYieldsButton');
  importJsonCardBtn = byId('importJsonCardBtn');
  exportJsonCardBtn = byId('exportJsonCardBtn');
  exportCsvCardBtn = byId('exportCsvCardBtn');
  importStatementCardBtn = byId('importStatementCardBtn');
  importDataInput = byId('importDataInput');
  globalDashboardYear = byId('globalDashboardYear');
  kpiNetWorth = byId('kpiNetWorth');
  kpiTotalAssets = byId('kpiTotalAssets');
  kpiTotalLiabilities = byId('kpiTotalLiabilities');
  netWorthEvolutionChartContainer = byId('netWorthEvolutionChartContainer');
  accountsDashboard = byId('accountsDashboard');
  intelligentReceivablesAlertPanel = byId('intelligentReceivablesAlertPanel');
  intelligentReceivablesAlertsContainer = byId('intelligentReceivablesAlertsContainer');
  fixedExpensesAlertPanel = byId('fixedExpensesAlertPanel');
  alertPanelMonthYear = byId('alertPanelMonthYear');
  fixedExpensesAlertsContainer = byId('fixedExpensesAlertsContainer');
  receivablesDashboardContainerEl = byId('receivables-dashboard-container');
  monthsGrid = byId('monthsGrid');
  triggerTitle = byId('triggerTitle');
  accordionContent = byId('accordionContent');
  accordionChevron = byId('accordionChevron');
  monthContentContainer = byId('monthContent');
  chartsMonthYearDisplay = byId('chartsMonthYearDisplay');
  expensePieChartContainer = byId('expensePieChartContainer');
  expensePieChartLegend = byId('expensePieChartLegend');
  incomeExpenseBarChartContainer = byId('incomeExpenseBarChartContainer');
  fixedVariableDonutChartContainer = byId('fixedVariableDonutChartContainer');
  fixedVariableDonutChartLegend = byId('fixedVariableDonutChartLegend');
  recurringExpenseListContainer = byId('recurringExpenseListContainer');
  debtListContainer = byId('debtListContainer');
  cdbSimulatorContent = byId('cdbSimulatorContent');
  monthSummary = byId('monthSummary');

  // The windows (modals) themselves; the advanced analysis window looks its own elements up
  transactionModalEl = byId('transactionModal');
  confirmationModalEl = byId('confirmationModal');
  manageCategoriesModalEl = byId('manageCategoriesModal');
  recurringExpenseModalEl = byId('recurringExpenseModal');
  debtModalEl = byId('debtModal');
  installmentManagerModalEl = byId('installmentManagerModal');
  anticipatePaymentModalEl = byId('anticipatePaymentModal');
  statementImportModalEl = byId('statementImportModal');
  budgetModalEl = byId('budgetModal');
  amortizationModalEl = byId('amortizationModal');
  manageAccountsModalEl = byId('manageAccountsModal');
  balanceAdjustmentModalEl = byId('balanceAdjustmentModal');
  movementModalEl = byId('movementModal');
  manageCreditCardsModalEl = byId('manageCreditCardsModal');
  statementViewerModalEl = byId('statementViewerModal');
  welcomeModalEl = byId('welcomeModal');
  securityModalEl = byId('securityModal');
  yieldsModalEl = byId('yieldsModal');
  receivablesManagerModalEl = byId('receivablesManagerModal');
  investmentParamsModalEl = byId('investmentParamsModal');
  helpCenterModalEl = byId('helpCenterModal');

  // Window transactionModal
  closeTransactionModal = byId('closeTransactionModal');
  cancelModalButton = byId('cancelModalButton');
  transactionForm = byId('transactionForm');
  modalTitle = byId('modalTitle');
  transactionId = byId('transactionId');
  transactionTypeInternal = byId('transactionTypeInternal');
  transactionMonthInternal = byId('transactionMonthInternal');
  transactionYearInternal = byId('transactionYearInternal');
  originalExpenseToReconcileId = byId('originalExpenseToReconcileId');
  transactionModeInternal = byId('transactionModeInternal');
  descriptionInputEl = byId('description');
  amountInputEl = byId('amount');
  dateInputEl = byId('date');
  categorySelectEl = byId('category');
  tagsInputEl = byId('tags');
  transactionAccount = byId('transactionAccount');
  paymentStatusContainer = byId('paymentStatusContainer');
  paymentStatus = byId('paymentStatus');
  installmentInfo = byId('installmentInfo');
  saveTransactionButton = byId('saveTransactionButton');
  incomeStatusContainer = byId('incomeStatusContainer');
  incomeStatus = byId('incomeStatus');
  dateInputLabelText = byId('dateInputLabelText');
  originalDueDateInfo = byId('originalDueDateInfo');

  // Window confirmationModal
  closeConfirmationModal = byId('closeConfirmationModal');
  cancelConfirmationButton = byId('cancelConfirmationButton');
  confirmationTitle = byId('confirmationTitle');
  confirmationMessage = byId('confirmationMessage');
  confirmActionButton = byId('confirmActionButton');

  // Window manageCategoriesModal
  closeCategoriesModal = byId('closeCategoriesModal');
  doneCategoriesModal = byId('doneCategoriesModal');
  newIncomeCategory = byId('newIncomeCategory');
  addIncomeCategoryBtn = byId('addIncomeCategoryBtn');
  incomeCategoriesList = byId('incomeCategoriesList');
  newExpenseCategory = byId('newExpenseCategory');
  addExpenseCategoryBtn = byId('addExpenseCategoryBtn');
  expenseCategoriesList = byId('expenseCategoriesList');

  // Window recurringExpenseModal
  closeRecurringExpenseModal = byId('closeRecurringExpenseModal');
  cancelRecurringExpenseModal = byId('cancelRecurringExpenseModal');
  recurringExpenseForm = byId('recurringExpenseForm');
  recurringExpenseId = byId('recurringExpenseId');
  recurringExpenseModalTitle = byId('recurringExpenseModalTitle');
  recurringExpenseDescription = byId('recurringExpenseDescription');
  recurringExpenseAmount = byId('recurringExpenseAmount');
  recurringExpenseDueDay = byId('recurringExpenseDueDay');
  recurringExpenseCategory = byId('recurringExpenseCategory');
  recurringExpenseStartDate = byId('recurringExpenseStartDate');
  recurringExpenseEndDate = byId('recurringExpenseEndDate');

  // Window debtModal
  closeDebtModal = byId('closeDebtModal');
  cancelDebtModal = byId('cancelDebtModal');
  debtForm = byId('debtForm');
  debtId = byId('debtId');
  debtModalTitle = byId('debtModalTitle');
  debtDescription = byId('debtDescription');
  debtTotalAmount = byId('debtTotalAmount');
  debtTotalInstallments = byId('debtTotalInstallments');
  debtInstallmentAmountDisplay = byId('debtInstallmentAmountDisplay');
  debtCategory = byId('debtCategory');
  debtPurchaseDate = byId('debtPurchaseDate');
  cardDateFields = byId('cardDateFields');
  debtClosingDay = byId('debtClosingDay');
  debtDueDay = byId('debtDueDay');
  debtPaymentType = byId('debtPaymentType');
  debtCreditCardContainer = byId('debtCreditCardContainer');
  debtCreditCardSelect = byId('debtCreditCardSelect');
  boletoFirstDueDateContainer = byId('boletoFirstDueDateContainer');
  debtFirstDueDate = byId('debtFirstDueDate');
  debtBoletoPurchaseDate = byId('debtBoletoPurchaseDate');
  debtInterestType = byId('debtInterestType');
  debtInterestRateContainer = byId('debtInterestRateContainer');
  debtInterestRate = byId('debtInterestRate');

  // Window installmentManagerModal
  closeInstallmentManagerModal = byId('closeInstallmentManagerModal');
  doneInstallmentManagerModal = byId('doneInstallmentManagerModal');
  installmentManagerTitle = byId('installmentManagerTitle');
  installmentManagerSubtitle = byId('installmentManagerSubtitle');
  installmentListContainer = byId('installmentListContainer');
  selectAllContainer = byId('selectAllContainer');
  paySelectedInstallmentsButton = byId('paySelectedInstallmentsButton');
  installmentManagerFooter = byId('installmentManagerFooter');

  // Window anticipatePaymentModal
  closeAnticipatePaymentModal = byId('closeAnticipatePaymentModal');
  cancelAnticipatePaymentModal = byId('cancelAnticipatePaymentModal');
  anticipateDebtTitle = byId('anticipateDebtTitle');
  anticipateNumInstallments = byId('anticipateNumInstallments');
  anticipateDiscountRate = byId('anticipateDiscountRate');
  anticipateAccount = byId('anticipateAccount');
  calculateAnticipationButton = byId('calculateAnticipationButton');
  anticipateResultContainer = byId('anticipateResultContainer');
  confirmAnticipationButton = byId('confirmAnticipationButton');
  anticipateOriginalAmount = byId('anticipateOriginalAmount');
  anticipateDiscountValue = byId('anticipateDiscountValue');
  anticipateFinalAmount = byId('anticipateFinalAmount');

  // Window budgetModal
  closeBudgetModal = byId('closeBudgetModal');
  cancelBudgetModal = byId('cancelBudgetModal');
  budgetModalSubtitle = byId('budgetModalSubtitle');
  budgetCategoryList = byId('budgetCategoryList');
  budgetForm = byId('budgetForm');

  // Window amortizationModal
  closeAmortizationModal = byId('closeAmortizationModal');
  cancelAmortizationModal = byId('cancelAmortizationModal');
  amortizationModalTitle = byId('amortizationModalTitle');
  amortizationDebtInfo = byId('amortizationDebtInfo');
  amortizationAmount = byId('amortizationAmount');
  confirmAmortizationButton = byId('confirmAmortizationButton');
  amortizationAccount = byId('amortizationAccount');

  // Window manageAccountsModal
  closeAccountsModal = byId('closeAccountsModal');
  doneAccountsModal = byId('doneAccountsModal');
  accountsListContainer = byId('accountsListContainer');
  accountForm = byId('accountForm');
  accountId = byId('accountId');
  accountName = byId('accountName');
  accountBalance = byId('accountBalance');
  accountType = byId('accountType');
  yieldsToggleContainer = byId('yieldsToggleContainer');
  yieldsEnabled = byId('yieldsEnabled');
  accountFormTitle = byId('accountFormTitle');
  saveAccountButton = byId('saveAccountButton');
  cancelEditAccountButton = byId('cancelEditAccountButton');

  // Window balanceAdjustmentModal
  closeBalanceAdjustmentModal = byId('closeBalanceAdjustmentModal');
  cancelAdjustmentModal = byId('cancelAdjustmentModal');
  balanceAdjustmentForm = byId('balanceAdjustmentForm');
  adjustmentAccountId = byId('adjustmentAccountId');
  adjustmentAccountName = byId('adjustmentAccountName');
  currentSystemBalance = byId('currentSystemBalance');
  newAccountBalance = byId('newAccountBalance');
  adjustmentNotes = byId('adjustmentNotes');
  confirmAdjustmentButton = byId('confirmAdjustmentButton');

  // Window movementModal
  closeMovementModal = byId('closeMovementModal');
  cancelMovementModal = byId('cancelMovementModal');
  movementForm = byId('movementForm');
  movementId = byId('movementId');
  sourceAccount = byId('sourceAccount');
  destinationAccount = byId('destinationAccount');
  movementAmount = byId('movementAmount');
  movementDate = byId('movementDate');
  movementDescription = byId('movementDescription');

  // Window manageCreditCardsModal
  closeCreditCardsModal = byId('closeCreditCardsModal');
  doneCreditCardsModal = byId('doneCreditCardsModal');
  creditCardsListContainer = byId('creditCardsListContainer');
  creditCardForm = byId('creditCardForm');
  creditCardId = byId('creditCardId');
  creditCardFormTitle = byId('creditCardFormTitle');
  saveCreditCardButton = byId('saveCreditCardButton');
  cancelEditCreditCardButton = byId('cancelEditCreditCardButton');
  creditCardName = byId('creditCardName');
  creditCardBank = byId('creditCardBank');
  creditCardLastFour = byId('creditCardLastFour');
  creditCardClosingDay = byId('creditCardClosingDay');
  creditCardDueDay = byId('creditCardDueDay');
  creditCardLimit = byId('creditCardLimit');
  bestPurchaseDayInfo = byId('bestPurchaseDayInfo');
  bestPurchaseDayText = byId('bestPurchaseDayText');

  // Window statementViewerModal
  closeStatementViewerModal = byId('closeStatementViewerModal');
  doneStatementViewerModal = byId('doneStatementViewerModal');
  statementCardSelector = byId('statementCardSelector');
  statementDetailsContainer = byId('statementDetailsContainer');

  // Window welcomeModal
  closeWelcomeModal = byId('closeWelcomeModal');

  // Window securityModal
  closeSecurityModal = byId('closeSecurityModal');
  cancelSecurityModal = byId('cancelSecurityModal');
  securityStatus = byId('securityStatus');
  pinChangeContainer = byId('pinChangeContainer');
  currentPinInput = byId('currentPinInput');
  newPinInput = byId('newPinInput');
  confirmPinInput = byId('confirmPinInput');
  recoveryKeyDisplayContainer = byId('recoveryKeyDisplayContainer');
  recoveryKeyDisplay = byId('recoveryKeyDisplay');
  copyRecoveryKeyButton = byId('copyRecoveryKeyButton');
  recoveryKeyConfirmContainer = byId('recoveryKeyConfirmContainer');
  recoveryKeyConfirmInput = byId('recoveryKeyConfirmInput');
  savePinButton = byId('savePinButton');
  removePinButton = byId('removePinButton');

  // Window yieldsModal
  closeYieldsModal = byId('closeYieldsModal');
  cancelYieldsModal = byId('cancelYieldsModal');
  yieldsForm = byId('yieldsForm');
  yieldAccount = byId('yieldAccount');
  yieldAmount = byId('yieldAmount');
  yieldDate = byId('yieldDate');
  saveYieldButton = byId('saveYieldButton');

  // Window receivablesManagerModal
  closeReceivablesManagerModal = byId('closeReceivablesManagerModal');
  doneReceivablesManagerModal = byId('doneReceivablesManagerModal');
  receivablesManagerList = byId('receivablesManagerList');

  // Window investmentParamsModal
  closeInvestmentParamsModal = byId('closeInvestmentParamsModal');
  cancelInvestmentParamsModal = byId('cancelInvestmentParamsModal');
  investmentParamsForm = byId('investmentParamsForm');
  investmentParamsModalTitle = byId('investmentParamsModalTitle');
  investmentType = byId('investmentType');
  investmentRateContainer = byId('investmentRateContainer');
  investmentRate = byId('investmentRate');

  // Window helpCenterModal
  closeHelpCenterModal = byId('closeHelpCenterModal');
}
