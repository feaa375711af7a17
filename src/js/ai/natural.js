// A small multinomial naive Bayes classifier for short Portuguese texts such as expense
// descriptions ("Almoço no restaurante", "Gasolina posto"). It learns word counts per category
// from labelled texts, predicts the most probable category of a new text and turns its state
// into a JSON text and back. It knows nothing of the application's data.
//
// Counts live in Maps, not plain objects: a token such as "constructor" or "__proto__" must be
// an ordinary key, and categories keep the order in which they were first trained, which
// decides ties.

const STOP_WORDS = [
  'de',
  'a',
  'o',
  'que',
  'e',
  'do',
  'da',
  'em',
  'um',
  'para',
  'é',
  'com',
  'não',
  'uma',
  'os',
  'no',
  'se',
  'na',
  'por',
  'mais',
  'as',
  'dos',
  'como',
  'mas',
  'foi',
  'ao',
  'das',
  'tem',
  'à',
  'seu',
  'sua',
  'ou',
  'ser',
  'quando',
  'nos',
  'já',
  'está',
  'pelo',
  'pela',
  'até',
  'isso',
  'entre',
  'era',
  'depois',
  'sem',
  'mesmo',
  'aos',
  'ter',
  'seus',
  'nas',
  'esse',
  'num',
  'nem',
  'suas',
  'às',
  'numa',
  'pelos',
  'qual',
];

const COMBINING_MARKS = /[\u0300-\u036f]/g;
// Punctuation that joins what stands on either side ("guarda-chuva" -> "guardachuva").
const JOINING_PUNCTUATION = /[.,/#!$%^&*;:{}=\-_`~()]/g;
const WHITE_SPACE = /\s+/;
const MIN_TOKEN_LENGTH = 3;

// eslint-disable-next-line no-control-regex -- the ASCII range starts at NUL
const NON_ASCII = /[^\x00-\x7f]/;

// Plain ASCII text has nothing to decompose: skipping the decomposition for it saves time when
// thousands of descriptions are learned at once.
const removeAccents = (text) => (NON_ASCII.test(text) ? text.normalize('NFD').replace(COMBINING_MARKS, '') : text);

// Compared in their accent-free form, as the tokens are: "não" removes "nao".
const STOP_WORD_SET = new Set(STOP_WORDS.map(removeAccents));

// Length in characters (code points), so an emoji counts as one character.
function characterCount(word) {
  let count = 0;
  for (const _ of word) {
    count += 1;
    if (count >= MIN_TOKEN_LENGTH) break;
  }
  return count;
}

/** The tokens of a text: accent-free, lower-case words of three or more characters, no stop words. */
export function tokenize(text) {
  if (text === undefined || text === null || text === '') return [];
  const plain = removeAccents(String(text)).replace(JOINING_PUNCTUATION, '').toLowerCase();
  const tokens = [];
  for (const word of plain.split(WHITE_SPACE)) {
    if (characterCount(word) >= MIN_TOKEN_LENGTH && !STOP_WORD_SET.has(word)) tokens.push(word);
  }
  return tokens;
}

const isPlainObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
const isCount = (value) => typeof value === 'number' && Number.isFinite(value) && value >= 0;

// Whether a parsed value has the saved form: { categories: {category: {token: count}},
// docCount: {category: count}, totalDocs: count }, every count a finite number not below 0.
function isSavedForm(state) {
  if (!isPlainObject(state) || !isCount(state.totalDocs)) return false;
  if (!isPlainObject(state.categories) || !isPlainObject(state.docCount)) return false;
  if (!Object.values(state.docCount).every(isCount)) return false;
  return Object.values(state.categories).every((tokens) => isPlainObject(tokens) && Object.values(tokens).every(isCount));
}

export class Classifier {
  constructor() {
    this._categories = new Map(); // category -> Map(token -> count)
    this._docCount = new Map(); // category -> texts that gave at least one token
    this._totalDocs = 0;
    this._smoothing = 1;
    this._tokenTotals = new Map(); // category -> sum of its token counts (derived, not saved)
  }

  /** Learns one labelled text. */
  train(text, category) {
    const name = String(category);
    let counts = this._categories.get(name);
    if (!counts) {
      counts = new Map();
      this._categories.set(name, counts);
      this._docCount.set(name, 0);
      this._tokenTotals.set(name, 0);
    }
    const tokens = tokenize(text);
    if (tokens.length === 0) return;
    this._docCount.set(name, (this._docCount.get(name) ?? 0) + 1);
    this._totalDocs += 1;
    for (const token of tokens) counts.set(token, (counts.get(token) ?? 0) + 1);
    this._tokenTotals.set(name, this._tokenTotals.get(name) + tokens.length);
  }

  /**
   * The log-score of a token list for a category: ln(texts of the category / all texts) plus,
   * per token (repeats included), ln((count in the category + smoothing) / (the category's
   * token total + all texts)).
   */
  calculateProbability(tokens, category) {
    const counts = this._categories.get(category) ?? new Map();
    const docs = this._docCount.get(category) ?? 0;
    const tokenTotal = this._tokenTotals.get(category) ?? 0;
    let score = Math.log(docs / this._totalDocs);
    const denominator = tokenTotal + this._totalDocs;
    for (const token of tokens) score += Math.log(((counts.get(token) ?? 0) + this._smoothing) / denominator);
    return score;
  }

  /** The most probable category of a text, or null when it has no token or nothing was learned. */
  predict(text) {
    const tokens = tokenize(text);
    if (tokens.length === 0) return null;
    let best = null;
    let bestScore = -Infinity;
    // The first category with a strictly higher score wins, so ties go to the earlier trained.
    for (const category of this._categories.keys()) {
      const score = this.calculateProbability(tokens, category);
      if (score > bestScore) {
        best = category;
        bestScore = score;
      }
    }
    return best;
  }

  /** The saved form: { categories, docCount, totalDocs } as JSON text. */
  toJson() {
    const categories = Object.fromEntries([...this._categories].map(([name, counts]) => [name, Object.fromEntries(counts)]));
    return JSON.stringify({ categories, docCount: Object.fromEntries(this._docCount), totalDocs: this._totalDocs });
  }

  /**
   * Replaces the state with a saved form. A text that is not JSON, or JSON of another shape,
   * is logged and leaves the state as it was. Tells whether the state was replaced.
   */
  fromJson(jsonState) {
    let state;
    try {
      state = JSON.parse(jsonState);
    } catch (error) {
      console.error('Erro ao carregar o modelo de IA do JSON:', error);
      return false;
    }
    if (!isSavedForm(state)) {
      console.error('Erro ao carregar o modelo de IA do JSON:', new TypeError('formato de modelo inválido'));
      return false;
    }
    this._categories = new Map();
    this._tokenTotals = new Map();
    for (const [name, tokens] of Object.entries(state.categories)) {
      const counts = new Map(Object.entries(tokens));
      let total = 0;
      for (const count of counts.values()) total += count;
      this._categories.set(name, counts);
      this._tokenTotals.set(name, total);
    }
    this._docCount = new Map(Object.entries(state.docCount));
    this._totalDocs = state.totalDocs;
    return true;
  }
}
