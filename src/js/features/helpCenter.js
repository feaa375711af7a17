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
  if (address) link.setAttribute('href', address); else link.removeAttribute('href');
  link.classList.toggle('hidden', !address);
}

// Fills the side column from the build information.
export function applyHelpCenterLinks(info = BUILD_INFO) {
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

// Shows one topic's page in place of the list of modules.
export function openHelpTopic(address) {
  const frame = byId('helpTopicFrame');
  if (!frame) return;
  frame.setAttribute('src', address);
  byId('helpTopicList')?.classList.add('hidden');
  byId('helpTopicViewer')?.classList.remove('hidden');
  byId('helpTopicBack')?.focus();
}

export function closeHelpTopic() {
  byId('helpTopicViewer')?.classList.add('hidden');
  byId('helpTopicList')?.classList.remove('hidden');
  byId('helpTopicFrame')?.removeAttribute('src');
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
