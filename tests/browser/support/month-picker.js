// Picks a month in the main page's month picker (opening it when folded) and waits until the
// month is shown and the picker has folded up again.
export async function viewMonth(page, monthName) {
  const pickerOpen = () => page.locator('#accordionContent').evaluate((el) => el.classList.contains('expanded'));
  if (!(await pickerOpen())) await page.locator('#accordionTrigger').click();
  await page
    .locator('#monthsGrid .month-card', { has: page.locator('.month-name', { hasText: new RegExp(`^${monthName}$`) }) })
    .click();
  await page.waitForFunction((title) => document.getElementById('triggerTitle').textContent.startsWith(title), `${monthName} de`);
  await page.waitForFunction(() => !document.getElementById('accordionContent').classList.contains('expanded'));
}
