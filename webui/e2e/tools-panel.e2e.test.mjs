// The devices view's tools tab against the stand-in, whose laptop is listed online without a
// bridge agent: the tools are searched and grouped by category; a tool without an install recipe
// or without a pinned checksum says why on its card instead of offering an Install; a rescan that
// fails says why, and the machine the service could not reach then shows offline everywhere.
// Screenshots go to QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness } from './harness.mjs';
import { chooseInMenu, signedInPage } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
  // No tool is on the machine: every status check exits as a missing command does.
  await h.control('device.execReply', { exitCode: 127, stdout: '' });
});
after(async () => h?.close());

async function toolsTab(page) {
  await chooseInMenu(page, 'button', 'Devices');
  const panel = page.getByRole('dialog', { name: 'Devices' }).getByRole('region', { name: 'Tool connections of nova-laptop' });
  await panel.getByRole('tab', { name: 'Tools' }).click();
  return panel;
}

test('the tools are searched and grouped by category, and the cards that cannot install say why', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  const panel = await toolsTab(page);
  const search = panel.getByRole('searchbox', { name: 'Search tools' });
  await search.waitFor();
  const summary = panel.getByRole('status').filter({ hasText: /tools in \d+ categories$/ });
  const [, total, categories] = (await summary.innerText()).match(/^(\d+) tools in (\d+) categories$/);
  assert.ok(Number(total) >= 40 && Number(categories) >= 8, await summary.innerText());
  await panel.getByRole('heading', { name: /^Deployment \d+$/ }).waitFor();
  const deployment = panel.getByRole('list', { name: 'Deployment tools' });
  assert.ok((await deployment.getByRole('listitem').count()) >= 3);
  await shoot(page, 'tools-grouped');

  // A binary download without a pinned checksum: the card says so, and offers no Install.
  await search.fill('github');
  await panel.getByRole('status').filter({ hasText: /^\d+ of \d+ tools$/ }).waitFor();
  const gh = panel.getByRole('listitem', { name: 'GitHub CLI' });
  await gh.getByRole('note').filter({ hasText: /^GitHub CLI has no pinned checksum for linux-x86_64: its download is not run unchecked\. Install GitHub CLI on the machine yourself, then choose Rescan tools\.$/ }).waitFor({ timeout: scaled(20_000) });
  assert.equal(await gh.getByRole('button', { name: /^Install/ }).count(), 0);
  await gh.scrollIntoViewIfNeeded();
  await shoot(page, 'tools-checksum');

  // A tool without any recipe says what to do instead.
  await search.fill('granola');
  const granola = panel.getByRole('listitem', { name: 'Granola' });
  await granola.getByRole('note').filter({ hasText: 'which exists for macOS and Windows only' }).waitFor({ timeout: scaled(20_000) });
  assert.equal(await granola.getByRole('button', { name: /^Install/ }).count(), 0);
  // An ordinary package still installs: its button is there.
  await search.fill('vercel');
  await panel.getByRole('listitem', { name: 'Vercel' }).getByRole('button', { name: /^Install/ }).waitFor({ timeout: scaled(20_000) });
  // Nothing found says so.
  await search.fill('no such tool anywhere');
  await panel.getByText('No tool matches “no such tool anywhere”.').waitFor();
  await page.context().close();
});

test('a failed rescan gives its reason, and the machine then reads offline in the panel and on the board', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  await page.getByRole('region', { name: 'Device nova-laptop' }).getByText('Online').waitFor();
  const panel = await toolsTab(page);
  await panel.getByRole('button', { name: 'Rescan tools' }).click();
  await panel.getByText('Rescan failed: the machine is not connected. Start Quellmoth on it, then rescan.', { exact: true }).waitFor({ timeout: scaled(20_000) });
  const banner = panel.getByRole('status').filter({ hasText: 'nova-laptop is offline: the service could not reach it just now' });
  await banner.waitFor();
  await shoot(page, 'tools-rescan-failed');
  // The board says the same, not "Online".
  const dialog = page.getByRole('dialog', { name: 'Devices' });
  await dialog.getByRole('button', { name: 'Done' }).click();
  await page.getByRole('region', { name: 'Device nova-laptop' }).getByText('Offline', { exact: true }).waitFor();
  // Checking again reads the machine's state again.
  await chooseInMenu(page, 'button', 'Devices');
  await banner.getByRole('button', { name: 'Check again' }).click();
  await banner.waitFor({ state: 'detached' });
  await dialog.getByRole('button', { name: 'Done' }).click();
  await page.getByRole('region', { name: 'Device nova-laptop' }).getByText('Online', { exact: true }).waitFor();
  await page.context().close();
});
