// Known secrets and their bcrypt hashes ($2b$, cost 4), made once with the system's
// crypt(3), so settings files can be written without running the app first.
export const PIN = '1234';
export const PIN_HASH = '$2b$04$aImhzars5q2MNBNSCyVvfuoJrtSEfOdKJySxMQjvBwpFCnI6rYvMq';
export const RECOVERY_KEY = 'VYR-K7MP-2QRS-T8UV-WXYZ';
export const RECOVERY_KEY_HASH = '$2b$04$PWcRnurFmjjeK.OyH2xwuuKXqX.CQPSNxJs76/k2vVtHmpMx/rS2C';

// The settings file in the layout the host itself writes.
export function settingsText({ pinHash = null, recoveryKeyHash = null } = {}) {
  const value = (hash) => (hash === null ? 'null' : JSON.stringify(hash));
  return `{\n  "pin_hash": ${value(pinHash)},\n  "recovery_key_hash": ${value(recoveryKeyHash)}\n}`;
}

export const LOCKED_SETTINGS = settingsText({ pinHash: PIN_HASH, recoveryKeyHash: RECOVERY_KEY_HASH });

// The record of wrong answers in a row, as the host writes it; `nextAttempt` is a Date.
export function attemptsText({ failures, nextAttempt }) {
  return `{\n  "failures": ${failures},\n  "next_attempt": ${Math.floor(nextAttempt.getTime() / 1000)}\n}`;
}
