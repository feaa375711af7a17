// A small element builder for the drawing code. Texts always go in as text nodes and
// attributes as attribute values, so nothing taken from the data is ever read as markup.

/**
 * h('button', { className: 'btn', title: 'Editar', dataset: { id } }, h('i', { className: 'fas fa-edit' }), 'Texto')
 * Props: className, text (the element's text), dataset (data attributes), onClick (a click
 * listener); any other prop is an attribute (true gives an empty attribute; null, undefined and
 * false are left out). Children: elements or texts; null, undefined and false are skipped.
 */
export function h(tag, props = {}, ...children) {
  const element = document.createElement(tag);
  for (const key in props) {
    const value = props[key];
    if (value === null || value === undefined || value === false) continue;
    if (key === 'className') element.className = value;
    else if (key === 'text') element.textContent = String(value);
    else if (key === 'dataset') Object.assign(element.dataset, value);
    else if (key === 'onClick') element.addEventListener('click', value);
    else element.setAttribute(key, value === true ? '' : String(value));
  }
  for (const child of children) appendChild(element, child);
  return element;
}

function appendChild(parent, child) {
  if (child === null || child === undefined || child === false) return;
  if (Array.isArray(child)) {
    for (const item of child) appendChild(parent, item);
  } else {
    parent.append(typeof child === 'string' ? child : child instanceof Node ? child : String(child));
  }
}

/** An icon element of the given Font Awesome classes. */
export const icon = (classes, props = {}) => h('i', { ...props, className: classes, 'aria-hidden': 'true' });
