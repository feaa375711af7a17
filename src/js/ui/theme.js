// Light and dark theme of the main page. The body class "dark-mode" drives the style
// sheet's dark colours and the class "dark" drives the utility classes' dark variants, so
// the two are always set together. The choice is kept in appData.settings.theme.
import { appData } from '../data/state.js';
import { applyLoggedAndSave } from '../data/savedChange.js';
import { ui } from './uiElements.js';

const DARK = 'dark';
const LIGHT = 'light';

// Colour of the window chrome (theme-color meta) for each theme.
const THEME_COLOR = { [DARK]: '#111827', [LIGHT]: '#3b82f6' };
const THEME_ICON_CLASS = {
  [DARK]: 'fas fa-moon text-indigo-400',
  [LIGHT]: 'fas fa-sun text-yellow-400',
};

/**
 * Shows the page in the given theme: "dark" gives the dark theme, any other value the
 * light one. Records the applied theme in the settings when they exist; does not save.
 */
export function applyTheme(theme) {
  const applied = showTheme(theme);
  // Only "light" or "dark" is ever stored, whatever value the caller passed.
  if (appData && appData.settings) appData.settings.theme = applied;
}

// Shows the page in the theme without recording it; gives the theme applied.
function showTheme(theme) {
  const applied = theme === DARK ? DARK : LIGHT;
  const isDark = applied === DARK;
  document.body.classList.toggle('dark-mode', isDark);
  document.body.classList.toggle('dark', isDark);
  if (ui.themeIcon) ui.themeIcon.className = THEME_ICON_CLASS[applied];
  if (ui.themeColorMeta) ui.themeColorMeta.setAttribute('content', THEME_COLOR[applied]);
  return applied;
}

/** Click handler of the theme button: switches to the other theme and saves the choice. */
export async function toggleTheme() {
  try {
    // The page's colours follow the body's classes; a display preference stays out of the
    // ledger's undo history.
    await applyLoggedAndSave(
      (log) => {
        const next = document.body.classList.contains('dark-mode') ? LIGHT : DARK;
        log.set(appData.settings, 'theme', next);
        showTheme(next);
      },
      { redraw: false, undoable: false },
    );
  } catch (error) {
    // Not saved: memory is back to the theme the database holds; the page follows it.
    showTheme(appData.settings?.theme);
    throw error;
  }
}
