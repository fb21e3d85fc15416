// The seeded newcomer signs in with an e-mail code and finds the populated board, at the two
// window sizes the UI must stay legible at. Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { scaled, startHarness } from './harness.mjs';
import { signedInPage, storedLayout } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const shots = process.env.QUELLMOTH_SCREENSHOTS;

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

test('the seeded user signs in and sees the board with its sidebar, filters and counters', { timeout: scaled(90_000) }, async () => {
  const context = await h.browserContext();
  await storedLayout(context, 'sidebar');
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${h.origin}/?signin=1`);
  await page.getByLabel('Email address').fill(SEED_EMAIL);
  await page.getByRole('button', { name: 'Continue with Email' }).click();
  await page.getByText(`Enter the 6-digit code sent to ${SEED_EMAIL}`).waitFor();
  const { code } = await h.control('web.otp', { email: SEED_EMAIL });
  await page.locator('input[autocomplete="one-time-code"]').click();
  await page.keyboard.type(code);

  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  const sidebar = page.getByRole('navigation', { name: 'Sidebar' });
  await sidebar.getByRole('region', { name: 'Research' }).getByText('Survey three competitors and summarise their pricing pages').waitFor();
  assert.equal(await sidebar.getByRole('button', { name: 'Select project' }).innerText(), 'Launch plan\n▾');
  await sidebar.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor();
  // Three running (a queued todo counts), four that need the user, one done since midnight.
  assert.match(await page.getByRole('button', { name: /running$/ }).innerText(), /^3\s+running$/);
  assert.match(await page.getByRole('button', { name: /need you$/ }).innerText(), /^4\s+need you$/);
  assert.match(await page.getByRole('button', { name: /done today$/ }).innerText(), /^1\s+done today$/);
  if (shots) await page.screenshot({ path: path.join(shots, 'board-1280x800.png') });

  // A counter selects its status filter: the filter button counts it, a chip removes it.
  await page.getByRole('button', { name: /need you$/ }).click();
  await page.getByRole('button', { name: 'Filter (1 active)' }).waitFor();
  await page.getByRole('button', { name: 'Remove Needs you filter' }).click();
  await page.getByRole('button', { name: 'Filter', exact: true }).waitFor();

  // The project search: typing disables the board filters and hides the counters.
  await page.getByRole('button', { name: 'Search this project' }).click();
  await page.getByRole('searchbox', { name: 'Search this project…' }).fill('nothing like this');
  await page.getByText('No todos match “nothing like this” in this project.').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Filter', exact: true }).isDisabled(), true);
  assert.equal(await page.getByRole('button', { name: /need you$/ }).count(), 0);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await page.getByRole('button', { name: 'Search this project' }).waitFor();

  await page.setViewportSize({ width: 800, height: 600 });
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor();
  if (shots) await page.screenshot({ path: path.join(shots, 'board-800x600.png') });
  await context.close();
});

test("an empty board: the sidebar's bottom rows keep to the window's bottom at both sizes", { timeout: scaled(90_000) }, async () => {
  const seed = await h.control('model.seed');
  const { todos } = await h.control('model.dump');
  for (const t of todos.filter((x) => x.projectId === seed.projects.personal)) await h.control('model.setTodoStatus', { todoId: t.id, status: 'DELETED' });
  const page = await signedInPage(h, SEED_EMAIL, { layout: 'sidebar' });
  await page.goto(`${h.origin}/${seed.projects.personal}`);
  const sidebar = page.getByRole('navigation', { name: 'Sidebar' });
  await sidebar.getByText('No todos in this project yet.').waitFor({ timeout: scaled(20_000) });
  for (const [width, height] of [
    [800, 600],
    [1280, 800],
  ]) {
    await page.setViewportSize({ width, height });
    const user = sidebar.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` });
    await user.waitFor();
    const at = await sidebar.evaluate((nav) => {
      const footer = nav.querySelector('footer').getBoundingClientRect();
      return { nav: nav.getBoundingClientRect().bottom, footer: footer.bottom, window: window.innerHeight };
    });
    assert.equal(Math.round(at.nav), at.window, `the sidebar fills the window's height at ${width}x${height}`);
    assert.equal(Math.round(at.footer), Math.round(at.nav), `the bottom rows end at the sidebar's bottom at ${width}x${height}`);
    if (shots) await page.screenshot({ path: path.join(shots, `board-empty-${width}x${height}.png`) });
  }
  await page.context().close();
});
