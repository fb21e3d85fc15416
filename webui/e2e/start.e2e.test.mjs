// The start of the application while the backend is slow, silent or away: a signed-in user
// sees a loading state and never a signed-out one, a session read that is never answered ends
// in the error screen with a retry, and the desktop names the address it could not reach.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { scaled, shoot, startHarness } from './harness.mjs';
import { signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

test('while the profile and the board are slow, the user row and the counters load; no "Sign in", no zeros', { timeout: scaled(90_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  // Everything the page sees from the start is recorded: a "Sign in" button or a zero counter
  // that shows for one frame is caught.
  await page.addInitScript(() => {
    window.__seen = { signIn: false, zero: false, loadingRow: false, loadingCounters: false };
    new MutationObserver(() => {
      const s = window.__seen;
      for (const b of document.querySelectorAll('button')) if (b.textContent === 'Sign in') s.signIn = true;
      for (const v of document.querySelectorAll('.counter-value')) if (v.textContent === '0') s.zero = true;
      if (document.querySelector('[aria-label="Loading your account"]')) s.loadingRow = true;
      if (document.querySelector('.counter[aria-busy="true"]')) s.loadingCounters = true;
    }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  // The profile is slow too: the shell's code may arrive after a quick profile answer.
  await h.control('model.delay', { path: 'user.profile', ms: 3000 });
  await h.control('model.delay', { path: 'project.list', ms: 3000 });
  await h.control('model.delay', { path: 'todo.list', ms: 3000 });
  await page.reload();
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(20_000) });
  await page.getByRole('button', { name: /need you$/ }).and(page.locator(':not([aria-busy])')).waitFor({ timeout: scaled(20_000) });
  assert.match(await page.getByRole('button', { name: /need you$/ }).innerText(), /^4\s+need you$/);
  const seen = await page.evaluate(() => window.__seen);
  assert.deepEqual(seen, { signIn: false, zero: false, loadingRow: true, loadingCounters: true });
  await page.context().close();
});

test('a session read the backend never answers ends in the error screen, whose retry gets in', { timeout: scaled(90_000) }, async () => {
  const page = await (await h.browserContext()).newPage();
  let held = true;
  await page.route('**/api/auth/get-session*', (route) => (held ? undefined : route.continue()));
  await page.goto(`${h.origin}/`);
  const screen = page.getByRole('alert').filter({ hasText: 'Quellmoth could not start a session' });
  await screen.waitFor({ timeout: scaled(40_000) });
  assert.match(await screen.innerText(), new RegExp(`The service at ${h.api.replace(/[.]/g, '\\.')} could not be reached`));
  await shoot(page, 'start-failure');
  held = false;
  await screen.getByRole('button', { name: 'Try again' }).click();
  // A plain browser without a session goes on as a guest.
  await page.getByRole('group', { name: 'Signed in as a guest' }).or(page.getByText('Signed in as a guest')).first().waitFor({ timeout: scaled(30_000) });
  await page.context().close();
});

test('desktop: a backend that cannot be reached shows the screen naming its address, not the sign-in form', { timeout: scaled(60_000) }, async () => {
  // A port that was just free: nothing listens there.
  const server = net.createServer();
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const address = `http://127.0.0.1:${server.address().port}`;
  await new Promise((r) => server.close(r));
  const page = await h.desktopPage(['--no-daemon'], { backendUrl: address });
  const screen = page.getByRole('alert').filter({ hasText: 'Quellmoth could not start a session' });
  await screen.waitFor({ timeout: scaled(30_000) });
  assert.ok((await screen.innerText()).includes(`The service at ${address} could not be reached`));
  assert.equal(await page.getByRole('button', { name: 'Continue with Google' }).count(), 0);
  assert.equal(await screen.getByRole('button', { name: 'Sign in' }).count(), 0);
  await page.context().close();
});

test('desktop: the session is asked for while the screens\' code is still on its way, and the sign-in dialog follows it', { timeout: scaled(60_000) }, async () => {
  // The first screen's chunk (a newcomer's sign-in screen, or the router, the sign-in gate and
  // the screens) is held back until the test lets it go: only the start document's own code has run.
  let release;
  const released = new Promise((r) => (release = r));
  let page;
  const asked = new Promise((resolve) => {
    h.desktopPage(['--no-daemon'], {
      prepare: async (p) => {
        page = p;
        await p.route(/\/assets\/(SignInStart|App)-[^/]*\.js$/, async (route) => {
          await released;
          await route.continue();
        });
        p.on('request', (r) => {
          if (r.method() === 'GET' && new URL(r.url()).pathname === '/api/auth/get-session') resolve(r);
        });
      },
    }).catch(() => resolve(null));
  });
  const request = await Promise.race([asked, new Promise((r) => setTimeout(() => r(null), 15_000))]);
  assert.ok(request, 'no session request before the screens\' code arrived');
  await request.response();
  // Until then the window shows the start document's own sign-in screen, which the live dialog
  // replaces.
  const google = page.getByRole('button', { name: 'Continue with Google' });
  assert.equal(await page.locator('#presign').getByRole('button', { name: 'Continue with Google' }).count(), 1);
  assert.equal(await google.count(), 1);
  release();
  await page.locator('#presign').waitFor({ state: 'detached', timeout: scaled(20_000) });
  await google.waitFor({ timeout: scaled(20_000) });
  await page.context().close();
});
