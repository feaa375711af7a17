// The page's category classifier: loads the model saved by an earlier start, retrains it from
// the user's own expenses shortly after the boot, saves it, and predicts an expense's category
// from its description for the transaction form's suggestion.
//
// Training runs on the page's thread in short slices (a few milliseconds each, yielding to the
// page in between), so typing and drawing never wait for it. It fills a new classifier and puts
// it in place only when complete: until then predictions use the model loaded at start.
//
// Nothing here reaches the user: every failure is logged and the engine carries on with the
// model it has (the loaded one, or none).

import { Classifier } from './natural.js';
import { getAiModel, getAiModelTrainedOn, saveAiModel } from '../services/databaseService.js';

export const MIN_TRANSACTIONS_TO_TRAIN = 20;
const MIN_PREDICTION_LENGTH = 4;
// Work per slice of the training before yielding to the page; a frame is 16 ms.
const TRAINING_SLICE_MS = 8;
const ENTRIES_PER_CLOCK_CHECK = 32;

/** Expenses the model learns from: type "expense" and a category. */
export function usableExpenses(transactions) {
  if (!Array.isArray(transactions)) return [];
  return transactions.filter((entry) => entry?.type === 'expense' && typeof entry.category === 'string' && entry.category !== '');
}

const yieldToPage = () => new Promise((resolve) => setTimeout(resolve, 0));

// Calls `visit` on each entry in list order, in slices of about `sliceMs` of work with a turn
// of the page's event loop between them.
async function inSlices(entries, visit, { sliceMs = TRAINING_SLICE_MS, pause = yieldToPage } = {}) {
  let sliceStart = performance.now();
  for (let index = 0; index < entries.length; index += 1) {
    visit(entries[index]);
    if ((index + 1) % ENTRIES_PER_CLOCK_CHECK === 0 && performance.now() - sliceStart >= sliceMs) {
      await pause();
      sliceStart = performance.now();
    }
  }
}

/** Trains `classifier` on each entry's description and category in list order, in slices. */
export function trainInSlices(classifier, entries, options) {
  return inSlices(entries, (entry) => classifier.train(entry.description, entry.category), options);
}

// Part of every fingerprint: a change to how texts are learned must retrain saved models.
const FINGERPRINT_VERSION = 1;

/**
 * A short text that names the training a list of usable expenses gives: their number and a
 * 64-bit hash of their descriptions and categories in order. The same list gives the same
 * model, so a saved model with the same fingerprint need not be trained again. Hashed in
 * slices, like the training, since the list may hold hundreds of thousands of expenses.
 */
export async function trainingFingerprint(entries, options) {
  let h1 = 0x811c9dc5;
  let h2 = 0x9e3779b9;
  const mix = (code) => {
    h1 = Math.imul(h1 ^ code, 0x01000193);
    h2 = Math.imul(h2 ^ code, 0x5bd1e995);
  };
  const mixText = (text) => {
    const value = String(text ?? '');
    for (let index = 0; index < value.length; index += 1) mix(value.charCodeAt(index));
    mix(0x10000); // outside the UTF-16 range: ends the text, so "ab"+"c" differs from "a"+"bc"
  };
  await inSlices(
    entries,
    (entry) => {
      mixText(entry.description);
      mixText(entry.category);
    },
    options,
  );
  const hex = (value) => (value >>> 0).toString(16).padStart(8, '0');
  return `v${FINGERPRINT_VERSION}:${entries.length}:${hex(h1)}${hex(h2)}`;
}

export const aiEngine = {
  classifier: /** @type {Classifier | null} */ (null),
  isModelReady: false,
  // Fingerprint of the training the model in use came from, when known (trainingFingerprint).
  trainedOn: /** @type {string | null} */ (null),
  MIN_TRANSACTIONS_TO_TRAIN,

  /** Creates an empty classifier and loads the saved model, if any. */
  async init() {
    this.classifier = new Classifier();
    this.isModelReady = false;
    this.trainedOn = null;
    console.log('Motor da IA inicializado.');
    await this.loadModel();
  },

  /** Loads the saved model. One that cannot be read leaves the engine with what it had. */
  async loadModel() {
    let savedModel;
    let trainedOn;
    try {
      [savedModel, trainedOn] = await Promise.all([getAiModel(), getAiModelTrainedOn()]);
    } catch (error) {
      console.error('Erro ao carregar o modelo de IA:', error);
      return;
    }
    if (savedModel === null) {
      console.log('Nenhum modelo de IA encontrado no DB. O modelo será treinado na primeira oportunidade.');
      return;
    }
    const loaded = new Classifier();
    if (typeof savedModel !== 'string' || !loaded.fromJson(savedModel)) {
      console.error('Erro ao carregar o modelo de IA:', 'o modelo salvo não está no formato esperado e foi ignorado.');
      return;
    }
    if (loaded._totalDocs > 0) {
      this.classifier = loaded;
      this.isModelReady = true;
      this.trainedOn = typeof trainedOn === 'string' ? trainedOn : null;
      console.log('Modelo de IA carregado do banco de dados com sucesso.');
    } else {
      console.log('Modelo de IA encontrado no DB, mas está vazio. Aguardando treinamento.');
    }
  },

  /**
   * Rebuilds the model from the usable expenses of `transactions` (at least 20 of them) and
   * saves it, unless the model in use was trained on the very same expenses: every start
   * would otherwise spend the same work to learn the same model again. Never fails: a
   * failure is logged and the model in use stays.
   */
  async trainModel(transactions) {
    try {
      const entries = usableExpenses(transactions);
      if (entries.length < MIN_TRANSACTIONS_TO_TRAIN) {
        console.log(
          'IA: Quantidade de transações (' + entries.length + ') é insuficiente. Mínimo: ' + MIN_TRANSACTIONS_TO_TRAIN + '.',
        );
        return;
      }
      const fingerprint = await trainingFingerprint(entries);
      if (this.isModelReady && fingerprint === this.trainedOn) {
        console.log('IA: O modelo salvo já foi treinado com estas ' + entries.length + ' transações.');
        return;
      }
      console.log('IA: Iniciando treinamento com ' + entries.length + ' transações.');
      const trained = new Classifier();
      await trainInSlices(trained, entries);
      this.classifier = trained;
      this.trainedOn = fingerprint;
      this.isModelReady = true;
      console.log('IA: Treinamento concluído.');
      await this.saveModel();
    } catch (error) {
      console.error('IA: Erro no treinamento:', error);
    }
  },

  /** Saves the model in use; a failure is logged and the model stays in use for this run. */
  async saveModel() {
    if (!this.classifier) return;
    try {
      await saveAiModel(this.classifier.toJson(), this.trainedOn);
      console.log('Modelo de IA salvo no banco de dados.');
    } catch (error) {
      console.error('Erro ao salvar o modelo de IA:', error);
    }
  },

  /** The learned category for a description, or null (no model, or under 4 characters). */
  predictCategory(description) {
    if (!this.isModelReady || !this.classifier) return null;
    if (description === undefined || description === null || description === '') return null;
    const text = String(description);
    if (text.trim().length < MIN_PREDICTION_LENGTH) return null;
    const category = this.classifier.predict(text);
    console.log('IA: sugestão para', JSON.stringify(text), '→', category);
    return category;
  },
};
