// Values fixed when the application is built. The build writes this module anew from its
// configuration (CMake: VEYRA_UPDATE_URL, VEYRA_SUPPORT_WHATSAPP, VEYRA_SUPPORT_FORM_URL,
// VEYRA_SUPPORT_EMAIL); these are the values of a build that sets none of them: no
// addresses at all, so the help centre shows no update page and no support contact.
export const BUILD_INFO = Object.freeze({
  productName: 'Veyra',
  version: '4.6.2',
  updateUrl: '',
  supportWhatsapp: '',
  supportFormUrl: '',
  supportEmail: '',
});
