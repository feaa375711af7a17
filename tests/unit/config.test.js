import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  KEYWORD_CATEGORY_MAP,
  ACCOUNT_ICON_MAP,
  accountIconClasses,
  months,
  DEFAULT_DI_RATE_API_BASE_URL,
  DI_RATE_API_BASE_URL,
  DI_RATE_BASE_URL_STORAGE_KEY,
  resolveDIRateBaseUrl,
} from '../../src/js/core/config.js';

const DEFAULT_EXPENSE_CATEGORIES = [
  'Moradia',
  'Alimentação',
  'Transporte',
  'Saúde',
  'Pets',
  'Educação',
  'Lazer',
  'Supermercado',
  'Água',
  'Luz',
  'Gás',
  'Internet',
  'Celular',
  'Streaming',
  'Impostos',
  'Compras',
  'Viagens',
  'Cuidados Pessoais',
  'Outras Despesas',
  'Compras Parceladas',
];

// The suggestion takes the first keyword, in table order, contained in the lower-cased description.
function firstKeywordCategory(description) {
  const text = description.toLowerCase();
  const hit = Object.entries(KEYWORD_CATEGORY_MAP).find(([keyword]) => text.includes(keyword));
  return hit?.[1];
}

test('the keyword table has 146 lower-case keywords, "99" first, each mapped to a default expense category', () => {
  const keywords = Object.keys(KEYWORD_CATEGORY_MAP);
  assert.equal(keywords.length, 146);
  assert.equal(keywords[0], '99');
  assert.equal(keywords.at(-1), 'juros');
  for (const [keyword, category] of Object.entries(KEYWORD_CATEGORY_MAP)) {
    assert.equal(keyword, keyword.toLowerCase(), keyword);
    assert.ok(DEFAULT_EXPENSE_CATEGORIES.includes(category), `${keyword} -> ${category}`);
  }
});

test('keyword order decides between overlapping keywords', () => {
  const cases = [
    ['Restaurante 99', 'Transporte'], // "99" before "restaurante"
    ['barbeiro', 'Lazer'], // "bar" before "barbeiro"
    ['mercado livre', 'Supermercado'], // "mercado" before "mercado livre"
    ['amazon prime', 'Compras'], // "amazon" before "amazon prime"
    ['gasolina', 'Transporte'], // "gasolina" before "gas"
    ['Conta de Luz', 'Luz'],
    ['Farmácia', 'Saúde'],
    ['IPVA 2025', 'Impostos'],
    ['juros do cheque', 'Outras Despesas'],
    ['aaaa', undefined],
  ];
  for (const [description, category] of cases) assert.equal(firstKeywordCategory(description), category, description);
});

test('an account type outside the icon map gets the "other" icon', () => {
  assert.equal(accountIconClasses('savings'), 'fas fa-piggy-bank');
  for (const type of [undefined, null, 'crypto', 'toString', '__proto__']) {
    assert.equal(accountIconClasses(type), ACCOUNT_ICON_MAP.other, String(type));
  }
});

test('months are the twelve names in calendar order', () => {
  assert.equal(months.length, 12);
  assert.equal(months[0], 'Janeiro');
  assert.equal(months[2], 'Março');
  assert.equal(months[11], 'Dezembro');
});

test('the CDI service address comes from the query string, then localStorage, then the default', () => {
  const storage = (value) => ({ getItem: (key) => (key === DI_RATE_BASE_URL_STORAGE_KEY ? value : null) });
  const throwingStorage = {
    getItem() {
      throw new Error('storage disabled');
    },
  };
  const cases = [
    ['', null, DEFAULT_DI_RATE_API_BASE_URL],
    ['?diRateBaseUrl=http://127.0.0.1:8123/', storage('http://127.0.0.1:9999'), 'http://127.0.0.1:8123'],
    ['?other=1', storage('http://127.0.0.1:9999/rates/'), 'http://127.0.0.1:9999/rates'],
    ['?diRateBaseUrl=javascript:alert(1)', storage('ftp://example.test'), DEFAULT_DI_RATE_API_BASE_URL],
    ['?diRateBaseUrl=not a url', throwingStorage, DEFAULT_DI_RATE_API_BASE_URL],
    [undefined, undefined, DEFAULT_DI_RATE_API_BASE_URL],
  ];
  for (const [search, store, expected] of cases) assert.equal(resolveDIRateBaseUrl(search, store), expected, String(search));
  assert.match(DEFAULT_DI_RATE_API_BASE_URL, /^https:\/\/[^/]+$/);
  assert.equal(DI_RATE_API_BASE_URL, DEFAULT_DI_RATE_API_BASE_URL); // nothing set in this test page
});
