// The text classifier: tokens, scores, the tie rule, the saved form and what it does with
// malformed saved forms and unusual texts.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Classifier, tokenize } from '../../src/js/ai/natural.js';
import { quietConsole } from './support/quiet-console.js';

// The classifier of the saved-form example: "Uber para casa" as Transporte, "Jantar fora" as
// Alimentação.
function exampleClassifier() {
  const classifier = new Classifier();
  classifier.train('Uber para casa', 'Transporte');
  classifier.train('Jantar fora', 'Alimentação');
  return classifier;
}

describe('tokenize', () => {
  test('accents, punctuation, case, stop words, short words and digits', () => {
    const cases = [
      ['Pão de açúcar', ['pao', 'acucar']],
      ['R$ 50,00 no posto', ['5000', 'posto']],
      ['Guarda-chuva (novo)', ['guardachuva', 'novo']],
      ['Almoço no_trabalho', ['almoco', 'notrabalho']],
      // Stop words match after accent removal; "jantar" is not one.
      ['Não está até jantar', ['jantar']],
      ['nao esta ate ja', []],
      ['Pago ao Zé e Ana', ['pago', 'ana']],
      ['Conta 2024 de 99 reais', ['conta', '2024', 'reais']],
      // Other marks stay inside the words.
      ["D'Ávila? c+a [ok]", ["d'avila?", 'c+a', '[ok]']],
      ['  Uber\t\nUBER  uber ', ['uber', 'uber', 'uber']],
      ['', []],
      [null, []],
      [undefined, []],
      [2024, ['2024']],
    ];
    for (const [text, expected] of cases) assert.deepEqual(tokenize(text), expected, String(text));
  });

  test('any length and script never throws', () => {
    const cases = [
      ['🍕🍕🍕 pizza', ['🍕🍕🍕', 'pizza']],
      ['🍕🍕', []],
      ['1234567890', ['1234567890']],
      ['12', []],
      ['寿司 レストラン', ['レストラン']],
      ['constructor __proto__ hasOwnProperty', ['constructor', 'proto', 'hasownproperty']],
    ];
    for (const [text, expected] of cases) assert.deepEqual(tokenize(text), expected, text);
    const long = 'mercado '.repeat(1250);
    assert.equal(long.length, 10000);
    assert.equal(tokenize(long).length, 1250);
  });
});

describe('training and prediction', () => {
  test('the saved form of the example', () => {
    assert.deepEqual(JSON.parse(exampleClassifier().toJson()), {
      categories: { Transporte: { uber: 1, casa: 1 }, Alimentação: { jantar: 1, fora: 1 } },
      docCount: { Transporte: 1, Alimentação: 1 },
      totalDocs: 2,
    });
  });

  test('scores: the prior plus one smoothed term per token, repeats included', () => {
    const classifier = exampleClassifier();
    // W = 2 tokens in each category, 2 texts in all: (count + 1) / (2 + 2).
    assert.ok(Math.abs(classifier.calculateProbability(['uber'], 'Transporte') - (Math.log(0.5) + Math.log(0.5))) < 1e-12);
    assert.ok(Math.abs(classifier.calculateProbability(['uber'], 'Alimentação') - (Math.log(0.5) + Math.log(0.25))) < 1e-12);
    assert.ok(
      Math.abs(classifier.calculateProbability(['uber', 'uber'], 'Alimentação') - (Math.log(0.5) + 2 * Math.log(0.25))) < 1e-12,
    );
    assert.equal(classifier.predict('uber'), 'Transporte');
    assert.equal(classifier.predict('Jantar'), 'Alimentação');
  });

  test('ties go to the category trained first; unknown and empty texts', () => {
    assert.equal(exampleClassifier().predict('xadrez piscina'), 'Transporte');
    const reversed = new Classifier();
    reversed.train('Jantar fora', 'Alimentação');
    reversed.train('Uber para casa', 'Transporte');
    assert.equal(reversed.predict('xadrez piscina'), 'Alimentação');
    assert.equal(reversed.predict('de no 12'), null, 'no usable token');
    assert.equal(new Classifier().predict('uber'), null, 'untrained');
  });

  test('a repeated token weighs once per occurrence', () => {
    const classifier = new Classifier();
    classifier.train('pizza pizza pizza', 'Alimentação');
    classifier.train('uber pizza', 'Transporte');
    classifier.train('uber taxi', 'Transporte');
    // Alimentação holds 3 of 3 "pizza"; Transporte 1 of 4 tokens and twice the texts.
    assert.equal(classifier.predict('pizza uber'), 'Transporte');
    assert.equal(classifier.predict('pizza pizza uber'), 'Alimentação');
  });

  test('a text without tokens creates its category, which never wins', () => {
    const classifier = new Classifier();
    classifier.train('de a o', 'Vazia');
    classifier.train('Uber centro', 'Transporte');
    assert.deepEqual(JSON.parse(classifier.toJson()).docCount, { Vazia: 0, Transporte: 1 });
    assert.equal(classifier.calculateProbability(['uber'], 'Vazia'), -Infinity);
    assert.equal(classifier.predict('mesa cadeira'), 'Transporte');
  });

  test('tokens and categories named like object members are plain names', () => {
    const classifier = new Classifier();
    classifier.train('constructor toString', '__proto__');
    classifier.train('mesa cadeira', 'constructor');
    assert.equal(classifier.predict('constructor'), '__proto__');
    const copy = new Classifier();
    assert.equal(copy.fromJson(classifier.toJson()), true);
    assert.equal(copy.predict('cadeira'), 'constructor');
    assert.equal(copy.toJson(), classifier.toJson());
  });
});

describe('saved form', () => {
  test('save and load give the same predictions and counts', () => {
    const trained = exampleClassifier();
    trained.train('Uber aeroporto', 'Transporte');
    const loaded = new Classifier();
    assert.equal(loaded.fromJson(trained.toJson()), true);
    assert.equal(loaded.toJson(), trained.toJson());
    for (const text of ['uber', 'jantar', 'aeroporto jantar', 'nada visto'])
      assert.equal(loaded.predict(text), trained.predict(text), text);
    // Training goes on from the loaded counts.
    loaded.train('Jantar pizza', 'Alimentação');
    assert.equal(JSON.parse(loaded.toJson()).totalDocs, 4);
  });

  test('a text that is not a saved form leaves the counts as they were', (t) => {
    const { error } = quietConsole(t, ['error']);
    const cases = [
      'não é JSON',
      '',
      'null',
      '{}',
      '[]',
      '{"categories":[],"docCount":{},"totalDocs":0}',
      '{"categories":{"T":{"uber":"1"}},"docCount":{"T":1},"totalDocs":1}',
      '{"categories":{"T":{"uber":1}},"docCount":{"T":"1"},"totalDocs":1}',
      '{"categories":{"T":{"uber":1}},"docCount":{"T":1},"totalDocs":"1"}',
      '{"categories":{"T":["uber"]},"docCount":{"T":1},"totalDocs":1}',
      '{"categories":{"T":{"uber":-1}},"docCount":{"T":1},"totalDocs":1}',
    ];
    for (const text of cases) {
      const classifier = exampleClassifier();
      const before = classifier.toJson();
      assert.equal(classifier.fromJson(text), false, text);
      assert.equal(classifier.toJson(), before, text);
      assert.equal(classifier.predict('uber'), 'Transporte', text);
    }
    assert.equal(error.mock.callCount(), cases.length);
    assert.equal(error.mock.calls[0].arguments[0], 'Erro ao carregar o modelo de IA do JSON:');
  });
});
