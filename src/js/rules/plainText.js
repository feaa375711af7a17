// Texts compared as a reader would: without accents, without the spaces around them, in lower
// case ("  Crédito " reads as "credito").

/**
 * @param {unknown} text
 * @returns {string}
 */
export function plainText(text) {
  return String(text ?? '')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .trim()
    .toLowerCase();
}
