// The built web UI in Chromium against the stand-in backend, as the desktop application runs it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './harness.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const dialog = (page) => page.getByRole('dialog', { name: 'Quellmoth' });

async function signedInAs(page, email) {
  await page.getByText(`Signed in as ${email}`).waitFor({ timeout: 15_000 });
  assert.equal(await dialog(page).count(), 0);
}

async function bearerAndCookies(page) {
  const token = await page.evaluate(() => localStorage.getItem('quelmo_auth_token'));
  const cookies = await page.context().cookies([h.api, h.origin]);
  return { token, cookies };
}

test('a cold desktop start shows the sign-in dialog, which cannot be closed; a forwarded link signs in', { timeout: 60_000 }, async () => {
  const page = await h.desktopPage();
  await dialog(page).waitFor();
  assert.ok(await page.getByText('Your account is created on first sign in!').isVisible());
  assert.equal(await dialog(page).getByRole('button', { name: 'Close' }).count(), 0);
  await page.keyboard.press('Escape');
  await page.mouse.click(5, 5);
  assert.ok(await dialog(page).isVisible());
  const classes = await page.evaluate(() => document.documentElement.className);
  assert.match(classes, /\bno-sweep\b/);
  assert.match(classes, /\blinux-webkit\b/);

  // A second start of the application forwards its link as the deep-link event.
  const { token } = await h.control('web.oneTimeToken', { email: 'runtime@example.com' });
  await page.evaluate((t) => window.__fakeNative.emit('deep-link://new-url', ['https://x.test/', `quellmoth://auth/login?token=${t}`]), token);
  await signedInAs(page, 'runtime@example.com');
  await page.context().close();
});

test('an e-mail code signs the desktop in on its bearer token alone, then the bridge enrols', { timeout: 60_000 }, async () => {
  const page = await h.desktopPage();
  await dialog(page).waitFor();
  await page.getByLabel('Email address').fill('nope');
  await page.getByRole('button', { name: 'Continue with Email' }).click();
  await page.getByText('Please enter a valid email address').waitFor();
  await page.getByLabel('Email address').fill('otp@example.com');
  await page.getByRole('button', { name: 'Continue with Email' }).click();
  await page.getByText('Enter the 6-digit code sent to otp@example.com').waitFor();
  const { code } = await h.control('web.otp', { email: 'otp@example.com' });
  await page.locator('input[autocomplete="one-time-code"]').click();
  await page.keyboard.type(code);
  await signedInAs(page, 'otp@example.com');
  const { token } = await bearerAndCookies(page);
  assert.ok(token && token.length > 10);

  // The desktop provider starts the bridge: not enrolled, so it mints a token and logs in.
  await page.waitForFunction(() => window.__fakeNative.generation() === 1);
  const spawn = await page.evaluate(() => window.__fakeNative.calls.find((c) => c.cmd === 'bridge_spawn').args.args);
  const { tokens } = await h.control('web.enrollTokens');
  assert.deepEqual(spawn, ['login', '--token', tokens.at(-1).token, '--host', '127.0.0.1', '--profile', 'dev']);
  const toggle = page.locator('.bridge-toggle');
  assert.equal(await toggle.getAttribute('title'), 'Connecting…');
  assert.ok(await toggle.isDisabled());
  await page.evaluate(() => window.__fakeNative.emit('bridge-output', { generation: 1, line: '✓ Authenticated as otp@example.com' }));
  await page.locator('.bridge-toggle[title="Disconnect PC"]').waitFor();
  await toggle.click();
  await page.getByRole('alertdialog', { name: 'Disconnect this PC?' }).getByRole('button', { name: 'Disconnect' }).click();
  await page.locator('.bridge-toggle[title="Connect PC"]').waitFor();
  assert.ok(await page.evaluate(() => window.__fakeNative.calls.some((c) => c.cmd === 'bridge_kill')));

  // RPC calls carried the tab id, the client context and the bearer token.
  const { calls } = await h.control('web.calls');
  const mint = calls.find((c) => c.path === 'enroll.mint');
  assert.ok(mint.bearer);
  assert.match(mint.tabId, /^[0-9a-f-]{36}$/);
  assert.equal(JSON.parse(mint.clientContext).client, 'desktop');

  // The desktop's web view keeps no cookie jar for the backend: the token alone carries on.
  await page.context().clearCookies();
  await page.reload();
  await signedInAs(page, 'otp@example.com');
  await page.context().close();
});

test('a start-up "quellmoth://" login link signs in without the dialog', { timeout: 60_000 }, async () => {
  const { token } = await h.control('web.oneTimeToken', { email: 'link@example.com' });
  const page = await h.desktopPage(['--no-daemon', `quellmoth://auth/login?token=${encodeURIComponent(token)}`]);
  await signedInAs(page, 'link@example.com');
  assert.ok((await bearerAndCookies(page)).token);
  assert.equal(await page.evaluate(() => window.__fakeNative.calls.some((c) => c.cmd === 'bridge_spawn')), false);
  await page.context().close();
});

test('the system-browser sign-in completes through the stand-in', { timeout: 60_000 }, async () => {
  const page = await h.desktopPage(['--no-daemon']);
  await dialog(page).waitFor();
  await page.getByRole('button', { name: 'Continue with Google' }).click();
  await page.getByRole('button', { name: 'Waiting for browser sign-in...' }).waitFor();
  await page.waitForFunction(() => window.__fakeNative.opened.length === 1);
  const opened = new URL(await page.evaluate(() => window.__fakeNative.opened[0]));
  assert.equal(opened.origin, h.api);
  assert.equal(opened.pathname, '/auth/desktop-google');
  const nonce = opened.searchParams.get('nonce');
  await h.control('web.completeDesktopAuth', { nonce, email: 'google@example.com' });
  await signedInAs(page, 'google@example.com');
  assert.ok((await bearerAndCookies(page)).token);
  await page.context().close();
});

test('a plain browser keeps no bearer token, and a duplicated tab gets a new tab id', { timeout: 60_000 }, async () => {
  const context = await h.browserContext();
  const first = await context.newPage();
  // Without a session a plain browser asks for a guest one; the answer's token is not kept.
  const anonymous = first.waitForResponse((r) => r.url().endsWith('/api/auth/sign-in/anonymous'));
  await first.goto(`${h.origin}/`);
  const reply = await anonymous;
  assert.ok(reply.headers()['set-auth-token']);
  assert.equal(reply.request().headers()['authorization'], undefined);
  const id = await first.evaluate(() => sessionStorage.getItem('tabId'));
  assert.match(id, /^[0-9a-f-]{36}$/);
  assert.equal(await first.evaluate(() => localStorage.getItem('quelmo_auth_token')), null);

  // A duplicated tab starts with a copy of the first one's session storage.
  const copy = await context.newPage();
  await copy.addInitScript((tabId) => {
    if (!sessionStorage.getItem('tabId')) sessionStorage.setItem('tabId', tabId);
  }, id);
  await copy.goto(`${h.origin}/`);
  await copy.waitForFunction((old) => sessionStorage.getItem('tabId') !== old, id, { timeout: 5_000 });
  assert.equal(await first.evaluate(() => sessionStorage.getItem('tabId')), id);
  await context.close();
});
