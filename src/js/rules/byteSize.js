// A size in bytes as the user reads it: "850 bytes", "12,5 KB", "3,2 MB", "1,1 GB" (powers of
// 1024, one decimal with a decimal comma, none for bytes).

const UNITS = ['KB', 'MB', 'GB', 'TB'];

/** @param {number} bytes */
export function formatByteSize(bytes) {
  const value = Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (value < 1024) return value === 1 ? '1 byte' : `${Math.round(value)} bytes`;
  let scaled = value / 1024;
  let unit = 0;
  while (Number(scaled.toFixed(1)) >= 1024 && unit < UNITS.length - 1) {
    scaled /= 1024;
    unit += 1;
  }
  return `${scaled.toFixed(1).replace('.', ',')} ${UNITS[unit]}`;
}
