// The board's ways to the preview windows against the stand-in, as the seeded user: the "New
// TODO" key binding and its editor, the virtual desktops of the view options, and the project
// search that parks the windows while it is open. Screenshots go to QUELLMOTH_SCREENSHOTS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const sidebar = (page) => page.getByRole('navigation', { name: 'Sidebar' });
const popups = (page) => page.getByRole('dialog', { name: 'New todo' });

async function settingsTab(page, tab, openSettings) {
  await openSettings();
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await dialog.getByRole('tab', { name: tab }).click();
  return dialog;
}

async function closeDialog(page, dialog) {
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
}

// Both sizes, each readied by `prepare` once the page has its size: a row scrolled into view,
// a menu opened again so that it is placed for that size.
async function shootEach(page, name, prepare) {
  const shots = process.env.QUELLMOTH_SCREENSHOTS;
  if (!shots) return;
  for (const [width, height] of [[1280, 800], [800, 600]]) {
    await page.setViewportSize({ width, height });
    await prepare();
    await page.screenshot({ path: path.join(shots, `${name}-${width}x${height}.png`) });
  }
  await page.setViewportSize({ width: 1280, height: 800 });
}

const openSidebarSettings = (page) => () => sidebar(page).getByRole('button', { name: 'Settings' }).click();
const openFloatingSettings = (page) => async () => {
  await page.getByRole('button', { name: 'More' }).click();
  await page.getByRole('dialog', { name: 'Menu' }).getByRole('button', { name: 'Settings' }).click();
};

// The seeded board in the floating layout a new user gets.
async function floatingBoard() {
  const page = await signedInPage(h, SEED_EMAIL);
  await page.getByRole('button', { name: 'View options' }).waitFor();
  return page;
}

// A todo made in a new-todo popup, shown as its preview window.
async function previewOf(page, content) {
  await page.getByRole('button', { name: 'View options' }).click();
  await page.getByRole('menuitem', { name: 'New todo popup' }).click();
  const popup = popups(page);
  await popup.getByRole('textbox', { name: 'Message' }).fill(content);
  await popup.getByRole('button', { name: 'Send' }).click();
  const preview = page.getByRole('dialog', { name: content });
  await preview.waitFor({ timeout: scaled(20_000) });
  await popup.waitFor({ state: 'detached' });
  return preview;
}

test('the New TODO key binding opens a popup in either layout, and the keyboard settings rebind it', { timeout: scaled(150_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL, { layout: 'sidebar' });
  const newTodo = sidebar(page).getByRole('button', { name: 'New TODO' });
  await newTodo.waitFor();
  await page.keyboard.press('Alt+KeyN');
  await popups(page).getByRole('textbox', { name: 'Message' }).waitFor({ timeout: scaled(20_000) });
  await until(async () => (await newTodo.getAttribute('data-active')) === 'true', 'New TODO highlighted while its popup is open');

  // The editor lists the action with its default and records a new combination.
  const dialog = await settingsTab(page, 'Keyboard', openSidebarSettings(page));
  await dialog.getByRole('button', { name: 'New TODO: Alt+N. Change' }).click();
  const field = dialog.getByRole('textbox', { name: 'Shortcut for New TODO' });
  await field.focus();
  await page.keyboard.press('Alt+KeyJ');
  await until(async () => (await field.inputValue()) === 'Alt+J', 'the recorded Alt+J');
  const bindingRow = dialog.getByRole('group', { name: 'New TODO' });
  await shootEach(page, 'keyboard-new-todo', () => bindingRow.evaluate((el) => el.scrollIntoView({ block: 'center' })));
  await page.keyboard.press('Enter');
  await dialog.getByRole('button', { name: 'New TODO: Alt+J. Change' }).waitFor();
  await closeDialog(page, dialog);

  // The old combination no longer opens one; the new one does. Presses are handled in order,
  // so once the second popup is there, a third from Alt+N would have come before it.
  await page.keyboard.press('Alt+KeyN');
  await page.keyboard.press('Alt+KeyJ');
  await until(async () => (await popups(page).count()) === 2, 'a second popup from Alt+J');
  assert.equal(await popups(page).count(), 2, 'Alt+N opened nothing after the rebinding');

  // The service kept the binding: after a reload the editor shows it, and the floating layout
  // answers it too.
  await page.reload();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  const again = await settingsTab(page, 'Keyboard', openSidebarSettings(page));
  await again.getByRole('button', { name: 'New TODO: Alt+J. Change' }).waitFor();
  await again.getByRole('tab', { name: 'View' }).click();
  const row = again.getByRole('switch', { name: 'Sidebar' });
  await row.click();
  await until(async () => (await row.getAttribute('aria-checked')) === 'false', 'the Sidebar switch turned off');
  await closeDialog(page, again);
  await page.getByRole('button', { name: 'View options' }).waitFor();
  const before = await popups(page).count();
  await page.keyboard.press('Alt+KeyJ');
  await until(async () => (await popups(page).count()) === before + 1, 'a popup from Alt+J in the floating layout');
  await page.close();
});

test('the view options switch between desktops, each with its own windows; the mode decides when they are offered', { timeout: scaled(150_000) }, async () => {
  const page = await floatingBoard();
  const viewOptions = page.getByRole('button', { name: 'View options' });
  const preview = await previewOf(page, 'Outline the pricing page');

  await viewOptions.click();
  const menu = page.getByRole('menu');
  const first = menu.getByRole('menuitemradio', { name: 'Desktop 1' });
  assert.equal(await first.getAttribute('aria-checked'), 'true', 'the one desktop is the shown one');
  assert.equal(await menu.getByRole('menuitem', { name: /^Close Desktop/ }).count(), 0, 'the last desktop cannot be closed');
  await menu.getByRole('menuitem', { name: 'New desktop' }).click();
  await preview.waitFor({ state: 'detached' });
  assert.equal(await page.getByRole('button', { name: 'Show Outline the pricing page' }).count(), 0, 'not parked: on the other desktop');

  await viewOptions.click();
  await until(async () => (await menu.getByRole('menuitemradio', { name: 'Desktop 2' }).getAttribute('aria-checked')) === 'true', 'Desktop 2 shown');
  await menu.getByRole('menuitem', { name: 'New todo popup' }).click();
  await popups(page).getByRole('textbox', { name: 'Message' }).waitFor();
  await shootEach(page, 'view-options-desktops', async () => {
    if (await menu.isVisible()) {
      await page.keyboard.press('Escape');
      await menu.waitFor({ state: 'detached' });
    }
    await viewOptions.click();
    await menu.getByRole('menuitem', { name: 'Select windows…' }).waitFor();
  });
  if (!(await menu.isVisible())) await viewOptions.click();
  await menu.getByRole('menuitemradio', { name: 'Desktop 1' }).click();
  await preview.waitFor();
  await popups(page).waitFor({ state: 'detached' });

  // Back on Desktop 2, its popup is back; closing the desktop hands it to Desktop 1.
  await viewOptions.click();
  await menu.getByRole('menuitemradio', { name: 'Desktop 2' }).click();
  await popups(page).waitFor();
  await preview.waitFor({ state: 'detached' });
  await viewOptions.click();
  await menu.getByRole('menuitem', { name: 'Close Desktop 2' }).click();
  await preview.waitFor();
  await popups(page).waitFor();

  // With the mode off a single desktop is not offered; "Always" offers it again.
  const dialog = await settingsTab(page, 'View', openFloatingSettings(page));
  const mode = dialog.getByRole('combobox', { name: 'Virtual Desktops' });
  await mode.selectOption({ label: 'Off (unless multiple desktops exist)' });
  await closeDialog(page, dialog);
  await viewOptions.click();
  await menu.getByRole('menuitem', { name: 'Select windows…' }).waitFor();
  assert.equal(await menu.getByRole('menuitem', { name: 'New desktop' }).count(), 0, 'no desktops with the mode off');
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });
  const back = await settingsTab(page, 'View', openFloatingSettings(page));
  await back.getByRole('combobox', { name: 'Virtual Desktops' }).selectOption({ value: 'always' });
  await closeDialog(page, back);
  await viewOptions.click();
  await menu.getByRole('menuitem', { name: 'New desktop' }).waitFor();
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });

  // On a phone the side sheet lists the desktops, and closes when the desktop changes.
  await page.setViewportSize({ width: 420, height: 800 });
  await page.getByRole('button', { name: 'Open menu' }).click();
  const sheet = page.getByRole('dialog', { name: 'Menu' });
  const rows = sheet.getByRole('group', { name: 'Desktops' });
  assert.equal(await rows.getByRole('button', { name: 'Desktop 1' }).getAttribute('aria-current'), 'true');
  if (process.env.QUELLMOTH_SCREENSHOTS) await page.screenshot({ path: path.join(process.env.QUELLMOTH_SCREENSHOTS, 'phone-menu-desktops-420x800.png') });
  await rows.getByRole('button', { name: 'New desktop' }).click();
  await sheet.waitFor({ state: 'detached' });
  assert.equal(await page.getByRole('dialog', { name: 'Outline the pricing page' }).count(), 0, 'the new desktop has no windows');
  await page.getByRole('button', { name: 'Open menu' }).click();
  assert.equal(await rows.getByRole('button', { name: 'Desktop 2' }).getAttribute('aria-current'), 'true');
  await page.close();
});

test('opening the project search parks the open windows, and closing it brings back what it parked', { timeout: scaled(150_000) }, async () => {
  const page = await floatingBoard();
  const preview = await previewOf(page, 'Collect the beta feedback');
  await page.getByRole('button', { name: 'View options' }).click();
  await page.getByRole('menuitem', { name: 'New todo popup' }).click();
  const popup = popups(page);
  await popup.getByRole('textbox', { name: 'Message' }).waitFor();

  await page.getByRole('button', { name: 'Search this project' }).click();
  const field = page.getByRole('searchbox', { name: 'Search this project…' });
  await field.waitFor();
  await preview.waitFor({ state: 'detached' });
  await popup.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Show Collect the beta feedback' }).waitFor();
  await field.fill('launch');
  await page.getByRole('status').filter({ hasText: 'Searching this project…' }).waitFor({ state: 'detached', timeout: scaled(20_000) });
  await shoot(page, 'search-parks-windows');

  // Escape clears the text, a second closes the search: both windows come back.
  await field.press('Escape');
  await field.press('Escape');
  await field.waitFor({ state: 'detached' });
  await preview.waitFor();
  await popup.waitFor();

  // Windows the user parked before the search stay parked after it.
  await page.getByRole('button', { name: 'Peek' }).click();
  await preview.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Search this project' }).click();
  await field.waitFor();
  await field.press('Escape');
  await field.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Restore previews' }).waitFor();
  assert.equal(await preview.count(), 0, 'the user’s own peek holds');
  await page.close();
});
