// Constants shared by the whole front end: storage names, system categories, month names,
// icons, chart colours, the keyword table of the category suggestion and the address of the
// CDI rate service.

// IndexedDB: the database and the store/key that hold the whole application state.
export const DB_NAME = 'QuilaraDB';
export const DB_VERSION = 5;
export const STORE_NAME = 'appDataStore';
export const DATA_KEY = 'mainState';

// Categories the program itself assigns; the installment one is also the last default expense category.
export const INSTALLMENT_SYSTEM_CATEGORY = 'Compras Parceladas';
export const ADJUSTMENT_SYSTEM_CATEGORY = 'Ajuste de Saldo';

// Index 0..11 is the calendar month (as given by Date#getMonth).
export const months = Object.freeze([
  'Janeiro',
  'Fevereiro',
  'Março',
  'Abril',
  'Maio',
  'Junho',
  'Julho',
  'Agosto',
  'Setembro',
  'Outubro',
  'Novembro',
  'Dezembro',
]);

// Account type to icon classes; use accountIconClasses() so that unknown types get the `other` icon.
export const ACCOUNT_ICON_MAP = Object.freeze({
  checking: 'fas fa-landmark',
  savings: 'fas fa-piggy-bank',
  cash: 'fas fa-wallet',
  investment: 'fas fa-chart-line',
  other: 'fas fa-star',
});

export function accountIconClasses(accountType) {
  return Object.hasOwn(ACCOUNT_ICON_MAP, accountType) ? ACCOUNT_ICON_MAP[accountType] : ACCOUNT_ICON_MAP.other;
}

export const PIE_CHART_COLORS = Object.freeze([
  '#3b82f6',
  '#10b981',
  '#ef4444',
  '#f59e0b',
  '#6366f1',
  '#8b5cf6',
  '#ec4899',
  '#6b7280',
  '#06b6d4',
  '#f97316',
]);
// Slices 11 to 20 of the pie: darker shades, so that a month with many categories does not
// show two slices of one colour.
export const PIE_CHART_EXTRA_COLORS = Object.freeze([
  '#1e40af',
  '#047857',
  '#b91c1c',
  '#b45309',
  '#4338ca',
  '#6d28d9',
  '#be185d',
  '#374151',
  '#0e7490',
  '#c2410c',
]);

// Rows shown in a month table before "Mostrar Mais".
export const INITIAL_VISIBLE_ROWS = 5;

// Keyword (lower case) to expense category for the category suggestion. Keywords are tested in
// this order and the first one contained in the description wins, so the order matters: "99" comes
// before "restaurante", "bar" before "barbeiro", "mercado" before "mercado livre", "gasolina"
// before "gas". ("99" is an integer-like key, which JavaScript also enumerates first.)
export const KEYWORD_CATEGORY_MAP = Object.freeze({
  99: 'Transporte',
  restaurante: 'Alimentação',
  almoco: 'Alimentação',
  almoço: 'Alimentação',
  jantar: 'Alimentação',
  ifood: 'Alimentação',
  rappi: 'Alimentação',
  lanche: 'Alimentação',
  padaria: 'Alimentação',
  cafe: 'Alimentação',
  café: 'Alimentação',
  mcdonalds: 'Alimentação',
  'burger king': 'Alimentação',
  bk: 'Alimentação',
  habibs: 'Alimentação',
  supermercado: 'Supermercado',
  mercado: 'Supermercado',
  hortifruti: 'Supermercado',
  sacolao: 'Supermercado',
  açougue: 'Supermercado',
  acougue: 'Supermercado',
  guanabara: 'Supermercado',
  mundial: 'Supermercado',
  prezunic: 'Supermercado',
  carrefour: 'Supermercado',
  'pao de acucar': 'Supermercado',
  'pão de açúcar': 'Supermercado',
  extra: 'Supermercado',
  assai: 'Supermercado',
  assaí: 'Supermercado',
  atacadao: 'Supermercado',
  uber: 'Transporte',
  taxi: 'Transporte',
  gasolina: 'Transporte',
  etanol: 'Transporte',
  combustivel: 'Transporte',
  estacionamento: 'Transporte',
  pedagio: 'Transporte',
  pedágio: 'Transporte',
  metro: 'Transporte',
  metrô: 'Transporte',
  trem: 'Transporte',
  onibus: 'Transporte',
  ônibus: 'Transporte',
  'passagem aerea': 'Transporte',
  voo: 'Transporte',
  gol: 'Transporte',
  latam: 'Transporte',
  azul: 'Transporte',
  aluguel: 'Moradia',
  condominio: 'Moradia',
  condomínio: 'Moradia',
  iptu: 'Impostos',
  'conta de luz': 'Luz',
  luz: 'Luz',
  enel: 'Luz',
  light: 'Luz',
  'conta de agua': 'Água',
  agua: 'Água',
  cedae: 'Água',
  'conta de gas': 'Gás',
  gas: 'Gás',
  gás: 'Gás',
  'gas de cozinha': 'Gás',
  naturgy: 'Gás',
  internet: 'Internet',
  vivo: 'Internet',
  claro: 'Internet',
  tim: 'Internet',
  oi: 'Internet',
  celular: 'Celular',
  'leroy merlin': 'Moradia',
  farmacia: 'Saúde',
  farmácia: 'Saúde',
  drogaria: 'Saúde',
  remedio: 'Saúde',
  remédio: 'Saúde',
  consulta: 'Saúde',
  medico: 'Saúde',
  médico: 'Saúde',
  dentista: 'Saúde',
  'plano de saude': 'Saúde',
  unimed: 'Saúde',
  amil: 'Saúde',
  'bradesco saude': 'Saúde',
  academia: 'Saúde',
  smartfit: 'Saúde',
  'pet shop': 'Pets',
  petshop: 'Pets',
  veterinario: 'Pets',
  veterinário: 'Pets',
  racao: 'Pets',
  ração: 'Pets',
  petz: 'Pets',
  cobasi: 'Pets',
  bar: 'Lazer',
  barzinho: 'Lazer',
  cinema: 'Lazer',
  show: 'Lazer',
  ingresso: 'Lazer',
  teatro: 'Lazer',
  viagem: 'Viagens',
  hotel: 'Lazer',
  hospedagem: 'Lazer',
  passeio: 'Lazer',
  shopping: 'Compras',
  roupa: 'Compras',
  sapato: 'Compras',
  presente: 'Compras',
  renner: 'Compras',
  'c&a': 'Compras',
  riachuelo: 'Compras',
  zara: 'Compras',
  'mercado livre': 'Compras',
  mercadolivre: 'Compras',
  amazon: 'Compras',
  shopee: 'Compras',
  'magazine luiza': 'Compras',
  magalu: 'Compras',
  'casas bahia': 'Compras',
  'ponto frio': 'Compras',
  netflix: 'Streaming',
  spotify: 'Streaming',
  'disney+': 'Streaming',
  globoplay: 'Streaming',
  'prime video': 'Streaming',
  hbo: 'Streaming',
  'youtube premium': 'Streaming',
  'amazon prime': 'Streaming',
  cabeleireiro: 'Cuidados Pessoais',
  manicure: 'Cuidados Pessoais',
  barbeiro: 'Cuidados Pessoais',
  'corte de cabelo': 'Cuidados Pessoais',
  lavanderia: 'Outras Despesas',
  escola: 'Educação',
  faculdade: 'Educação',
  curso: 'Educação',
  livro: 'Educação',
  livraria: 'Educação',
  'material escolar': 'Educação',
  ead: 'Educação',
  'imposto de renda': 'Impostos',
  irpf: 'Impostos',
  ipva: 'Impostos',
  taxa: 'Outras Despesas',
  juros: 'Outras Despesas',
});

// CDI rate service. The request goes to DI_RATE_API_BASE_URL + DI_RATE_API_PATH?t=<now in ms>.
// The public default can be replaced, e.g. by tests and benchmarks that run their own server:
//   - the page address's query parameter `diRateBaseUrl` (index.html?diRateBaseUrl=http://127.0.0.1:8123), or
//   - the page's localStorage key "veyra.diRateBaseUrl".
// The query parameter wins over localStorage; only http(s) addresses are accepted.
export const DEFAULT_DI_RATE_API_BASE_URL = 'https://brasilapi.com.br';
export const DI_RATE_API_PATH = '/api/taxas/v1/cdi';
const DI_RATE_BASE_URL_QUERY_PARAM = 'diRateBaseUrl';
export const DI_RATE_BASE_URL_STORAGE_KEY = 'veyra.diRateBaseUrl';

// Picks the base address from the overrides above, falling back to the default. Trailing
// slashes are dropped so that the path can be appended as is.
export function resolveDIRateBaseUrl(pageSearch, storage) {
  const candidates = [];
  try {
    candidates.push(new URLSearchParams(pageSearch ?? '').get(DI_RATE_BASE_URL_QUERY_PARAM));
  } catch {
    /* an unreadable query string is no override */
  }
  try {
    candidates.push(storage?.getItem(DI_RATE_BASE_URL_STORAGE_KEY));
  } catch {
    /* storage may be disabled */
  }
  for (const candidate of candidates) {
    const base = normalizeHttpBaseUrl(candidate);
    if (base) return base;
  }
  return DEFAULT_DI_RATE_API_BASE_URL;
}

function normalizeHttpBaseUrl(text) {
  if (typeof text !== 'string' || text.trim() === '') return null;
  let url;
  try {
    url = new URL(text.trim());
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
  return `${url.origin}${url.pathname}`.replace(/\/+$/, '');
}

function readPageStorage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

// Read once when the module loads.
export const DI_RATE_API_BASE_URL = resolveDIRateBaseUrl(globalThis.location?.search, readPageStorage());
