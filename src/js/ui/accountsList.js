// The account list of the accounts window: each account with its starting balance and its
// buttons. The clicks are handled by the accounts module through the buttons' data-action and
// data-id.

import { accountIconClasses } from '../core/config.js';
import { appData } from '../data/state.js';
import { ui } from './uiElements.js';
import { formatCurrency } from './utils.js';
import { h, icon } from './dom.js';

export function renderAccountsList() {
  const container = ui.accountsListContainer;
  if (!container) return;
  const accounts = appData.settings?.accounts ?? [];
  if (accounts.length === 0) {
    container.replaceChildren(h('p', { className: 'no-entries-message', text: 'Nenhuma conta encontrada.' }));
    return;
  }
  container.replaceChildren(
    ...accounts.map((account) => {
      const button = (action, title, iconClasses) =>
        h(
          'button',
          {
            type: 'button',
            className: 'icon-button',
            title,
            'aria-label': title,
            dataset: { action, id: String(account.id) },
          },
          icon(iconClasses),
        );
      return h(
        'div',
        {
          className:
            'account-list-item flex items-center justify-between gap-3 border-b border-gray-200 py-2 last:border-b-0 dark:border-gray-700',
        },
        h(
          'div',
          { className: 'flex min-w-0 items-center gap-3' },
          icon(`${accountIconClasses(account.type)} text-blue-500`),
          h(
            'div',
            { className: 'min-w-0' },
            h('p', { className: 'truncate font-medium', text: account.name ?? '' }),
            // The amount stays whole: a line never breaks after its minus sign.
            h(
              'p',
              { className: 'text-xs text-gray-500 dark:text-gray-400' },
              'Saldo Inicial: ',
              h('span', { className: 'whitespace-nowrap', text: formatCurrency(account.balance) }),
            ),
          ),
        ),
        h(
          'div',
          { className: 'flex shrink-0 items-center gap-1' },
          button('adjust-balance', 'Ajustar Saldo', 'fas fa-balance-scale'),
          button('edit-account', 'Editar Conta', 'fas fa-edit'),
          button('delete-account', 'Excluir Conta', 'fas fa-trash'),
        ),
      );
    }),
  );
}
