// The help centre: its topics are pages of the application itself (help/*.html), shown
// inside the help window, and its update and support entries use only the addresses the
// build configuration gave.
import { BUILD_INFO } from '../core/buildInfo.js';

const SUPPORT_GREETING = 'Olá! Preciso de ajuda com o Veyra.';

const webAddress = (text) => {
  try {
    const url = new URL(String(text ?? '').trim());
    return url.protocol === 'https:' || url.protocol === 'http:' ? url.href : null;
  } catch {
    return null;
  }
};

/**
 * The help centre's outside addresses from the build information: each one is null when
 * its setting is empty or not a usable value (so its entry stays hidden).
 * - updateUrl, supportFormUrl: http(s) addresses;
 * - supportWhatsapp: a phone number with country code; punctuation is dropped;
 * - supportEmail: a mail address.
 */
export function helpCenterLinks(info = BUILD_INFO) {
  const phone = String(info.supportWhatsapp ?? '').replace(/[\s()+.-]/g, '');
  const email = String(info.supportEmail ?? '').trim();
  return {
    update: webAddress(info.updateUrl),
    whatsapp: /^\d{8,15}$/.test(phone) ? `https://wa.me/${phone}?text=${encodeURIComponent(SUPPORT_GREETING)}` : null,
    form: webAddress(info.supportFormUrl),
    email: /^[^\s@<>"?&,;]+@[^\s@<>"?&,;]+\.[^\s@<>"?&,;]+$/.test(email) ? `mailto:${email}` : null,
  };
}

const byId = (id) => document.getElementById(id);

function showLink(id, address) {
  const link = byId(id);
  if (!link) return;
  if (address) link.setAttribute('href', address);
  else link.removeAttribute('href');
  link.classList.toggle('hidden', !address);
}

// Fills the side column from the build information.
function applyHelpCenterLinks(info = BUILD_INFO) {
  const links = helpCenterLinks(info);
  showLink('helpUpdateLink', links.update);
  showLink('helpWhatsappLink', links.whatsapp);
  showLink('helpFormLink', links.form);
  showLink('helpEmailLink', links.email);
  byId('helpSystemSection')?.classList.toggle('hidden', !links.update);
  byId('helpSupportSection')?.classList.toggle('hidden', !(links.whatsapp || links.form || links.email));
  const chip = byId('helpVersionChip');
  if (chip) chip.textContent = `v${info.version}`;
}

/**
 * The reading part of a help page (its <main class="help-page">), parsed from the page's text
 * and ready to be moved into this document, with its pictures' addresses made absolute
 * (they are written relative to the page). Null when the text holds no such part.
 * The help pages are assets of the application itself, never data.
 */
export function helpTopicContent(html, pageAddress) {
  const parsed = new DOMParser().parseFromString(html, 'text/html');
  const main = parsed.querySelector('main.help-page');
  if (!main) return null;
  for (const script of main.querySelectorAll('script')) script.remove();
  for (const image of main.querySelectorAll('img[src]')) {
    image.setAttribute('src', new URL(/** @type {string} */ (image.getAttribute('src')), pageAddress).href);
  }
  return document.importNode(main, true);
}

const TOPIC_UNAVAILABLE = 'Não foi possível abrir este tópico de ajuda.';

// Shows one topic's page in place of the list of modules. The page is read and placed in the
// help window itself (no frame: the pages allow none).
let shownTopic = 0;

export async function openHelpTopic(address) {
  const container = byId('helpTopicContent');
  if (!container) return;
  const request = ++shownTopic;
  container.replaceChildren();
  byId('helpTopicList')?.classList.add('hidden');
  byId('helpTopicViewer')?.classList.remove('hidden');
  byId('helpTopicBack')?.focus();
  const pageAddress = new URL(address, document.baseURI).href;
  /** @type {Node | null} */
  let content = null;
  try {
    const response = await fetch(pageAddress);
    if (response.ok) content = helpTopicContent(await response.text(), pageAddress);
  } catch (error) {
    console.error('Erro ao abrir o tópico de ajuda:', error);
  }
  // A later click (or the back button) wins over a page that arrived late.
  if (request !== shownTopic) return;
  if (content) {
    container.replaceChildren(content);
  } else {
    const message = document.createElement('p');
    message.className = 'no-entries-message';
    message.textContent = TOPIC_UNAVAILABLE;
    container.replaceChildren(message);
  }
  container.scrollTop = 0;
}

export function closeHelpTopic() {
  shownTopic++;
  byId('helpTopicViewer')?.classList.add('hidden');
  byId('helpTopicList')?.classList.remove('hidden');
  byId('helpTopicContent')?.replaceChildren();
}

export function setupHelpCenter() {
  applyHelpCenterLinks();
  for (const link of document.querySelectorAll('#helpTopicList a[data-help-topic]')) {
    link.addEventListener('click', (event) => {
      event.preventDefault();
      openHelpTopic(link.getAttribute('href'));
    });
  }
  byId('helpTopicBack')?.addEventListener('click', closeHelpTopic);
}
