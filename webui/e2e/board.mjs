// Helpers of the browser tests that work on the board: signing in as a user would, and finding
// a todo's row by its text.
export async function signInWithEmail(h, page, email) {
  await page.goto(`${h.origin}/?signin=1`);
  await page.getByLabel('Email address').fill(email);
  await page.getByRole('button', { name: 'Continue with Email' }).click();
  await page.getByText(`Enter the 6-digit code sent to ${email}`).waitFor({ timeout: 15_000 });
  const { code } = await h.control('web.otp', { email });
  await page.locator('input[autocomplete="one-time-code"]').click();
  await page.keyboard.type(code);
}

// A page of a fresh browser context at the wide size, signed in as `email` and showing the seeded
// "Launch plan" board.
export async function signedInPage(h, email) {
  const page = await (await h.browserContext()).newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signInWithEmail(h, page, email);
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: 20_000 });
  return page;
}

export function boardRow(page, content) {
  return page.getByRole('listitem').filter({ hasText: content }).first();
}
