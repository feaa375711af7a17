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
import { getAiModel, saveAiModel } from '../services/databaseService.js';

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

/**
 * Trains `classifier` on each entry's description and category in list order, in slices of
 * about `sliceMs` of work with a turn of the page's event loop between them.
 */
export async function trainInSlices(classifier, entries, { sliceMs = TRAINING_SLICE_MS, pause = yieldToPage } = {}) {
  let sliceStart = performance.now();
  for (let index = 0; index < entries.length; index += 1) {
    classifier.train(entries[index].description, entries[index].category);
    if ((index + 1) % ENTRIES_PER_CLOCK_CHECK === 0 && performance.now() - sliceStart >= sliceMs) {
      await pause();
      sliceStart = performance.now();
    }
  }
}

export const aiEngine = {
  classifier: null,
  isModelReady: false,
  MIN_TRANSACTIONS_TO_TRAIN,

  /** Creates an empty classifier and loads the saved model, if any. */
  async init() {
    this.classifier = new Classifier();
    this.isModelReady = false;
    console.log('Motor da IA inicializado.');
    await this.loadModel();
  },

  /** Loads the saved model. One that cannot be read leaves the engine with what it had. */
  async loadModel() {
    let savedModel;
    try {
      savedModel = await getAiModel();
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
      console.log('Modelo de IA carregado do banco de dados com sucesso.');
    } else {
      console.log('Modelo de IA encontrado no DB, mas está vazio. Aguardando treinamento.');
    }
  },

  /**
   * Rebuilds the model from the usable expenses of `transactions` (at least 20 of them) and
   * saves it. Never fails: a failure is logged and the model in use stays.
   */
  async trainModel(transactions) {
    try {
      const entries = usableExpenses(transactions);
      if (entries.length < MIN_TRANSACTIONS_TO_TRAIN) {
        console.log('IA: Quantidade de transações (' + entries.length + ') é insuficiente. Mínimo: ' + MIN_TRANSACTIONS_TO_TRAIN + '.');
        return;
      }
      console.log('IA: Iniciando treinamento com ' + entries.length + ' transações.');
      const trained = new Classifier();
      await trainInSlices(trained, entries);
      this.classifier = trained;
      this.isModelReady = true;
      console.log('IA: Treinamento concluído.');
      await this.saveModel();
    } catch (error) {
      console.error('IA: Erro no treinamento:', error);
    }
  },

  /** Saves the model in use; a failure is logged and the model stays in use for this run. */
  async saveModel() {
    try {
      await saveAiModel(this.classifier.toJson());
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
