// How a report's blocks fill printed pages: which blocks, and which rows of each table, go on
// each page, from their measured heights. WebKit neither repeats a table's header on a new
// page nor numbers pages, so the report is laid out in pages before it is printed.

/**
 * @typedef {{ height: number }} WholeBlock  a block kept whole on one page
 * @typedef {{ head: number, rows: number[] }} TableBlock  a table: its header, repeated on each
 *   page it reaches, and its rows, never split
 * @typedef {{ block: number, from?: number, to?: number }} Piece  a whole block, or the rows
 *   [from, to) of a table
 */

/**
 * The pages, each a list of pieces in order. `pageHeight` is the room for blocks on a page,
 * `firstPageTaken` what the title block takes of the first. A block or row taller than a page
 * gets a page of its own (and runs over it); nothing is ever left out.
 * @param {Array<WholeBlock | TableBlock>} blocks
 * @param {number} pageHeight
 * @param {number} [firstPageTaken]
 * @returns {Piece[][]}
 */
export function planPrintPages(blocks, pageHeight, firstPageTaken = 0) {
  /** @type {Piece[][]} */
  const pages = [[]];
  let free = pageHeight - firstPageTaken;
  let pageHasContent = firstPageTaken > 0;
  const newPage = () => {
    pages.push([]);
    free = pageHeight;
    pageHasContent = false;
  };
  const place = (/** @type {Piece} */ piece, /** @type {number} */ height) => {
    pages[pages.length - 1].push(piece);
    free -= height;
    pageHasContent = true;
  };

  blocks.forEach((block, index) => {
    if (!('rows' in block)) {
      if (block.height > free && pageHasContent) newPage();
      place({ block: index }, block.height);
      return;
    }
    let from = 0;
    while (from < block.rows.length || (from === 0 && block.rows.length === 0)) {
      if (block.head + (block.rows[from] ?? 0) > free && pageHasContent) newPage();
      let to = from;
      let used = block.head;
      // At least one row per page, so a row taller than a page still moves on.
      while (to < block.rows.length && (used + block.rows[to] <= free || to === from)) {
        used += block.rows[to];
        to += 1;
      }
      place({ block: index, from, to }, used);
      if (to >= block.rows.length) break;
      from = to;
      newPage();
    }
  });
  return pages;
}
