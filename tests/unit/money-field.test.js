// The page's money fields: the text stays as typed while typing, shows the Brazilian format
// once left, a text that is no amount makes the field (and so its form) refuse with a message
// saying how to type it, and entering a field that holds an amount selects it.
import { afterEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { installMoneyField, installMoneyFields } from '../../src/js/ui/moneyField.js';
import { refusalMessageFor } from '../../src/js/ui/formRefusals.js';
import { maskedValueToFloat } from '../../src/js/core/money.js';

const screenText = (field) => Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get.call(field);

// Key by key, as a person types: each key changes the text, then the input event fires.
function typeKeys(field, keys) {
  const seen = [];
  for (const key of keys) {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, screenText(field) + key);
    field.dispatchEvent(new Event('input', { bubbles: true }));
    seen.push(screenText(field));
  }
  return seen;
}
const leave = (field) => field.dispatchEvent(new Event('change', { bubbles: true }));

describe('a money field in a form', () => {
  afterEach(() => document.body.replaceChildren());

  function form({ signed = false } = {}) {
    document.body.innerHTML = `
      <form id="f">
        <label for="m">Valor (R$)</label>
        <input type="text" id="m" required ${signed ? 'data-money-field="signed"' : 'data-money-field'}>
      </form>`;
    installMoneyFields(document);
    return document.getElementById('m');
  }

  test('the text stays as typed key by key, and shows the Brazilian format once left', () => {
    const TYPED = [
      ['150', '150,00', 150],
      ['89,9', '89,90', 89.9],
      ['1234,56', '1.234,56', 1234.56],
      ['1.234,56', '1.234,56', 1234.56],
      ['0,5', '0,50', 0.5],
      ['600,00', '600,00', 600],
      ['R$ 1.234,56', '1.234,56', 1234.56],
    ];
    for (const [keys, shown, amount] of TYPED) {
      const field = form();
      const seen = typeKeys(field, keys);
      // Never a digit rewritten under the caret: each step is the text typed so far.
      assert.deepEqual(
        seen,
        [...keys].map((_, index) => keys.slice(0, index + 1)),
        keys,
      );
      leave(field);
      assert.equal(screenText(field), shown, keys);
      assert.equal(field.value, shown);
      assert.equal(maskedValueToFloat(field.value), amount, keys);
      assert.equal(field.validity.valid, true, keys);
    }
  });

  test('a text that is no amount stays as typed, marked, and its form is refused in words that say how to type it', () => {
    const field = form();
    typeKeys(field, '12,345');
    leave(field);
    assert.equal(screenText(field), '12,345');
    assert.equal(field.getAttribute('aria-invalid'), 'true');
    assert.equal(document.getElementById('f').checkValidity(), false);
    assert.equal(
      refusalMessageFor(field),
      'Valor inválido em "Valor (R$)": use no máximo dois algarismos depois da vírgula (ex.: 89,90).',
    );
    // Mended: valid again at once, no longer marked.
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '');
    typeKeys(field, '12,34');
    assert.equal(field.validity.valid, true);
    assert.equal(field.hasAttribute('aria-invalid'), false);

    for (const [text, start] of [
      ['1,2,3', 'use uma vírgula só'],
      ['12.5', 'o ponto só separa os milhares'],
      ['dez reais', 'use só algarismos'],
      ['-50', 'digite o valor sem o sinal de menos'],
    ]) {
      field.value = text;
      assert.equal(field.validity.customError, true, text);
      assert.ok(refusalMessageFor(field).startsWith(`Valor inválido em "Valor (R$)": ${start}`), text);
    }
    field.value = '1.000.000.000.000,00';
    assert.equal(refusalMessageFor(field), 'Valor acima do limite permitido (R$ 999.999.999.999,99).');
  });

  test('a balance takes a negative amount', () => {
    const field = form({ signed: true });
    typeKeys(field, '-350');
    leave(field);
    assert.equal(screenText(field), '-350,00');
    assert.equal(field.validity.valid, true);
    assert.equal(maskedValueToFloat(field.value), -350);
  });

  test('a text set by the code, or put back by a reset, is checked at once', async () => {
    const field = form();
    field.value = 'x';
    assert.equal(field.validity.valid, false);
    field.value = '1.500,50';
    assert.equal(field.validity.valid, true);
    field.value = 'x';
    document.getElementById('f').reset();
    await new Promise((resolve) => {
      setTimeout(resolve, 5);
    });
    assert.equal(screenText(field), '');
    assert.equal(field.validity.customError, false);
    // Empty: no amount, left to "required"; the placeholder says 0,00.
    assert.equal(field.validity.valueMissing, true);
    assert.equal(field.placeholder, '0,00');
  });

  test('entering a field that holds an amount selects it, so typing replaces it', () => {
    const field = form();
    document.body.append(Object.assign(document.createElement('input'), { id: 'other' }));
    field.value = '0,00';
    document.getElementById('other').focus();
    field.focus();
    assert.equal(field.selectionStart, 0);
    assert.equal(field.selectionEnd, 4);
    // An empty field has nothing to select.
    field.value = '';
    document.getElementById('other').focus();
    field.focus();
    assert.equal(field.selectionEnd, 0);
  });

  test('installed once, whatever the number of calls; a field without a placeholder gets 0,00', () => {
    document.body.innerHTML = '<label for="x">Limite</label><input id="x" placeholder="5.000,00">';
    const input = document.getElementById('x');
    installMoneyField(input);
    installMoneyField(input);
    assert.equal(input.placeholder, '5.000,00');
    assert.equal(input.inputMode, 'decimal');
    const bare = document.createElement('input');
    document.body.append(bare);
    installMoneyField(bare);
    assert.equal(bare.placeholder, '0,00');
  });
});
