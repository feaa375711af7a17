// The icons of the pages, cut down to those they use: a small style sheet with Font Awesome's
// base rules and only the used icons' rules, and its fonts holding only those icons' glyphs.
// The full style sheet (about 2,000 icon rules) and fonts would otherwise be parsed, matched
// and decoded at every start.
//
// The used icons are the `fa-…` names written anywhere in the pages' HTML and scripts (icons
// set from scripts are written out whole there too). A name that the package does not define
// stops the build, and so does an icon whose glyph is missing from every subset font: a new
// or misspelt icon can never show blank.
import { readFileSync, readdirSync, writeFileSync, mkdirSync } from 'node:fs';
import { join, extname } from 'node:path';

// Class names of Font Awesome as written in markup or scripts; "--fa-width" (a custom
// property) and names inside longer words are not.
const CLASS_NAME = /(?<![\w-])fa-[a-z0-9]+(?:-[a-z0-9]+)*/g;

/** The `fa-` class names written in the given texts. */
export function usedIconClasses(texts) {
  const names = new Set();
  for (const text of texts) for (const [name] of text.matchAll(CLASS_NAME)) names.add(name);
  return names;
}

/** The texts of the HTML and script files under `folder`, read recursively. */
export function pageSources(folder) {
  const texts = [];
  for (const entry of readdirSync(folder, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && ['.html', '.js', '.mjs'].includes(extname(entry.name))) {
      texts.push(readFileSync(join(entry.parentPath, entry.name), 'utf8'));
    }
  }
  return texts;
}

// The top-level blocks of a style sheet ("selectors{…}", "@rule …{…}", comments), in order.
function topLevelBlocks(css) {
  const blocks = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < css.length; i++) {
    if (css.startsWith('/*', i)) {
      const end = css.indexOf('*/', i + 2);
      if (depth === 0 && css.slice(start, i).trim() === '') {
        blocks.push(css.slice(i, end + 2));
        start = end + 2;
      }
      i = end + 1;
    } else if (css[i] === '{') depth++;
    else if (css[i] === '}' && --depth === 0) {
      blocks.push(css.slice(start, i + 1).trim());
      start = i + 1;
    }
  }
  return blocks;
}

// A selector list split at its top-level commas (":is(.a,.b)" stays whole).
function selectorsOf(list) {
  const selectors = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < list.length; i++) {
    if (list[i] === '(') depth++;
    else if (list[i] === ')') depth--;
    else if (list[i] === ',' && depth === 0) {
      selectors.push(list.slice(start, i));
      start = i + 1;
    }
  }
  selectors.push(list.slice(start));
  return selectors;
}

// The characters of a CSS string's body: "\\f044" is U+F044, "\\+" is "+".
function cssStringValue(body) {
  return body.replace(/\\([0-9a-fA-F]{1,6}) ?|\\(.)/g, (_, hex, character) =>
    hex ? String.fromCodePoint(parseInt(hex, 16)) : character,
  );
}

// Selectors made of Font Awesome classes only (".fa-spin", ".fa-ul>li",
// ".fa-flip-horizontal.fa-flip-vertical"): they matter only when all their classes are used.
const CLASSES_ONLY = /^(?:\.fa-[a-z0-9-]+)+(?:>li)?$/;
const CLASS_IN_SELECTOR = /\.(fa-[a-z0-9-]+)/g;

/** Every `fa-` class name the style sheet defines a rule for. */
export function definedClasses(css) {
  const names = new Set();
  for (const block of topLevelBlocks(css)) {
    const selectorPart =
      block.startsWith('@media') || block.startsWith('@supports')
        ? block.slice(block.indexOf('{') + 1)
        : block.slice(0, block.indexOf('{'));
    for (const [, name] of selectorPart.matchAll(CLASS_IN_SELECTOR)) names.add(name);
  }
  return names;
}

/**
 * Font Awesome's style sheet cut down to the `used` class names: rules of unused icons and
 * unused helper classes go, with the animations only they name and the font faces of the
 * older families' names (no page asks for them). Gives the style sheet and the code points
 * of the icons kept.
 */
export function subsetStylesheet(css, used) {
  const kept = [];
  const codePoints = new Set();
  for (const block of topLevelBlocks(css)) {
    if (block.startsWith('/*')) continue;
    if (block.startsWith('@font-face')) {
      if (/font-family:"Font Awesome 7 /.test(block)) kept.push(block);
      continue;
    }
    if (block.startsWith('@')) {
      kept.push(block); // @media, @supports, @keyframes: weighed below for the animations
      continue;
    }
    const open = block.indexOf('{');
    const selectors = selectorsOf(block.slice(0, open)).filter(
      (selector) => !CLASSES_ONLY.test(selector) || [...selector.matchAll(CLASS_IN_SELECTOR)].every(([, name]) => used.has(name)),
    );
    if (selectors.length === 0) continue;
    const body = block.slice(open);
    const glyph = body.match(/^\{--fa:"((?:[^"\\]|\\.)*)"\}$/);
    if (glyph) for (const character of cssStringValue(glyph[1])) codePoints.add(character.codePointAt(0));
    kept.push(selectors.join(',') + body);
  }
  // An animation stays when a kept rule plays it.
  const played = new Set(kept.flatMap((block) => [...block.matchAll(/animation-name:([\w-]+)/g)].map(([, name]) => name)));
  const stylesheet = kept
    .filter((block) => {
      const keyframes = block.match(/^@keyframes ([\w-]+)/);
      return !keyframes || played.has(keyframes[1]);
    })
    .join('\n');
  return { stylesheet, codePoints };
}

/** The code points a TrueType font (sfnt) maps to a glyph, read from its cmap table (formats 4 and 12). */
export function mappedCodePoints(font) {
  const data = new DataView(font.buffer, font.byteOffset, font.byteLength);
  let cmap = -1;
  for (let i = 0; i < data.getUint16(4); i++) {
    const record = 12 + 16 * i;
    if (String.fromCharCode(...font.subarray(record, record + 4)) === 'cmap') cmap = data.getUint32(record + 8);
  }
  const codePoints = new Set();
  if (cmap < 0) return codePoints;
  for (let i = 0; i < data.getUint16(cmap + 2); i++) {
    const table = cmap + data.getUint32(cmap + 4 + 8 * i + 4);
    const format = data.getUint16(table);
    if (format === 12) {
      for (let g = 0; g < data.getUint32(table + 12); g++) {
        const group = table + 16 + 12 * g;
        for (let c = data.getUint32(group); c <= data.getUint32(group + 4); c++) codePoints.add(c);
      }
    } else if (format === 4) {
      const segments = data.getUint16(table + 6) / 2;
      const ends = table + 14,
        starts = ends + 2 * segments + 2,
        deltas = starts + 2 * segments,
        ranges = deltas + 2 * segments;
      for (let s = 0; s < segments; s++) {
        const start = data.getUint16(starts + 2 * s),
          end = data.getUint16(ends + 2 * s);
        const delta = data.getUint16(deltas + 2 * s),
          rangeOffset = data.getUint16(ranges + 2 * s);
        for (let c = start; c <= end && c !== 0xffff; c++) {
          const glyph = rangeOffset === 0 ? (c + delta) & 0xffff : data.getUint16(ranges + 2 * s + rangeOffset + 2 * (c - start));
          if (glyph !== 0) codePoints.add(c);
        }
      }
    }
  }
  return codePoints;
}

/** The used names that the package's style sheet does not define. */
export function unknownIconClasses(used, css) {
  const defined = definedClasses(css);
  return [...used].filter((name) => !defined.has(name)).sort();
}

/**
 * Writes `css/icons.css` and the subset fonts into the staged folder `out`, from the pages
 * found there and the npm package under `root`. Throws when a used name is unknown or an
 * icon's glyph is in no font.
 */
export async function writeIconSubset(root, out) {
  const { default: subsetFont } = await import('subset-font');
  const { default: fontverter } = await import('fontverter');
  const fontAwesome = join(root, 'node_modules', '@fortawesome', 'fontawesome-free');
  const css = readFileSync(join(fontAwesome, 'css', 'all.min.css'), 'utf8');
  const used = usedIconClasses(pageSources(out));
  const unknown = unknownIconClasses(used, css);
  if (unknown.length) throw new Error(`Font Awesome has no class ${unknown.join(', ')} (used in src/)`);

  const { stylesheet, codePoints } = subsetStylesheet(css, used);
  const text = String.fromCodePoint(...codePoints);
  const covered = new Set();
  mkdirSync(join(out, 'webfonts'), { recursive: true });
  for (const font of stylesheet.match(/fa-[a-z0-9-]+\.woff2/g).filter((name, i, all) => all.indexOf(name) === i)) {
    const subset = await subsetFont(readFileSync(join(fontAwesome, 'webfonts', font)), text, { targetFormat: 'sfnt' });
    for (const codePoint of mappedCodePoints(subset)) covered.add(codePoint);
    writeFileSync(join(out, 'webfonts', font), await fontverter.convert(subset, 'woff2'));
  }
  const missing = [...codePoints].filter((codePoint) => !covered.has(codePoint));
  if (missing.length) {
    throw new Error(`no Font Awesome font has the glyphs ${missing.map((c) => `U+${c.toString(16)}`).join(', ')}`);
  }
  mkdirSync(join(out, 'css'), { recursive: true });
  writeFileSync(join(out, 'css', 'icons.css'), stylesheet + '\n');
  return { classes: used.size, glyphs: codePoints.size };
}
