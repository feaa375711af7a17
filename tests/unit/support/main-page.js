// The real main page for unit tests: src/index.html parsed on its own, and a way to put it
// into the global (happy-dom) document. Style sheet links are dropped before parsing (the
// DOM would try to fetch them) and scripts are left out of the global copy so nothing runs;
// the parsed document keeps the scripts for checks of their order.
import { readFileSync } from 'node:fs';

const INDEX_HTML = readFileSync(new URL('../../../src/index.html', import.meta.url), 'utf8').replace(
  /<link rel="stylesheet"[^>]*>/g,
  '',
);

export function parseMainPage() {
  return new DOMParser().parseFromString(INDEX_HTML, 'text/html');
}

export function loadMainPageIntoDocument() {
  const parsed = parseMainPage();
  for (const script of parsed.querySelectorAll('script')) script.remove();
  document.head.innerHTML = parsed.head.innerHTML;
  document.body.innerHTML = parsed.body.innerHTML;
}
