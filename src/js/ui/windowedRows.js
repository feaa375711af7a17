// A long table drawn a window at a time: only the rows in view, and a few around them, are in
// the page, so that thousands of rows open and are redrawn at once; two spacer rows keep the
// space of the others, so the scroll bar stays true. Each row is drawn from its item by
// `rowElement(item)`, so what the user chose lives in the items and a row drawn again shows
// it. Rows that stay in range are never taken out of the page: the focus stays put and Tab
// and Space work as in any table, and the browser's scrolling to the focused control brings
// the next rows in. Heights are measured as rows are drawn; rows not drawn yet take their mean.

import { h } from './dom.js';

const ROW_ESTIMATE = 46;
const OVERSCAN = 12;

/**
 * A windowed table body. `body()` gives the <tbody>, `scroller()` the element that scrolls it;
 * `columns` is the number of cells a row spans. Returns { draw(items), showMessage(text),
 * update(), schedule(), stop(), listen() }.
 */
export function createWindowedRows({ body, scroller, columns, rowElement }) {
  let items = [];
  let heights = new Float64Array(0);
  let measured = new Uint8Array(0);
  let estimate = ROW_ESTIMATE;
  const elements = new Map();
  /** @type {HTMLElement | null} */
  let topSpacer = null;
  /** @type {HTMLElement | null} */
  let bottomSpacer = null;
  let frame = 0;

  const spacer = () => h('tr', { className: 'review-spacer', 'aria-hidden': 'true' }, h('td', { colspan: String(columns) }));

  // The rows [start, end) that cover the scroller's view, with OVERSCAN more on each side.
  function wanted() {
    const box = scroller();
    const count = items.length;
    // The scroller is only as tall as what it holds until it reaches its greatest height: the
    // window's height covers it at any time.
    const viewHeight = Math.max(box?.clientHeight ?? 0, window.innerHeight);
    const top = Math.max(0, (box?.scrollTop ?? 0) - (body().offsetTop || 0));
    let offset = 0;
    let first = 0;
    while (first < count && offset + heights[first] <= top) offset += heights[first++];
    let last = first;
    while (last < count && offset < top + viewHeight) offset += heights[last++];
    return [Math.max(0, first - OVERSCAN), Math.min(count, last + OVERSCAN)];
  }

  function measure(drawn) {
    let sum = 0;
    let count = 0;
    for (const row of drawn) {
      const height = row.offsetHeight;
      const index = Number(row.dataset.index);
      if (height <= 0) continue;
      heights[index] = height;
      measured[index] = 1;
      sum += height;
      count += 1;
    }
    if (count > 0 && estimate === ROW_ESTIMATE) {
      estimate = sum / count;
      for (let index = 0; index < items.length; index += 1) if (!measured[index]) heights[index] = estimate;
    }
  }

  function update() {
    frame = 0;
    if (items.length === 0 || !topSpacer?.isConnected || !bottomSpacer) return;
    const box = scroller();
    const atBottom = box && box.scrollTop > 0 && box.scrollTop + box.clientHeight >= box.scrollHeight - 2;
    const [start, end] = wanted();
    // Take out the rows that left the range; keep the others where they are.
    for (const [index, row] of elements) {
      if (index >= start && index < end) continue;
      row.remove();
      elements.delete(index);
    }
    const drawn = [];
    const make = (index) => {
      const row = rowElement(items[index]);
      row.dataset.index = String(index);
      elements.set(index, row);
      drawn.push(row);
      return row;
    };
    const kept = [...elements.keys()].sort((a, b) => a - b);
    const after = document.createDocumentFragment();
    if (kept.length === 0) {
      for (let index = start; index < end; index += 1) after.append(make(index));
    } else {
      const before = document.createDocumentFragment();
      for (let index = start; index < kept[0]; index += 1) before.append(make(index));
      elements.get(kept[0]).before(before);
      for (let index = kept.at(-1) + 1; index < end; index += 1) after.append(make(index));
    }
    body().insertBefore(after, bottomSpacer);
    measure(drawn);
    let above = 0;
    for (let index = 0; index < start; index += 1) above += heights[index];
    let below = 0;
    for (let index = end; index < items.length; index += 1) below += heights[index];
    // Each spacer holds one cell, whose height keeps the space.
    /** @type {HTMLElement} */ (topSpacer.firstChild).style.height = `${above}px`;
    /** @type {HTMLElement} */ (bottomSpacer.firstChild).style.height = `${below}px`;
    topSpacer.hidden = above === 0;
    bottomSpacer.hidden = below === 0;
    // Scrolled to the end, the list stays at its end while the heights settle.
    if (atBottom && end === items.length) box.scrollTop = box.scrollHeight;
    else if (atBottom) schedule();
  }

  function schedule() {
    if (!frame && items.length > 0) frame = requestAnimationFrame(update);
  }

  function stop() {
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
    items = [];
    elements.clear();
  }

  return {
    /** Draws `items` from the top of the list. */
    draw(list) {
      stop();
      items = list;
      heights = new Float64Array(items.length).fill(ROW_ESTIMATE);
      measured = new Uint8Array(items.length);
      estimate = ROW_ESTIMATE;
      topSpacer = spacer();
      bottomSpacer = spacer();
      body().replaceChildren(topSpacer, bottomSpacer);
      const box = scroller();
      if (box) box.scrollTop = 0;
      update();
    },
    /** One row spanning the table with `text`, instead of any rows. */
    showMessage(text) {
      stop();
      body().replaceChildren(h('tr', {}, h('td', { colspan: String(columns), className: 'text-center py-4', text })));
    },
    update,
    schedule,
    stop,
    /** Redraws the window as the list scrolls and as the window is resized; once, at boot. */
    listen() {
      scroller()?.addEventListener('scroll', schedule, { passive: true });
      window.addEventListener('resize', schedule);
    },
  };
}
