// The service going away under a signed-in page and coming back, against the stand-in stopped
// and started again on the same address: the board that failed meanwhile asks again by itself
// once the service answers, with no press of "Try again"; a service that comes back without the
// session (it lost what it knew) brings the sign-in back, as a revoked session does.
// Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness } from './harness.mjs';
import { signedInPage, signInWithEmail } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const ENDED = 'Your session has ended. Please sign in again.';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

// The board while the service is away: the page is loaded again and the service goes just as it
// is asked for the projects (their answer held back), so the list fails while nothing answers.
async function failedBoard(page) {
  await h.control('model.delay', { path: 'project.list', ms: 120_000 });
  const asked = page.waitForRequest((r) => r.url().includes('project.list'), { timeout: scaled(60_000) });
  await page.reload();
  await asked;
  await h.stopBackend();
  const failure = page.getByRole('alert').filter({ hasText: 'Your projects could not be loaded' });
  await failure.waitFor({ timeout: scaled(60_000) });
  await failure.getByRole('button', { name: 'Try again' }).waitFor();
  await failure.getByText('This screen loads again by itself as soon as it does.', { exact: false }).waitFor();
  return failure;
}

test('a board that failed while the service was away loads by itself once the service is back', { timeout: scaled(180_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  const failure = await failedBoard(page);
  await shoot(page, 'board-service-away');
  await h.startBackendAgain({ keepState: true });
  await h.control('model.clearFaults');
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(60_000) });
  assert.equal(await failure.count(), 0);
  await page.context().close();
});

test('a start screen that could not reach the service starts the session by itself once it answers', { timeout: scaled(180_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  await h.stopBackend();
  await page.reload();
  const failure = page.getByRole('alert').filter({ hasText: 'Quellmoth could not start a session' });
  await failure.waitFor({ timeout: scaled(60_000) });
  await shoot(page, 'start-service-away');
  await h.startBackendAgain({ keepState: true });
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(60_000) });
  assert.equal(await failure.count(), 0);
  await page.context().close();
});

test('a service back without the session asks to sign in again, and the board loads after', { timeout: scaled(180_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  await failedBoard(page);
  await h.startBackendAgain({ keepState: false });
  await h.control('model.seed');
  const dialog = page.getByRole('dialog', { name: 'Quellmoth' });
  await dialog.getByText(ENDED).waitFor({ timeout: scaled(60_000) });
  await shoot(page, 'board-service-back-signed-out');
  await signInWithEmail(h, page, SEED_EMAIL);
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(30_000) });
  await page.context().close();
});
