// What a person would find broken in a laid-out window, measured in the page: content that
// spills out of its box or is cut (an element's scroll width beyond its client width),
// boxes that scroll sideways, an amount broken over lines, a table whose action column is
// scrolled out of sight, a choice whose selected text is cut, and buttons or fields drawn
// over one another.
//
// Runs inside the page (page.evaluate sends only the function's source, so it is
// self-contained). Gives a list of problems in words; empty when the window fits.
export function findLayoutProblems({ rootSelector, sidewaysScrollAllowed, narrowScrollAllowed, narrowBelow }) {
  const problems = [];
  const root = document.querySelector(rootSelector);
  if (!root) return [`${rootSelector} não existe`];
  const narrow = window.innerWidth < narrowBelow;

  const isShown = (el) => {
    const box = el.getBoundingClientRect();
    return box.width > 0 && box.height > 0 && getComputedStyle(el).visibility !== 'hidden';
  };
  const describe = (el) => {
    const classes = [...el.classList].slice(0, 3).join('.');
    const text = (el.textContent ?? '').replace(/\s+/g, ' ').trim().slice(0, 50);
    return `${el.tagName.toLowerCase()}${el.id ? `#${el.id}` : ''}${classes ? `.${classes}` : ''} "${text}"`;
  };

  if (document.documentElement.scrollWidth > window.innerWidth + 1) {
    problems.push(`a página rola de lado (${document.documentElement.scrollWidth} > ${window.innerWidth})`);
  }

  const elements = [root, ...root.querySelectorAll('*')].filter(isShown);
  for (const el of elements) {
    if (el instanceof SVGElement) continue;
    const style = getComputedStyle(el);
    if (style.display === 'inline' || style.display === 'contents') continue;
    const spill = el.scrollWidth - el.clientWidth;
    if (spill <= 1) continue;
    if (style.overflowX === 'auto' || style.overflowX === 'scroll') {
      const allowed = el.matches(sidewaysScrollAllowed) || (narrow && el.matches(narrowScrollAllowed));
      if (!allowed) problems.push(`rola de lado: ${describe(el)} (${el.scrollWidth} > ${el.clientWidth})`);
      continue;
    }
    // Descriptions may end in an ellipsis (their full text is in the tooltip); money may not.
    if (style.textOverflow === 'ellipsis' && !/R\$/.test(el.textContent)) continue;
    problems.push(`transborda ou cortado: ${describe(el)} (${el.scrollWidth} > ${el.clientWidth})`);
  }

  // Money is read on one line: an amount broken over lines is as bad as one cut.
  const MONEY = /^-?R\$\s?[\d.]+,\d{2}$/;
  for (const el of elements) {
    if (el.children.length > 0 || !MONEY.test((el.textContent ?? '').trim())) continue;
    const range = document.createRange();
    range.selectNodeContents(el);
    const lineTops = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
    if (lineTops.size > 1) problems.push(`valor em mais de uma linha: ${describe(el)}`);
  }

  // A table that scrolls keeps its action column in sight.
  for (const table of root.querySelectorAll('table')) {
    const scroller = table.parentElement;
    if (!isShown(table) || !scroller) continue;
    const view = scroller.getBoundingClientRect();
    for (const row of table.querySelectorAll('tr')) {
      const last = row.lastElementChild;
      if (!last || !isShown(row)) continue;
      const cell = last.getBoundingClientRect();
      if (cell.right > view.right + 1 || cell.left < view.left - 1) {
        problems.push(`coluna de ações fora de vista: ${describe(row)}`);
        break;
      }
    }
  }

  // The selected text of a choice is shown whole.
  const context = document.createElement('canvas').getContext('2d');
  for (const select of root.querySelectorAll('select')) {
    if (!isShown(select) || select.selectedIndex < 0) continue;
    const style = getComputedStyle(select);
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const textWidth = context.measureText(select.options[select.selectedIndex].text).width;
    const room = select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (textWidth > room + 1) problems.push(`escolha cortada: #${select.id} "${select.options[select.selectedIndex].text}"`);
  }

  // Buttons and fields never lie over one another, as far as they are in sight: a list that
  // scrolls its own content clips what lies outside its box.
  const visibleBox = (el) => {
    const box = el.getBoundingClientRect();
    let { left, top, right, bottom } = box;
    for (let parent = el.parentElement; parent; parent = parent.parentElement) {
      const style = getComputedStyle(parent);
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      const clip = parent.getBoundingClientRect();
      left = Math.max(left, clip.left);
      top = Math.max(top, clip.top);
      right = Math.min(right, clip.right);
      bottom = Math.min(bottom, clip.bottom);
    }
    return right - left > 1 && bottom - top > 1 ? { left, top, right, bottom } : null;
  };
  const controls = [...root.querySelectorAll('button, .btn, input:not([type="hidden"]), select, textarea')]
    .filter(isShown)
    .filter((el) => !el.closest('.hidden'));
  const boxes = controls.map((el) => ({ el, box: visibleBox(el) })).filter(({ box }) => box !== null);
  for (let i = 0; i < boxes.length; i += 1) {
    for (let j = i + 1; j < boxes.length; j += 1) {
      const a = boxes[i];
      const b = boxes[j];
      if (a.el.contains(b.el) || b.el.contains(a.el)) continue;
      const width = Math.min(a.box.right, b.box.right) - Math.max(a.box.left, b.box.left);
      const height = Math.min(a.box.bottom, b.box.bottom) - Math.max(a.box.top, b.box.top);
      if (width > 1 && height > 1) problems.push(`sobrepostos: ${describe(a.el)} e ${describe(b.el)}`);
    }
  }
  return problems;
}

// Words of the header's buttons that a line break cuts: a word whose letters lie on more than
// one line. Runs inside the page, as findLayoutProblems does.
export function headerWordsCut() {
  const cut = [];
  for (const button of document.querySelectorAll('.header-actions button, .data-actions button')) {
    const walker = document.createTreeWalker(button, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (const match of node.data.matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(node, match.index);
        range.setEnd(node, match.index + match[0].length);
        const tops = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
        if (tops.size > 1) cut.push(match[0]);
      }
    }
  }
  return cut;
}
