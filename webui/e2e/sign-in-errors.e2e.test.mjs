// The sign-in dialog's failures as a user meets them: errors in red, the desktop's Google sign-in
// cancellable and saying why it could not start, a sign-in link that did not work, and a pasted
// code with white space in it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const dialogOf = (page) => page.getByRole('dialog', { name: 'Quellmoth' });

// The browser's notion of the theme's danger colour, to compare computed colours with.
const dangerColour = (page) =>
  page.evaluate(() => {
    const probe = document.createElement('span');
    probe.style.color = 'var(--danger)';
    document.body.appendChild(probe);
    const c = getComputedStyle(probe).color;
    probe.remove();
    return c;
  });

test('desktop: Google sign-in can be cancelled, and a failed start says so in red', { timeout: scaled(120_000) }, async () => {
  const page = await h.desktopPage(['--no-daemon']);
  const dialog = dialogOf(page);
  const google = dialog.getByRole('button', { name: 'Continue with Google' });
  await google.click();
  await dialog.getByRole('button', { name: 'Waiting for browser sign-in...' }).waitFor();
  assert.equal(await page.evaluate(() => window.__fakeNative.opened.length), 1);
  let polls = 0;
  page.on('request', (r) => r.url().endsWith('/desktop-auth/status') && polls++);
  await until(() => polls > 0, 'a status poll');
  await shoot(page, 'google-waiting');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await google.waitFor();
  assert.equal(await google.isEnabled(), true);
  // The backend refuses to start the pairing.
  await h.control('web.fail', { path: '/desktop-auth/init' });
  await google.click();
  const error = dialog.getByRole('alert');
  await error.getByText('Google sign-in could not start. Please try again.').waitFor();
  assert.equal(await error.evaluate((el) => getComputedStyle(el).color), await dangerColour(page));
  assert.equal(await google.isEnabled(), true);

  // No browser could be opened: nothing would ever complete the sign-in, so it is not waited for.
  await page.evaluate(() => {
    const ipc = window.__QUELLMOTH_IPC__;
    const invoke = ipc.invoke.bind(ipc);
    ipc.invoke = (cmd, args) => (cmd === 'open_external_url' ? Promise.reject('no handler for https') : invoke(cmd, args));
  });
  await google.click();
  await dialog.getByText('The browser could not be opened for Google sign-in. Please try again, or continue with email.').waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Waiting for browser sign-in...' }).count(), 0);
  await shoot(page, 'google-no-browser');
  await page.context().close();
});

test('desktop: a sign-in link that does not work says so in the dialog', { timeout: scaled(60_000) }, async () => {
  const page = await h.desktopPage(['--no-daemon', 'quellmoth://auth/login?token=used-already']);
  await dialogOf(page).getByText('This sign-in link did not work. It may have expired or been used already; please sign in here.').waitFor({ timeout: scaled(20_000) });
  await page.context().close();
});

test('a pasted code with spaces and a line break signs in; a wrong address is shown in red', { timeout: scaled(60_000) }, async () => {
  const page = await (await h.browserContext()).newPage();
  await page.goto(`${h.origin}/?signin=1`);
  const dialog = dialogOf(page);
  await dialog.getByLabel('Email address').fill('not an address');
  await dialog.getByRole('button', { name: 'Continue with Email' }).click();
  const error = dialog.getByText('Please enter a valid email address');
  await error.waitFor();
  assert.equal(await error.evaluate((el) => getComputedStyle(el).color), await dangerColour(page));

  await dialog.getByLabel('Email address').fill(SEED_EMAIL);
  await dialog.getByRole('button', { name: 'Continue with Email' }).click();
  await page.getByText(`Enter the 6-digit code sent to ${SEED_EMAIL}`).waitFor({ timeout: scaled(15_000) });
  const { code } = await h.control('web.otp', { email: SEED_EMAIL });
  const pasted = ` ${code.slice(0, 3)} ${code.slice(3)}\n`;
  await page.locator('input[autocomplete="one-time-code"]').evaluate((input, text) => {
    input.focus();
    const data = new DataTransfer();
    data.setData('text/plain', text);
    input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, pasted);
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(20_000) });
  await page.context().close();
});
