// The board's masthead and its chrome cards against the stand-in, as the seeded user: "Wall
// options" opens the masthead with the project's brand and the machines online, and one card of
// voice, files or vault beside it; a reload keeps the choice. Screenshots go to
// QUELLMOTH_SCREENSHOTS when set.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness } from './harness.mjs';
import { signedInPage } from './board.mjs';

const SEED_EMAIL = 'newcomer@quellmoth.test';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

async function wallOption(page, role, name) {
  await page.getByRole('button', { name: 'Wall options' }).click();
  await page.getByRole(role, { name }).click();
}

test('the masthead shows the brand and the machines; the wall card is the voice, the files or the vault', { timeout: scaled(120_000) }, async () => {
  const { projects } = await h.control('model.seed');
  await h.control('onboarding.setBusinessContext', { projectId: projects.launch, name: 'Launchpad Studio', brandVoice: 'Plain and warm; short sentences; no hype.' });
  const page = await signedInPage(h, SEED_EMAIL);
  assert.equal(await page.getByRole('region', { name: 'Masthead' }).count(), 0, 'closed at first');

  await wallOption(page, 'menuitemcheckbox', 'Show masthead');
  const masthead = page.getByRole('region', { name: 'Masthead' });
  await masthead.getByRole('heading', { name: 'Launchpad Studio' }).waitFor();
  await masthead.getByRole('list', { name: 'Machines online' }).getByText('nova-laptop').waitFor();
  await masthead.getByRole('button', { name: 'Show setup again' }).waitFor();

  await wallOption(page, 'menuitemradio', 'Voice');
  await page.getByRole('region', { name: 'Voice' }).getByText('Plain and warm; short sentences; no hype.').waitFor();
  await masthead.scrollIntoViewIfNeeded();
  await shoot(page, 'board-masthead-voice');

  await wallOption(page, 'menuitemradio', 'Files');
  const files = page.getByRole('region', { name: 'Files' });
  await files.getByText('/home/nova/projects/launch').waitFor();
  assert.equal(await files.getByText('/home/nova/projects/launch').count(), 1, 'a device and its edge list their folder once');
  assert.equal(await page.getByRole('region', { name: 'Voice' }).count(), 0, 'one chrome card at a time');

  await wallOption(page, 'menuitemradio', 'Vault');
  await page.getByRole('region', { name: 'Vault' }).scrollIntoViewIfNeeded();
  await shoot(page, 'board-masthead-vault');

  await page.reload();
  await page.getByRole('region', { name: 'Masthead' }).getByRole('heading', { name: 'Launchpad Studio' }).waitFor({ timeout: scaled(20_000) });
  await page.getByRole('region', { name: 'Vault' }).waitFor();

  // "Machines only" closes the chrome card; unchecking closes the masthead.
  await wallOption(page, 'menuitemradio', 'Machines only');
  await page.getByRole('region', { name: 'Vault' }).waitFor({ state: 'detached' });
  await wallOption(page, 'menuitemcheckbox', 'Show masthead');
  await page.getByRole('region', { name: 'Masthead' }).waitFor({ state: 'detached' });
  await page.close();
});

test('a project without a brand says so, and a failing brand query leaves the board drawn', { timeout: scaled(120_000) }, async () => {
  const { projects } = await h.control('model.seed');
  await h.control('model.fail', { path: 'businessContext.get' });
  const page = await signedInPage(h, SEED_EMAIL);
  await page.goto(`${h.origin}/${projects.personal}`);
  await page.getByRole('button', { name: 'Wall options' }).waitFor({ timeout: scaled(20_000) });
  await wallOption(page, 'menuitemcheckbox', 'Show masthead');
  const masthead = page.getByRole('region', { name: 'Masthead' });
  await masthead.getByText('No brand set up for this project yet.').waitFor();
  await page.getByRole('region', { name: 'Add a device' }).waitFor();
  await page.close();
});
