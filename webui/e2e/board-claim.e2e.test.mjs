// The board of a shared project being claimed, against the stand-in: it is named after the
// claim, and after its dialog was closed the banner leads back to the claim.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness } from './harness.mjs';
import { signInWithEmail } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

const EMAIL = 'newcomer@quellmoth.test';

test('a claim preview names the project and its banner opens the claim again', { timeout: scaled(90_000) }, async () => {
  const seed = await h.control('model.seed');
  const page = await (await h.browserContext()).newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await signInWithEmail(h, page, EMAIL);
  await page.getByRole('group', { name: `Signed in as ${EMAIL}` }).waitFor({ timeout: scaled(30_000) });
  await page.goto(`${h.origin}/claim/${seed.links.claimToken}`);
  const dialog = page.getByRole('dialog', { name: 'Claim Starter: newsletter' });
  await dialog.getByRole('button', { name: 'Not now' }).click();
  await dialog.waitFor({ state: 'detached' });
  const board = page.getByRole('region', { name: 'Board' });
  await board.getByRole('heading', { name: 'Starter: newsletter' }).waitFor({ timeout: scaled(20_000) });
  await board.getByText('You’re previewing this workspace —').waitFor();
  assert.equal(await board.getByText('Read-only preview.').count(), 0);
  await shoot(page, 'board-claim-preview');
  await board.getByRole('button', { name: 'claim it to make it yours' }).click();
  await dialog.waitFor();
  await page.context().close();
});
