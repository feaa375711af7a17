// Polling with a deadline: the tests wait for what they need to see, never for a fixed time.
// Every limit given here is stretched by the tests' patience factor (tests/patience.js).
import { patient } from '../../patience.js';

// Calls `probe` until it returns a value other than undefined/false/null and returns that
// value. A probe that throws counts as "not yet". On timeout the error names `what` and
// the last value or error seen, so a failure says what was being waited for.
export async function waitFor(what, probe, { timeout: quietTimeout = 30000, interval = 100 } = {}) {
  const timeout = patient(quietTimeout);
  const deadline = Date.now() + timeout;
  const seen = []; // the distinct answers in the order they came, for the failure message
  for (;;) {
    let answer;
    try {
      const value = await probe();
      if (value !== undefined && value !== false && value !== null) return value;
      answer = JSON.stringify(value) ?? 'undefined';
    } catch (error) {
      answer = error.message;
    }
    if (seen.at(-1) !== answer) seen.push(answer);
    if (Date.now() >= deadline) {
      throw new Error(`Timed out after ${timeout} ms waiting for ${what} (seen: ${seen.slice(-5).join(' | ')})`);
    }
    await delay(interval);
  }
}

export function delay(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Resolves with `promise`'s value, or rejects naming `what` when it takes longer than `ms`.
export function withTimeout(promise, quietMs, what) {
  const ms = patient(quietMs);
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`Timed out after ${ms} ms waiting for ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}
