// What a signed-in user sees when a start-up query fails or stalls past its time-out: the
// session, the account, the projects list, the first project's todos, the machines. Each says what did not load and offers
// a retry that works; none leaves a blank page, an endless placeholder or "No projects yet".
// Stalls run on the page's clock: the page gives up on a query after 30 s and the cache tries a
// server error three more times, which the tests pass by moving the clock, never by waiting.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { boardRow, signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';
const STALL_MS = 600_000;

let h;
let seed;
before(async () => {
  h = await startHarness();
  seed = await h.control('model.seed');
});
after(async () => h?.close());
// A failed case must not leave its faults (or its held calls) to the next.
afterEach(() => h.control('model.clearFaults'));

// Makes `path` fail or stall (on every call that matches `match`).
async function breakQuery(how, path, match) {
  if (how === 'fails') await h.control('model.fail', { path, match, times: 'always' });
  else await h.control('model.delay', { path, match, ms: STALL_MS, times: 'always' });
}

const calledSinceReset = async (path) => (await h.control('web.calls')).calls.some((c) => c.path === path);

// A signed-in page, reloaded with `path` broken; on stalls the page runs on a clock of its own.
async function startBroken(how, path, match) {
  await h.control('web.reset');
  const page = await signedInPage(h, SEED_EMAIL);
  // The first load's start-up runs to its end first, so none of its calls lands after the reset.
  await until(() => calledSinceReset('apiKey.getDefault'), 'the first start-up done');
  if (how === 'stalls') await page.clock.install();
  await breakQuery(how, path, match);
  await h.control('web.reset');
  await page.reload();
  return page;
}

// Waits for `locator`; on stalls the page's clock is moved on in steps of a few seconds meanwhile,
// past each time-out and each retry's delay, until it shows.
async function reach(page, how, locator, what) {
  await until(async () => {
    if (await locator.isVisible()) return true;
    if (how === 'stalls') await page.clock.fastForward(5_000);
    return false;
  }, what);
}


test('the session read fails with a server error: the start screen says so, and its retry brings the signed-in board back', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, SEED_EMAIL);
  // The auth server is Better Auth's own, outside the procedures' faults: the browser answers
  // for it while `failing`.
  let failing = true;
  await page.route('**/api/auth/get-session*', (route) =>
    failing ? route.fulfill({ status: 503, contentType: 'application/json', body: JSON.stringify({ message: 'Service Unavailable' }) }) : route.continue(),
  );
  await page.reload();
  const screen = page.getByRole('alert').filter({ hasText: 'Quellmoth could not start a session' });
  await screen.waitFor({ timeout: scaled(40_000) });
  assert.ok((await screen.innerText()).includes(`The service at ${h.api} answered with an error (503`), await screen.innerText());
  // Neither signed out nor made a guest.
  assert.equal(await page.getByRole('dialog').count(), 0);
  assert.equal(await page.getByText('Signed in as a guest').count(), 0);
  await shoot(page, 'start-session-failed');

  failing = false;
  await screen.getByRole('button', { name: 'Try again' }).click();
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(30_000) });
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(30_000) });
  await page.context().close();
});

for (const [how, why] of [
  ['fails', /Injected failure/],
  ['stalls', /did not answer within 30\s+s/],
]) {
  test(`the projects list ${how}: the board says so, never "No projects yet", and its retry loads the board and the rest of the start-up`, { timeout: scaled(120_000) }, async () => {
    const page = await startBroken(how, 'project.list');
    const failure = page.getByRole('alert').filter({ has: page.getByRole('heading', { name: 'Your projects could not be loaded' }) });
    await reach(page, how, failure, 'the projects failure');
    assert.match(await failure.innerText(), why);
    assert.equal(await page.getByText('No projects yet').count(), 0);
    // Nothing waits behind a placeholder that will never fill.
    assert.equal(await page.getByRole('button', { name: /need you$/ }).count(), 0);
    // Without projects the start-up goes no further.
    assert.equal(await calledSinceReset('apiKey.getDefault'), false);
    await shoot(page, `start-projects-${how}`);

    await h.control('model.clearFaults');
    await failure.getByRole('button', { name: 'Try again' }).click();
    await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(30_000) });
    await boardRow(page, 'Add a pricing table to the website').waitFor({ timeout: scaled(30_000) });
    // The rest of the start-up followed the retry: the realtime connection's devices, the key.
    await until(() => calledSinceReset('apiKey.getDefault'), 'the default API key asked after the retry');
    await page.context().close();
  });

  test(`the account ${how}: the account row says so beside a working board, and its retry signs the row in`, { timeout: scaled(120_000) }, async () => {
    const page = await startBroken(how, 'user.profile');
    const row = page.getByRole('alert', { name: 'Your account could not be loaded' });
    await reach(page, how, row, 'the account failure');
    assert.match(await row.innerText(), why);
    assert.equal(await page.getByRole('status', { name: 'Loading your account' }).count(), 0);
    assert.equal(await page.getByRole('button', { name: 'Sign in', exact: true }).count(), 0);
    await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(30_000) });
    await shoot(page, `start-account-${how}`);

    await h.control('model.clearFaults');
    await row.getByRole('button', { name: 'Try again' }).click();
    await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(30_000) });
    assert.equal(await row.count(), 0);
    await page.context().close();
  });
}

test('the first project\'s todos fail: the user is moved to another project and told, and the notice\'s retry brings the project back', { timeout: scaled(120_000) }, async () => {
  const page = await startBroken('fails', 'todo.list', { projectId: seed.projects.launch });
  const notice = page.locator('[data-slot="toast"]').filter({ hasText: '“Launch plan” could not be opened' });
  await notice.waitFor({ timeout: scaled(40_000) });
  assert.match(await notice.innerText(), /The service kept failing to load it\. Showing “[^”]+” instead\./);
  const instead = /Showing “([^”]+)” instead/.exec(await notice.innerText())[1];
  await page.getByRole('heading', { name: instead }).waitFor({ timeout: scaled(30_000) });
  await shoot(page, 'start-first-project-failed');

  await h.control('model.clearFaults');
  await notice.getByRole('button', { name: 'Try again' }).click();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(30_000) });
  await boardRow(page, 'Add a pricing table to the website').waitFor({ timeout: scaled(30_000) });
  // The project is the user's again: it is back in the project picker.
  await until(async () => (await page.getByText('Launch plan').count()) > 0, 'Launch plan listed again');
  await page.context().close();
});

test('every project\'s todos stall: the last project stays with its own failure and a retry, never "No projects yet"', { timeout: scaled(120_000) }, async () => {
  const page = await startBroken('stalls', 'todo.list');
  const failure = page.getByRole('alert').filter({ has: page.getByRole('heading', { name: /could not be loaded$/ }) });
  await reach(page, 'stalls', failure, 'the last project\'s failure');
  assert.match(await failure.innerText(), /did not answer within 30\s+s/);
  assert.equal(await page.getByText('No projects yet').count(), 0);
  const title = await failure.getByRole('heading').innerText();
  await shoot(page, 'start-last-project-stalled');

  await h.control('model.clearFaults');
  await failure.getByRole('button', { name: 'Try again' }).click();
  const name = /^“(.+)” could not be loaded$/.exec(title)?.[1];
  assert.ok(name, `the failure names its project: ${title}`);
  await page.getByRole('heading', { name, exact: true }).waitFor({ timeout: scaled(30_000) });
  await until(async () => (await page.getByRole('button', { name: /need you$/ }).and(page.locator(':not([aria-busy])')).count()) === 1, 'the counters loaded');
  await page.context().close();
});

test('the machines fail: the board says so in their place rather than show none, and its retry brings them', { timeout: scaled(120_000) }, async () => {
  const page = await startBroken('fails', 'device.list');
  const failure = page.getByRole('alert', { name: 'Machines could not be loaded' });
  await failure.waitFor({ timeout: scaled(40_000) });
  await boardRow(page, 'Add a pricing table to the website').waitFor({ timeout: scaled(30_000) });
  assert.equal(await page.getByRole('region', { name: 'Device nova-laptop' }).count(), 0);
  await failure.scrollIntoViewIfNeeded();
  await shoot(page, 'start-machines-failed');

  await h.control('model.clearFaults');
  await failure.getByRole('button', { name: 'Try again' }).click();
  await page.getByRole('region', { name: 'Device nova-laptop' }).waitFor({ timeout: scaled(30_000) });
  assert.equal(await failure.count(), 0);
  await page.context().close();
});

test('desktop: a projects list that fails at start-up shows the same failure and retry in the application', { timeout: scaled(120_000) }, async () => {
  await breakQuery('fails', 'project.list');
  const { token } = await h.control('web.oneTimeToken', { email: SEED_EMAIL });
  const page = await h.desktopPage(['--no-daemon', `quellmoth://auth/login?token=${token}`]);
  await page.setViewportSize({ width: 1280, height: 800 });
  const failure = page.getByRole('alert').filter({ has: page.getByRole('heading', { name: 'Your projects could not be loaded' }) });
  await failure.waitFor({ timeout: scaled(40_000) });
  await page.getByRole('group', { name: `Signed in as ${SEED_EMAIL}` }).waitFor({ timeout: scaled(30_000) });
  assert.equal(await page.getByText('No projects yet').count(), 0);
  await shoot(page, 'start-projects-fails-desktop');

  await h.control('model.clearFaults');
  await failure.getByRole('button', { name: 'Try again' }).click();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(30_000) });
  await page.context().close();
});
