import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import {
  usedIconClasses,
  pageSources,
  subsetStylesheet,
  unknownIconClasses,
  mappedCodePoints,
} from '../../host/tools/icon-subset.mjs';

const repo = fileURLToPath(new URL('../../', import.meta.url));
const fontAwesomeCss = () => readFileSync(`${repo}node_modules/@fortawesome/fontawesome-free/css/all.min.css`, 'utf8');

test('the used icon names are the fa- class names written in markup and scripts', () => {
  const cases = [
    ['<i class="fas fa-wallet mr-2"></i>', ['fa-wallet']],
    ["icon.className = `fas ${open ? 'fa-chevron-down' : 'fa-chevron-right'}`;", ['fa-chevron-down', 'fa-chevron-right']],
    ["createIcon('fa-solid fa-spinner fa-spin')", ['fa-solid', 'fa-spinner', 'fa-spin']],
    ['.icon { --fa-width: auto; }', []], // a custom property, not a class
    ['sofa-bed, extra-fa-thing', []], // inside longer words
  ];
  for (const [text, expected] of cases) assert.deepEqual([...usedIconClasses([text])].sort(), expected.sort(), text);
});

// A miniature of the package's style sheet, with the kinds of rules it has.
const SHEET = [
  '/*! licence */',
  '.fa,.fa-solid,.fab,.fas{font-family:var(--_fa-family);width:var(--fa-width,1.25em)}',
  ':is(.fas,.fab,.fa-solid,.fa):before{content:var(--fa)/""}',
  '.fa-spin{animation-name:fa-spin;animation-duration:2s}',
  '.fa-beat{animation-name:fa-beat}',
  '.fa-ul>li{position:relative}',
  '.fa-flip-both,.fa-flip-horizontal.fa-flip-vertical{transform:scale(-1)}',
  '@keyframes fa-spin{0%{transform:rotate(0deg)}to{transform:rotate(1turn)}}',
  '@keyframes fa-beat{0%{transform:scale(1)}}',
  '.fa-plus{--fa:"\\+"}',
  '.fa-edit,.fa-pen-to-square{--fa:"\\f044"}',
  '.fa-wallet{--fa:"\\f555"}',
  '.fa-whatsapp{--fa:"\\f232"}',
  ':host,:root{--fa-family-classic:"Font Awesome 7 Free"}',
  '@font-face{font-family:"Font Awesome 7 Free";font-weight:900;src:url(../webfonts/fa-solid-900.woff2)}',
  '@font-face{font-family:"Font Awesome 5 Free";font-weight:900;src:url(../webfonts/fa-solid-900.woff2) format("woff2")}',
  '@font-face{font-family:"FontAwesome";src:url(../webfonts/fa-v4compatibility.woff2) format("woff2")}',
].join('');

test('the subset style sheet keeps the base rules and only what the used names need', () => {
  const used = new Set(['fa-solid', 'fa-edit', 'fa-plus', 'fa-spin']);
  const { stylesheet, codePoints } = subsetStylesheet(SHEET, used);
  const kept = [
    '.fa,.fa-solid,.fab,.fas{',
    ':is(.fas,.fab,.fa-solid,.fa):before{',
    '.fa-spin{animation-name:fa-spin',
    '@keyframes fa-spin{',
    '.fa-plus{--fa:"\\+"}',
    '.fa-edit{--fa:"\\f044"}',
    ':host,:root{',
    'font-family:"Font Awesome 7 Free";font-weight:900',
  ];
  for (const part of kept) assert.ok(stylesheet.includes(part), `keeps ${part}`);
  const dropped = [
    'fa-pen-to-square',
    'fa-wallet',
    'fa-whatsapp',
    'fa-beat',
    'fa-ul',
    'fa-flip',
    'Font Awesome 5',
    'FontAwesome',
    'licence',
  ];
  for (const part of dropped) assert.ok(!stylesheet.includes(part), `drops ${part}`);
  assert.deepEqual([...codePoints].sort(), ['+'.codePointAt(0), 0xf044].sort());
});

test('names the package does not define are reported', () => {
  assert.deepEqual(unknownIconClasses(new Set(['fa-edit', 'fa-spin', 'fa-walet', 'fa-nothing']), SHEET), [
    'fa-nothing',
    'fa-walet',
  ]);
  assert.deepEqual(unknownIconClasses(new Set(['fa-edit', 'fa-flip-vertical']), SHEET), []);
});

test('every icon name in the pages is one Font Awesome defines', () => {
  const used = usedIconClasses(pageSources(`${repo}src`));
  assert.ok(used.size > 20, `found ${used.size} names`);
  assert.deepEqual(unknownIconClasses(used, fontAwesomeCss()), []);
});

// A TrueType file holding only a cmap table with one format-4 subtable.
function fontWithCmap(segments) {
  const count = segments.length + 1; // and the closing 0xFFFF segment
  const subtable = new DataView(new ArrayBuffer(16 + 8 * count));
  subtable.setUint16(0, 4);
  subtable.setUint16(2, subtable.byteLength);
  subtable.setUint16(6, 2 * count);
  const all = [...segments, { start: 0xffff, end: 0xffff, delta: 1 }];
  all.forEach(({ start, end, delta }, i) => {
    subtable.setUint16(14 + 2 * i, end);
    subtable.setUint16(16 + 2 * count + 2 * i, start);
    subtable.setUint16(16 + 4 * count + 2 * i, delta & 0xffff);
    subtable.setUint16(16 + 6 * count + 2 * i, 0);
  });
  const cmap = new DataView(new ArrayBuffer(12 + subtable.byteLength));
  cmap.setUint16(2, 1);
  cmap.setUint16(4, 3);
  cmap.setUint16(6, 1);
  cmap.setUint32(8, 12);
  new Uint8Array(cmap.buffer).set(new Uint8Array(subtable.buffer), 12);
  const font = new Uint8Array(12 + 16 + cmap.byteLength);
  const head = new DataView(font.buffer);
  head.setUint16(4, 1);
  font.set(
    [...'cmap'].map((c) => c.charCodeAt(0)),
    12,
  );
  head.setUint32(12 + 8, 28);
  head.setUint32(12 + 12, cmap.byteLength);
  font.set(new Uint8Array(cmap.buffer), 28);
  return font;
}

test('the code points a font maps are read from its cmap table', () => {
  const font = fontWithCmap([
    { start: 0x2b, end: 0x2b, delta: 1 - 0x2b },
    { start: 0xf044, end: 0xf046, delta: 2 - 0xf044 },
  ]);
  assert.deepEqual(
    [...mappedCodePoints(font)].sort((a, b) => a - b),
    [0x2b, 0xf044, 0xf045, 0xf046],
  );
  // A segment mapping to glyph 0 (.notdef) maps nothing.
  assert.deepEqual([...mappedCodePoints(fontWithCmap([{ start: 0x41, end: 0x41, delta: -0x41 }]))], []);
});
