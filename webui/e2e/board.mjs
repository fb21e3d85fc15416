import { scaled } from './harness.mjs';
// Helpers of the browser tests that work on the board: signing in as a user would, and finding
// a todo's row by its text.
export async function signInWithEmail(h, page, email) {
  await page.goto(`${h.origin}/?signin=1`);
  await page.getByLabel('Email address').fill(email);
  await page.getByRole('button', { name: 'Continue with Email' }).click();
  await page.getByText(`Enter the 6-digit code sent to ${email}`).waitFor({ timeout: scaled(15_000) });
  const { code } = await h.control('web.otp', { email });
  await page.locator('input[autocomplete="one-time-code"]').click();
  await page.keyboard.type(code);
}

// A page of a fresh browser context at the wide size, signed in as `email` and showing the seeded
// "Launch plan" board, in the floating layout a new user gets, or with `{ layout: 'sidebar' }`
// in the sidebar layout as a user who chose it earlier has it stored.
export async function signedInPage(h, email, { layout = null } = {}) {
  const context = await h.browserContext();
  if (layout) await storedLayout(context, layout);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signInWithEmail(h, page, email);
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(20_000) });
  return page;
}

export function boardRow(page, content) {
  return page.getByRole('listitem').filter({ hasText: content }).first();
}

// The pages of `context` find `layoutMode` stored as the settings' "Sidebar" switch stores it,
// unless they have stored settings of their own already (so a later switch stays).
export async function storedLayout(context, layoutMode) {
  await context.addInitScript((mode) => {
    if (localStorage.getItem('ui-storage') === null) localStorage.setItem('ui-storage', JSON.stringify({ state: { layoutMode: mode }, version: 4 }));
  }, layoutMode);
}

// The floating layout's menu beside the logo, which holds the ways to the dialogs and pages the
// sidebar layout keeps in its sidebar: the row `name` of `role` is chosen there.
export async function chooseInMenu(page, role, name) {
  await page.getByRole('button', { name: 'More' }).click();
  await page.getByRole('dialog', { name: 'Menu' }).getByRole(role, { name }).click();
}
