// The category classifier engine over an in-memory IndexedDB: the saved model at start, the
// training threshold, which expenses it learns from, predictions, and how it carries on when
// the saved model is unreadable or cannot be saved.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { IDBObjectStore } from 'fake-indexeddb';
import { resetDatabase } from './support/database.js';
import {
  aiEngine,
  usableExpenses,
  trainInSlices,
  trainingFingerprint,
  MIN_TRANSACTIONS_TO_TRAIN,
} from '../../src/js/ai/ai_engine.js';
import { Classifier } from '../../src/js/ai/natural.js';
import { getAiModel, getAiModelTrainedOn, saveAiModel } from '../../src/js/services/databaseService.js';
import { quietConsole } from './support/quiet-console.js';

const expense = (description, category, fields = {}) => ({
  id: `id-${description}`,
  type: 'expense',
  description,
  category,
  amount: 10,
  date: '2025-05-02',
  paymentStatus: 'Pago',
  ...fields,
});

// `count` typed expenses of three clear kinds, in turn.
function typedExpenses(count) {
  const kinds = [
    ['Mensalidade colégio', 'Educação'],
    ['Sessão fisioterapia', 'Saúde'],
    ['Partida boliche', 'Lazer'],
  ];
  return Array.from({ length: count }, (_, i) => expense(`${kinds[i % 3][0]} ${i}`, kinds[i % 3][1]));
}

// A saved model that predicts "Pets" for "banho tosa".
function savedPetsModel() {
  const classifier = new Classifier();
  classifier.train('banho tosa', 'Pets');
  classifier.train('mensalidade colégio', 'Educação');
  return classifier.toJson();
}

const firstArguments = (mock) => mock.mock.calls.map((call) => call.arguments[0]);

beforeEach(async (t) => {
  resetDatabase();
  const quiet = quietConsole(t, ['log']);
  await aiEngine.init();
  quiet.log.mock.restore();
});

describe('start and training', () => {
  test('nothing saved: not ready until 20 usable expenses train it; the model is then saved', async (t) => {
    const { log } = quietConsole(t, ['log']);
    await aiEngine.init();
    assert.equal(aiEngine.isModelReady, false);
    assert.equal(aiEngine.predictCategory('Colégio novo'), null);

    await aiEngine.trainModel(typedExpenses(MIN_TRANSACTIONS_TO_TRAIN - 1));
    assert.equal(aiEngine.isModelReady, false);
    assert.equal(aiEngine.predictCategory('Colégio novo'), null);
    assert.equal(await getAiModel(), null);

    await aiEngine.trainModel(typedExpenses(MIN_TRANSACTIONS_TO_TRAIN));
    assert.equal(aiEngine.isModelReady, true);
    assert.equal(aiEngine.predictCategory('Colégio novo'), 'Educação');
    assert.equal(aiEngine.predictCategory('boliche sábado'), 'Lazer');
    assert.equal(JSON.parse(await getAiModel()).totalDocs, 20);
    assert.deepEqual(firstArguments(log), [
      'Motor da IA inicializado.',
      'Nenhum modelo de IA encontrado no DB. O modelo será treinado na primeira oportunidade.',
      'IA: Quantidade de transações (19) é insuficiente. Mínimo: 20.',
      'IA: Iniciando treinamento com 20 transações.',
      'IA: Treinamento concluído.',
      'Modelo de IA salvo no banco de dados.',
      'IA: sugestão para',
      'IA: sugestão para',
    ]);
  });

  test('only typed expenses with a category count: generated, income and uncategorised ones do not', async (t) => {
    quietConsole(t, ['log']);
    const generated = Array.from({ length: 25 }, (_, i) => ({
      id: `rec-${i}`,
      description: 'Aluguel',
      category: 'Moradia',
      amount: 900,
    }));
    const others = [
      expense('Salário', 'Salário', { type: 'income' }),
      expense('Sem categoria', ''),
      expense('Sem categoria', undefined),
      null,
    ];
    const typed = typedExpenses(5);
    assert.deepEqual(usableExpenses([...generated, ...others, ...typed]), typed);
    assert.deepEqual(usableExpenses(undefined), []);
    await aiEngine.trainModel([...generated, ...others, ...typed]);
    assert.equal(aiEngine.isModelReady, false);
  });

  test('a model saved by an earlier start is used at once, and kept when too few expenses train', async (t) => {
    quietConsole(t, ['log']);
    await saveAiModel(savedPetsModel());
    await aiEngine.init();
    assert.equal(aiEngine.isModelReady, true);
    assert.equal(aiEngine.predictCategory('banho tosa'), 'Pets');

    await aiEngine.trainModel(typedExpenses(19));
    assert.equal(aiEngine.predictCategory('banho tosa'), 'Pets');
    assert.equal(await getAiModel(), savedPetsModel());

    // Enough expenses: the model is rebuilt from scratch; what only the old one knew is gone.
    await aiEngine.trainModel(typedExpenses(30));
    assert.equal(aiEngine.predictCategory('banho tosa'), 'Educação', 'unseen words go to the first category trained');
    assert.deepEqual(Object.keys(JSON.parse(await getAiModel()).categories), ['Educação', 'Saúde', 'Lazer']);
  });

  test('predictions asked while training use the model it had until the training ends', async (t) => {
    quietConsole(t, ['log']);
    await saveAiModel(savedPetsModel());
    await aiEngine.init();
    const training = aiEngine.trainModel(typedExpenses(300).map((entry) => ({ ...entry, category: 'Lazer' })));
    assert.equal(aiEngine.predictCategory('banho tosa'), 'Pets');
    await training;
    assert.equal(aiEngine.predictCategory('banho tosa'), 'Lazer');
  });

  test('a start whose expenses are the ones the saved model learned does not train again', async (t) => {
    const expenses = typedExpenses(30);
    const edited = (index, fields) => expenses.map((entry, i) => (i === index ? { ...entry, ...fields } : entry));
    const cases = [
      ['the same expenses', expenses, false],
      ['a description edited', edited(7, { description: 'Sessão pilates 7' }), true],
      ['a category changed', edited(7, { category: 'Lazer' }), true],
      ['one expense more', [...expenses, expense('Ração gato', 'Pets')], true],
      ['one expense less', expenses.slice(1), true],
      ['two swapped', [expenses[1], expenses[0], ...expenses.slice(2)], true],
      ['an income added', [...expenses, expense('Salário', 'Salário', { type: 'income' })], false],
    ];
    for (const [why, nextStart, trains] of cases) {
      quietConsole(t, ['log']);
      await aiEngine.trainModel(expenses);
      const firstModel = await getAiModel();
      await aiEngine.init(); // the next start loads what the first one saved

      const { log } = quietConsole(t, ['log']);
      await aiEngine.trainModel(nextStart);
      assert.equal(firstArguments(log).includes('IA: Treinamento concluído.'), trains, why);
      assert.equal(aiEngine.isModelReady, true, why);
      if (!trains) {
        assert.match(firstArguments(log).at(-1), /^IA: O modelo salvo já foi treinado com estas 30 transações\.$/, why);
        assert.equal(aiEngine.predictCategory('Sessão fisioterapia'), 'Saúde', why);
        assert.equal(await getAiModel(), firstModel, why);
      }
      t.mock.restoreAll();
    }
  });

  test('a model saved without a fingerprint, or with one that does not match it, is trained again', async (t) => {
    quietConsole(t, ['log']);
    const expenses = typedExpenses(30);
    const fingerprint = await trainingFingerprint(expenses);
    for (const [why, trainedOn] of [
      ['no fingerprint', null],
      ['another fingerprint', 'v1:30:0000000000000000'],
    ]) {
      await saveAiModel(savedPetsModel(), trainedOn);
      await aiEngine.init();
      await aiEngine.trainModel(expenses);
      assert.equal(aiEngine.predictCategory('banho tosa'), 'Educação', why);
      assert.equal(await getAiModelTrainedOn(), fingerprint, why);
    }
    // The model and its fingerprint are saved together: a model saved alone drops the old one.
    await saveAiModel(savedPetsModel());
    assert.equal(await getAiModelTrainedOn(), null);
  });

  test('the fingerprint tells apart lists that differ only in where a text ends', async () => {
    const fingerprintOf = (pairs) => trainingFingerprint(pairs.map(([description, category]) => ({ description, category })));
    const lists = [
      [['ab', 'c']],
      [['a', 'bc']],
      [['abc', '']],
      [
        ['ab', 'c'],
        ['d', 'e'],
      ],
      [
        ['d', 'e'],
        ['ab', 'c'],
      ],
    ];
    const fingerprints = await Promise.all(lists.map(fingerprintOf));
    assert.equal(new Set(fingerprints).size, lists.length, fingerprints.join(' '));
    assert.equal(await fingerprintOf([['ab', 'c']]), fingerprints[0], 'the same list, the same fingerprint');
  });

  test('training in slices learns the same model and yields to the page between slices', async () => {
    const entries = typedExpenses(100);
    const whole = new Classifier();
    for (const entry of entries) whole.train(entry.description, entry.category);
    const sliced = new Classifier();
    let pauses = 0;
    await trainInSlices(sliced, entries, {
      sliceMs: 0,
      pause: async () => {
        pauses += 1;
      },
    });
    assert.equal(sliced.toJson(), whole.toJson());
    assert.equal(pauses, 3, 'a pause after every 32 entries once the slice time is used');
  });
});

describe('predictions', () => {
  test('short, empty and unusual descriptions', async (t) => {
    quietConsole(t, ['log']);
    await aiEngine.trainModel(typedExpenses(24));
    const cases = [
      ['', null],
      [null, null],
      [' ab ', null],
      ['  col  ', null, 'three letters surrounded by spaces'],
      ['mesa', 'Educação', 'four characters: a prediction; unknown words go to the first category'],
      ['de no', null, 'no usable token'],
      ['🎳🎳🎳 boliche', 'Lazer'],
      ['1234567890', 'Educação'],
      ['fisioterapia '.repeat(770).slice(0, 10000), 'Saúde'],
    ];
    for (const [description, expected, why] of cases)
      assert.equal(aiEngine.predictCategory(description), expected, why ?? String(description));
  });
});

describe('failures', () => {
  test('an unreadable saved model is ignored and the engine carries on with what it had', async (t) => {
    const cases = [
      'isto não é JSON',
      '{"categories":{"Pets":{"banho":"1"}},"docCount":{"Pets":1},"totalDocs":1}',
      '{"categories":[],"docCount":{},"totalDocs":1}',
      '{}',
      '{"categories":{},"docCount":{},"totalDocs":0}',
    ];
    for (const saved of cases) {
      const { error } = quietConsole(t, ['log', 'error']);
      // At start: nothing usable, not ready; a training then works as usual.
      await saveAiModel(saved);
      await aiEngine.init();
      assert.equal(aiEngine.isModelReady, false, saved);
      assert.equal(aiEngine.predictCategory('banho tosa'), null, saved);
      await aiEngine.trainModel(typedExpenses(20));
      assert.equal(aiEngine.predictCategory('boliche'), 'Lazer', saved);

      // Read again over a working model: it stays.
      await saveAiModel(saved);
      await aiEngine.loadModel();
      assert.equal(aiEngine.isModelReady, true, saved);
      assert.equal(aiEngine.predictCategory('boliche'), 'Lazer', saved);
      const empty = saved.includes('"totalDocs":0');
      assert.equal(error.mock.callCount() > 0, !empty, `${saved}: an unreadable model is logged`);
      t.mock.restoreAll();
    }
  });

  test('a failed read leaves the engine empty and not ready', async (t) => {
    const { error } = quietConsole(t, ['log', 'error']);
    await saveAiModel(savedPetsModel());
    t.mock.method(IDBObjectStore.prototype, 'get', () => {
      throw new DOMException('leitura falhou', 'UnknownError');
    });
    await aiEngine.init();
    assert.equal(aiEngine.isModelReady, false);
    assert.equal(aiEngine.predictCategory('banho tosa'), null);
    assert.equal(error.mock.calls.at(-1).arguments[0], 'Erro ao carregar o modelo de IA:');
  });

  test('a failed save keeps the trained model in use', async (t) => {
    const { log, error } = quietConsole(t, ['log', 'error']);
    await saveAiModel(savedPetsModel());
    await aiEngine.init();
    t.mock.method(IDBObjectStore.prototype, 'put', () => {
      throw new DOMException('disco cheio', 'QuotaExceededError');
    });
    await aiEngine.trainModel(typedExpenses(20));
    assert.equal(aiEngine.isModelReady, true);
    assert.equal(aiEngine.predictCategory('boliche'), 'Lazer');
    assert.equal(error.mock.calls.at(-1).arguments[0], 'Erro ao salvar o modelo de IA:');
    assert.ok(!firstArguments(log).includes('Modelo de IA salvo no banco de dados.'));
    t.mock.restoreAll();
    assert.equal(await getAiModel(), savedPetsModel(), 'the stored model is the earlier one');
  });
});
