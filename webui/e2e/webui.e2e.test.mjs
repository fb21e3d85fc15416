// The built web UI in Chromium against the stand-in backend, as the desktop application runs it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { storedLayout } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const dialog = (page) => page.getByRole('dialog', { name: 'Quellmoth' });

async function signedInAs(page, email) {
  await page.getByRole('group', { name: `Signed in as ${email}` }).waitFor({ timeout: scaled(15_000) });
  assert.equal(await dialog(page).count(), 0);
}

async function bearerAndCookies(page) {
  const token = await page.evaluate(() => localStorage.getItem('quelmo_auth_token'));
  const cookies = await page.context().cookies([h.api, h.origin]);
  return { token, cookies };
}

test('a cold desktop start shows the sign-in dialog, which cannot be closed; a forwarded link signs in', { timeout: scaled(60_000) }, async () => {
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

test('an e-mail code signs the desktop in on its bearer token alone, then the bridge enrols', { timeout: scaled(60_000) }, async () => {
  // The sidebar, whose "Connect PC" toggle shows the bridge's state in its title.
  const page = await h.desktopPage([], { prepare: (p) => storedLayout(p.context(), 'sidebar') });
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

test('a start-up "quellmoth://" login link signs in without the dialog', { timeout: scaled(60_000) }, async () => {
  const { token } = await h.control('web.oneTimeToken', { email: 'link@example.com' });
  const page = await h.desktopPage(['--no-daemon', `quellmoth://auth/login?token=${encodeURIComponent(token)}`]);
  await signedInAs(page, 'link@example.com');
  assert.ok((await bearerAndCookies(page)).token);
  assert.equal(await page.evaluate(() => window.__fakeNative.calls.some((c) => c.cmd === 'bridge_spawn')), false);
  await page.context().close();
});

test('a link for another account asks first; declined, nothing changes and its session ends; confirmed, it switches', { timeout: scaled(90_000) }, async () => {
  const { token: mine } = await h.control('web.oneTimeToken', { email: 'nova@example.com' });
  const page = await h.desktopPage([`quellmoth://auth/login?token=${encodeURIComponent(mine)}`]);
  await signedInAs(page, 'nova@example.com');
  // The desktop provider enrols this machine to the signed-in account.
  await page.waitForFunction(() => window.__fakeNative.generation() === 1);
  const bearer = (await bearerAndCookies(page)).token;
  const mints = async () => (await h.control('web.calls')).calls.filter((c) => c.path === 'enroll.mint').length;
  const minted = await mints();
  const tomasSessions = async () => (await h.control('web.sessions')).users.filter((u) => u === 'tomas@example.com').length;

  const forward = async () => {
    const { token } = await h.control('web.oneTimeToken', { email: 'tomas@example.com' });
    await page.evaluate((t) => window.__fakeNative.emit('deep-link://new-url', [`quellmoth://auth/login?token=${t}`]), token);
    const question = page.getByRole('alertdialog', { name: 'Sign in as tomas@example.com?' });
    await question.waitFor({ timeout: scaled(15_000) });
    assert.ok(await question.getByText('You are signed in as nova@example.com.', { exact: false }).isVisible());
    return question;
  };
  const declined = await forward();
  // While it asks, the window is still nova's.
  assert.equal((await bearerAndCookies(page)).token, bearer);
  await declined.getByRole('button', { name: 'Stay signed in' }).click();
  await declined.waitFor({ state: 'detached' });
  await until(async () => (await tomasSessions()) === 0, "the declined link's session ended");
  await signedInAs(page, 'nova@example.com');
  assert.equal((await bearerAndCookies(page)).token, bearer);
  assert.equal(await mints(), minted, 'no enrolment for a declined link');
  await shoot(page, 'account-switch-declined');

  const confirmed = await forward();
  await shoot(page, 'account-switch-question');
  await confirmed.getByRole('button', { name: 'Switch account' }).click();
  await signedInAs(page, 'tomas@example.com');
  assert.notEqual((await bearerAndCookies(page)).token, bearer);
  await page.context().close();
});

test('the system-browser sign-in completes through the stand-in', { timeout: scaled(60_000) }, async () => {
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

test('a plain browser keeps no bearer token, and a duplicated tab gets a new tab id', { timeout: scaled(60_000) }, async () => {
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
  await copy.waitForFunction((old) => sessionStorage.getItem('tabId') !== old, id, { timeout: scaled(5_000) });
  assert.equal(await first.evaluate(() => sessionStorage.getItem('tabId')), id);
  await context.close();
});

const focusedField = (page) => page.evaluate(() => document.activeElement?.getAttribute('name') ?? document.activeElement?.getAttribute('autocomplete'));

// Requests from the page to the backend, as the browser sent them.
function backendRequests(page) {
  const seen = [];
  page.on('request', (r) => {
    if (r.url().startsWith(h.api)) seen.push({ url: r.url(), authorization: r.headers()['authorization'] });
  });
  return seen;
}

test('a browser signs in by e-mail code on the session cookie alone, from the keyboard', { timeout: scaled(60_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  const requests = backendRequests(page);
  await page.goto(`${h.origin}/?signin=1`);
  await dialog(page).waitFor();
  // The dialog took the focus: the address can be typed straight away.
  assert.equal(await focusedField(page), 'email');
  await page.keyboard.type('cookie@example.com');
  assert.equal(await page.getByLabel('Email address').inputValue(), 'cookie@example.com');

  // A network failure shows the form's own text, not the browser's.
  await context.setOffline(true);
  await page.keyboard.press('Enter');
  await page.getByText('Failed to send the code. Please try again.').waitFor();
  assert.equal(await page.getByText('Failed to fetch').count(), 0);
  await context.setOffline(false);

  await page.getByRole('button', { name: 'Continue with Email' }).click();
  await page.getByText('Enter the 6-digit code sent to cookie@example.com').waitFor();
  const { code } = await h.control('web.otp', { email: 'cookie@example.com' });
  assert.equal(await focusedField(page), 'one-time-code');
  await page.keyboard.type(code);
  await signedInAs(page, 'cookie@example.com');

  const { token, cookies } = await bearerAndCookies(page);
  assert.equal(token, null);
  const session = cookies.find((c) => c.name === 'better-auth.session_token');
  assert.ok(session?.httpOnly, 'an http-only session cookie for the backend');
  assert.deepEqual(requests.filter((r) => r.authorization), []);
  const { calls } = await h.control('web.calls');
  assert.ok(calls.some((c) => c.path === 'user.profile' && !c.bearer), 'the profile was read on the cookie');

  // A reload finds the session again from the cookie.
  await page.reload();
  await signedInAs(page, 'cookie@example.com');
  await context.close();
});

test('a browser without a session shows why and retries; a guest shows as a guest and can sign in', { timeout: scaled(60_000) }, async () => {
  const context = await h.browserContext();
  const page = await context.newPage();
  // The guest sign-in fails as an unreachable backend does, until the test lets it through.
  await page.addInitScript(() => {
    const real = window.fetch.bind(window);
    window.__guestDown = true;
    window.fetch = (input, init) =>
      window.__guestDown && String(input instanceof Request ? input.url : input).endsWith('/api/auth/sign-in/anonymous')
        ? Promise.reject(new TypeError('Failed to fetch'))
        : real(input, init);
  });
  await page.goto(`${h.origin}/`);
  await page.getByRole('heading', { name: 'Quellmoth could not start a session' }).waitFor();
  assert.equal(await page.getByText('Failed to fetch').count(), 0);
  await page.evaluate(() => (window.__guestDown = false));
  await page.getByRole('button', { name: 'Try again' }).click();

  await page.getByText('Signed in as a guest').waitFor({ timeout: scaled(15_000) });
  assert.equal(await page.getByText(/@/).count(), 0, 'no made-up address on screen');
  assert.ok((await bearerAndCookies(page)).cookies.some((c) => c.name === 'better-auth.session_token'));

  await page.getByRole('button', { name: 'Sign in' }).click();
  await dialog(page).waitFor();
  await page.keyboard.press('Escape');
  await dialog(page).waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Sign in' }).click();
  await page.keyboard.type('guest@example.com');
  await page.keyboard.press('Enter');
  await page.getByText('Enter the 6-digit code sent to guest@example.com').waitFor();
  const { code } = await h.control('web.otp', { email: 'guest@example.com' });
  await page.keyboard.type(code);
  await signedInAs(page, 'guest@example.com');
  await context.close();
});

test('links into the application: a claim link gives a copy once; a missing share and an unknown address say so', { timeout: scaled(90_000) }, async () => {
  const { links, projects } = await h.control('model.seed');
  const { token } = await h.control('web.oneTimeToken', { email: 'newcomer@quellmoth.test' });
  const page = await h.desktopPage([`quellmoth://auth/login?token=${token}`]);
  await signedInAs(page, 'newcomer@quellmoth.test');

  await page.goto(`${h.origin}/claim/${links.claimToken}`);
  const claim = page.getByRole('dialog', { name: 'Claim Starter: newsletter' });
  await claim.waitFor();
  assert.equal(new URL(page.url()).pathname, `/${projects.starter}`, 'the shared project is shown while it is claimed');
  await claim.getByRole('button', { name: 'Claim project' }).click();
  await claim.waitFor({ state: 'detached' });
  await page.waitForURL((u) => /^\/[0-9a-f-]{36}$/.test(u.pathname) && u.pathname !== `/${projects.starter}`);
  const copyId = new URL(page.url()).pathname.slice(1);
  const dump = await h.control('model.dump');
  assert.equal(dump.projects.find((p) => p.id === copyId)?.name, 'Starter: newsletter');

  await page.goto(`${h.origin}/claim/${links.claimToken}`);
  await page.getByText('This claim link is invalid, expired, or already used.').waitFor();
  await page.getByRole('link', { name: 'Go to your TODOs' }).click();
  await page.waitForURL((u) => u.pathname === '/todos');

  await page.goto(`${h.origin}/share/no-such-share`);
  await page.waitForURL((u) => u.pathname === '/todos');
  const toasts = await page.locator('.toast').allTextContents();
  assert.ok(toasts.some((t) => t.includes('No share with id "no-such-share"')), `toasts: ${JSON.stringify(toasts)}`);

  await page.goto(`${h.origin}/x/new`);
  await page.getByRole('heading', { name: 'This TODO doesn’t exist yet' }).waitFor();
  await page.context().close();
});
