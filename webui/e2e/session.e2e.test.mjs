// A session's end, in a browser and in the desktop shell: the user menu's "Sign out", and a
// session the stand-in revokes or lets expire, which brings the sign-in screen back with a line
// saying so, the composer's draft kept for after signing in again.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { signedInPage, signInWithEmail, storedLayout } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const ENDED = 'Your session has ended. Please sign in again.';
const SURVEY = 'Survey three competitors and summarise their pricing pages';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

// The page's own realtime socket, found by its tab id, while it is open.
async function socketOpen(page) {
  const tabId = await page.evaluate(() => sessionStorage.getItem('tabId'));
  return (await h.control('frontend.tabs')).tabs.some((t) => t.tabId === tabId && t.open);
}
const sessionsOf = async (email) => (await h.control('web.sessions')).users.filter((u) => u === email).length;

async function openUserMenu(page) {
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).getByRole('button', { name: 'Account menu' }).click();
  return page.getByRole('menu');
}

// `layout` stores a layout the user chose earlier; a new user's is the floating one.
async function desktopSignedIn({ layout = null } = {}) {
  const { token } = await h.control('web.oneTimeToken', { email: SEED_EMAIL });
  const prepare = layout ? (page) => storedLayout(page.context(), layout) : null;
  const page = await h.desktopPage(['--no-daemon', `quellmoth://auth/login?token=${token}`], { prepare });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(30_000) });
  return page;
}

test('the user menu: its entries in order, and "Sign out" ends the session in a browser', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  await until(() => socketOpen(page), 'the page\'s realtime socket');
  const before = await sessionsOf(SEED_EMAIL);
  const menu = await openUserMenu(page);
  // A browser has no bridge, so no "Connect PC".
  assert.deepEqual(await menu.getByRole('menuitem').allInnerTexts(), ['Settings', 'API Keys', 'Sign out']);
  await shoot(page, 'user-menu');
  const signOut = page.waitForRequest((r) => r.url().endsWith('/api/auth/sign-out') && r.method() === 'POST');
  await menu.getByRole('menuitem', { name: 'Sign out' }).click();
  await signOut;
  // The sign-in screen, not a guest session; the backend forgot the session, the socket is shut.
  await page.getByRole('dialog', { name: 'Quellmoth' }).getByRole('button', { name: 'Continue with Email' }).waitFor({ timeout: scaled(15_000) });
  assert.equal(await sessionsOf(SEED_EMAIL), before - 1);
  await until(async () => !(await socketOpen(page)), 'the socket closed');
  assert.equal(await page.evaluate(() => localStorage.getItem('quelmo_signed_in')), null);
  assert.equal(await page.getByText(ENDED).count(), 0, 'a deliberate sign-out is no ended session');
  await page.context().close();
});

test('desktop: "Sign out" posts the sign-out with the bearer token, forgets the token and shows the sign-in dialog', { timeout: scaled(120_000) }, async () => {
  const page = await desktopSignedIn({ layout: 'sidebar' });
  await until(() => socketOpen(page), 'the page\'s realtime socket');
  // In the sidebar the toggle stands above "Downloads".
  const order = await page.getByRole('navigation', { name: 'Sidebar' }).evaluate((nav) => {
    const toggle = nav.querySelector('.bridge-toggle').getBoundingClientRect().top;
    const downloads = [...nav.querySelectorAll('a')].find((a) => a.textContent === 'Downloads').getBoundingClientRect().top;
    return toggle < downloads;
  });
  assert.equal(order, true, '"Connect PC" above "Downloads"');
  const menu = await openUserMenu(page);
  // The bridge toggle's menu form follows "API Keys".
  assert.deepEqual(await menu.getByRole('menuitem').allInnerTexts(), ['Settings', 'API Keys', 'Connect PC', 'Sign out']);
  const signOut = page.waitForRequest((r) => r.url().endsWith('/api/auth/sign-out'));
  await menu.getByRole('menuitem', { name: 'Sign out' }).click();
  const request = await signOut;
  assert.match(request.headers()['authorization'] ?? '', /^Bearer \S+/);
  const dialog = page.getByRole('dialog', { name: 'Quellmoth' });
  await dialog.getByRole('button', { name: 'Continue with Google' }).waitFor({ timeout: scaled(15_000) });
  assert.equal(await page.evaluate(() => localStorage.getItem('quelmo_auth_token')), null);
  await until(async () => !(await socketOpen(page)), 'the socket closed');
  // The desktop's sign-in dialog cannot be dismissed.
  assert.equal(await dialog.getByRole('button', { name: 'Close' }).count(), 0);
  await page.context().close();
});

test('a revoked session: the sign-in screen says it ended, keeps the draft, and a new sign-in finds it', { timeout: scaled(150_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  // A todo's composer keeps its draft.
  const todoId = (await h.control('model.dump')).todos.find((t) => t.content === SURVEY).id;
  await page.goto(`${h.origin}/t/${todoId}`);
  const composer = page.getByRole('textbox', { name: 'Message' }).first();
  await composer.waitFor({ timeout: scaled(20_000) });
  await composer.fill('A draft the user is still writing');
  await until(() => socketOpen(page), 'the page\'s realtime socket');
  // Let the draft reach local storage as a pause in typing would.
  await until(() => page.evaluate(() => Object.values(localStorage).some((v) => v.includes('A draft the user is still writing'))), 'the draft saved');

  await h.control('web.revoke', { email: SEED_EMAIL });
  // The service drops the ended session's socket; the page's reconnection is refused.
  await h.control('frontend.close', { code: 4001 });
  const dialog = page.getByRole('dialog', { name: 'Quellmoth' });
  await dialog.getByText(ENDED).waitFor({ timeout: scaled(30_000) });
  await shoot(page, 'session-ended');
  // No guest was made in the user's place, and nothing of theirs is still on screen.
  const sessions = (await h.control('web.sessions')).count;
  assert.equal(await page.getByRole('navigation', { name: 'Sidebar' }).count(), 0);
  assert.equal(await page.getByRole('button', { name: 'View options' }).count(), 0);
  assert.equal(await socketOpen(page), false);

  // A reload still says it, rather than making the user a guest.
  await page.reload();
  await page.getByRole('dialog', { name: 'Quellmoth' }).getByText(ENDED).waitFor({ timeout: scaled(20_000) });
  assert.equal((await h.control('web.sessions')).count, sessions, 'no guest session made');

  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(20_000) });
  await page.goto(`${h.origin}/t/${todoId}`);
  await until(async () => (await page.getByRole('textbox', { name: 'Message' }).first().inputValue().catch(() => '')) === 'A draft the user is still writing', 'the draft back in the composer');
  await page.context().close();
});

test('desktop: an expired session brings back the sign-in dialog with the notice', { timeout: scaled(150_000) }, async () => {
  const page = await desktopSignedIn();
  await until(() => socketOpen(page), 'the page\'s realtime socket');
  await h.control('web.expire', { email: SEED_EMAIL, inMs: 0 });
  // The socket stays up: the first refused call (opening a todo) is what tells the page. On a
  // slow machine a refetch of the page's own may be refused first, and the board goes with it.
  const dialog = page.getByRole('dialog', { name: 'Quellmoth' });
  await page
    .getByRole('main')
    .getByText(SURVEY)
    .click({ timeout: scaled(30_000) })
    .catch(async (e) => {
      if (!(await dialog.getByText(ENDED).isVisible())) throw e;
    });
  await dialog.getByText(ENDED).waitFor({ timeout: scaled(30_000) });
  assert.equal(await page.evaluate(() => localStorage.getItem('quelmo_auth_token')), null);
  await page.context().close();
});
