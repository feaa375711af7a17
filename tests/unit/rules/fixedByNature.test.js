// The default categories fixed by nature: typed "Fixa" in a new ledger, and in a stored one
// where the user never chose a type (filled when the boot prepares it), never over a type the
// user chose.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FIXED_BY_NATURE_CATEGORIES, untypedFixedByNature } from '../../../src/js/rules/fixedByNature.js';
import {
  buildDefaultState,
  CURRENT_DATA_VERSION,
  DEFAULT_EXPENSE_CATEGORIES,
  fillMissingSettings,
} from '../../../src/js/rules/stateLayout.js';

test('the categories fixed by nature are default expense categories; a new ledger types them "fixed"', () => {
  assert.deepEqual(
    FIXED_BY_NATURE_CATEGORIES.filter((name) => !DEFAULT_EXPENSE_CATEGORIES.includes(name)),
    [],
  );
  const { settings } = buildDefaultState(new Date(2027, 0, 4));
  assert.deepEqual(settings.categoryTypes, {
    Moradia: 'fixed',
    Educação: 'fixed',
    Água: 'fixed',
    Luz: 'fixed',
    Gás: 'fixed',
    Internet: 'fixed',
    Celular: 'fixed',
    Streaming: 'fixed',
  });
  assert.equal(settings.dataVersion, CURRENT_DATA_VERSION);
});

test('which of them still need a type: listed, and with no type chosen', () => {
  const list = ['Moradia', 'Luz', 'Lazer', 'Internet', 'Compras Parceladas'];
  assert.deepEqual(untypedFixedByNature(list, {}), ['Moradia', 'Luz', 'Internet']);
  assert.deepEqual(untypedFixedByNature(list, { Moradia: 'variable', Luz: 'fixed' }), ['Internet'], 'a chosen type stays');
  assert.deepEqual(untypedFixedByNature(['Lazer'], {}), [], 'a removed category is not typed');
  assert.deepEqual(untypedFixedByNature(undefined, undefined), []);
});

test('a stored ledger gets them typed when it is prepared, once, over no choice of the user', () => {
  const settings = {
    categories: { income: [], expense: ['Moradia', 'Água', 'Lazer', 'Internet'] },
    categoryTypes: { Moradia: 'variable', Lazer: 'fixed' },
  };
  fillMissingSettings(settings);
  assert.deepEqual(settings.categoryTypes, { Moradia: 'variable', Lazer: 'fixed', Água: 'fixed', Internet: 'fixed' });
  // Once typed, a later choice of "Variável" stays at every boot.
  settings.categoryTypes.Internet = 'variable';
  fillMissingSettings(settings);
  assert.equal(settings.categoryTypes.Internet, 'variable');
  // A ledger without a map of types or lists gets the defaults, typed.
  const bare = {};
  fillMissingSettings(bare);
  assert.deepEqual(Object.keys(bare.categoryTypes), [
    'Moradia',
    'Educação',
    'Água',
    'Luz',
    'Gás',
    'Internet',
    'Celular',
    'Streaming',
  ]);
});
