// Help pages follow the application's theme: they are shown inside the main page, whose
// body carries "dark-mode" in the dark theme. Opened on their own, they stay light.
try {
  if (window.parent !== window && window.parent.document.body.classList.contains('dark-mode')) {
    document.documentElement.classList.add('dark');
  }
} catch {
  // not inside the application's page: keep the light look
}
