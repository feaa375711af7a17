// The page's own date fields: what a typed text is read as, and how the field keeps the
// "YYYY-MM-DD" contract of a native date input while showing DD/MM/AAAA.
import { afterEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  dateFieldProblem,
  displayDateFromIso,
  installDateField,
  isoFromDisplayDate,
  maskDateText,
} from '../../src/js/ui/dateField.js';
import { refusalMessageFor } from '../../src/js/ui/formRefusals.js';

describe('reading a typed date', () => {
  test('day/month/year is read day first; impossible dates and other forms are no date', () => {
    const CASES = [
      ['05/12/2026', '2026-12-05'],
      ['5/12/2026', '2026-12-05'],
      ['5/1/2027', '2027-01-05'],
      [' 31/12/2025 ', '2025-12-31'],
      ['29/02/2024', '2024-02-29'],
      ['2026-12-05', '2026-12-05'], // a pasted stored date
      ['31/02/2025', null],
      ['29/02/2025', null],
      ['31/04/2026', null],
      ['00/12/2026', null],
      ['05/13/2026', null],
      ['12/14/2026', null], // the engine's English order
      ['05/12/26', null],
      ['05/12/0026', null],
      ['05/12/20266', null],
      ['05-12-2026', null],
      ['2025-02-31', null],
      ['05.12.2026', null],
      ['hoje', null],
      ['', null],
    ];
    for (const [text, expected] of CASES) assert.equal(isoFromDisplayDate(text), expected, text);
  });

  test('stored dates are shown day first; anything else shows empty', () => {
    for (const [iso, expected] of [
      ['2026-12-05', '05/12/2026'],
      ['2025-02-31', ''],
      ['', ''],
      [undefined, ''],
    ]) {
      assert.equal(displayDateFromIso(iso), expected, String(iso));
    }
  });

  test('the mask puts the slashes of a date typed as digits and keeps slashes the user typed', () => {
    const CASES = [
      ['0', '0'],
      ['05', '05'],
      ['051', '05/1'],
      ['0512', '05/12'],
      ['05122', '05/12/2'],
      ['05122026', '05/12/2026'],
      ['0512202699', '05/12/2026'],
      ['5/', '5/'],
      ['5/1/2027', '5/1/2027'],
      ['05/12/2026x', '05/12/2026'],
      ['ab05', '05'],
      ['2026-12-05', '2026-12-05'],
    ];
    for (const [typed, expected] of CASES) assert.equal(maskDateText(typed), expected, typed);
  });

  test('a text that is no date gets a message naming the field; empty text is left to "required"', () => {
    assert.equal(dateFieldProblem('', 'Data'), '');
    assert.equal(dateFieldProblem('05/12/2026', 'Data'), '');
    assert.equal(
      dateFieldProblem('31/02/2025', 'Data do Crédito'),
      'Data inválida em "Data do Crédito": use dia/mês/ano (DD/MM/AAAA), ex.: 05/12/2026.',
    );
  });
});

describe('a date field in a form', () => {
  afterEach(() => document.body.replaceChildren());

  function form() {
    document.body.innerHTML = `
      <form id="f">
        <label for="d"><span data-field-name>Data do Pagamento</span> <span>Vencimento Original: 01/01/2026</span></label>
        <input type="text" id="d" required data-date-field>
      </form>`;
    return installDateField(document.getElementById('d'));
  }
  const screenText = (field) => Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get.call(field);
  function type(field, text) {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
    field.dispatchEvent(new Event('change', { bubbles: true }));
  }

  test('takes and gives "YYYY-MM-DD" while showing DD/MM/AAAA', () => {
    const field = form();
    assert.equal(field.placeholder, 'DD/MM/AAAA');
    field.value = '2026-12-05';
    assert.equal(screenText(field), '05/12/2026');
    assert.equal(field.value, '2026-12-05');
    type(field, '5/1/2027');
    assert.equal(screenText(field), '05/01/2027', 'shown in full once left');
    assert.equal(field.value, '2027-01-05');
    field.value = '';
    assert.equal(screenText(field), '');
  });

  test('an impossible date makes the field invalid by name and reads as no date, never another one', () => {
    const field = form();
    type(field, '31/02/2025');
    assert.equal(field.value, '');
    assert.equal(field.validity.valid, false);
    assert.equal(
      refusalMessageFor(field),
      'Data inválida em "Data do Pagamento": use dia/mês/ano (DD/MM/AAAA), ex.: 05/12/2026.',
    );
    type(field, '28/02/2025');
    assert.equal(field.validity.valid, true);
    assert.equal(field.value, '2025-02-28');
  });
});
