// A realistic, deterministic application state for the benchmarks: ten years of a heavy
// user's ledger, built the way the app itself would have stored it.
//
//   import { generateDataset, countDataset } from './ledger-dataset.mjs';
//   const appData = generateDataset({ entries: 30000, today: '2026-12-14', seed: 1 });
//
// What it holds: 8 accounts, 3 credit cards, 15 recurring templates, 40 debts (card and boleto,
// some with compound interest) and exactly `entries` income and expense entries in total:
// - the recurring instances of every month of every stored year (as the month preparation
//   generates them: due day in the month, none before the start, in a month without that day,
//   or wholly after the end);
// - the debts' installments, each a "Pendente" expense in the month of its due date, category
//   "Compras Parceladas", linked by debtId, created when the debt is saved;
// - the rest are entries typed in the form (and a few balance adjustments), with Brazilian
//   descriptions, categories, amounts, tags and statuses that follow the date.
// Past bills are paid (through quick pay they gain type, accountId and tags), recent ones are
// sometimes overdue, future ones pending; recent income is sometimes still "A Receber", and a
// few invoices of every year were never received (receivables spread over the ten years).
// Every stored month has its budgets.
// Transfers between accounts come on top (about one per 25 entries).
//
// Every year bucket holds all twelve months, each with its three lists, so the boot finds
// nothing to add. The same options always give the same state (seeded random numbers, ids
// built from a counter). Plain module: runs in node and in the page.

const MONTHS = [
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
];

const INCOME_CATEGORIES = [
  'Salário',
  'Vendas',
  'Serviços',
  'Investimentos',
  'Reembolsos',
  'Rendimentos',
  'Aluguéis',
  'Benefícios',
  'Doações',
];
const EXPENSE_CATEGORIES = [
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
const INSTALLMENT_CATEGORY = 'Compras Parceladas';

export const DEFAULT_OPTIONS = Object.freeze({
  seed: 1,
  entries: 30000, // income and expense entries in total (instances and installments included)
  years: 10, // the last `years` calendar years up to today's
  today: '2026-12-14',
});

// ---------------------------------------------------------------------------------------------
// Seeded randomness (mulberry32)

function randomSource(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (min, max) => min + Math.floor(next() * (max - min + 1)),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
    // Money with cents, spread log-uniformly between min and max (small bills are common).
    money: (min, max) => Math.round(Math.exp(Math.log(min) + next() * (Math.log(max) - Math.log(min))) * 100) / 100,
    weighted(table) {
      let total = 0;
      for (const row of table) total += row.weight;
      let roll = next() * total;
      for (const row of table) {
        roll -= row.weight;
        if (roll < 0) return row;
      }
      return table[table.length - 1];
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Calendar dates as "YYYY-MM-DD" texts

const pad2 = (n) => String(n).padStart(2, '0');
const isoDate = (year, monthIndex, day) => `${year}-${pad2(monthIndex + 1)}-${pad2(day)}`;
const MONTH_LENGTHS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const isLeap = (year) => (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
const daysInMonth = (year, monthIndex) => (monthIndex === 1 && isLeap(year) ? 29 : MONTH_LENGTHS[monthIndex]);
// Days since 1970-01-01 of a "YYYY-MM-DD" text (called for every entry, so no splitting).
const dayNumber = (iso) => Date.UTC(Number(iso.slice(0, 4)), Number(iso.slice(5, 7)) - 1, Number(iso.slice(8, 10))) / 86400000;
const addMonths = (year, monthIndex, count) => {
  const total = year * 12 + monthIndex + count;
  return { year: Math.floor(total / 12), monthIndex: ((total % 12) + 12) % 12 };
};
const addDays = (iso, days) => new Date((dayNumber(iso) + days) * 86400000).toISOString().slice(0, 10);

// ---------------------------------------------------------------------------------------------
// Fixed parts of the state

const ACCOUNTS = [
  { name: 'Carteira (Dinheiro)', type: 'cash', balance: 150 },
  { name: 'Conta Corrente Principal', type: 'checking', balance: 3200.5 },
  { name: 'Nubank', type: 'checking', balance: 0 },
  { name: 'Poupança Caixa', type: 'savings', balance: 8000, yieldsEnabled: true },
  { name: 'Banco Inter', type: 'checking', balance: 450 },
  { name: 'Tesouro Direto', type: 'investment', balance: 15000, yieldsEnabled: true },
  { name: 'XP Investimentos', type: 'investment', balance: 5000, yieldsEnabled: true },
  { name: 'Caixinha Viagem', type: 'other', balance: 0 },
];
// Where everyday spending and income go, by account index.
const SPENDING_ACCOUNTS = [
  { account: 1, weight: 45 },
  { account: 2, weight: 30 },
  { account: 0, weight: 12 },
  { account: 4, weight: 13 },
];
const INCOME_ACCOUNTS = [
  { account: 1, weight: 60 },
  { account: 2, weight: 25 },
  { account: 4, weight: 15 },
];

const CARDS = [
  { name: 'Nubank Roxinho', bank: 'Nubank', lastFour: '4821', closingDay: 3, dueDay: 10, limit: 12000 },
  { name: 'Itaú Click', bank: 'Itaú', lastFour: '0937', closingDay: 25, dueDay: 5, limit: 8000 },
  { name: 'Inter Gold', bank: 'Banco Inter', lastFour: '5560', closingDay: 12, dueDay: 20, limit: 5000 },
];

// Start and end are offsets from the first stored year: [years, month index, day].
const TEMPLATES = [
  { description: 'Aluguel kitnet', amount: 1200, dueDay: 10, category: 'Moradia', start: [0, 0, 1], end: [2, 1, 28] },
  { description: 'Aluguel apartamento Pinheiros', amount: 2350, dueDay: 5, category: 'Moradia', start: [2, 2, 1] },
  { description: 'Condomínio', amount: 680, dueDay: 10, category: 'Moradia', start: [2, 2, 1] },
  { description: 'Netflix', amount: 55.9, dueDay: 15, category: 'Streaming', start: [0, 0, 15] },
  { description: 'Spotify Família', amount: 34.9, dueDay: 20, category: 'Streaming', start: [1, 5, 20] },
  { description: 'Internet Vivo Fibra', amount: 119.9, dueDay: 12, category: 'Internet', start: [0, 0, 1] },
  { description: 'Celular Claro', amount: 89.99, dueDay: 8, category: 'Celular', start: [0, 0, 1] },
  { description: 'Conta de Luz Enel', amount: 186.4, dueDay: 18, category: 'Luz', start: [0, 0, 1] },
  { description: 'Água Sabesp', amount: 96.3, dueDay: 22, category: 'Água', start: [0, 0, 1] },
  { description: 'Gás Comgás', amount: 64.8, dueDay: 14, category: 'Gás', start: [2, 2, 1] },
  { description: 'Academia Smart Fit', amount: 129.9, dueDay: 31, category: 'Lazer', start: [3, 1, 15] },
  { description: 'Plano de Saúde Unimed', amount: 689.5, dueDay: 1, category: 'Saúde', start: [4, 0, 1] },
  { description: 'Curso de Inglês', amount: 420, dueDay: 10, category: 'Educação', start: [5, 1, 1], end: [6, 11, 31] },
  { description: 'Disney+', amount: 33.9, dueDay: 30, category: 'Streaming', start: [4, 4, 30], end: [7, 5, 30] },
  { description: 'Seguro Auto Porto', amount: 214.6, dueDay: 25, category: 'Transporte', start: [6, 7, 1], end: [10, 6, 31] },
];

const DEBT_ITEMS = [
  'Celular Samsung Galaxy',
  'Notebook Dell',
  'Geladeira Brastemp',
  'Sofá retrátil',
  'Passagens aéreas Lisboa',
  'TV 55" LG',
  'Máquina de lavar',
  'Colchão Ortobom',
  'iPhone',
  'Ar-condicionado Split',
  'Pneus do carro',
  'Óculos de grau',
  'Bicicleta Caloi',
  'Fogão 5 bocas',
  'Cadeira de escritório',
  'Tratamento dentário',
  'Curso de pós-graduação',
  'Console PlayStation',
  'Guarda-roupa',
  'Micro-ondas',
];
const BOLETO_ITEMS = [
  'Empréstimo pessoal',
  'Financiamento moto',
  'Reforma do banheiro',
  'Carnê Casas Bahia',
  'Seguro residencial',
];

const INCOME_KINDS = [
  {
    category: 'Vendas',
    weight: 16,
    min: 40,
    max: 1800,
    descriptions: ['Venda Mercado Livre', 'Venda OLX - bicicleta', 'Venda de roupas usadas', 'Venda Enjoei', 'Venda de bolos'],
  },
  {
    category: 'Serviços',
    weight: 26,
    min: 150,
    max: 4500,
    descriptions: ['Freelance design', 'Consultoria', 'Aula particular', 'Projeto de site', 'Tradução'],
  },
  {
    category: 'Investimentos',
    weight: 8,
    min: 100,
    max: 6000,
    descriptions: ['Resgate CDB', 'Dividendos ITSA4', 'Resgate Tesouro Selic', 'JCP BBAS3'],
  },
  {
    category: 'Reembolsos',
    weight: 14,
    min: 20,
    max: 900,
    descriptions: [
      'Reembolso despesas de viagem',
      'Reembolso plano de saúde',
      'Reembolso do almoço',
      'Pix de volta - racha conta',
    ],
  },
  {
    category: 'Rendimentos',
    weight: 12,
    min: 5,
    max: 420,
    descriptions: ['Rendimento poupança', 'Rendimento CDB', 'Cashback Méliuz'],
  },
  { category: 'Aluguéis', weight: 6, min: 900, max: 1900, descriptions: ['Aluguel apto 302', 'Aluguel vaga de garagem'] },
  { category: 'Benefícios', weight: 12, min: 300, max: 1500, descriptions: ['Vale-alimentação', 'PLR', 'Auxílio home office'] },
  { category: 'Doações', weight: 6, min: 50, max: 800, descriptions: ['Presente da avó', 'Pix de aniversário'] },
];

const EXPENSE_KINDS = [
  {
    category: 'Alimentação',
    weight: 22,
    min: 12,
    max: 220,
    descriptions: [
      'iFood',
      'Padaria Pão Quente',
      'Restaurante Fogo de Chão',
      'Almoço no trabalho',
      'Lanche',
      'Rappi',
      'Café Starbucks',
      'Pizzaria Bráz',
    ],
  },
  {
    category: 'Supermercado',
    weight: 14,
    min: 25,
    max: 780,
    descriptions: ['Supermercado Pão de Açúcar', 'Carrefour', 'Assaí Atacadista', 'Hortifruti', 'Mercado Dia', 'Sacolão'],
  },
  {
    category: 'Transporte',
    weight: 17,
    min: 6,
    max: 380,
    descriptions: [
      'Uber',
      '99',
      'Posto Shell',
      'Posto Ipiranga',
      'Estacionamento',
      'Pedágio',
      'Recarga Bilhete Único',
      'Lavagem do carro',
    ],
  },
  {
    category: 'Compras',
    weight: 8,
    min: 20,
    max: 950,
    descriptions: ['Amazon', 'Magazine Luiza', 'Shopee', 'Renner', 'Americanas', 'Shein', 'Leroy Merlin'],
  },
  {
    category: 'Lazer',
    weight: 7,
    min: 15,
    max: 320,
    descriptions: ['Cinema Cinemark', 'Show', 'Ingresso teatro', 'Bar do Zé', 'Steam', 'Parque Ibirapuera - bike'],
  },
  {
    category: 'Saúde',
    weight: 6,
    min: 15,
    max: 480,
    descriptions: [
      'Farmácia Drogasil',
      'Drogaria São Paulo',
      'Consulta dermatologista',
      'Exame laboratório Fleury',
      'Fisioterapia',
    ],
  },
  {
    category: 'Cuidados Pessoais',
    weight: 4,
    min: 25,
    max: 260,
    descriptions: ['Barbearia', 'Salão de beleza', 'O Boticário', 'Natura', 'Manicure'],
  },
  {
    category: 'Pets',
    weight: 3,
    min: 35,
    max: 420,
    descriptions: ['Petz ração', 'Veterinário', 'Banho e tosa Cobasi', 'Vacina do Thor'],
  },
  {
    category: 'Moradia',
    weight: 3,
    min: 40,
    max: 900,
    descriptions: ['Conserto do chuveiro', 'Material de construção', 'Chaveiro', 'Dedetização'],
  },
  {
    category: 'Educação',
    weight: 2,
    min: 30,
    max: 650,
    descriptions: ['Livraria Cultura', 'Curso Alura', 'Material escolar', 'Inscrição concurso'],
  },
  {
    category: 'Viagens',
    weight: 1.5,
    min: 120,
    max: 3200,
    descriptions: ['Passagem LATAM', 'Hotel Ibis', 'Airbnb Floripa', 'Aluguel de carro Localiza', 'Ônibus para Santos'],
  },
  { category: 'Impostos', weight: 1, min: 40, max: 2600, descriptions: ['IPVA', 'IOF', 'DARF', 'Taxa de licenciamento'] },
  { category: 'Celular', weight: 1, min: 15, max: 60, descriptions: ['Recarga celular', 'Chip pré-pago'] },
  { category: 'Streaming', weight: 0.5, min: 9.9, max: 45, descriptions: ['Aluguel de filme', 'Globoplay'] },
  { category: 'Gás', weight: 0.5, min: 95, max: 140, descriptions: ['Botijão de gás'] },
  {
    category: 'Outras Despesas',
    weight: 3,
    min: 8,
    max: 420,
    descriptions: ['Presente de aniversário', 'Doação', 'Tarifa bancária', 'Cartório', 'Correios'],
  },
];

const TAGS = [
  'trabalho',
  'casa',
  'viagem-rj',
  'ferias',
  'presente',
  'reembolso',
  'saude-familia',
  'projeto-x',
  'carro',
  'pet',
  'mercado',
  'assinatura',
  'filhos',
  'urgente',
];

// Monthly budgets of every stored month, for the categories a budget usually watches.
const BUDGETED = { Alimentação: 1800, Supermercado: 1500, Transporte: 900, Lazer: 600, Compras: 800, Saúde: 500 };

// ---------------------------------------------------------------------------------------------
// Generation

/** The application state (appData) for the given options; see the top of this file. */
export function generateDataset(options = {}) {
  const { seed, entries, years, today } = { ...DEFAULT_OPTIONS, ...options };
  const random = randomSource(seed);
  const [todayYear, todayMonthNumber] = today.split('-').map(Number);
  const todayMonth = todayMonthNumber - 1;
  const firstYear = todayYear - years + 1;
  const todayDay = dayNumber(today);

  // Ids as the app makes them ("id-", a time in ms, "-", base-36 characters); a counter keeps
  // them unique and the seeded source keeps them the same from run to run.
  let clock = Date.UTC(firstYear, 0, 1, 9);
  const nextId = () =>
    `id-${clock++}-${Math.floor(random.next() * 2 ** 40)
      .toString(36)
      .padStart(8, '0')
      .slice(0, 9)}`;
  const nextStamp = () => clock++;

  const accounts = ACCOUNTS.map((account, index) => ({
    id: index < 2 ? `acc-${Date.UTC(firstYear, 0, 1)}-${index + 1}` : `acc-${nextStamp()}`,
    name: account.name,
    balance: account.balance,
    type: account.type,
    yieldsEnabled: account.yieldsEnabled === true,
  }));
  const creditCards = CARDS.map((card) => ({ id: `cc-${nextStamp()}`, ...card }));
  const accountOf = (table) => accounts[random.weighted(table).account].id;

  const offsetDate = ([y, m, d]) => isoDate(firstYear + y, m, d);
  const recurringExpenses = TEMPLATES.map((template) => ({
    id: nextId(),
    description: template.description,
    amount: template.amount,
    dueDay: template.dueDay,
    category: template.category,
    startDate: offsetDate(template.start),
    endDate: template.end ? offsetDate(template.end) : null,
  }));

  // Month records are filled in three lists per kind, then put in the order the app would
  // have appended them: instances when the month was prepared, installments when their debt
  // was saved, typed entries as they were typed (by date).
  const buckets = new Map(); // "year-monthIndex" -> { instances, installments, typed, income, movements }
  const monthSlot = (year, monthIndex) => {
    const key = `${year}-${monthIndex}`;
    let slot = buckets.get(key);
    if (!slot) {
      slot = { year, monthIndex, instances: [], installments: [], typed: [], income: [], movements: [] };
      buckets.set(key, slot);
    }
    return slot;
  };

  // A bill paid through the payment form gains the form's fields.
  const markPaid = (entry, conciliadoShare) => {
    entry.type = 'expense';
    entry.paymentStatus = random.chance(conciliadoShare) ? 'Conciliado' : 'Pago';
    entry.accountId = accountOf(SPENDING_ACCOUNTS);
    entry.tags = [];
  };
  // Pending bills of the last two months are sometimes still unpaid (overdue).
  const paidIfPast = (entry, overdueShare) => {
    const age = todayDay - dayNumber(entry.date);
    if (age <= 0) return; // due today or later: pending
    if (age <= 60 && random.chance(overdueShare)) return;
    markPaid(entry, 0.2);
  };

  // Debts and their installments.
  const debts = [];
  for (let i = 0; i < 40; i++) {
    const isBoleto = i % 4 === 3;
    // More recent purchases than old ones, so that a dozen debts are still running.
    const monthsBack = Math.floor(random.next() ** 1.6 * (years * 12 - 1));
    const { year, monthIndex } = addMonths(todayYear, todayMonth, -monthsBack);
    const lastDay = year === todayYear && monthIndex === todayMonth ? Number(today.slice(8, 10)) : daysInMonth(year, monthIndex);
    const purchaseDate = isoDate(year, monthIndex, random.int(1, lastDay));
    const totalInstallments = random.pick([2, 3, 4, 5, 6, 8, 10, 10, 12, 12, 12, 18, 24]);
    const totalAmount = isBoleto ? random.money(1500, 15000) : random.money(250, 8000);
    const compound = isBoleto ? random.chance(0.7) : random.chance(0.15);
    const interestRate = compound ? random.pick([1.49, 1.99, 2.49, 2.99, 3.79]) : 0;
    const installmentAmount = compound
      ? (totalAmount * (interestRate / 100)) / (1 - (1 + interestRate / 100) ** -totalInstallments)
      : totalAmount / totalInstallments;
    const card = isBoleto ? null : creditCards[i % creditCards.length];

    // Due month of the first installment.
    let first;
    let day;
    if (card) {
      const purchaseDay = Number(purchaseDate.slice(8, 10));
      const closing = addMonths(year, monthIndex, purchaseDay < card.closingDay ? 0 : 1);
      first = addMonths(closing.year, closing.monthIndex, card.dueDay >= card.closingDay ? 0 : 1);
      day = card.dueDay;
    } else {
      first = addMonths(year, monthIndex, 1);
      day = Math.min(Number(purchaseDate.slice(8, 10)), 28);
    }
    const debt = {
      id: nextId(),
      description: isBoleto ? random.pick(BOLETO_ITEMS) : random.pick(DEBT_ITEMS),
      totalAmount,
      totalInstallments,
      installmentAmount,
      purchaseDate,
      closingDay: card ? card.closingDay : day,
      dueDay: card ? card.dueDay : day,
      category: INSTALLMENT_CATEGORY,
      interestType: compound ? 'compound' : 'none',
      interestRate,
      creditCardId: card ? card.id : null,
    };
    debts.push(debt);
    for (let n = 1; n <= totalInstallments; n++) {
      const due = addMonths(first.year, first.monthIndex, n - 1);
      const installment = {
        id: nextId(),
        debtId: debt.id,
        isFromInstallment: true,
        purchaseDate,
        installmentNumber: n,
        description: `${debt.description} (${n}/${totalInstallments})`,
        amount: installmentAmount,
        date: isoDate(due.year, due.monthIndex, day),
        category: INSTALLMENT_CATEGORY,
        paymentStatus: 'Pendente',
        creditCardId: debt.creditCardId,
      };
      paidIfPast(installment, 0.25);
      monthSlot(due.year, due.monthIndex).installments.push(installment);
    }
  }

  // Every month of every touched year is stored (the boot prepares whole years).
  const lastYear = Math.max(todayYear, ...[...buckets.values()].map((slot) => slot.year));
  for (let year = firstYear; year <= lastYear; year++) {
    for (let monthIndex = 0; monthIndex < 12; monthIndex++) monthSlot(year, monthIndex);
  }

  // Recurring instances of every stored month, by the month preparation's rules.
  for (const slot of buckets.values()) {
    for (const template of recurringExpenses) {
      const date = recurringDueDate(template, slot.year, slot.monthIndex);
      if (date === null) continue;
      const instance = {
        id: nextId(),
        recurringExpenseId: template.id,
        isRecurring: true,
        isFromInstallment: false,
        description: template.description,
        amount: template.amount,
        date,
        category: template.category,
        paymentStatus: 'Pendente',
      };
      paidIfPast(instance, 0.1);
      slot.instances.push(instance);
    }
  }

  // Typed entries fill the rest, spread evenly over the months up to today's.
  let generated = 0;
  for (const slot of buckets.values()) generated += slot.instances.length + slot.installments.length;
  const typedCount = entries - generated;
  if (typedCount < 0) throw new RangeError(`${entries} entries are fewer than the ${generated} instances and installments`);
  const typedMonths = years * 12 - (11 - todayMonth);
  let typedMade = 0;
  for (let m = 0; m < typedMonths; m++) {
    const { year, monthIndex } = addMonths(firstYear, 0, m);
    const slot = monthSlot(year, monthIndex);
    const count = Math.floor(((m + 1) * typedCount) / typedMonths) - typedMade;
    typedMade += count;
    fillTypedMonth(slot, count);
  }

  function fillTypedMonth(slot, count) {
    const { year, monthIndex } = slot;
    const days = daysInMonth(year, monthIndex);
    const dateOn = (day) => isoDate(year, monthIndex, Math.min(day, days));
    const typed = [];
    let incomeCount = Math.round(count * 0.15);
    // Salary on the fifth business-ish day, and an adjustment of one account now and then.
    if (incomeCount > 0) {
      typed.push(typedIncome(dateOn(5), 'Salário', `Salário ${MONTHS[monthIndex]}`, 6850 + (year - firstYear) * 420, 1));
      incomeCount -= 1;
    }
    let rest = count - typed.length;
    if (rest > incomeCount && random.chance(0.6)) {
      typed.push(balanceAdjustment(dateOn(random.int(1, days))));
      rest -= 1;
    }
    for (let k = 0; k < incomeCount && rest > 0; k++, rest--) {
      const kind = random.weighted(INCOME_KINDS);
      typed.push(
        typedIncome(dateOn(random.int(1, days)), kind.category, random.pick(kind.descriptions), random.money(kind.min, kind.max)),
      );
    }
    for (; rest > 0; rest--) {
      const kind = random.weighted(EXPENSE_KINDS);
      typed.push(
        typedExpense(
          dateOn(random.int(1, days)),
          kind.category,
          random.pick(kind.descriptions),
          random.money(kind.min, kind.max),
        ),
      );
    }
    typed.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
    for (const entry of typed) (entry.type === 'income' ? slot.income : slot.typed).push(entry);

    // Transfers: one per 25 entries of the month.
    const transfers = Math.round(count / 25);
    for (let k = 0; k < transfers; k++) slot.movements.push(transfer(dateOn(random.int(1, days))));
  }

  function someTags() {
    if (!random.chance(0.22)) return [];
    const first = random.pick(TAGS);
    const second = random.chance(0.3) ? random.pick(TAGS) : null;
    return second && second !== first ? [first, second] : [first];
  }

  function typedIncome(date, category, description, amount, accountIndex = null) {
    const age = todayDay - dayNumber(date);
    // Future income is mostly still to receive, recent income sometimes, and now and then an
    // old invoice was never paid.
    const receivable = age < 0 ? random.chance(0.8) : random.chance(age <= 30 ? 0.15 : 0.02);
    const entry = {
      id: nextId(),
      isFromInstallment: false,
      isRecurring: false,
      type: 'income',
      description,
      amount,
      date,
      category,
      accountId: accountIndex === null ? accountOf(INCOME_ACCOUNTS) : accounts[accountIndex].id,
      tags: someTags(),
      status: receivable ? 'A Receber' : 'Recebido',
    };
    // A receivable that was received later keeps its first due date.
    if (!receivable && age > 30 && random.chance(0.05)) entry.originalDueDate = addDays(date, -random.int(2, 20));
    return entry;
  }

  function typedExpense(date, category, description, amount) {
    const age = todayDay - dayNumber(date);
    let paymentStatus;
    if (age < 0) paymentStatus = random.chance(0.85) ? 'Pendente' : 'Pago';
    else if (age <= 45)
      paymentStatus = random.weighted([
        { s: 'Pago', weight: 60 },
        { s: 'Conciliado', weight: 25 },
        { s: 'Pendente', weight: 15 },
      ]).s;
    else paymentStatus = random.chance(0.2) ? 'Conciliado' : 'Pago';
    return {
      id: nextId(),
      isFromInstallment: false,
      isRecurring: false,
      type: 'expense',
      description,
      amount,
      date,
      category,
      accountId: accountOf(SPENDING_ACCOUNTS),
      tags: someTags(),
      paymentStatus,
    };
  }

  function balanceAdjustment(date) {
    const up = random.chance(0.5);
    const entry = {
      id: nextId(),
      description: random.chance(0.5)
        ? `Ajuste de Saldo - ${date.slice(8, 10)}/${date.slice(5, 7)}/${date.slice(0, 4)}`
        : 'Diferença do extrato',
      amount: random.money(0.5, 250),
      date,
      category: 'Ajuste de Saldo',
      accountId: accounts[random.int(0, 4)].id,
      tags: ['ajuste'],
      isFromInstallment: false,
      isRecurring: false,
      type: up ? 'income' : 'expense',
    };
    if (up) entry.status = 'Recebido';
    else entry.paymentStatus = 'Conciliado';
    return entry;
  }

  function transfer(date) {
    const kind = random.pick([
      { from: 1, to: 3, description: 'Transferência para poupança', min: 100, max: 2500 },
      { from: 1, to: 5, description: 'Aplicação Tesouro Direto', min: 200, max: 5000 },
      { from: 1, to: 2, description: 'PIX para Nubank', min: 50, max: 1500 },
      { from: 1, to: 0, description: 'Saque caixa eletrônico', min: 50, max: 400 },
      { from: 2, to: 7, description: 'Caixinha da viagem', min: 50, max: 800 },
      { from: 6, to: 1, description: 'Resgate XP', min: 500, max: 4000 },
      { from: 4, to: 1, description: '', min: 20, max: 900 },
    ]);
    return {
      id: `mov-${nextStamp()}`,
      sourceAccountId: accounts[kind.from].id,
      destinationAccountId: accounts[kind.to].id,
      amount: random.money(kind.min, kind.max),
      date,
      description: kind.description,
    };
  }

  // Budgets of every stored month.
  const budgets = {};
  for (const slot of [...buckets.values()].sort((a, b) => a.year - b.year || a.monthIndex - b.monthIndex)) {
    budgets[`${slot.year}-${MONTHS[slot.monthIndex]}`] = { ...BUDGETED };
  }

  const appData = {
    settings: {
      currentYear: todayYear,
      theme: 'light',
      dataVersion: 2,
      categories: { income: [...INCOME_CATEGORIES], expense: [...EXPENSE_CATEGORIES] },
      categoryTypes: {
        Moradia: 'fixed',
        Internet: 'fixed',
        Celular: 'fixed',
        Streaming: 'fixed',
        Água: 'fixed',
        Luz: 'fixed',
        Educação: 'fixed',
      },
      debts,
      recurringExpenses,
      budgets,
      accounts,
      balancesVisible: true,
      isYearSummaryVisible: true,
      creditCards,
      investmentParameters: [],
      cachedRates: { cdi: { value: 0, lastUpdated: null } },
      hasSeenWelcome: true,
    },
  };
  const ordered = [...buckets.values()].sort((a, b) => a.year - b.year || a.monthIndex - b.monthIndex);
  for (const slot of ordered) {
    appData[String(slot.year)] ??= {};
    appData[String(slot.year)][MONTHS[slot.monthIndex]] = {
      income: slot.income,
      expenses: [...slot.instances, ...slot.installments, ...slot.typed],
      movements: slot.movements,
    };
  }
  return appData;
}

// Due date of a template's instance in a month, or null when that month gets none.
function recurringDueDate(template, year, monthIndex) {
  const lastDay = daysInMonth(year, monthIndex);
  if (isoDate(year, monthIndex, lastDay) < template.startDate) return null;
  if (template.endDate && isoDate(year, monthIndex, 1) > template.endDate) return null;
  // A due day the month lacks falls on its last day; the first instance is due on or after the start.
  const dueDate = isoDate(year, monthIndex, Math.min(template.dueDay, lastDay));
  return dueDate < template.startDate ? null : dueDate;
}

// ---------------------------------------------------------------------------------------------
// Description of a state

/** What a state holds, counted. */
export function countDataset(data) {
  const counts = {
    entries: 0,
    income: 0,
    expenses: 0,
    typedExpenses: 0,
    installments: 0,
    recurringInstances: 0,
    movements: 0,
    pendingExpenses: 0,
    receivables: 0,
    tagged: 0,
    yearBuckets: 0,
    monthRecords: 0,
    budgetMonths: Object.keys(data.settings.budgets ?? {}).length,
    accounts: data.settings.accounts.length,
    creditCards: data.settings.creditCards.length,
    debts: data.settings.debts.length,
    recurringTemplates: data.settings.recurringExpenses.length,
  };
  for (const key of Object.keys(data)) {
    if (!/^\d+$/.test(key)) continue;
    counts.yearBuckets += 1;
    for (const monthName of MONTHS) {
      const record = data[key][monthName];
      if (!record) continue;
      counts.monthRecords += 1;
      counts.income += record.income.length;
      counts.expenses += record.expenses.length;
      counts.movements += record.movements.length;
      for (const income of record.income) {
        if (income.status === 'A Receber') counts.receivables += 1;
        if (income.tags?.length) counts.tagged += 1;
      }
      for (const expense of record.expenses) {
        if (expense.isFromInstallment) counts.installments += 1;
        else if (expense.isRecurring) counts.recurringInstances += 1;
        else counts.typedExpenses += 1;
        if (expense.paymentStatus === 'Pendente') counts.pendingExpenses += 1;
        if (expense.tags?.length) counts.tagged += 1;
      }
    }
  }
  counts.entries = counts.income + counts.expenses;
  return counts;
}

/** A short fingerprint of a state (FNV-1a of its JSON text), to show that a seed gives one state. */
export function fingerprint(data) {
  const text = JSON.stringify(data);
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193);
  }
  return { hash: (hash >>> 0).toString(16).padStart(8, '0'), jsonLength: text.length };
}
