// A small SVG element builder for the charts, the counterpart of dom.js's h(). Elements are
// made with createElementNS and their attributes set one by one; texts (labels, tooltips)
// always go in as text nodes, so nothing from the data is read as markup. Colours taken from
// the theme's variables ("var(--accent-blue)") are set through the element's style, where
// custom properties are always understood; plain colours are attributes.

const SVG_NS = 'http://www.w3.org/2000/svg';

const PAINT_PROPERTIES = new Set(['fill', 'stroke']);

/**
 * s('rect', { x: 1, y: 2, fill: 'var(--accent-green)', className: 'animated-bar' }, child, 'text')
 * Props: className (the class attribute), text (the element's text), title (a <title> child:
 * the tooltip); fill and stroke go to the style when they name a variable; any other prop is
 * an attribute (null, undefined and false are left out).
 */
export function s(tag, props = {}, ...children) {
  const element = document.createElementNS(SVG_NS, tag);
  for (const key in props) {
    const value = props[key];
    if (value === null || value === undefined || value === false) continue;
    if (key === 'className') element.setAttribute('class', value);
    else if (key === 'text') element.textContent = String(value);
    else if (key === 'title') element.append(tooltip(value));
    else if (PAINT_PROPERTIES.has(key) && String(value).startsWith('var(')) element.style.setProperty(key, value);
    else element.setAttribute(key, String(value));
  }
  for (const child of children) {
    if (child === null || child === undefined || child === false) continue;
    element.append(typeof child === 'string' ? document.createTextNode(child) : child);
  }
  return element;
}

/** A <title> element: the tooltip of its parent shape. */
export function tooltip(text) {
  const title = document.createElementNS(SVG_NS, 'title');
  title.textContent = String(text);
  return title;
}

/** An <svg> of the given size and view box, sized by the page's chart rules. */
export const svgChart = (width, height, viewBox) =>
  s('svg', { width, height, viewBox, role: 'img', preserveAspectRatio: 'xMidYMid meet' });
