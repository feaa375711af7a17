// Shows another month: the month picker's choice made from elsewhere (the status message of an
// entry saved into another month). Moving to another year keeps that year as the one the page
// reopens on, a display preference that is saved but is no change of the user's data: it
// enters no undo history. The redraw follows through the state subscription.

import { appData, notifySubscribers, setCurrentMonth, setCurrentYear } from '../data/state.js';
import { prepareYearInChange } from '../data/dataManager.js';
import { applyLoggedAndSave } from '../data/savedChange.js';
import { viewedYear } from './viewedPeriod.js';

export async function openMonth(year, monthName) {
  setCurrentMonth(monthName);
  if (year === viewedYear() || !appData.settings) {
    notifySubscribers();
    return;
  }
  try {
    await applyLoggedAndSave(
      (log) => {
        prepareYearInChange(year, log);
        log.set(appData.settings, 'currentYear', year);
        setCurrentYear(year);
      },
      { undoable: false },
    );
  } catch (error) {
    // Not saved: the page still shows the month asked for; the stored year stays as it was.
    console.error('O ano exibido não foi salvo:', error);
    setCurrentYear(year);
    notifySubscribers();
  }
}
