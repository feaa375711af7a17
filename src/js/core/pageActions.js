// The actions the drawn page calls by name: a button the renderers build holds no function of
// a window module (ui/ opens no window), only the name of its action here. The boot gives each
// name its operation once, and publishes it on the page's global object, where the host tests'
// driver and the browser tests call the actions too (and stand in for them).
//
// tests/unit/page-actions.test.js reads the sources: every name called is one of these, and
// each of these is called somewhere.

/** The names of the page's actions, each with what calls it. */
export const PAGE_ACTION_NAMES = Object.freeze([
  'openTransactionModalHandler', // the month tables: "Nova", a row's "Editar"
  'confirmDeleteTransactionHandler', // the month tables: a row's "Excluir"
  'handleCopyTransaction', // the month tables: a row's "Copiar"
  'handleQuickPay', // the month tables: "Confirmar Pagamento" of a generated bill
  'openMovementModalForEdit', // the transfers table: "Editar"
  'confirmDeleteMovementHandler', // the transfers table: "Excluir"
  'handleEditDebt', // a debt card: "Editar"
  'handleDeleteDebt', // a debt card: "Excluir"
  'openInstallmentManager', // a debt card: "Detalhes"
  'openAmortizationModal', // a debt card: "Amortizar"
  'handleEditRecurringExpense', // the recurring bills: "Editar"
  'handleDeleteRecurringExpense', // the recurring bills: "Excluir"
  'handleOpenCardEditorFromStatement', // the statement viewer: the card's "Editar"
  'markAsReceivedHandler', // the receivables window: "Receber"
]);

const isPageAction = (name) => PAGE_ACTION_NAMES.includes(name);

/**
 * Gives every action its operation, once, at boot: `operations` maps each name of
 * PAGE_ACTION_NAMES, and no other, to a function. Throws when one is missing or unknown, so
 * that a renamed operation stops the boot's tests rather than a click.
 */
export function publishPageActions(operations) {
  const unknown = Object.keys(operations).filter((name) => !isPageAction(name));
  const missing = PAGE_ACTION_NAMES.filter((name) => typeof operations[name] !== 'function');
  if (unknown.length > 0 || missing.length > 0) {
    throw new Error(`Ações da página inválidas: desconhecidas [${unknown.join(', ')}], ausentes [${missing.join(', ')}]`);
  }
  for (const name of PAGE_ACTION_NAMES) globalThis[name] = operations[name];
}

/**
 * Runs the page action `name` with `args`. A name that is no page action is a fault of the
 * caller and throws; an action not published yet (a click on the first picture, drawn before
 * the boot has read the whole state) is reported and does nothing. A failure of the action
 * itself is logged, never thrown at the click.
 */
export function callPageHandler(name, ...args) {
  if (!isPageAction(name)) throw new Error(`Ação da página desconhecida: ${name}`);
  const handler = globalThis[name];
  if (typeof handler !== 'function') {
    console.warn(`Ação indisponível: ${name}`);
    return;
  }
  try {
    const result = handler(...args);
    if (result && typeof result.then === 'function') {
      result.then(undefined, (error) => console.error(`Erro ao executar ${name}:`, error));
    }
  } catch (error) {
    console.error(`Erro ao executar ${name}:`, error);
  }
}
