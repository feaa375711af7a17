// The CDI rate service: asks the public rates service for the current CDI rate, keeps the last
// good value in the local cache and publishes the outcome as the shared rate state. Every run
// ends in exactly one of three outcomes: "live" (just fetched and cached), "cached" (the
// service could not be used, the cache could) or "unavailable" (neither). Failures never
// reach the caller nor the status bar; they are logged and end in one of those outcomes.

import { DI_RATE_API_BASE_URL, DI_RATE_API_PATH } from '../core/config.js';
import { setDIRateState } from './state.js';
import { saveDIRate, getDIRate } from '../services/databaseService.js';

// A service that accepts the request and never answers must not leave the lab waiting: after
// this long the request is given up and the cache is used.
const DI_RATE_REQUEST_TIMEOUT_MS = 10_000;

export const INVALID_FORMAT_MESSAGE = 'Formato de dados da API inválido';
const EMPTY_CACHE_MESSAGE = 'Cache de Taxa DI está vazio.';

/** The request address: a different one each time (`t` is the time in ms), so no cache answers it. */
function diRateRequestUrl(baseUrl, nowMs) {
  return `${baseUrl}${DI_RATE_API_PATH}?t=${nowMs}`;
}

/** The rate of a service answer: its numeric `valor`. Anything else is a format failure. */
export function rateFromResponseBody(body) {
  const valor = body !== null && typeof body === 'object' && !Array.isArray(body) ? body.valor : undefined;
  if (typeof valor !== 'number' || !Number.isFinite(valor)) throw new Error(INVALID_FORMAT_MESSAGE);
  return valor;
}

/** A cache record that may be used: a non-zero number and a timestamp text. Otherwise null. */
export function usableCachedRate(record) {
  if (record === null || typeof record !== 'object') return null;
  const { value, timestamp } = record;
  if (typeof value !== 'number' || !Number.isFinite(value) || value === 0) return null;
  if (typeof timestamp !== 'string' || timestamp === '') return null;
  return { value, timestamp };
}

function isOnline() {
  return globalThis.navigator?.onLine !== false;
}

// GET with a time limit that covers the body too: a server that sends its headers and then
// stalls is given up as well. The limit races the request (besides aborting it), so it holds
// even where a fetch does not honour its abort signal.
async function requestRate(url, timeoutMs) {
  const controller = new AbortController();
  let timer;
  const timeLimit = new Promise((resolve, reject) => {
    timer = setTimeout(() => {
      const error = new Error(`Sem resposta em ${timeoutMs} ms`);
      controller.abort(error);
      reject(error);
    }, timeoutMs);
  });
  try {
    return await Promise.race([readRate(url, controller.signal), timeLimit]);
  } finally {
    clearTimeout(timer);
  }
}

async function readRate(url, signal) {
  const response = await fetch(url, { signal });
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  let body;
  try {
    body = await response.json();
  } catch (error) {
    if (signal.aborted) throw error;
    throw new Error(INVALID_FORMAT_MESSAGE, { cause: error });
  }
  return rateFromResponseBody(body);
}

async function tryLive(baseUrl, timeoutMs) {
  const value = await requestRate(diRateRequestUrl(baseUrl, Date.now()), timeoutMs);
  const record = { value, timestamp: new Date().toISOString() };
  // A failed write fails the live path: the answer is dropped and the cache is used instead.
  await saveDIRate(record);
  setDIRateState({ ...record, source: 'live' });
  console.log(`Taxa DI obtida: ${value}% a.a.`);
}

async function useCacheOrGiveUp() {
  /** @type {{ value: number, timestamp: string } | null} */
  let cached = null;
  try {
    cached = usableCachedRate(await getDIRate());
    if (!cached) console.warn(EMPTY_CACHE_MESSAGE);
  } catch (error) {
    console.warn('Erro ao ler a taxa DI do cache:', error);
  }
  if (cached) setDIRateState({ ...cached, source: 'cached' });
  else setDIRateState({ value: null, timestamp: null, source: 'unavailable' });
}

/**
 * Sets the rate state from the service, or from the cache when the service cannot be used
 * (offline, failure, bad answer, no answer in time, failed cache write). Never fails.
 * The options exist for tests; the page calls it without arguments.
 */
export async function fetchDIRate({ baseUrl = DI_RATE_API_BASE_URL, timeoutMs = DI_RATE_REQUEST_TIMEOUT_MS } = {}) {
  if (isOnline()) {
    try {
      await tryLive(baseUrl, timeoutMs);
      return;
    } catch (error) {
      console.warn('Não foi possível obter a taxa DI do serviço; usando o cache:', error?.message ?? error);
    }
  }
  await useCacheOrGiveUp();
}
