// Addresses as a user types them, against the stand-in: a wrong one shows the not-found screen
// and nothing of the application; the two pages outside the application do what they say.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness } from './harness.mjs';
import { signedInPage } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const EMAIL = 'newcomer@quellmoth.test';
const logo = (page) => page.getByRole('link', { name: 'Board: return to your tasks' });

test('a wrong address shows the not-found screen alone, a right one the application', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, EMAIL);
  const { projects } = await h.control('model.seed');
  const notFound = page.getByRole('heading', { name: 'This TODO doesn’t exist yet' });
  for (const address of ['/foo', '/foo/new', '/foo/board', '/foo/brand', '/t/abc', '/foo/bar', '/todo/abc', '/a/b/c', `/${projects.launch}x`]) {
    await page.goto(`${h.origin}${address}`);
    await notFound.waitFor({ timeout: scaled(15_000) });
    assert.equal(await page.getByText('404', { exact: true }).isVisible(), true, address);
    assert.equal(await page.getByRole('link', { name: 'Back to home' }).isVisible(), true, address);
    // Nothing of the application is drawn beside it.
    assert.equal(await page.getByRole('navigation', { name: 'Sidebar' }).count(), 0, `${address}: no sidebar`);
    assert.equal(await logo(page).count(), 0, `${address}: no top bar`);
    assert.equal(await page.getByRole('heading', { name: 'Launch plan' }).count(), 0, `${address}: no board`);
    assert.equal(await page.getByText('No projects yet').count(), 0, `${address}: no empty workspace`);
    if (address === '/foo') await shoot(page, 'not-found');
  }
  await page.getByRole('link', { name: 'Back to home' }).click();
  await page.getByRole('heading', { name: 'Launch plan' }).waitFor({ timeout: scaled(15_000) });
  for (const address of [`/${projects.launch}`, `/${projects.launch}/board`, '/default/new']) {
    await page.goto(`${h.origin}${address}`);
    await logo(page).waitFor({ timeout: scaled(15_000) });
    assert.equal(await notFound.count(), 0, address);
  }
  await page.context().close();
});

test('the downloads overview keeps a margin from the window\'s edges and reaches its last card in a small window', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, EMAIL);
  await page.goto(`${h.origin}/downloads`);
  const overview = page.getByRole('region', { name: 'Downloads' });
  await overview.getByRole('heading', { name: 'Downloads' }).waitFor({ timeout: scaled(15_000) });
  for (const [width, height] of [[1280, 800], [800, 600], [500, 600]]) {
    await page.setViewportSize({ width, height });
    const cards = overview.getByRole('listitem');
    const boxes = [await overview.getByRole('heading', { name: 'Downloads' }).boundingBox(), ...(await Promise.all((await cards.all()).map((c) => c.boundingBox())))];
    assert.ok(Math.min(...boxes.map((b) => b.x)) >= 12, `${width}x${height}: left margin ${Math.min(...boxes.map((b) => b.x))}`);
    assert.ok(Math.max(...boxes.map((b) => b.x + b.width)) <= width - 12, `${width}x${height}: right margin`);
    // The last card is reached by scrolling the overview.
    await cards.last().scrollIntoViewIfNeeded();
    const last = await cards.last().boundingBox();
    assert.ok(last.y + last.height <= height, `${width}x${height}: the last card in view`);
  }
  await shoot(page, 'downloads');
  await page.context().close();
});

test('"/thinking-orbs" shows its gallery of loading indicators', { timeout: scaled(60_000) }, async () => {
  const page = await (await h.browserContext()).newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${h.origin}/thinking-orbs`);
  const gallery = page.getByRole('main', { name: 'Thinking orbs' });
  await gallery.waitFor({ timeout: scaled(15_000) });
  const orbs = gallery.getByRole('status');
  assert.ok((await orbs.count()) >= 4, 'several indicators');
  for (const name of ['Pulse', 'Orbit', 'Ripple', 'Breathe']) await gallery.getByRole('status', { name }).waitFor();
  await shoot(page, 'thinking-orbs');
  await page.context().close();
});

test('"/browser" in the web build says why it cannot show pages; in the desktop application it opens the panel', { timeout: scaled(60_000) }, async () => {
  const page = await (await h.browserContext()).newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${h.origin}/browser`);
  await page.getByRole('heading', { name: 'The browser needs the desktop application' }).waitFor({ timeout: scaled(15_000) });
  await page.getByText('This web build has no proxy to show other sites through.', { exact: false }).waitFor();
  await page.getByRole('link', { name: 'Get the desktop application' }).waitFor();
  await shoot(page, 'browser-web');
  await page.context().close();

  const desktop = await h.desktopPage([], { path: '/browser' });
  await desktop.getByRole('toolbar', { name: 'Browser toolbar' }).waitFor({ timeout: scaled(15_000) });
  assert.equal(await desktop.getByRole('heading', { name: 'The browser needs the desktop application' }).count(), 0);
  await desktop.context().close();
});
